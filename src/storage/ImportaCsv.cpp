#include "storage/ImportaCsv.h"

#include "ui/AppContext.h"
#include "ui/WaitCursor.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

const QString TfrmImportaCsv::DoneMessage
    = QStringLiteral("Importazione completata: all'archivio sono state aggiunte %1 schede.");
const QString TfrmImportaCsv::DoneOneMessage
    = QStringLiteral("Importazione completata: all'archivio \u00e8 stata aggiunta 1 scheda.");
const QString TfrmImportaCsv::UnreadableMessage
    = QStringLiteral("Attenzione: impossibile importare le schede dal file \"%1\".\r\n\r\n%2");
const QString TfrmImportaCsv::FailedMessage
    = QStringLiteral("Attenzione: l'importazione non \u00e8 riuscita e l'archivio non \u00e8 stato modificato."
                     "\r\n\r\n%1");
const QString TfrmImportaCsv::UnrestoredMessage = QStringLiteral(
    "Attenzione: l'importazione non \u00e8 riuscita e il sistema non ha permesso di riportare l'archivio allo stato "
    "precedente: l'archivio contiene ancora una parte delle schede importate.\r\n\r\nL'archivio sar\u00e0 "
    "ripristinato automaticamente alla prossima apertura, appena il sistema lo permetter\u00e0; non ripetere "
    "l'importazione prima di allora.\r\n\r\n%1");

namespace
{

const QColor kSteelBlue(0x42, 0x7A, 0xA8);

QLabel* valueLabel(const QString& name, const QRect& geometry, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(VerdanaPixels(12, bold));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* button(const QString& name, const QString& text, const QRect& geometry, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setFont(VerdanaPixels(12));
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(text);
    // Enter presses neither: an import starts only on purpose.
    b->setAutoDefault(false);
    return b;
}

QString Number(int n)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(n);
}

QString SeparatorName(QChar separator)
{
    if (separator == QLatin1Char(';'))
        return QStringLiteral("punto e virgola");
    if (separator == QLatin1Char(','))
        return QStringLiteral("virgola");
    return QStringLiteral("tabulazione");
}

} // namespace

TfrmImportaCsv::TfrmImportaCsv(AppContext& context, QWidget* parent, const QString& csvPath,
                               const QString& cataloguePath)
    : FixedDialog(parent)
    , context_(context)
    , csvPath_(csvPath)
    , cataloguePath_(cataloguePath)
{
    setObjectName(QStringLiteral("frmImportaCsv"));
    setWindowTitle(QStringLiteral(" Importa schede da file CSV"));
    setFixedSize(820, 620);
    setCentre(Centre::OnOwner);

    auto* background = new GradientWidget(QStringLiteral("background"), kSteelBlue, Qt::white, this);
    background->setGeometry(rect());
    auto* sheet = new GradientWidget(QStringLiteral("shpSfondo"), Qt::white, Qt::white, this);
    sheet->setGeometry(12, 12, 796, 548);

    auto* title = new QLabel(QStringLiteral("Anteprima dell'importazione"), sheet);
    title->setObjectName(QStringLiteral("lblTitolo"));
    title->setFont(VerdanaPixels(16, true));
    title->setStyleSheet(QStringLiteral("color: #427AA8;"));
    title->setGeometry(16, 12, 764, 24);

    lblFile = valueLabel(QStringLiteral("lblFile"), QRect(16, 44, 764, 34), sheet);
    lblRighe = valueLabel(QStringLiteral("lblRighe"), QRect(16, 82, 764, 18), sheet, true);
    lblRiconosciute = valueLabel(QStringLiteral("lblRiconosciute"), QRect(16, 106, 764, 66), sheet);
    lblIgnorate = valueLabel(QStringLiteral("lblIgnorate"), QRect(16, 176, 764, 34), sheet);
    lblTroncati = valueLabel(QStringLiteral("lblTroncati"), QRect(16, 214, 764, 18), sheet);
    lblSostituiti = valueLabel(QStringLiteral("lblSostituiti"), QRect(16, 234, 764, 18), sheet);
    lblACapo = valueLabel(QStringLiteral("lblACapo"), QRect(16, 254, 764, 18), sheet);

    auto* caption = new QLabel(QStringLiteral("Le prime schede, come verranno salvate:"), sheet);
    caption->setObjectName(QStringLiteral("lblAnteprima"));
    caption->setFont(VerdanaPixels(12, true));
    caption->setGeometry(16, 282, 764, 18);

    grdAnteprima = new QTableWidget(sheet);
    grdAnteprima->setObjectName(QStringLiteral("grdAnteprima"));
    grdAnteprima->setAccessibleName(QStringLiteral("Anteprima delle prime schede"));
    grdAnteprima->setGeometry(16, 304, 764, 228);
    grdAnteprima->setFont(VerdanaPixels(11));
    grdAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAnteprima->setAlternatingRowColors(true);
    grdAnteprima->setWordWrap(false);
    grdAnteprima->verticalHeader()->setDefaultSectionSize(21);
    grdAnteprima->horizontalHeader()->setHighlightSections(false);
    caption->setBuddy(grdAnteprima);

    btnAnnulla = button(QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), QRect(532, 574, 134, 32), this);
    btnImporta = button(QStringLiteral("btnImporta"), QStringLiteral("Importa"), QRect(674, 574, 134, 32), this);
    setTabOrder(grdAnteprima, btnImporta);
    setTabOrder(btnImporta, btnAnnulla);
    connect(btnImporta, &QPushButton::clicked, this, &TfrmImportaCsv::btnImportaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &TfrmImportaCsv::btnAnnullaClick);
}

int TfrmImportaCsv::run()
{
    const Result<CsvPreview> preview = [this] {
        WaitCursor busy;
        return CsvImport::Preview(csvPath_);
    }();
    if (!preview) {
        context_.message(parentWidget(), UnreadableMessage.arg(QDir::toNativeSeparators(csvPath_), preview.error()),
                         MsgKind::Warning);
        return 0;
    }
    fill(preview.value());
    context_.execDialog(*this);
    return imported_;
}

void TfrmImportaCsv::fill(const CsvPreview& preview)
{
    lblFile->setText(QStringLiteral("File: %1 (codifica %2, separatore: %3)")
                         .arg(QDir::toNativeSeparators(csvPath_), preview.encoding, SeparatorName(preview.separator)));
    lblRighe->setText(QStringLiteral("Schede da importare: %1").arg(Number(preview.rows)));

    QStringList recognised;
    for (const CsvColumn& column : preview.recognised) {
        const QString fieldHeader = FieldHeading(column.field);
        recognised << (column.header == fieldHeader ? column.header
                                                    : QStringLiteral("%1 (%2)").arg(column.header, fieldHeader));
    }
    lblRiconosciute->setText(QStringLiteral("Colonne riconosciute (%1): %2.")
                                 .arg(Number(int(recognised.size())), recognised.join(QStringLiteral(", "))));
    lblIgnorate->setText(preview.ignored.isEmpty() ? QStringLiteral("Colonne ignorate: nessuna.")
                                                   : QStringLiteral("Colonne ignorate (%1): %2.")
                                                         .arg(Number(int(preview.ignored.size())),
                                                              preview.ignored.join(QStringLiteral(", "))));
    lblTroncati->setText(
        QStringLiteral("Valori pi\u00f9 lunghi del campo, che verranno troncati: %1").arg(Number(preview.cutValues)));
    lblSostituiti->setText(QStringLiteral("Valori con caratteri non ammessi, che verranno salvati come \"?\": %1")
                               .arg(Number(preview.replacedValues)));
    lblACapo->setText(QStringLiteral("Ritorni a capo all'interno dei valori, salvati come spazio: %1")
                          .arg(Number(preview.lineBreaks)));

    // The fields the file fills, in the card's order.
    std::vector<int> fields;
    for (int f = 0; f < TextFieldCount; ++f) {
        for (const CsvColumn& column : preview.recognised) {
            if (int(column.field) == f) {
                fields.push_back(f);
                break;
            }
        }
    }
    grdAnteprima->setColumnCount(int(fields.size()));
    grdAnteprima->setRowCount(int(preview.firstRows.size()));
    for (int c = 0; c < int(fields.size()); ++c) {
        grdAnteprima->setHorizontalHeaderItem(c, new QTableWidgetItem(FieldHeading(fieldAt(fields[size_t(c)]))));
        grdAnteprima->setColumnWidth(c, 160);
    }
    for (int r = 0; r < int(preview.firstRows.size()); ++r) {
        for (int c = 0; c < int(fields.size()); ++c)
            grdAnteprima->setItem(r, c, new QTableWidgetItem(preview.firstRows[r][size_t(fields[size_t(c)])]));
    }
}

void TfrmImportaCsv::btnImportaClick()
{
    bool untouched = true;
    const Result<int> imported = [&] {
        WaitCursor busy;
        return CsvImport::Import(csvPath_, cataloguePath_, &untouched);
    }();
    if (!imported) {
        context_.message(this, (untouched ? FailedMessage : UnrestoredMessage).arg(imported.error()), MsgKind::Error);
        reject();
        return;
    }
    imported_ = imported.value();
    context_.message(this, imported_ == 1 ? DoneOneMessage : DoneMessage.arg(Number(imported_)), MsgKind::Information);
    accept();
}

void TfrmImportaCsv::btnAnnullaClick()
{
    reject();
}
