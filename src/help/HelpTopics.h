#pragma once

#include <QString>
#include <QStringList>

enum class HelpTopic { Start, Workspace, Export };

// A help topic as the help dialog shows it: a title and its paragraphs, in order.
struct HelpTopicText {
    QString title;
    QStringList paragraphs;
};

HelpTopicText HelpTopicContent(HelpTopic topic);

// The text of the help field: paragraphs separated by one empty line (CR LF CR LF).
QString JoinHelpParagraphs(const QStringList& paragraphs);

// What the shell receives for the manual: the quoted path of Guida.pdf in the program folder.
QString ManualTarget(const QString& programFolder);

// The support address as a mail link with subject and first line of the body, unencoded.
QString SupportMailLink();
