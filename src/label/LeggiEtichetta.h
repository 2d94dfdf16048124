#pragma once

#include "label/LabelParser.h"
#include "storage/WineRecord.h"
#include "ui/FixedDialog.h"

#include <QList>
#include <QMap>
#include <QString>

class AppContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// What the label reader found, field by field, beside what the card holds, each with how sure
// the reading is: the user checks the proposals to take (a field that is still empty is
// checked already when its proposal is sure), may correct them, and applies. The recognised text stays below, to copy
// from. The window knows only texts: the card window hands in its fields and writes back what chosen() gives.
class TfrmLeggiEtichetta : public FixedDialog
{
    Q_OBJECT
public:
    TfrmLeggiEtichetta(AppContext& context, QWidget* parent);

    // The card's texts (a field not given counts as empty), the proposals and the whole text read.
    void setReading(const QMap<Field, QString>& current, const QList<FieldProposal>& proposals,
                    const QString& recognisedText);

    // After Applica: the checked proposals as corrected by the user. Empty otherwise.
    const QMap<Field, QString>& chosen() const { return chosen_; }

    // Opens the window through the context and returns what the user applied.
    static QMap<Field, QString> Ask(AppContext& context, QWidget* parent, const QMap<Field, QString>& current,
                                    const QList<FieldProposal>& proposals, const QString& recognisedText);

    // The card window's caption of a field, e.g. "Nome vino:".
    static QString Caption(Field field);

private:
    void cmdApplicaClick();
    void cmdAnnullaClick();

    // One row per proposal, in the card's order.
    struct Row {
        Field field;
        QLabel* caption;
        QLineEdit* current;
        QLineEdit* proposal;
        QLabel* reliability; // "sicuro", "probabile", "incerto"
        QCheckBox* use;
    };
    QList<Row> rows;
    QLabel* lblNessuno = nullptr;
    QPlainTextEdit* txtTesto = nullptr;
    QPushButton* cmdApplica = nullptr;
    QPushButton* cmdAnnulla = nullptr;

    AppContext& context_;
    QWidget* rowsPanel_ = nullptr;
    QMap<Field, QString> chosen_;
};
