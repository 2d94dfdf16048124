#pragma once

#include <QDialog>

class AppContext;
class QLabel;

enum class HelpTopic { Start, Workspace, Export };

// The help dialog. Openers use OpenHelp.
class TfrmGuida : public QDialog {
    Q_OBJECT
public:
    TfrmGuida(AppContext& context, QWidget* owner);

    QLabel* lblTitolo = nullptr;

private:
    AppContext& context_;
};

// Creates the help dialog over `owner` with `topic`, shows it modally and destroys it.
void OpenHelp(AppContext& context, QWidget* owner, HelpTopic topic);
