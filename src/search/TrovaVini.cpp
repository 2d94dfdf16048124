/*
 * Builds and runs the wine search dialog. It has a filter panel of ten text fields and a result
 * panel with a find box and the hit list, both on one centred rectangle with one shown at a time.
 * Cerca turns the filter texts into a CardFilter and runs a Job that reads the catalogue off the
 * interface thread; its finished handler hands the sorted hits to the model and swaps the panels.
 * A double-click starts a second Job that reads the chosen card and shows it on the card sheet.
 * job_ holds the latest job, busy() keeps a new one from starting during a run, and done() empties
 * the list.
 */
#include "search/TrovaVini.h"

#include "base/Job.h"
#include "base/Log.h"
#include "editor/CardSheet.h"
#include "search/CardFilter.h"
#include "search/HitLine.h"
#include "search/HitLines.h"
#include "search/HitList.h"
#include "search/SummaryPrinter.h"
#include "storage/CatalogueCommand.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

namespace
{

// Shown by Trova instead of searching when the list holds no hits.
const QString kNotApplicable = QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna voce.");
const QString kWaitText = QStringLiteral("Ricerca schede in corso. Attendere...");

const QColor kDarkCyan(0x00, 0x8B, 0x8B);

constexpr QSize kClientSize(862, 560);
constexpr QSize kPanelSize(833, 529);
// Width of every list item: wider than the list, so a whole line can be scrolled into view.
constexpr int kItemWidth = 1600;

// A label in Verdana that sizes itself to its text and never wraps.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y,
                  const QColor& colour = Qt::black, const QFont& font = VerdanaPixels(12))
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setWordWrap(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(x, y);
    // Sized once the font and text are set; callers that later change a label's text call
    // adjustSize again themselves.
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(VerdanaPixels(12));
    button->setCursor(Qt::PointingHandCursor);
    // Enter never submits in this window: no button is a default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(x, y, w, h);
    return button;
}

QLabel* makePicture(QWidget* parent, const QString& name, const QString& resource, const QRect& geometry)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setGeometry(geometry);
    // RenderPicture is given the geometry's size, so the image is made for the place it fills.
    picture->setPixmap(QPixmap::fromImage(RenderPicture(resource, geometry.size())));
    return picture;
}

// Where each filter of SearchFields sits, and its yellow rectangle behind it when focused,
// the outline fading from yellow to white. The field's name and caption come from the field table.
struct FilterPlace {
    // Object name of the FocusRectangle placed behind this filter's field.
    const char* highlight;
    // Top-left corner of the field: its caption sits 21 pixels above it, and its highlight reaches
    // 4 pixels outside it on each side.
    int x;
    int y;
};

// Focus order: left then right, row by row.
constexpr FilterPlace kFilters[SearchFilterCount] = {
    { "effCampo01", 144, 141 }, // Nome
    { "effCampo02", 488, 141 }, // Produttore
    { "effCampo09", 144, 211 }, // Designazione
    { "effCampo10", 488, 211 }, // Fornitore
    { "effCampo05", 144, 281 }, // Nazione
    { "effCampo06", 488, 281 }, // Regione
    { "effCampo07", 144, 351 }, // Zona
    { "effCampo08", 488, 351 }, // Cantina
    { "effCampo03", 144, 421 }, // Annata
    { "effCampo04", 488, 421 }, // Note
};

} // namespace

// Parented to the card sheet's dialog owner. Both panels take the same centred rectangle, and only
// the filter panel is visible at first, so the window opens on the filters.
TfrmTrovaVini::TfrmTrovaVini(AppContext& context, CardSheet& sheet)
    : FixedDialog(sheet.dialogOwner())
    , context_(context)
    , sheet_(sheet)
{
    ApplyItalianFormats();
    setObjectName(QStringLiteral("frmTrovaVini"));
    setWindowTitle(QStringLiteral(" Trova vini in catalogo"));
    setFixedSize(kClientSize);

    // Created before the panels, so as an earlier sibling it paints beneath them.
    auto* background = new GradientWidget(QStringLiteral("background"), Qt::black, Qt::white, this);
    background->setGeometry(QRect(QPoint(0, 0), kClientSize));

    // Centres the panel: (862 - 833) / 2 = 14 across and (560 - 529) / 2 = 15 down.
    const QPoint panelAt((kClientSize.width() - kPanelSize.width()) / 2,
                         (kClientSize.height() - kPanelSize.height()) / 2);
    panAvvio = new QWidget(this);
    panAvvio->setObjectName(QStringLiteral("panAvvio"));
    panAvvio->setGeometry(QRect(panelAt, kPanelSize));
    panContainer = new QWidget(this);
    panContainer->setObjectName(QStringLiteral("panContainer"));
    panContainer->setGeometry(QRect(panelAt, kPanelSize));
    // Shown, with the filter panel hidden, only when a search ends without failure or
    // cancellation.
    panContainer->hide();

    buildFilterPanel();
    buildResultPanel();
}

TfrmTrovaVini::~TfrmTrovaVini()
{
    // A search still running is waited for; the cursor it put up goes with it.
    if (busy()) {
        job_.reset();
        // The wait cursor set when the job started is otherwise restored only by that job's
        // finished handler.
        QGuiApplication::restoreOverrideCursor();
    }
}

// Fills panAvvio with the instructions, the ten filter fields with their captions and focus
// highlights, and the Chiudi and Cerca buttons, whose handlers start, stop or leave a search.
void TfrmTrovaVini::buildFilterPanel()
{
    QWidget* panel = panAvvio;

    auto* top = new GradientWidget(QStringLiteral("shpIstruzioni"), Qt::white, Qt::white, panel);
    top->setGeometry(8, 8, 817, 78);
    makePicture(top, QStringLiteral("icoIstruzioni"), QStringLiteral(":/search/istruzioni.svg"), QRect(10, 7, 64, 64));
    makeLabel(top, QStringLiteral("lblIstruzioni1"),
              QStringLiteral("Immettere nei campi prescelti una o più parole consecutive presenti nelle schede da "
                             "trovare e premere il pulsante Cerca."),
              86, 12, Qt::black, VerdanaPixels(11));
    makeLabel(top, QStringLiteral("lblIstruzioni2"), QStringLiteral("Lasciare in bianco tutti gli altri campi."), 86,
              32, Qt::black, VerdanaPixels(11));
    makeLabel(top, QStringLiteral("lblIstruzioni3"),
              QStringLiteral("Per ogni ricerca è possibile utilizzare uno o più campi contemporaneamente."), 86, 52,
              Qt::black, VerdanaPixels(11));

    auto* box = new GradientWidget(QStringLiteral("shpFiltri"), QColor(0xBE, 0xC4, 0xCA), Qt::white, panel);
    box->setGeometry(8, 96, 817, 382);
    // Parented to the panel rather than the box and created after it, so it paints over the box.
    makePicture(panel, QStringLiteral("icoDecoro"), QStringLiteral(":/search/decoro.svg"), QRect(24, 112, 97, 349));

    QList<QWidget*> chain;
    // Field i goes at kFilters[i] and shows SearchFields[i], so the two tables must list the
    // fields in the same order.
    for (int i = 0; i < SearchFilterCount; ++i) {
        const FilterPlace& place = kFilters[i];
        const Field shown = SearchFields[static_cast<size_t>(i)];
        const QLatin1String name(fieldInfo(shown).name);
        auto* highlight = new FocusRectangle(QString::fromLatin1(place.highlight), panel);
        // Four pixels outside the field on each side: 320 + 8 = 328 wide and 22 + 8 = 30 high.
        highlight->setGeometry(place.x - 4, place.y - 4, 328, 30);
        highlight->hide();
        // In points, as the card window's fields: the same words at the same size.
        QLabel* label = makeLabel(panel, QStringLiteral("lbl") + name, FieldCaption(shown), place.x, place.y - 21,
                                  Qt::black, Verdana(12));
        auto* field = new QLineEdit(panel);
        field->setObjectName(QStringLiteral("txt") + name);
        field->setGeometry(place.x, place.y, 320, 22);
        field->setFont(Verdana(12, true));
        field->setMaxLength(32767); // no limit of its own
        LabelField(label, field);
        BindFocusRectangle(field, highlight);
        // filters and highlights keep kFilters order; btnCercaClick reads the texts back in this
        // order to build the CardFilter.
        filters[static_cast<size_t>(i)] = field;
        highlights[static_cast<size_t>(i)] = highlight;
        chain.append(field);
    }
    // The named fields alias filters by index, so these indexes follow the kFilters order, Nome
    // first and Note last.
    txtNome = filters[0];
    txtProduttore = filters[1];
    txtDesignazione = filters[2];
    txtFornitore = filters[3];
    txtNazione = filters[4];
    txtRegione = filters[5];
    txtZona = filters[6];
    txtCantina = filters[7];
    txtAnnata = filters[8];
    txtNote = filters[9];
    InstallEnterChain(chain);

    btnAnnulla = makeButton(panel, QStringLiteral("btnAnnulla"), QStringLiteral("Chiudi"), 8, 488, 150, 30);
    btnCerca = makeButton(panel, QStringLiteral("btnCerca"), QStringLiteral("Cerca"), 675, 488, 150, 30);
    // Tab leaves the last filter for Chiudi, then Cerca.
    QWidget::setTabOrder(txtNote, btnAnnulla);
    QWidget::setTabOrder(btnAnnulla, btnCerca);
    // Shares its place with lblTrovate on the result panel and stays hidden until a search starts.
    lblAttendere = makeLabel(panel, QStringLiteral("lblAttendere"), kWaitText, 177, 494, kDarkCyan);
    lblAttendere->hide();

    // While a search runs, the button stops it and the window stays as it was.
    connect(btnAnnulla, &QPushButton::clicked, this, [this] {
        // A search waiting for another copy's lock cannot stop at once: the window goes on
        // without it.
        if (busy())
            job_->abandon();
        else
            done(QDialog::Rejected);
    });
    // The search blocks the window, so the waiting text is painted at the press already.
    connect(btnCerca, &QPushButton::pressed, this, [this] {
        // repaint paints at once, where update would wait for the event loop to come round.
        lblAttendere->show();
        lblAttendere->repaint();
    });
    // Runs on release; btnCercaClick shows the waiting text again itself.
    connect(btnCerca, &QPushButton::clicked, this, &TfrmTrovaVini::btnCercaClick);
}

// Fills panContainer with the find box and its Trova button, the hit list over HitListModel, the
// hit count, and the Stampa and Chiudi buttons.
void TfrmTrovaVini::buildResultPanel()
{
    QWidget* panel = panContainer;

    makePicture(panel, QStringLiteral("icoBanner"), QStringLiteral(":/search/banner.svg"), QRect(8, 8, 817, 53));
    makeLabel(panel, QStringLiteral("lblIstruzioni4"),
              QStringLiteral("Immettere una o più parole consecutive presenti nella scheda in elenco da cercare e "
                             "premere il pulsante Trova."),
              8, 66, Qt::white, VerdanaPixels(11));
    makeLabel(panel, QStringLiteral("lblIstruzioni5"),
              QStringLiteral("Per spostarsi sulla voce successiva contenente la stessa chiave di ricerca, fare di "
                             "nuovo clic su Trova."),
              8, 84, Qt::white, VerdanaPixels(11));

    auto* lensBox = new GradientWidget(QStringLiteral("shpLente"), Qt::white, Qt::white, panel);
    lensBox->setGeometry(8, 104, 81, 57);
    makePicture(lensBox, QStringLiteral("icoLente"), QStringLiteral(":/search/lente.svg"), QRect(12, 4, 57, 49));
    auto* strip = new GradientWidget(QStringLiteral("shpTrova"), Qt::black, Qt::white, panel);
    strip->setGeometry(96, 104, 729, 57);
    txtTrova = new QLineEdit(panel);
    txtTrova->setObjectName(QStringLiteral("txtTrova"));
    txtTrova->setGeometry(112, 122, 593, 22);
    txtTrova->setFont(Verdana(12, true));
    txtTrova->setMaxLength(32767);
    txtTrova->setAccessibleName(QStringLiteral("Testo da trovare nell'elenco"));
    // The dialog filters txtTrova's keys, so that Enter moves to Trova instead of reaching the
    // dialog.
    txtTrova->installEventFilter(this);
    btnTrova = makeButton(panel, QStringLiteral("btnTrova"), QStringLiteral("Trova"), 710, 117, 105, 30);

    auto* listBox = new GradientWidget(QStringLiteral("shpElenco"), Qt::black, Qt::white, panel);
    listBox->setGeometry(8, 168, 817, 313);
    // Owned by the dialog, not the panel; it keeps the hits between searches until done() clears
    // it.
    hits_ = new HitListModel(this);
    lstRecords = new HitListView(panel);
    lstRecords->setObjectName(QStringLiteral("lstRecords"));
    lstRecords->setGeometry(16, 176, 801, 273);
    lstRecords->setModel(hits_);
    // Together with setItemSize, every row reports one size, so the view lays out rows without
    // asking each one.
    lstRecords->setUniformItemSizes(true);
    // A million hits are laid out a slice at a time, so the window keeps answering meanwhile.
    lstRecords->setLayoutMode(QListView::Batched);
    // Twenty thousand rows per batch: a million hits are laid out in fifty batches.
    lstRecords->setBatchSize(20'000);
    lstRecords->setSelectionMode(QAbstractItemView::SingleSelection);
    lstRecords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolls by pixels across the 1600-pixel items of a list that is 801 pixels wide.
    lstRecords->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lstRecords->setAccessibleName(QStringLiteral("Schede trovate"));
    // The lines line up in columns only in a monospaced font of their own.
    const QFont mono = Look::CourierPixels(12);
    lstRecords->setFont(mono);
    QPalette palette = lstRecords->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    lstRecords->setPalette(palette);
    // Each row is the font's height plus 4 pixels, and kItemWidth wide whatever the length of its
    // line.
    hits_->setItemSize(QSize(kItemWidth, QFontMetrics(mono).height() + 4));

    makeLabel(panel, QStringLiteral("lblDoppioClic"),
              QStringLiteral("Per richiamare i dati di una scheda, selezionarla con un doppio clic."), 16, 457,
              Look::Crimson);
    // Empty until a search ends; while a card is being opened it shows the reading progress.
    lblTrovate = makeLabel(panel, QStringLiteral("lblTrovate"), QString(), 177, 494, kDarkCyan);
    btnChiudi = makeButton(panel, QStringLiteral("btnChiudi"), QStringLiteral("Chiudi"), 8, 488, 150, 30);
    btnStampa = makeButton(panel, QStringLiteral("btnStampa"), QStringLiteral("Stampa"), 675, 488, 150, 30);

    // Tab runs from the find box to Trova, the list, Stampa and Chiudi.
    QWidget::setTabOrder(txtTrova, btnTrova);
    QWidget::setTabOrder(btnTrova, lstRecords);
    QWidget::setTabOrder(lstRecords, btnStampa);
    QWidget::setTabOrder(btnStampa, btnChiudi);

    connect(btnTrova, &QPushButton::clicked, this, &TfrmTrovaVini::btnTrovaClick);
    connect(lstRecords, &HitListView::listDoubleClicked, this, &TfrmTrovaVini::lstRecordsDblClick);
    connect(btnStampa, &QPushButton::clicked, this, &TfrmTrovaVini::btnStampaClick);
    // Chiudi has no job to stop, because the result commands are disabled while a card is read.
    connect(btnChiudi, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

const HitLines& TfrmTrovaVini::hits() const
{
    return hits_->hits();
}

// Makes the text of every hit at once, for printing.
QList<QString> TfrmTrovaVini::hitLines() const
{
    return hits_->hits().toList();
}

int TfrmTrovaVini::selectedRow() const
{
    // The list allows a single selection, so the first selected index is the only one; returns -1
    // when nothing is selected.
    const QModelIndexList selected = lstRecords->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TfrmTrovaVini::selectRow(int row)
{
    // An out-of-range row, such as 0 on an empty list, clears the selection instead.
    if (row < 0 || row >= hits_->rowCount()) {
        lstRecords->clearSelection();
        return;
    }
    const QModelIndex index = hits_->index(row);
    // The current index and the selection move together, and the row is then scrolled into view.
    lstRecords->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    lstRecords->scrollTo(index);
}

void TfrmTrovaVini::showEvent(QShowEvent* event)
{
    FixedDialog::showEvent(event);
    // A show from the window system, such as restoring a minimised window, keeps the find state;
    // only a show by the program resets it.
    if (event->spontaneous())
        return;
    lastFindText_.clear();
    txtTrova->clear();
    // Selects the first row, or nothing when the list is empty; the panel that is shown is left as
    // it was.
    selectRow(0);
    txtNome->setFocus(Qt::OtherFocusReason);
}

bool TfrmTrovaVini::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtTrova && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Focus goes to Trova rather than pressing it, and returning true keeps the key from
            // the dialog.
            btnTrova->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmTrovaVini::done(int result)
{
    // Every close drops the hits and gives their memory back, so a reopened window holds nothing
    // from the last search.
    hits_->clear();
    lblAttendere->hide();
    QDialog::done(result);
}

bool TfrmTrovaVini::busy() const
{
    // True from start until the job has ended, and false when no job was ever made.
    return job_ && job_->running();
}

void TfrmTrovaVini::btnCercaClick()
{
    // A second press while a search runs does nothing.
    if (busy())
        return;
    lblAttendere->show();
    std::array<QString, SearchFilterCount> texts;
    for (int i = 0; i < SearchFilterCount; ++i)
        texts[static_cast<size_t>(i)] = filters[static_cast<size_t>(i)]->text();
    // Built from the ten texts in kFilters order; the filters it requires are kept in
    // requiredFilters_.
    const CardFilter filter(texts);
    requiredFilters_ = filter.required();

    // The catalogue is read and the hits sorted off the interface thread: the window paints
    // meanwhile, and a wait for another copy's lock does not freeze it.
    struct Search {
        // The hits, filled and then sorted by the worker.
        HitLines found;
        // Set when the catalogue could not be opened or read.
        bool failed = false;
        // Set once OverCatalogue has reached the store callback; only then does the list take the
        // result, even an empty one.
        bool listEmptied = false;
    };
    // Shared by the worker and the finished handler, so it lives until the later of the two is
    // done with it.
    auto search = std::make_shared<Search>();
    // Captures the filter and the catalogue path by value, so the worker reads nothing of the
    // window.
    job_ = std::make_unique<Job>([search, filter, path = sheet_.cataloguePath()](JobControl& control) {
        const Status read = OverCatalogue(path, CatalogueStore::Access::Read, [&](CatalogueStore& store) {
            // Set before the scan, so a read that fails part way still hands over the hits found
            // before the failure.
            search->listEmptied = true;
            CollectHits(store, filter, search->found, &control);
        });
        LogFailure("ricerca nell'archivio", read);
        search->failed = !read;
        // The list keeps the hits found before a failure.
        if (search->listEmptied && !control.cancelled())
            search->found.sort();
    });
    // Shown only once the worker has told a total; the numbers are the cards read and the cards in
    // the catalogue.
    connect(job_.get(), &Job::progress, this, [this](qint64 done, qint64 total) {
        if (total > 0) {
            lblAttendere->setText(QStringLiteral("Ricerca schede in corso: %1 di %2...").arg(done).arg(total));
            lblAttendere->adjustSize();
        }
    });
    connect(job_.get(), &Job::finished, this, [this, search] {
        // Stopped, the window stays as it was: the filters, and no hits.
        const bool stopped = job_->control().cancelled();
        // A cancelled search, or one that never reached the store, leaves the old hits in the
        // model.
        if (search->listEmptied && !stopped)
            hits_->setHits(std::move(search->found));
        // Pairs with the setOverrideCursor made when the search started.
        QGuiApplication::restoreOverrideCursor();
        btnCerca->setEnabled(true);
        btnAnnulla->setText(QStringLiteral("Chiudi"));
        lblAttendere->setText(kWaitText);
        lblAttendere->adjustSize();
        if (stopped) {
            lblAttendere->hide();
            return;
        }
        // The message comes with the filter panel still up, while the hits found before the
        // failure are already in the model.
        if (search->failed) {
            context_.message(this, AccessErrorMessage, MsgKind::Plain);
            return;
        }
        // Both scroll bars always show, so the list's viewport keeps its size whatever the number
        // of hits.
        lstRecords->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        lstRecords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        lblTrovate->setText(QStringLiteral("Il presente riepilogo contiene ") + QString::number(hits_->rowCount())
                            + QStringLiteral(" schede."));
        lblTrovate->adjustSize();
        // The only place where the results replace the filters.
        panContainer->show();
        panAvvio->hide();
        lblAttendere->hide();
        txtTrova->clear();
        txtTrova->setFocus(Qt::OtherFocusReason);
    });
    // Restored by the finished handler, or by the destructor if the window goes first.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Nothing else may start until the search has ended; Chiudi becomes Annulla meanwhile.
    btnCerca->setEnabled(false);
    btnAnnulla->setText(QStringLiteral("Annulla"));
    // Started after its signals are connected, so the handlers are in place for the first signal.
    job_->start();
}

// Selects the row that HitLines::find picks, starting from the selected row, or from row 0 when
// none is selected; the selection stays put when no line holds the text.
void TfrmTrovaVini::btnTrovaClick()
{
    if (hits_->rowCount() == 0) {
        context_.message(this, kNotApplicable, MsgKind::Plain);
        return;
    }
    if (selectedRow() < 0)
        selectRow(0);
    // find compares against text that is already lowered.
    const QString text = LowerAscii(txtTrova->text());
    const int found = hits_->hits().find(selectedRow(), text, lastFindText_);
    if (found >= 0)
        selectRow(found);
    // Remembered even when nothing is found, so that the next find can tell a repeated text from a
    // new one.
    lastFindText_ = text;
}

// Every result command, Chiudi included, is off while a card is being read.
void TfrmTrovaVini::setResultCommandsEnabled(bool enabled)
{
    for (QWidget* w : { static_cast<QWidget*>(lstRecords), static_cast<QWidget*>(btnTrova),
                        static_cast<QWidget*>(btnStampa), static_cast<QWidget*>(btnChiudi) })
        w->setEnabled(enabled);
}

void TfrmTrovaVini::lstRecordsDblClick()
{
    // Ignored while a card is still being read.
    if (busy())
        return;
    const int row = selectedRow();
    // With nothing selected, or when the window was not opened from the card window, the
    // double-click just closes it.
    if (row < 0 || caller() != DialogCaller::CardWindow) {
        done(QDialog::Rejected);
        return;
    }
    // Read off the interface thread, so a wait for another copy's lock does not freeze the
    // window. Of the cards with this line, the last one (highest position) is shown.
    struct Opening {
        WineRecord record;
        int position = 0;
        bool failed = false;
    };
    auto opening = std::make_shared<Opening>();
    // The line and the remembered card are taken now, on the interface thread, so the worker never
    // touches the model.
    job_ = std::make_unique<Job>([opening, wanted = hits_->hits().line(row), known = hits_->hits().cardToOpen(row),
                                  path = sheet_.cataloguePath()](JobControl& control) {
        const Status read = OverCatalogue(path, CatalogueStore::Access::Read, [&](CatalogueStore& store) {
            // The hit knows its card; only when the catalogue has changed since the search
            // (another copy wrote it) is the card looked for by its line.
            if (known > 0 && known <= store.CardCount()) {
                // Positions run from 1 to CardCount; cardToOpen gives 0 when no position was kept,
                // and the code goes straight to the scan.
                const WineRecord record = store.ReadCard(known);
                // Checked against the line, because the position alone cannot show that the card
                // has changed.
                if (SameHitLine(HitLine(record), wanted)) {
                    opening->record = record;
                    opening->position = known;
                    return;
                }
            }
            // The scan reads every card and reports its progress against the catalogue's card
            // count.
            control.setTotal(store.CardCount());
            store.ScanCards([&](int position, const WineRecord& record) {
                // Each match replaces the one before it, so the last matching card scanned is the
                // one opened.
                if (SameHitLine(HitLine(record), wanted)) {
                    opening->record = record;
                    opening->position = position;
                }
                // Progress is told every 4096 cards, which keeps the signals few: a million cards
                // give 244 updates.
                if (position % 4096 == 0)
                    control.setDone(position);
                return true;
            });
        });
        // The window closes without a word, as it always did; why goes to the log.
        LogFailure("apertura di una scheda trovata", read);
        opening->failed = !read;
    });
    connect(job_.get(), &Job::progress, this, [this](qint64 done, qint64 total) {
        if (total > 0) {
            lblTrovate->setText(QStringLiteral("Lettura della scheda: %1 di %2...").arg(done).arg(total));
            lblTrovate->adjustSize();
        }
    });
    connect(job_.get(), &Job::finished, this, [this, opening] {
        QGuiApplication::restoreOverrideCursor();
        // Turned back on in every outcome, since they were turned off before the start.
        setResultCommandsEnabled(true);
        // Opening a hit fails quietly: the window just closes.
        const bool shown = !opening->failed && opening->position > 0;
        if (shown) {
            sheet_.ShowCard(opening->record, opening->position);
            sheet_.LoadCardPhoto();
        }
        // Accepted only when a card was shown.
        done(shown ? QDialog::Accepted : QDialog::Rejected);
    });
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    setResultCommandsEnabled(false);
    job_->start();
}

void TfrmTrovaVini::btnStampaClick()
{
    // High resolution, so the monospaced lines print at the printer's own resolution.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Riepilogo dati"));
    // The dialog opens with A4 landscape and 10 mm margins already chosen; DrawSummary sets the
    // same layout again.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
    // Nothing is printed when printDialog returns false.
    if (!context_.printDialog(this, printer))
        return;
    // The footer carries the context's date, and the text of every hit is made here.
    const Status printed = PrintSummary(printer, hitLines(), context_.today());
    // A failure is reported with the error the printing returned.
    if (!printed)
        context_.message(this, printed.error(), MsgKind::Error);
}
