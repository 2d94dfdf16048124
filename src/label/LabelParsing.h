#pragma once

#include "label/LabelText.h"

#include <QList>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <optional>

struct Denomination;

// The steps of the label parser (LabelParser.h), shared between its files.
namespace LabelParsing
{

// One printed line as the parser works on it.
struct Line {
    QString text; // cleaned
    QString folded; // Fold(text), same length
    double height = 0;
    QRect box; // where the line stands in the photo; empty when unknown
    double confidence = -1;
    bool info = false; // bottler, address, contents, legal text
    bool used = false; // gave a field, so it is not the wine's name
    bool denominationOnly = false; // holds a denomination's name and little else
    bool beside = false; // stands beside the label's text column: a shelf tag, not the label's
};

struct Proposal {
    QString text;
    double confidence = 0;
};

// ---- The printed lines (LabelLines.cpp) ---------------------------------------------------

QRegularExpression Pattern(const char* pattern);
double Clamp01(double value);
// Scales a field's confidence by how sure the recogniser was of the line it came from.
double WithLineConfidence(double confidence, const Line& line);

// The recognised lines, cleaned, folded and told apart from the small print and from the
// text beside the label.
QList<Line> ReadLines(const RecognisedText& recognised);
// Marks the lines that stand beside the label's text column: the column is where most of the
// letters are read, across the lines that cross its middle. Lines without a box stay as they
// are, and so do all lines when the text gives no clear column.
void MarkTextBesideTheLabel(QList<Line>& lines);
// Undoes what recognisers and old encodings do to accents and quotes, and tidies blanks.
QString CleanText(const QString& raw);
qsizetype LetterCount(QStringView text);
bool IsAllCaps(QStringView text);
// "ROCCA DEI VENTI" -> "Rocca dei Venti"; "D'ABRUZZO" -> "d'Abruzzo" after the first word.
QString ItalianTitleCase(const QString& text);
QString Tidy(QString text);
// Cuts a text to `width` characters at a word boundary.
QString FitWidth(const QString& text, int width);
// Accents of French, Spanish and German words that recognisers often lose.
QString RestoreAccents(const QString& text);
// Tidied, and in title case when printed in capitals.
QString Presentable(const QString& text);

// ---- Vintage and alcohol (LabelNumbers.cpp) ------------------------------------------------

std::optional<Proposal> FindVintage(QList<Line>& lines, int currentYear);
std::optional<Proposal> FindAlcohol(QList<Line>& lines);

// ---- Designation and country (LabelDesignation.cpp) ----------------------------------------

struct Designation {
    Proposal designation;
    const Denomination* denomination = nullptr;
};

std::optional<Designation> FindDesignation(QList<Line>& lines);
std::optional<Proposal> FindCountry(QList<Line>& lines, const std::optional<Designation>& designation);

// ---- Producer (LabelProducer.cpp) ----------------------------------------------------------

// An estate's name, by its first or last word: "Tenuta ...", "Weingut ...", "... Wines".
bool IsEstateName(const QString& folded);
// The producer from a bottling or production statement, in the maker's own spelling when a
// line of its own repeats the name; `producerLine` is set to that line.
std::optional<Proposal> FindBottledBy(QList<Line>& lines, int* producerLine);
// Without a statement: the largest line in the label's column that names an estate, other
// than `nameLine`.
std::optional<Proposal> FindEstate(const QList<Line>& lines, int nameLine);

// ---- The wine's name (LabelWineName.cpp) ---------------------------------------------------

// The largest type in the label's column that gave no other field and is not `producerLine`;
// `nameLine` is set to it.
std::optional<Proposal> FindWineName(const QList<Line>& lines, int producerLine, int* nameLine);

} // namespace LabelParsing
