/*
 * Shows a catalogue's cellar in a filterable, sortable table, and gives the card window its bottle
 * count. The constructor builds the widgets and loads a CellarOverview once into overview_. fill
 * turns either all rows or DrinkNow's list into CellarTableModel lines with ready-made texts and
 * sort keys. A QSortFilterProxyModel then filters on the typed text and sorts on the keys.
 * shownRows maps the proxy's rows back to CellarRow values through RowRole, and the totals, the
 * printout and the export all use it, so they follow what is on screen. CellarCountText keeps
 * bottle counts in a static cache, rebuilt when the book's path, size or modification time
 * changes.
 */
#include "cellar/RiepilogoCantina.h"

#include "cellar/CellarPage.h"
#include "cellar/CellarWorkbook.h"
#include "storage/CatalogueStore.h"
#include "ui/AppContext.h"
#include "ui/FailureCause.h"
#include "ui/Printing.h"
#include "ui/Widgets.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <array>
#include <vector>

namespace
{

// Shared by the Line arrays, the headings and the alignment rule; ColumnCount is 7.
enum Column { Wine, Producer, Vintage, Bottles, Locations, Window, Value, ColumnCount };
// PositionRole gives the card's position in the catalogue. RowRole gives the source row, which is
// the index into the list fill built from.
constexpr int PositionRole = Qt::UserRole + 1;
constexpr int RowRole = Qt::UserRole + 2;

} // namespace

// The wines as the table shows them. Texts are made once, when the rows are set: a cellar of
// ten thousand wines fills in a blink where one item object a cell would not.
class CellarTableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Display texts and typed sort keys are kept apart, so bottles and value sort as numbers and
    // names sort without regard to case.
    struct Line {
        std::array<QString, ColumnCount> texts;
        std::array<QVariant, ColumnCount> sortKeys;
        int position = 0;
        bool past = false; // past its drinking window, shown in red
    };

    // A full reset replaces every line at once; the proxy re-filters the new lines.
    void setLines(std::vector<Line> lines)
    {
        beginResetModel();
        lines_ = std::move(lines);
        endResetModel();
    }

    // A flat table: no item has children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Indexes come from the proxy already mapped to source rows, so the row is within lines_.
        const Line& line = lines_[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return line.texts[size_t(index.column())];
        case Qt::UserRole:
            return line.sortKeys[size_t(index.column())];
        case PositionRole:
            return line.position;
        case RowRole:
            // shownRows relies on this being the source row number.
            return index.row();
        case Qt::TextAlignmentRole:
            // Number columns are right-aligned; the rest use the view's default.
            if (index.column() == Bottles || index.column() == Value)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case Qt::ForegroundRole:
            // `past` is set only in the "Da bere ora" view, so red appears only there.
            return line.past ? QVariant(QColor(0xB0, 0x00, 0x00)) : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const std::array<QString, ColumnCount> headings
            = { QStringLiteral("Vino"),         QStringLiteral("Produttore"), QStringLiteral("Annata"),
                QStringLiteral("Bottiglie"),    QStringLiteral("Posizioni"),  QStringLiteral("Da bere"),
                QStringLiteral("Valore \u20ac") };
        // Vertical headers and other roles fall through to the base class.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
            return headings[size_t(section)];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    std::vector<Line> lines_;
};

// If loading fails, the window still has its widgets but an empty table and loaded_ stays false.
// The message is parented to the owner because this window is not shown yet.
TfrmRiepilogoCantina::TfrmRiepilogoCantina(AppContext& context, QWidget* owner, const QString& cataloguePath,
                                           const QString& catalogueName, std::function<void(int)> openCard)
    : FixedDialog(owner)
    , context_(context)
    , cataloguePath_(cataloguePath)
    , catalogueName_(catalogueName)
    , openCard_(std::move(openCard))
{
    setObjectName(QStringLiteral("frmRiepilogoCantina"));
    setWindowTitle(QStringLiteral(" Cantina - Riepilogo"));
    setFixedSize(940, 620);
    setCentre(Centre::OnOwner);
    // Created first, so every later child is drawn above it.
    auto* background = new GradientWidget(QStringLiteral("background"), Look::PageBlue, Qt::white, this);
    background->setGeometry(rect());

    lblTitolo = new QLabel(QStringLiteral("La cantina di ") + catalogueName, this);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setFont(Verdana(14, true));
    lblTitolo->setStyleSheet(QStringLiteral("color: white;"));
    lblTitolo->setGeometry(16, 10, 908, 30);

    auto* caption = new QLabel(QStringLiteral("Filtro:"), this);
    caption->setFont(Verdana(9, true));
    caption->setStyleSheet(QStringLiteral("color: white;"));
    caption->setGeometry(16, 52, 60, 26);
    txtFiltro = new QLineEdit(this);
    txtFiltro->setObjectName(QStringLiteral("txtFiltro"));
    txtFiltro->setAccessibleName(QStringLiteral("Filtro"));
    txtFiltro->setPlaceholderText(QStringLiteral("nome, produttore, annata, posizione..."));
    txtFiltro->setClearButtonEnabled(true);
    txtFiltro->setGeometry(76, 52, 420, 26);
    caption->setBuddy(txtFiltro);
    chkDaBere = new QCheckBox(QStringLiteral("Da bere ora"), this);
    chkDaBere->setObjectName(QStringLiteral("chkDaBere"));
    chkDaBere->setFont(Verdana(9, true));
    chkDaBere->setStyleSheet(QStringLiteral("color: white;"));
    chkDaBere->setToolTip(QStringLiteral("I vini nel periodo ideale di consumo di quest'anno, prima quelli che "
                                         "l'hanno già superato."));
    chkDaBere->setGeometry(520, 52, 200, 26);

    model_ = new CellarTableModel(this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(Qt::UserRole);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 matches the text against every column's display text, so "2015" finds a vintage as
    // well as a name.
    proxy_->setFilterKeyColumn(-1);
    grdCantina = new QTableView(this);
    grdCantina->setObjectName(QStringLiteral("grdCantina"));
    grdCantina->setAccessibleName(QStringLiteral("Vini in cantina"));
    grdCantina->setModel(proxy_);
    grdCantina->setFont(Verdana(9));
    grdCantina->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCantina->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCantina->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCantina->verticalHeader()->hide();
    grdCantina->horizontalHeader()->setStretchLastSection(true);
    grdCantina->setSortingEnabled(true);
    // With no sort column the proxy keeps the source order.
    grdCantina->sortByColumn(-1, Qt::AscendingOrder); // in the catalogue's order until a heading is clicked
    grdCantina->setGeometry(16, 88, 908, 430);
    // Only the first six columns get widths; the last, Value, stretches to the table's edge.
    const int widths[] = { 230, 170, 60, 70, 190, 80 };
    for (int c = 0; c < 6; ++c)
        grdCantina->setColumnWidth(c, widths[c]);

    lblTotali = new QLabel(this);
    lblTotali->setObjectName(QStringLiteral("lblTotali"));
    lblTotali->setFont(Verdana(10, true));
    lblTotali->setGeometry(16, 524, 908, 24);

    auto* printCaption = new QLabel(QStringLiteral("Stampa:"), this);
    printCaption->setFont(Verdana(9));
    printCaption->setGeometry(16, 568, 60, 30);
    cboStampa = new QComboBox(this);
    cboStampa->setObjectName(QStringLiteral("cboStampa"));
    cboStampa->setAccessibleName(QStringLiteral("Tipo di stampa"));
    cboStampa->addItems({ CellarStockTitle, CellarWineListTitle + QStringLiteral(" (per colore e regione)") });
    cboStampa->setGeometry(76, 568, 260, 30);
    printCaption->setBuddy(cboStampa);
    btnStampa = TextButton(QStringLiteral("btnStampa"), QStringLiteral("Stampa"), this, QRect(346, 566, 120, 34));
    btnEsporta
        = TextButton(QStringLiteral("btnEsporta"), QStringLiteral("Esporta in Excel"), this, QRect(476, 566, 150, 34));
    btnChiudi = TextButton(QStringLiteral("btnChiudi"), QStringLiteral("Chiudi"), this, QRect(804, 566, 120, 34));

    // The filter is trimmed of blanks, and the totals follow the rows that remain.
    connect(txtFiltro, &QLineEdit::textChanged, this, [this](const QString& text) {
        proxy_->setFilterFixedString(TrimBlanks(text));
        updateTotals();
    });
    // Toggling rebuilds every line, since the order, the row set and the red marks all change.
    connect(chkDaBere, &QCheckBox::toggled, this, &TfrmRiepilogoCantina::fill);
    connect(grdCantina, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The position is read from column 0 of the clicked row. Rows without a valid position, or
        // no callback, do nothing.
        const int position = proxy_->index(index.row(), 0).data(PositionRole).toInt();
        if (position <= 0 || !openCard_)
            return;
        // The window closes before the card opens.
        accept();
        openCard_(position);
    });
    connect(btnStampa, &QPushButton::clicked, this, &TfrmRiepilogoCantina::btnStampaClick);
    connect(btnEsporta, &QPushButton::clicked, this, &TfrmRiepilogoCantina::btnEsportaClick);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);

    // Loaded after the widgets exist, because fill uses them.
    const Result<CellarOverview> overview = CellarOverview::Load(cataloguePath_);
    if (!overview) {
        context_.message(owner, AccessErrorMessage + QStringLiteral("\r\n\r\n") + overview.error(), MsgKind::Warning);
        return;
    }
    overview_ = overview.value();
    loaded_ = true;
    fill();
}

void TfrmRiepilogoCantina::fill()
{
    const bool drinkNow = chkDaBere->isChecked();
    const QList<CellarRow> rows
        = drinkNow ? CellarOverview::DrinkNow(overview_.rows, context_.today().year()) : overview_.rows;
    std::vector<CellarTableModel::Line> lines(size_t(rows.size()));
    const int year = context_.today().year();
    for (int i = 0; i < rows.size(); ++i) {
        const CellarRow& row = rows[i];
        const qint64 value = row.cellar.valueCents();
        const QString locations = row.cellar.locationText();
        CellarTableModel::Line& line = lines[size_t(i)];
        line.texts = { row.name,
                       row.producer,
                       row.vintage,
                       QString::number(row.cellar.bottles),
                       locations,
                       row.cellar.windowText(),
                       value ? CellarBook::PriceText(value) : QString() };
        // The window column sorts on its closing year, or the opening year when no closing year is
        // set. So 2020–2028 sorts as 2028, and "from 2025" sorts as 2025. A wine with neither
        // sorts as 0, first in ascending order.
        line.sortKeys = { row.name.toLower(),
                          row.producer.toLower(),
                          row.vintage,
                          row.cellar.bottles,
                          locations.toLower(),
                          row.cellar.toYear ? row.cellar.toYear : row.cellar.fromYear,
                          value };
        line.position = row.position;
        line.past = drinkNow && row.cellar.pastWindow(year);
    }
    model_->setLines(std::move(lines));
    // "Da bere ora" has an order of its own: the headings sort again when clicked.
    proxy_->sort(-1);
    grdCantina->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    updateTotals();
}

QList<CellarRow> TfrmRiepilogoCantina::shownRows() const
{
    const bool drinkNow = chkDaBere->isChecked();
    // Rebuilt the same way as in fill, so the RowRole indices point into a list with the same
    // order.
    const QList<CellarRow> rows
        = drinkNow ? CellarOverview::DrinkNow(overview_.rows, context_.today().year()) : overview_.rows;
    QList<CellarRow> shown;
    // Walking the proxy keeps both the filter and the current sort.
    for (int r = 0; r < proxy_->rowCount(); ++r)
        shown << rows.at(proxy_->index(r, 0).data(RowRole).toInt());
    return shown;
}

void TfrmRiepilogoCantina::updateTotals()
{
    int bottles = 0;
    qint64 value = 0;
    // Totals cover only the shown rows, so typing a filter changes them.
    const QList<CellarRow> rows = shownRows();
    for (const CellarRow& row : rows) {
        bottles += row.cellar.bottles;
        value += row.cellar.valueCents();
    }
    lblTotali->setText(QStringLiteral("Vini: %1    Bottiglie: %2    Valore al prezzo d'acquisto: %3 €")
                           .arg(rows.size())
                           .arg(bottles)
                           .arg(CellarBook::PriceText(value)));
}

void TfrmRiepilogoCantina::btnStampaClick()
{
    // Combo index 0 is the stock list; any other index is the wine list.
    const CellarListKind kind = cboStampa->currentIndex() == 0 ? CellarListKind::Stock : CellarListKind::WineList;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(kind == CellarListKind::Stock ? CellarStockTitle : CellarWineListTitle);
    // Set before the dialog so it opens with A4 portrait; DrawCellarList sets the same layout
    // again.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
    // A cancelled dialog prints nothing.
    if (!context_.printDialog(this, printer))
        return;
    // The rows are taken once, before printing, so the printout matches the screen when the dialog
    // closed.
    const QList<CellarRow> rows = shownRows();
    const Status printed = PrintPages(printer, [&](QPagedPaintDevice& device) {
        return DrawCellarList(device, rows, kind, catalogueName_, context_.today());
    });
    if (!printed)
        context_.message(this, printed.error(), MsgKind::Error);
}

void TfrmRiepilogoCantina::btnEsportaClick()
{
    // The proposed file is named after the catalogue and placed in the program's folder.
    const QString proposed = context_.programFolder() + catalogueName_ + QStringLiteral(" - Cantina.xlsx");
    const QString path = context_.saveFileName(this, QStringLiteral("Esporta la cantina in Excel"), proposed,
                                               QStringLiteral("Cartella di lavoro di Excel (*.xlsx)"));
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    const Status saved = CellarWorkbook::Save(path, shownRows());
    if (saved)
        context_.message(this, QStringLiteral("La cantina è stata esportata nel file:\r\n\r\n") + path,
                         MsgKind::Information);
    else
        context_.message(this,
                         QStringLiteral("Attenzione: non è stato possibile esportare la cantina.\r\n\r\n")
                             + FailureCause(path, saved),
                         MsgKind::Warning);
}

// The cache holds one book at a time. A missing book returns nothing and leaves the cache alone. A
// failed read also leaves it alone, so the next call tries again.
QString CellarCountText(const QString& cataloguePath, int position)
{
    // Asked at every card shown: the sums are kept until the book changes.
    struct Seen {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QHash<int, int> bottles;
    };
    static Seen seen;
    const QFileInfo book(CellarBook::PathFor(cataloguePath));
    if (!book.exists())
        return {};
    if (seen.path != cataloguePath || seen.size != book.size() || seen.modified != book.lastModified()) {
        const Result<QList<CellarEntry>> entries = CellarBook::Load(cataloguePath);
        if (!entries)
            return {};
        CellarLedger ledger;
        for (const CellarEntry& e : entries.value())
            ledger.add(e);
        // The old counts are dropped and the cache is keyed to the new path, size and time.
        seen = { cataloguePath, book.size(), book.lastModified(), {} };
        for (auto it = ledger.cards.cbegin(); it != ledger.cards.cend(); ++it)
            seen.bottles.insert(it.key(), it.value().bottles);
    }
    // A card the book does not name counts as 0.
    const int bottles = seen.bottles.value(position);
    // Zero or negative sums show nothing.
    if (bottles <= 0)
        return {};
    // Singular for exactly one bottle, plural otherwise.
    return bottles == 1 ? QStringLiteral("1 bottiglia in cantina")
                        : QStringLiteral("%1 bottiglie in cantina").arg(bottles);
}
