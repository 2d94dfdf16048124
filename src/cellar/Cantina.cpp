/*
 * Shows and changes the cellar of one card. The constructor lays out fixed-position widgets, wires
 * the buttons and calls Reload. Reload reads the whole cellar book, replays it into a
 * CellarLedger, and fills the bottle count, the location table, the year boxes, the location lists
 * and the movement table for this card's position. Each button builds one CellarEntry from the
 * movement fields and hands it to record. record appends it through CellarBook::Append and, only
 * when that succeeds, clears the fields and reloads, so what is shown is always what the book
 * holds after a read.
 */
#include "cellar/Cantina.h"

#include "editor/CardSheet.h"
#include "storage/CatalogueStore.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

const QString TfrmCantina::StoredCardOnlyMessage
    = QStringLiteral("Attenzione: la cantina di una scheda si gestisce soltanto dopo che questa è stata inserita in "
                     "archivio.");
// Ends with two line breaks so that record can add the failure's description as a paragraph of its
// own.
const QString TfrmCantina::NotRecordedMessage
    = QStringLiteral("Attenzione: non è stato possibile registrare il movimento.\r\n\r\n");

namespace
{

// Creates a label at a fixed place; when field is given, it becomes the label's buddy.
QLabel* Caption(const QString& text, QWidget* parent, const QRect& geometry, QWidget* field = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Verdana(9));
    label->setGeometry(geometry);
    if (field)
        label->setBuddy(field);
    return label;
}

// Builds a read-only table that selects whole rows, hides row numbers and stretches its last
// column.
QTableWidget* Table(const QString& name, const QString& accessible, const QStringList& headings, QWidget* parent)
{
    auto* table = new QTableWidget(0, int(headings.size()), parent);
    table->setObjectName(name);
    table->setAccessibleName(accessible);
    table->setHorizontalHeaderLabels(headings);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setFont(Verdana(9));
    return table;
}

// Numbers are right-aligned so their digits line up down the column.
QTableWidgetItem* Cell(const QString& text, bool number = false)
{
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The range starts one below the 1800 that CellarBook::Check accepts, so the lowest value can mean
// "no year". It is shown as "-", and a new box starts on it.
QSpinBox* YearBox(const QString& name, const QString& accessible, QWidget* parent, const QRect& geometry)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    box->setRange(1799, 2300);
    box->setSpecialValueText(QStringLiteral("-")); // the lowest value: no year
    box->setValue(box->minimum());
    box->setGeometry(geometry);
    return box;
}

// Maps the "no year" value to 0, which the book writes as an empty field. For example, 1799 gives
// 0 and 2015 gives 2015.
int Year(const QSpinBox* box)
{
    return box->value() == box->minimum() ? 0 : box->value();
}

} // namespace

// The path and position are read from the sheet once, so the dialog keeps working on the card that
// was on screen when it opened.
TfrmCantina::TfrmCantina(AppContext& context, CardSheet& sheet)
    : FixedDialog(sheet.dialogOwner())
    , context_(context)
    , cataloguePath_(sheet.cataloguePath())
    , position_(sheet.position())
{
    setObjectName(QStringLiteral("frmCantina"));
    setWindowTitle(QStringLiteral(" Cantina"));
    setFixedSize(800, 600);
    setCentre(Centre::OnOwner);
    auto* background = new GradientWidget(QStringLiteral("background"), Look::PageBlue, Qt::white, this);
    background->setGeometry(rect());

    lblVino = new QLabel(this);
    lblVino->setObjectName(QStringLiteral("lblVino"));
    lblVino->setFont(Verdana(13, true));
    lblVino->setStyleSheet(QStringLiteral("color: white;"));
    lblVino->setGeometry(16, 10, 768, 28);
    // Heading text: the name, then the vintage and the producer when present. For example,
    // "Barolo", "2015" and no producer give "Barolo 2015".
    QString wine = TrimBlanks(sheet.controlText(Field::Nome));
    if (const QString vintage = TrimBlanks(sheet.controlText(Field::Annata)); !vintage.isEmpty())
        wine += QLatin1Char(' ') + vintage;
    if (const QString producer = TrimBlanks(sheet.controlText(Field::Produttore)); !producer.isEmpty())
        wine += QStringLiteral(" - ") + producer;
    lblVino->setText(wine);
    lblBottiglie = new QLabel(this);
    lblBottiglie->setObjectName(QStringLiteral("lblBottiglie"));
    lblBottiglie->setFont(Verdana(11, true));
    lblBottiglie->setStyleSheet(QStringLiteral("color: white;"));
    lblBottiglie->setGeometry(16, 40, 480, 24);

    grdPosizioni = Table(QStringLiteral("grdPosizioni"), QStringLiteral("Posizioni delle bottiglie"),
                         { QStringLiteral("Posizione"), QStringLiteral("Bottiglie") }, this);
    grdPosizioni->setGeometry(16, 72, 360, 140);
    grdPosizioni->setColumnWidth(0, 240);

    // The drinking window, beside where the bottles lie.
    Caption(QStringLiteral("Periodo ideale di consumo"), this, QRect(400, 72, 380, 18))->setFont(Verdana(9, true));
    spnDal = YearBox(QStringLiteral("spnDal"), QStringLiteral("Da bere dal"), this, QRect(470, 96, 90, 26));
    Caption(QStringLiteral("Dal"), this, QRect(400, 100, 60, 18), spnDal);
    spnAl = YearBox(QStringLiteral("spnAl"), QStringLiteral("Da bere entro il"), this, QRect(620, 96, 90, 26));
    Caption(QStringLiteral("al"), this, QRect(580, 100, 30, 18), spnAl);
    btnSalvaPeriodo = TextButton(QStringLiteral("btnSalvaPeriodo"), QStringLiteral("Salva periodo"), this,
                                 QRect(470, 132, 140, 30));

    // One movement: what, when, where, at what price, why.
    Caption(QStringLiteral("Data:"), this, QRect(16, 222, 120, 18));
    // The movement date starts on the context's today.
    dtData = new QDateEdit(context_.today(), this);
    dtData->setObjectName(QStringLiteral("dtData"));
    dtData->setAccessibleName(QStringLiteral("Data"));
    dtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtData->setCalendarPopup(true);
    dtData->setGeometry(16, 240, 120, 26);
    Caption(QStringLiteral("Bottiglie:"), this, QRect(146, 222, 80, 18));
    spnQuantita = new QSpinBox(this);
    spnQuantita->setObjectName(QStringLiteral("spnQuantita"));
    spnQuantita->setAccessibleName(QStringLiteral("Bottiglie"));
    // At least one bottle; CellarBook::Check refuses zero as well.
    spnQuantita->setRange(1, 99999);
    spnQuantita->setGeometry(146, 240, 80, 26);
    Caption(QStringLiteral("Posizione:"), this, QRect(236, 222, 200, 18));
    cboPosizione = new QComboBox(this);
    cboPosizione->setObjectName(QStringLiteral("cboPosizione"));
    cboPosizione->setAccessibleName(QStringLiteral("Posizione"));
    // The location can be typed freely. NoInsert keeps it out of the list, which lists a name only
    // once the book records it and Reload reads it back.
    cboPosizione->setEditable(true);
    cboPosizione->setInsertPolicy(QComboBox::NoInsert);
    cboPosizione->setGeometry(236, 240, 200, 26);
    Caption(QStringLiteral("Sposta in:"), this, QRect(446, 222, 200, 18));
    cboVerso = new QComboBox(this);
    cboVerso->setObjectName(QStringLiteral("cboVerso"));
    cboVerso->setAccessibleName(QStringLiteral("Sposta in"));
    cboVerso->setEditable(true);
    cboVerso->setInsertPolicy(QComboBox::NoInsert);
    cboVerso->setGeometry(446, 240, 200, 26);
    Caption(QStringLiteral("Prezzo unitario:"), this, QRect(656, 222, 128, 18));
    txtPrezzo = new QLineEdit(this);
    txtPrezzo->setObjectName(QStringLiteral("txtPrezzo"));
    txtPrezzo->setAccessibleName(QStringLiteral("Prezzo unitario"));
    txtPrezzo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtPrezzo->setGeometry(656, 240, 128, 26);
    Caption(QStringLiteral("Nota (occasione, cliente, motivo):"), this, QRect(16, 272, 400, 18));
    txtNota = new QLineEdit(this);
    txtNota->setObjectName(QStringLiteral("txtNota"));
    txtNota->setAccessibleName(QStringLiteral("Nota"));
    txtNota->setMaxLength(200);
    txtNota->setGeometry(16, 290, 420, 26);
    btnAcquista = TextButton(QStringLiteral("btnAcquista"), QStringLiteral("Aggiungi acquisto"), this,
                             QRect(446, 288, 130, 30));
    btnPreleva = TextButton(QStringLiteral("btnPreleva"), QStringLiteral("Preleva"), this, QRect(584, 288, 96, 30));
    btnSposta = TextButton(QStringLiteral("btnSposta"), QStringLiteral("Sposta"), this, QRect(688, 288, 96, 30));

    grdMovimenti = Table(QStringLiteral("grdMovimenti"), QStringLiteral("Movimenti"),
                         { QStringLiteral("Data"), QStringLiteral("Movimento"), QStringLiteral("Bottiglie"),
                           QStringLiteral("Posizione"), QStringLiteral("Prezzo"), QStringLiteral("Totale"),
                           QStringLiteral("Nota") },
                         this);
    grdMovimenti->setGeometry(16, 330, 768, 210);
    // Widths for the first six columns; the seventh, the note, takes what remains because the last
    // section stretches.
    const int widths[] = { 84, 90, 70, 170, 70, 60 };
    for (int c = 0; c < 6; ++c)
        grdMovimenti->setColumnWidth(c, widths[c]);
    btnChiudi = TextButton(QStringLiteral("btnChiudi"), QStringLiteral("Chiudi"), this, QRect(664, 554, 120, 32));

    // Tab moves through the movement fields in the order they are filled.
    setTabOrder(dtData, spnQuantita);
    setTabOrder(spnQuantita, cboPosizione);
    setTabOrder(cboPosizione, cboVerso);
    setTabOrder(cboVerso, txtPrezzo);
    setTabOrder(txtPrezzo, txtNota);
    setTabOrder(txtNota, btnAcquista);
    setTabOrder(btnAcquista, btnPreleva);
    setTabOrder(btnPreleva, btnSposta);

    connect(btnAcquista, &QPushButton::clicked, this, &TfrmCantina::btnAcquistaClick);
    connect(btnPreleva, &QPushButton::clicked, this, &TfrmCantina::btnPrelevaClick);
    connect(btnSposta, &QPushButton::clicked, this, &TfrmCantina::btnSpostaClick);
    connect(btnSalvaPeriodo, &QPushButton::clicked, this, &TfrmCantina::btnSalvaPeriodoClick);
    // Closing needs no saving, because every change was written when it was made.
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
    // Clicking a location takes it as the one to take out from or move from.
    connect(grdPosizioni, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (QTableWidgetItem* item = grdPosizioni->item(row, 0))
            cboPosizione->setEditText(item->data(Qt::UserRole).toString());
    });
    // Called last, once every widget it fills exists.
    Reload();
}

void TfrmCantina::Reload()
{
    // When the book cannot be read, a warning is shown and the widgets keep what they showed
    // before.
    const Result<QList<CellarEntry>> book = CellarBook::Load(cataloguePath_);
    if (!book) {
        context_.message(this, AccessErrorMessage + QStringLiteral("\r\n\r\n") + book.error(), MsgKind::Warning);
        return;
    }
    CellarLedger ledger;
    QList<CellarEntry> movements;
    // The ledger takes the entries of every card, so locationsUsed offers names from the whole
    // cellar. Only this card's purchases, take-outs and moves go to the movement table.
    for (const CellarEntry& entry : book.value()) {
        ledger.add(entry);
        if (entry.position == position_ && entry.kind != CellarEntry::Kind::Window)
            movements << entry;
    }
    // A card with no entries yields a default CardCellar, so the view shows zero bottles and no
    // locations.
    const CardCellar card = ledger.cards.value(position_);
    lblBottiglie->setText(card.bottles == 1 ? QStringLiteral("1 bottiglia in cantina")
                                            : QStringLiteral("%1 bottiglie in cantina").arg(card.bottles));

    // Rows are rebuilt from scratch on each reload, so nothing from an earlier read lingers.
    grdPosizioni->setRowCount(0);
    for (auto it = card.locations.cbegin(); it != card.locations.cend(); ++it) {
        const int row = grdPosizioni->rowCount();
        grdPosizioni->insertRow(row);
        QTableWidgetItem* where = Cell(it.key().isEmpty() ? QStringLiteral("(senza posizione)") : it.key());
        where->setData(Qt::UserRole, it.key());
        grdPosizioni->setItem(row, 0, where);
        grdPosizioni->setItem(row, 1, Cell(QString::number(it.value()), true));
    }
    // A year of 0 shows as the box's lowest value, displayed as "-".
    spnDal->setValue(card.fromYear ? card.fromYear : spnDal->minimum());
    spnAl->setValue(card.toYear ? card.toYear : spnAl->minimum());

    const QStringList used = ledger.locationsUsed();
    // clear() would also wipe the text being typed, so the text is kept and put back over the
    // refreshed list.
    for (QComboBox* box : { cboPosizione, cboVerso }) {
        const QString typed = box->currentText();
        box->clear();
        box->addItems(used);
        box->setEditText(typed);
    }

    grdMovimenti->setRowCount(0);
    // Running total of bottles on hand. change() is the quantity for purchases and take-outs and 0
    // for moves, so +6, -2 and a move of 3 give totals 6, 4, 4.
    int total = 0;
    for (const CellarEntry& e : movements) {
        total += e.change();
        const int row = grdMovimenti->rowCount();
        grdMovimenti->insertRow(row);
        QString kind, bottles, where;
        if (e.kind == CellarEntry::Kind::Transfer) {
            kind = QStringLiteral("Spostamento");
            bottles = QString::number(e.quantity);
            where = e.location + QStringLiteral(" \u2192 ") + e.destination;
        } else {
            kind = e.quantity > 0 ? QStringLiteral("Acquisto") : QStringLiteral("Prelievo");
            // Purchases get an explicit plus; take-outs already carry their minus, as in "+6" and
            // "-2".
            bottles = (e.quantity > 0 ? QStringLiteral("+") : QString()) + QString::number(e.quantity);
            where = e.location;
        }
        grdMovimenti->setItem(row, 0, Cell(e.date.toString(QStringLiteral("dd/MM/yyyy"))));
        grdMovimenti->setItem(row, 1, Cell(kind));
        grdMovimenti->setItem(row, 2, Cell(bottles, true));
        grdMovimenti->setItem(row, 3, Cell(where));
        // A price of -1 means none was given and leaves the cell empty.
        grdMovimenti->setItem(row, 4, Cell(e.priceCents >= 0 ? CellarBook::PriceText(e.priceCents) : QString(), true));
        grdMovimenti->setItem(row, 5, Cell(QString::number(total), true));
        grdMovimenti->setItem(row, 6, Cell(e.note));
    }
    // The newest movement is last in the book, so the view scrolls to it.
    grdMovimenti->scrollToBottom();
}

bool TfrmCantina::record(const CellarEntry& entry)
{
    const Status done = CellarBook::Append(cataloguePath_, entry);
    if (!done) {
        context_.message(this, NotRecordedMessage + done.error(), MsgKind::Warning);
        return false;
    }
    // The fields are reset only after a successful write; after a failure they keep their values
    // so the movement can be corrected and tried again. Date and source location stay for the next
    // movement.
    spnQuantita->setValue(1);
    txtPrezzo->clear();
    txtNota->clear();
    cboVerso->setEditText(QString());
    Reload();
    return true;
}

void TfrmCantina::btnAcquistaClick()
{
    // An empty price field gives -1 (no price) rather than a failure; only text that is not an
    // amount stops the purchase.
    const Result<qint64> price = CellarBook::ParsePrice(txtPrezzo->text());
    if (!price) {
        context_.message(this, QStringLiteral("Attenzione: ") + price.error(), MsgKind::Warning);
        txtPrezzo->setFocus();
        return;
    }
    record(CellarEntry::Purchase(position_, dtData->date(), spnQuantita->value(), cboPosizione->currentText(),
                                 price.value(), txtNota->text()));
}

void TfrmCantina::btnPrelevaClick()
{
    // TakeOut turns the count negative. Whether enough bottles lie at that location is checked by
    // Append against the book, and a refusal is shown by record.
    record(CellarEntry::TakeOut(position_, dtData->date(), spnQuantita->value(), cboPosizione->currentText(),
                                txtNota->text()));
}

void TfrmCantina::btnSpostaClick()
{
    // Only an empty destination is caught here; a destination equal to the source is refused by
    // CellarBook::Check.
    if (TrimBlanks(cboVerso->currentText()).isEmpty()) {
        context_.message(this, QStringLiteral("Attenzione: indicare in \"Sposta in\" la posizione di arrivo."),
                         MsgKind::Warning);
        cboVerso->setFocus();
        return;
    }
    record(CellarEntry::Move(position_, dtData->date(), spnQuantita->value(), cboPosizione->currentText(),
                             cboVerso->currentText(), txtNota->text()));
}

void TfrmCantina::btnSalvaPeriodoClick()
{
    // A year left on "-" goes in as 0, meaning no limit at that end. In the ledger, a later window
    // entry replaces every earlier one for the card.
    record(CellarEntry::DrinkingWindow(position_, dtData->date(), Year(spnDal), Year(spnAl)));
}
