/*
 * Walks the application's windows through the steps a user would take and grabs each state as a
 * manual figure in a FigureBook, with numbered callouts on named widgets. GrabWindows runs three
 * groups in order: help dialogs, start windows, then the card window and the dialogs it opens. A
 * modal dialog is handled by queuing a typed step on the GrabContext before pressing the button
 * that opens it, and file prompts are answered from paths queued in openAnswers. Unexpected states
 * are collected as problems in the book and the run goes on. A widget name that matches nothing
 * stops the build instead.
 */
#include "WindowFigures.h"

#include "Figures.h"
#include "GrabContext.h"
#include "SampleFolder.h"
#include "app/CardCommands.h"
#include "editor/AllegaCartella.h"
#include "editor/Vini.h"
#include "help/Guida.h"
#include "help/HelpTopics.h"
#include "help/Info.h"
#include "help/Splash.h"
#include "label/LabelParser.h"
#include "label/LeggiEtichetta.h"
#include "output/CardPrintDialog.h"
#include "output/ExpVini.h"
#include "search/TrovaVini.h"
#include "startup/Avvio.h"
#include "startup/Password.h"
#include "storage/ApriVini.h"
#include "storage/CreaVini.h"
#include "storage/ImportaCsv.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace
{

using Place = Callout::Place;

// Makes the window the active one so the grab shows it focused, and ends with Settle before
// anything is grabbed from it.
void Activate(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    Settle();
}

// The full-screen windows place their controls on a panel centred in the screen: the
// panel, over the window's background, is what the manual shows.
QRect Panel(QWidget& window, const QRect& part = {})
{
    // findChild searches all descendants, so the panel may sit at any depth. A window without one
    // gives a null rect.
    const QWidget* panel = window.findChild<QWidget*>(QStringLiteral("panel"));
    if (!panel)
        return {};
    // A null `part` means the whole panel. Otherwise `part` is in the panel's own coordinates. For
    // example, QRect(24, 88, 338, 500) on a panel placed at (471, 262) in the window becomes (495,
    // 350, 338, 500).
    const QRect area = part.isNull() ? panel->rect() : part;
    return area.translated(panel->mapTo(&window, QPoint(0, 0)));
}

// On a common screen size, so the background behind the panel is the one users see.
void ShowMaximised(QWidget& window)
{
    // The window first goes through MakeMaximised and Activate, then leaves the maximised state so
    // setGeometry can fix it at 1280×1024. The figures then match whatever screen runs the build.
    MakeMaximised(&window);
    Activate(window);
    window.setWindowState(Qt::WindowNoState);
    window.setGeometry(QRect(0, 0, 1280, 1024));
    Settle();
}

// A widget of a window whose widgets are its own, found by name; a name that matches none
// stops the build of the manual.
template <typename T> T* PartOf(const QWidget& window, const char* name)
{
    // `T` must be a QObject type, since its staticMetaObject names the class in the message.
    // qFatal ends the process, so every later caller may use the returned pointer without a check.
    auto* part = window.findChild<T*>(QString::fromLatin1(name));
    if (!part)
        qFatal("%s has no %s named %s", qPrintable(window.objectName()), T::staticMetaObject.className(), name);
    return part;
}

QAbstractButton* ButtonOf(const QWidget& window, const char* name)
{
    return PartOf<QAbstractButton>(window, name);
}

// A click as the mouse gives it: a button that takes the focus on a click takes it first.
void Press(QAbstractButton* button)
{
    // A ClickFocus test also holds for StrongFocus and WheelFocus, which include the ClickFocus
    // bit.
    if (button->focusPolicy() & Qt::ClickFocus)
        button->setFocus(Qt::MouseFocusReason);
    // The pointer is over it: a picture button puts its hint in the status bar.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), button->mapToGlobal(QPointF(1, 1)));
    // The enter event is sent directly, before the click, so the hint is in place when the figure
    // is taken.
    QCoreApplication::sendEvent(button, &enter);
    // If the click opens a modal dialog, the matching OnDialog step and any openAnswers must
    // already be queued, because the press comes after them in every caller.
    button->click();
    Settle();
}

// Runs `step` on the next modal dialog, which must be of type `Dialog`.
template <typename Dialog>
void OnDialog(GrabContext& context, FigureBook& book, const QString& what, std::function<void(Dialog&)> step)
{
    // The step captures `book` by reference, so the book must outlive the queue. `what` and `step`
    // are copied. A dialog of another type is reported under `what` together with its object name,
    // and `step` is skipped.
    context.dialogSteps.enqueue([&book, what, step](QDialog& dialog) {
        if (auto* typed = qobject_cast<Dialog*>(&dialog))
            step(*typed);
        else
            book.problems << what + QStringLiteral(": si è aperta invece la finestra ") + dialog.objectName();
    });
}

// A failed expectation only adds a problem. The figure after it is still grabbed, so the book
// reports both.
void Expect(FigureBook& book, bool condition, const QString& what)
{
    if (!condition)
        book.problems << QStringLiteral("stato diverso dal previsto: ") + what;
}

// Each dialog lives in its own block, so it is destroyed before the next one is created and shown.
void GrabHelpDialogs(GrabContext& context, FigureBook& book)
{
    {
        TfrmGuida help(context, nullptr);
        const HelpTopicText topic = HelpTopicContent(HelpTopic::Start);
        help.setTitle(topic.title);
        help.setHelpText(JoinHelpParagraphs(topic.paragraphs));
        Activate(help);
        book.grab(QStringLiteral("schermata-guida.png"), &help);
    }
    {
        TfrmInfo info(context, nullptr);
        Activate(info);
        book.grab(QStringLiteral("schermata-info.png"), &info);
    }
    {
        TfrmSplash splash(context, nullptr);
        Activate(splash);
        book.grab(QStringLiteral("schermata-splash.png"), &splash);
    }
}

void GrabStartWindows(GrabContext& context, const SampleFolder& sample, FigureBook& book)
{
    {
        // The password is typed before the grab, and the Expect confirms that typing it enables
        // OK.
        TfrmPassword password(context);
        Activate(password);
        PartOf<QLineEdit>(password, "txtPassword")->setText(QStringLiteral("password"));
        Expect(book, PartOf<QPushButton>(password, "cmdOK")->isEnabled(),
               QStringLiteral("OK attivo con la password digitata"));
        book.grab(QStringLiteral("finestra-password.png"), &password,
                  { { 1, QStringLiteral("txtPassword"), Place::Right },
                    { 2, QStringLiteral("cmdOK") },
                    { 3, QStringLiteral("btnCambiaPassword") },
                    { 4, QStringLiteral("cmdEsci") } });
    }
    {
        // The crop to Panel(start) leaves out the background around the centred controls.
        TfrmAvvio start(context);
        ShowMaximised(start);
        book.grab(QStringLiteral("finestra-avvio.png"), &start,
                  { { 1, QStringLiteral("btnCrea"), Place::Left },
                    { 2, QStringLiteral("btnApri"), Place::Left },
                    { 3, QStringLiteral("imgGuida") },
                    { 4, QStringLiteral("imgInfo") },
                    { 5, QStringLiteral("imgCopyright") },
                    { 6, QStringLiteral("imgSito"), Place::Top },
                    { 7, QStringLiteral("imgEsci") } },
                  Panel(start));
    }
    {
        TfrmCreaVini create(context);
        ShowMaximised(create);
        // Focus is given first so the field shows its caret with the name already typed.
        PartOf<QLineEdit>(create, "txtFile")->setFocus();
        PartOf<QLineEdit>(create, "txtFile")->setText(QStringLiteral("Vini rossi"));
        book.grab(QStringLiteral("finestra-crea.png"), &create,
                  { { 1, QStringLiteral("txtFile"), Place::Right },
                    { 2, QStringLiteral("btnApplica"), Place::Left },
                    { 3, QStringLiteral("btnAnnulla"), Place::Left },
                    { 4, QStringLiteral("imgGuida") } },
                  Panel(create));
    }
    {
        TfrmApriVini list(context);
        ShowMaximised(list);
        // The match is exact on the catalogue name plus ".vin", and exactly one item is expected.
        // When nothing matches, the current selection is left as it was and the problem is
        // recorded. Focus goes to the list so the selection is drawn as active.
        const auto select = [&](const QString& catalogue) {
            const QList<QListWidgetItem*> items = PartOf<QListWidget>(list, "lstFiles")
                                                      ->findItems(catalogue + QStringLiteral(".vin"), Qt::MatchExactly);
            Expect(book, items.size() == 1, catalogue + QStringLiteral(" nell'elenco dei cataloghi"));
            if (!items.isEmpty())
                PartOf<QListWidget>(list, "lstFiles")->setCurrentItem(items.first());
            PartOf<QListWidget>(list, "lstFiles")->setFocus();
        };
        select(SampleFolder::CatalogueName());
        book.grab(QStringLiteral("finestra-elenco.png"), &list,
                  { { 1, QStringLiteral("lstFiles"), Place::OutsideLeft },
                    { 2, QStringLiteral("btnApri"), Place::Left },
                    { 3, QStringLiteral("btnElimina") },
                    { 4, QStringLiteral("btnImporta") },
                    { 5, QStringLiteral("btnAnnulla"), Place::Left },
                    { 6, QStringLiteral("imgGuida") } },
                  Panel(list));

        // The CSV import into the empty catalogue, as the user starts it: select, Importa, the file.
        select(SampleFolder::ImportCatalogueName());
        // The second figure keeps the same list and shows only the two callouts for the import
        // path.
        book.grab(QStringLiteral("finestra-elenco-importa.png"), &list,
                  { { 1, QStringLiteral("lstFiles"), Place::OutsideLeft }, { 2, QStringLiteral("btnImporta") } },
                  Panel(list));
        // Queued before the press, this path answers the file prompt that Importa opens.
        context.openAnswers.enqueue(sample.csvPath());
        // The wait polls events in 50 ms slices for at most 60 seconds. If the file is still being
        // read when time runs out, the window is grabbed as it stands.
        OnDialog<TfrmImportaCsv>(context, book, QStringLiteral("importazione"), [&book](TfrmImportaCsv& window) {
            // The file is read off the interface thread: the figure shows what it found.
            for (QDeadlineTimer deadline(60'000); window.busy() && !deadline.hasExpired();)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            book.grab(QStringLiteral("finestra-importa.png"), &window,
                      { { 1, QStringLiteral("lblRighe"), Place::OutsideLeft },
                        { 2, QStringLiteral("grdColonne"), Place::OutsideLeft },
                        { 3, QStringLiteral("grdAnteprima") },
                        { 4, QStringLiteral("btnImporta") },
                        { 5, QStringLiteral("btnAnnulla") } });
        });
        // The press comes last, after the answer and the dialog step are queued.
        Press(ButtonOf(list, "btnImporta"));
    }
}

void GrabCardWindows(GrabContext& context, const SampleFolder& sample, FigureBook& book)
{
    // One card window serves every figure below. It stays open until the end, and each dialog is
    // opened from it in turn.
    TfrmVini vini(context);
    // WireCardCommands connects the card window's commands before any button on it is pressed.
    WireCardCommands(vini, context);
    vini.openCatalogue(sample.cataloguePath(), SampleFolder::CatalogueName());
    ShowMaximised(vini);

    // The second card, reached as the user does: first, then next.
    Press(ButtonOf(vini, "cmdPrimo"));
    Press(ButtonOf(vini, "cmdAvanti"));
    // After cmdPrimo and cmdAvanti, the expected position is 2, meaning the second card of the
    // sample catalogue.
    Expect(book, vini.position() == 2, QStringLiteral("la seconda scheda sullo schermo"));
    Expect(book, ButtonOf(vini, "btnLeggiEtichetta")->isEnabled(), QStringLiteral("la scheda ha la sua foto"));
    book.grab(QStringLiteral("finestra-scheda.png"), &vini,
              { { 1, QStringLiteral("cmdNuovo"), Place::Top },
                { 2, QStringLiteral("cmdDuplica"), Place::Top },
                { 3, QStringLiteral("cmdSalva"), Place::Top },
                { 4, QStringLiteral("cmdTrova"), Place::Top },
                { 5, QStringLiteral("cmdFile"), Place::Top },
                { 6, QStringLiteral("cmdAnteprima"), Place::Left },
                { 7, QStringLiteral("cmdStampa"), Place::Left },
                { 8, QStringLiteral("cmdPrimo"), Place::Top },
                { 9, QStringLiteral("cmdEsporta"), Place::Top },
                { 10, QStringLiteral("cmdSlideshow"), Place::Top },
                { 11, QStringLiteral("cmdGuida"), Place::Top },
                { 12, QStringLiteral("cmdEsci"), Place::Top },
                { 13, QStringLiteral("btnCaricaFoto"), Place::Left },
                { 14, QStringLiteral("btnSalvaFoto"), Place::Top },
                { 15, QStringLiteral("btnWebcam"), Place::Top },
                { 16, QStringLiteral("btnZoomFoto"), Place::Top },
                { 17, QStringLiteral("btnLeggiEtichetta") } },
              Panel(vini));

    // The sample's second card has an attached file, so the first slot should not be empty.
    OnDialog<TfrmAllegaCartella>(context, book, QStringLiteral("allegati"), [&book](TfrmAllegaCartella& window) {
        Expect(book, !PartOf<QLineEdit>(window, "txtFile01")->text().isEmpty(),
               QStringLiteral("un file allegato alla scheda"));
        book.grab(QStringLiteral("finestra-allegati.png"), &window,
                  { { 1, QStringLiteral("btnSfoglia01") },
                    { 2, QStringLiteral("btnApri01") },
                    { 3, QStringLiteral("imgCancella01"), Place::Above },
                    { 4, QStringLiteral("txtDesc01"), Place::Right },
                    { 5, QStringLiteral("btnApplica") },
                    { 6, QStringLiteral("btnAnnulla") } });
    });
    Press(ButtonOf(vini, "cmdFile"));

    // One dialog gives two figures. Callouts 1–2 go on the filter figure and 3–7 on the list
    // figure, so the numbering continues across both.
    OnDialog<TfrmTrovaVini>(context, book, QStringLiteral("ricerca"), [&book](TfrmTrovaVini& window) {
        auto* regione = PartOf<QLineEdit>(window, "txtRegione");
        regione->setFocus();
        regione->setText(QStringLiteral("Piemonte"));
        book.grab(QStringLiteral("finestra-ricerca-filtri.png"), &window,
                  { { 1, QStringLiteral("txtRegione"), Place::Right }, { 2, QStringLiteral("btnCerca") } });
        Press(ButtonOf(window, "btnCerca"));
        // The catalogue is read off the interface thread.
        for (QDeadlineTimer deadline(60'000); window.busy() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Settle runs after the wait so the list of hits is laid out before it is counted and
        // grabbed.
        Settle();
        // Filtering by "Piemonte" should match two cards of the sample catalogue.
        Expect(book, window.hitLines().size() == 2, QStringLiteral("due schede trovate"));
        PartOf<QLineEdit>(window, "txtTrova")->setText(QStringLiteral("Sorì"));
        Press(ButtonOf(window, "btnTrova"));
        // A negative selectedRow means "Sorì" matched no line in the list.
        Expect(book, window.selectedRow() >= 0, QStringLiteral("una voce trovata nell'elenco"));
        book.grab(QStringLiteral("finestra-ricerca-elenco.png"), &window,
                  { { 3, QStringLiteral("txtTrova"), Place::Right },
                    { 4, QStringLiteral("btnTrova") },
                    { 5, QStringLiteral("lstRecords"), Place::Left },
                    { 6, QStringLiteral("btnStampa") },
                    { 7, QStringLiteral("btnChiudi") } });
    });
    Press(ButtonOf(vini, "cmdTrova"));

    OnDialog<TfrmExpVini>(context, book, QStringLiteral("esportazione"), [&book](TfrmExpVini& window) {
        // The grid is filled off the interface thread: the figure shows it filled.
        for (QDeadlineTimer deadline(60'000); window.busy() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        book.grab(QStringLiteral("finestra-esportazione.png"), &window,
                  { { 1, QStringLiteral("cmdEsporta") },
                    { 2, QStringLiteral("cmdEsportaXlsx") },
                    { 3, QStringLiteral("cmdGuida") },
                    { 4, QStringLiteral("cmdEsci") } });
    });
    Press(ButtonOf(vini, "cmdEsporta"));

    // The print dialog's Stampa opens a page preview. `previewStep` grabs that preview while it is
    // set and is cleared right after, so no later preview is grabbed into this figure.
    OnDialog<CardPrintDialog>(context, book, QStringLiteral("anteprima"), [&book, &context](CardPrintDialog& window) {
        book.grab(
            QStringLiteral("finestra-anteprima.png"), &window,
            { { 1, QStringLiteral("btnStampa"), Place::Above }, { 2, QStringLiteral("btnAnnulla"), Place::Above } });
        context.previewStep = [&book](QDialog& preview) { book.grab(QStringLiteral("finestra-pagina.png"), &preview); };
        Press(ButtonOf(window, "btnStampa"));
        context.previewStep = nullptr;
    });
    Press(ButtonOf(vini, "cmdAnteprima"));

    // Reading a label: a new card takes the label's photo, then the reading is proposed.
    Press(ButtonOf(vini, "cmdNuovo"));
    // The queued path answers the photo prompt that btnCaricaFoto opens, with the first label
    // photo.
    context.openAnswers.enqueue(sample.labelPhotoPath(0));
    Press(ButtonOf(vini, "btnCaricaFoto"));
    Expect(book, ButtonOf(vini, "btnLeggiEtichetta")->isEnabled(),
           QStringLiteral("Leggi etichetta attivo con la foto caricata"));
    // The crop QRect(24, 88, 338, 500) is in panel coordinates and frames the photo area with its
    // two buttons.
    book.grab(QStringLiteral("finestra-foto-etichetta.png"), &vini,
              { { 1, QStringLiteral("btnCaricaFoto"), Place::Left }, { 2, QStringLiteral("btnLeggiEtichetta") } },
              Panel(vini, QRect(24, 88, 338, 500)));

    // The proposals come from the sample's perfect reading, not from recognition of the photo, so
    // the figure does not depend on a recogniser. Today's year from the context is passed to the
    // parser.
    const RecognisedText reading = sample.labelReading(0);
    const QList<FieldProposal> proposals = ParseLabel(reading, context.today().year());
    Expect(book, proposals.size() >= 5, QStringLiteral("almeno cinque campi letti sull'etichetta"));
    // The current text of every field of the new card is collected so the dialog can set each
    // proposal beside the value it would replace.
    QMap<Field, QString> current;
    for (int i = 0; i < TextFieldCount; ++i)
        current.insert(fieldAt(i), vini.controlText(fieldAt(i)));
    // The step is queued before Ask, which opens the dialog modally.
    OnDialog<TfrmLeggiEtichetta>(context, book, QStringLiteral("lettura"), [&book](TfrmLeggiEtichetta& window) {
        book.grab(QStringLiteral("finestra-etichetta.png"), &window,
                  { { 3, QStringLiteral("txtPropostaNome"), Place::Right },
                    { 4, QStringLiteral("chkUsaNome"), Place::OutsideRight },
                    { 5, QStringLiteral("txtTesto"), Place::TopRight },
                    { 6, QStringLiteral("cmdApplica") },
                    { 7, QStringLiteral("cmdAnnulla") } });
    });
    TfrmLeggiEtichetta::Ask(context, &vini, current, proposals, reading.plainText());
    // The window is hidden rather than closed, and it is destroyed when the function returns.
    vini.hide();
}

} // namespace

// The three groups run in this order, and each dialog step is queued just before its dialog opens.
void GrabWindows(GrabContext& context, const SampleFolder& sample, FigureBook& book)
{
    GrabHelpDialogs(context, book);
    GrabStartWindows(context, sample, book);
    GrabCardWindows(context, sample, book);
    // Any step still queued belongs to a dialog that never opened, and the message gives their
    // number. The queue is then cleared so no stale step meets a later dialog.
    if (!context.dialogSteps.isEmpty())
        book.problems << QStringLiteral("%1 finestre previste non si sono aperte").arg(context.dialogSteps.size());
    context.dialogSteps.clear();
    // The context's list of unexpected windows is added to the book's problems.
    book.problems << context.unexpected;
}
