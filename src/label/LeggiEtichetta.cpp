/*
 * A dialog that sets the label reader's proposals beside the card's current texts, one row per
 * proposal, and gives back the texts the user chose. The constructor builds the fixed frame once;
 * setReading fills it and can be called again, because it first deletes the previous rows. Applica
 * gathers the checked, corrected proposals into chosen_ and accepts; Annulla empties chosen_ and
 * rejects. Ask ties these steps together for a caller that wants only the result.
 */
#include "label/LeggiEtichetta.h"

#include "base/Look.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

QString TfrmLeggiEtichetta::Caption(Field field)
{
    return FieldCaption(field); // as the card window shows it
}

TfrmLeggiEtichetta::TfrmLeggiEtichetta(AppContext& context, QWidget* parent)
    : FixedDialog(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("frmLeggiEtichetta"));
    setWindowTitle(QStringLiteral(" Leggi etichetta"));
    // The size is fixed before the background takes rect(), so the gradient covers the whole
    // window; the background is not in the layout.
    setFixedSize(780, 640);

    auto* background = new GradientWidget(QStringLiteral("shpSfondo"), Look::PageBlue, Qt::white, this);
    background->setGeometry(rect());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* title = new QLabel(QStringLiteral("Campi letti sull'etichetta"), this);
    title->setObjectName(QStringLiteral("lblTitolo"));
    title->setFont(Verdana(12, true));
    title->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(title);

    auto* page = new GradientWidget(QStringLiteral("shpPagina"), Qt::white, Qt::white, this);
    page->setBorder(Look::FrameBlue);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(10, 8, 10, 10);
    pageLayout->setSpacing(6);

    auto* hint = new QLabel(QStringLiteral("Selezionare i testi da copiare nella scheda; ogni testo proposto si può "
                                           "correggere prima di applicarlo. Sono già selezionati solo i testi letti "
                                           "con sicurezza per i campi vuoti: controllare quelli incerti."),
                            page);
    hint->setObjectName(QStringLiteral("lblIstruzioni"));
    hint->setWordWrap(true);
    hint->setFont(Verdana(9));
    pageLayout->addWidget(hint);

    // Row 0 of this grid holds the headers; setReading puts the proposal rows from row 1 down.
    rowsPanel_ = new QWidget(page);
    rowsPanel_->setObjectName(QStringLiteral("panRighe"));
    auto* grid = new QGridLayout(rowsPanel_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Five headers for the five widgets of each row: caption, card text, proposal, certainty word
    // and check box.
    const char* const headers[] = { "Campo", "Testo nella scheda", "Testo letto sull'etichetta", "Lettura", "Usa" };
    for (int column = 0; column < 5; ++column) {
        auto* header = new QLabel(QString::fromUtf8(headers[column]), rowsPanel_);
        header->setObjectName(QStringLiteral("lblIntestazione%1").arg(column + 1));
        header->setFont(Verdana(9, true));
        // The "Usa" column is centred to sit over the check boxes, which are centred the same way.
        grid->addWidget(header, 0, column, column == 4 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    grid->setColumnMinimumWidth(0, 130);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    pageLayout->addWidget(rowsPanel_);

    // Shown by setReading only when no readable field has a proposal.
    lblNessuno = new QLabel(QStringLiteral("Nel testo letto non è stato riconosciuto alcun campo della scheda."), page);
    lblNessuno->setObjectName(QStringLiteral("lblNessuno"));
    lblNessuno->setFont(Verdana(9, true));
    lblNessuno->hide();
    pageLayout->addWidget(lblNessuno);
    // The stretch keeps the rows at the top and pushes the recognised text to the bottom of the
    // page.
    pageLayout->addStretch(1);

    auto* textCaption = new QLabel(QStringLiteral("Testo riconosciuto (si può selezionare e copiare):"), page);
    textCaption->setObjectName(QStringLiteral("lblTesto"));
    textCaption->setFont(Verdana(9));
    pageLayout->addWidget(textCaption);
    txtTesto = new QPlainTextEdit(page);
    txtTesto->setObjectName(QStringLiteral("txtTesto"));
    txtTesto->setAccessibleName(QStringLiteral("Testo riconosciuto"));
    txtTesto->setReadOnly(true);
    txtTesto->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtTesto->setFont(Verdana(9));
    txtTesto->setFixedHeight(150);
    txtTesto->setTabChangesFocus(true); // read-only: Tab moves on
    textCaption->setBuddy(txtTesto);
    pageLayout->addWidget(txtTesto);
    layout->addWidget(page, 1);

    auto* bottom = new QHBoxLayout;
    cmdApplica = new QPushButton(QStringLiteral("Applica"), this);
    cmdApplica->setObjectName(QStringLiteral("cmdApplica"));
    cmdApplica->setAccessibleName(QStringLiteral("Applica"));
    cmdApplica->setAccessibleDescription(QStringLiteral("Copia nella scheda i testi selezionati."));
    cmdAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAnnulla->setAccessibleName(QStringLiteral("Annulla"));
    cmdAnnulla->setAccessibleDescription(QStringLiteral("Chiude la finestra senza modificare la scheda."));
    for (QPushButton* button : { cmdApplica, cmdAnnulla }) {
        button->setFont(Verdana(9));
        button->setFixedSize(110, 30);
        // Enter in a field must not apply half-corrected texts.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    bottom->addStretch(1);
    bottom->addWidget(cmdApplica);
    bottom->addWidget(cmdAnnulla);
    layout->addLayout(bottom);
    // The background was made first and the other widgets were laid over it later; lowering it
    // keeps it behind all of them.
    background->lower();

    connect(cmdApplica, &QPushButton::clicked, this, &TfrmLeggiEtichetta::cmdApplicaClick);
    connect(cmdAnnulla, &QPushButton::clicked, this, &TfrmLeggiEtichetta::cmdAnnullaClick);
}

void TfrmLeggiEtichetta::setReading(const QMap<Field, QString>& current, const QList<FieldProposal>& proposals,
                                    const QString& recognisedText)
{
    // Deleting the widgets also takes them out of the grid, so a second reading starts from a grid
    // with only the headers.
    for (const Row& row : std::as_const(rows)) {
        delete row.reliability;
        delete row.caption;
        delete row.current;
        delete row.proposal;
        delete row.use;
    }
    rows.clear();
    // A reading that was not applied must not leave the texts chosen from an earlier one.
    chosen_.clear();

    auto* grid = static_cast<QGridLayout*>(rowsPanel_->layout());
    // The fields a label can fill, in the card window's order.
    static const Field kReadable[] = { Field::Nome,    Field::Produttore, Field::Designazione,
                                       Field::Nazione, Field::Regione,    Field::Zona,
                                       Field::Cantina, Field::Annata,     Field::Grado };
    for (const Field field : kReadable) {
        const FieldProposal* proposal = FindProposal(proposals, field);
        // A field with no proposal gets no row, so the rows are the proposed fields in kReadable's
        // order.
        if (!proposal)
            continue;
        const QString caption = Caption(field);
        const QString name = QString::fromLatin1(fieldInfo(field).name);
        // Built in the order of Row's members: field, caption, card text, proposal, certainty
        // word, check box; rowsPanel_ is the parent of every widget.
        Row row { field,
                  new QLabel(caption, rowsPanel_),
                  new QLineEdit(rowsPanel_),
                  new QLineEdit(rowsPanel_),
                  new QLabel(rowsPanel_),
                  new QCheckBox(rowsPanel_) };
        row.caption->setObjectName(QStringLiteral("lbl") + name);
        row.caption->setFont(Verdana(9));

        // current.value gives an empty string for a field the map lacks, so that field counts as
        // empty when the box is preset.
        const QString now = TrimBlanks(current.value(field));
        row.current->setObjectName(QStringLiteral("txtAttuale") + name);
        row.current->setAccessibleName(QStringLiteral("Testo nella scheda, ") + FieldHeading(field));
        row.current->setReadOnly(true);
        row.current->setText(now);
        row.current->setCursorPosition(0);
        row.current->setFont(Verdana(9));
        // The card's text is there to compare with, not a stop on the way down the rows.
        row.current->setFocusPolicy(Qt::ClickFocus);
        row.current->setStyleSheet(QStringLiteral("QLineEdit { background: #F0F0F0; color: #404040; }"));

        row.proposal->setObjectName(QStringLiteral("txtProposta") + name);
        row.proposal->setAccessibleName(QStringLiteral("Testo letto, ") + FieldHeading(field));
        // The maximum length is set before the text, so a proposal longer than the card's field
        // arrives already cut to the width the card can hold.
        row.proposal->setMaxLength(fieldWidth(field));
        row.proposal->setText(proposal->text);
        row.proposal->setCursorPosition(0);
        row.proposal->setFont(Verdana(9, true));
        // The confidence is clamped first: 0.876 shows as 88%, an unknown (negative) one as 0%.
        const QString percent = QStringLiteral("Attendibilità della lettura: %1%")
                                    .arg(qRound(std::clamp(proposal->confidence, 0.0, 1.0) * 100));
        row.proposal->setToolTip(percent);
        // How sure the reading is, in a word on the row itself: doubt must show without hovering.
        const ProposalCertainty certainty = CertaintyOf(*proposal);
        row.reliability->setObjectName(QStringLiteral("lblLettura") + name);
        row.reliability->setText(CertaintyWord(certainty));
        row.reliability->setToolTip(percent);
        // Only a sure reading stays in normal type; a likely or doubtful one is bold, in amber or
        // red, so it catches the eye.
        row.reliability->setFont(Verdana(9, certainty != ProposalCertainty::Sure));
        row.reliability->setStyleSheet(certainty == ProposalCertainty::Sure ? QStringLiteral("color: #1E6B2F;")
                                           : certainty == ProposalCertainty::Likely
                                           ? QStringLiteral("color: #7A5A00;")
                                           : QStringLiteral("color: #A01818;"));
        ApplyFieldHighlight(row.proposal);
        // The caption's shortcut moves focus to the editable proposal, not to the read-only card
        // text.
        row.caption->setBuddy(row.proposal);

        row.use->setObjectName(QStringLiteral("chkUsa") + name);
        row.use->setAccessibleName(QStringLiteral("Usa il testo letto per ") + FieldHeading(field));
        // An empty field takes a proposal read with certainty unless the user says otherwise; a
        // doubtful one waits for the user's look, and a filled field keeps its text.
        row.use->setChecked(now.isEmpty() && certainty == ProposalCertainty::Sure);

        // rows still holds only the earlier rows, so the first proposal lands on grid row 1 under
        // the headers, the second on row 2.
        const int line = static_cast<int>(rows.size()) + 1;
        grid->addWidget(row.caption, line, 0);
        grid->addWidget(row.current, line, 1);
        grid->addWidget(row.proposal, line, 2);
        grid->addWidget(row.reliability, line, 3);
        grid->addWidget(row.use, line, 4, Qt::AlignHCenter);
        // Correcting a proposal means wanting it.
        connect(row.proposal, &QLineEdit::textEdited, row.use, [use = row.use] { use->setChecked(true); });
        rows.append(row);
    }
    lblNessuno->setVisible(rows.isEmpty());
    // With no rows there is nothing to apply; only Annulla remains.
    cmdApplica->setEnabled(!rows.isEmpty());
    txtTesto->setPlainText(recognisedText);

    // The rows are built after the buttons, so the order is given: down the rows, each
    // proposal and its box, then the buttons, then the text read; the first proposal first.
    QList<QWidget*> order;
    for (const Row& row : std::as_const(rows))
        order << row.proposal << row.use;
    order << cmdApplica << cmdAnnulla << txtTesto;
    // With two rows the chain runs: proposal 1, box 1, proposal 2, box 2, Applica, Annulla,
    // recognised text; the card texts are left out because they take focus only on click.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    (rows.isEmpty() ? static_cast<QWidget*>(cmdAnnulla) : rows.first().proposal)->setFocus();
}

void TfrmLeggiEtichetta::cmdApplicaClick()
{
    // Rebuilt from the boxes as they stand at the click, so a box unchecked after an edit drops
    // its field.
    chosen_.clear();
    for (const Row& row : std::as_const(rows))
        if (row.use->isChecked())
            chosen_.insert(row.field, TrimBlanks(row.proposal->text()));
    accept();
}

void TfrmLeggiEtichetta::cmdAnnullaClick()
{
    // Keeps chosen() empty after a cancel, as its contract says.
    chosen_.clear();
    reject();
}

QMap<Field, QString> TfrmLeggiEtichetta::Ask(AppContext& context, QWidget* parent, const QMap<Field, QString>& current,
                                             const QList<FieldProposal>& proposals, const QString& recognisedText)
{
    TfrmLeggiEtichetta dialog(context, parent);
    dialog.setReading(current, proposals, recognisedText);
    // A dialog that is not accepted returns an empty map; an accepted one with no box checked
    // returns an empty map too, so the caller sees both as nothing to write.
    if (context.execDialog(dialog) != QDialog::Accepted)
        return {};
    return dialog.chosen();
}
