/*
 * Tests the help, information and splash dialogs: the text of each help topic, the titles, sizes
 * and placement of the dialogs, and how their links hand targets to the shell. Each test builds a
 * TestContext on a temporary folder and queues handlers in its dialogHandlers before opening a
 * dialog. The handlers then inspect the dialog as it is shown, record into the test's locals and
 * close it. The tests then read what the context recorded: dialog names in dialogsShown, shell
 * targets in opened, message boxes in messages and anything unexpected in failures. A handler may
 * enqueue another one before opening a nested dialog, so that the inner dialog finds its handler
 * waiting.
 */
#include "BuildSettings.h"
#include "editor/Vini.h"
#include "help/Guida.h"
#include "help/Info.h"
#include "help/LinkLabel.h"
#include "output/ExpVini.h"
#include "startup/Avvio.h"
#include "storage/ApriVini.h"
#include "storage/CreaVini.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/Widgets.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSvgRenderer>

namespace
{

// What the help dialog showed while it was open.
struct ShownTopic {
    // Text of the dialog's lblTitolo label.
    QString title;
    // Raw topic text as helpText() returns it, with CRLF line breaks.
    QString text;
    // Text the txtGuida editor holds, as its plain text.
    QString displayed;
    // Parent widget of the help dialog, which is the window it was opened over.
    QWidget* owner = nullptr;
};

// The lambda captures shown by reference, so the caller's ShownTopic must outlive the queued
// handler; the reference dynamic_cast throws std::bad_cast if the dialog is not a TfrmGuida. It
// closes the dialog with a click on its btnChiudi button.
std::function<void(QDialog&)> RecordAndClose(ShownTopic& shown)
{
    return [&shown](QDialog& dialog) {
        auto& help = dynamic_cast<TfrmGuida&>(dialog);
        shown.title = Child<QLabel>(help, "lblTitolo")->text();
        shown.text = help.helpText();
        shown.displayed = Child<QPlainTextEdit>(help, "txtGuida")->toPlainText();
        shown.owner = help.parentWidget();
        QTest::mouseClick(Child<QPushButton>(help, "btnChiudi"), Qt::LeftButton);
    };
}

// No separator is inserted between the folder and Guida.pdf, so the folder string must already end
// with one. For example, "/tmp/x/" gives "\"/tmp/x/Guida.pdf\"".
QString QuotedManual(const QString& folder)
{
    return QStringLiteral("\"") + folder + QStringLiteral("Guida.pdf\"");
}

} // namespace

class TestHelp : public GuiTest
{
    Q_OBJECT

private Q_SLOTS:
    void workspaceTopicIsTheSameForItsThreeOpeners();
    void windowsOpenTheirTopicsThroughTheirHelpButtons();
    void topicTextIsParagraphsWithOneEmptyLineBetween_data();
    void topicTextIsParagraphsWithOneEmptyLineBetween();
    void paragraphsOpenWithTheirWords_data();
    void paragraphsOpenWithTheirWords();
    void initialPasswordIsQuotedFromTheBuildSetting();
    void dialogsHaveTheirTitlesAndNoTitleBarButtons();
    void folderDrawingHoldsItsLabel();
    void helpOpensAtItsSizeEveryTime();
    void linksHandTheirTargetsToTheShell_data();
    void linksHandTheirTargetsToTheShell();
    void mailLinkIsThePlainConcatenation();
    void linkIsOrangeWhileHeldAndDarkBlueAfter_data();
    void linkIsOrangeWhileHeldAndDarkBlueAfter();
    void linkWorksFromTheKeyboard();
    void helpOverAnotherDialogReturnsToItOnChiudi();
    void splashIsCentredOnItsOwner();
};

void TestHelp::workspaceTopicIsTheSameForItsThreeOpeners()
{
    TestFolder folder;
    TestContext context(folder.path());
    // The create window, the catalogue list and the card window open help with this topic.
    QWidget creaVini, apriVini, vini;
    // One handler is queued before each OpenHelp call, so each opening records into its own
    // ShownTopic.
    ShownTopic shown[3];
    QWidget* owners[3] = { &creaVini, &apriVini, &vini };
    for (int i = 0; i < 3; ++i) {
        context.dialogHandlers.enqueue(RecordAndClose(shown[i]));
        OpenHelp(context, owners[i], HelpTopic::Workspace);
        QCOMPARE(shown[i].owner, owners[i]);
    }
    QCOMPARE(shown[0].title, QStringLiteral("App Enovarex."));
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(shown[i].title, shown[0].title);
        QCOMPARE(shown[i].text, shown[0].text);
        QCOMPARE(shown[i].displayed, shown[0].displayed);
    }
    // Word for word the overview's paragraphs 5 to 19, then one on each command added since:
    // the import of a CSV file and the reading of a label.
    const QStringList overview = HelpTopicContent(HelpTopic::Start).paragraphs;
    const QStringList workspace = HelpTopicContent(HelpTopic::Workspace).paragraphs;
    // mid(4, 15) takes overview indices 4 to 18, which must equal workspace indices 0 to 14.
    QCOMPARE(workspace.mid(0, 15), overview.mid(4, 15));
    QCOMPARE(shown[0].text, JoinHelpParagraphs(workspace));
    // Indices 15 and 16 are the two paragraphs added after the shared ones.
    QVERIFY(workspace[15].startsWith(QStringLiteral("Il pulsante Importa schede")));
    QVERIFY(workspace[16].startsWith(QStringLiteral("Il pulsante Leggi etichetta")));
    QCOMPARE(context.dialogsShown, QStringList(3, QStringLiteral("frmGuida")));
    QVERIFY(context.failures.isEmpty());
}

void TestHelp::windowsOpenTheirTopicsThroughTheirHelpButtons()
{
    TestFolder folder;
    TestContext context(folder.path());
    TfrmAvvio avvio(context);
    TfrmCreaVini creaVini(context);
    TfrmApriVini apriVini(context);
    TfrmVini vini(context);
    // The card window's help button is named cmdGuida; the other three windows use imgGuida.
    QAbstractButton* buttons[4]
        = { Child<PictureButton>(avvio, "imgGuida"), Child<PictureButton>(creaVini, "imgGuida"),
            Child<PictureButton>(apriVini, "imgGuida"), Child<PictureButton>(vini, "cmdGuida") };
    QWidget* windows[4] = { &avvio, &creaVini, &apriVini, &vini };
    ShownTopic shown[4];
    for (int i = 0; i < 4; ++i) {
        context.dialogHandlers.enqueue(RecordAndClose(shown[i]));
        buttons[i]->click();
        QCOMPARE(shown[i].owner, windows[i]);
    }
    // Only the start window opens the Start topic; the other three open the workspace topic.
    const HelpTopicText start = HelpTopicContent(HelpTopic::Start);
    QCOMPARE(shown[0].title, start.title);
    QCOMPARE(shown[0].text, JoinHelpParagraphs(start.paragraphs));
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(shown[i].title, QStringLiteral("App Enovarex."));
        QCOMPARE(shown[i].text, shown[1].text);
    }

    // The export dialog over the card window, and help over the export dialog.
    vini.openCatalogue(folder.file(QStringLiteral("Prova.vin")), QStringLiteral("Prova"));
    TfrmExpVini exportDialog(context, vini);
    ShownTopic exportTopic;
    bool backToExport = false;
    // This handler runs while the export dialog executes. It queues the help handler before
    // clicking, so that handler is next when frmGuida opens. It then notes whether the export
    // dialog is still visible after help has closed, and rejects it so that execDialog returns.
    context.dialogHandlers.enqueue([&](QDialog& outer) {
        context.dialogHandlers.enqueue(RecordAndClose(exportTopic));
        Child<PictureButton>(exportDialog, "cmdGuida")->click();
        backToExport = outer.isVisible();
        outer.reject();
    });
    context.execDialog(exportDialog);
    QCOMPARE(exportTopic.owner, &exportDialog);
    QCOMPARE(exportTopic.title, QStringLiteral("Esportazione Enovarex in Microsoft Excel."));
    QVERIFY(backToExport);

    // The start window's information and copyright icons.
    context.dialogHandlers.enqueue([](QDialog& dialog) { dialog.reject(); });
    context.dialogHandlers.enqueue([](QDialog& dialog) { dialog.reject(); });
    Child<PictureButton>(avvio, "imgInfo")->click();
    Child<PictureButton>(avvio, "imgCopyright")->click();
    // mid(size - 2) keeps the last two names, since earlier help openings are also in the list.
    QCOMPARE(context.dialogsShown.mid(context.dialogsShown.size() - 2),
             (QStringList { QStringLiteral("frmInfo"), QStringLiteral("frmSplash") }));
    QVERIFY2(context.failures.isEmpty(), qPrintable(context.failures.join(QLatin1Char('\n'))));
}

void TestHelp::topicTextIsParagraphsWithOneEmptyLineBetween_data()
{
    QTest::addColumn<HelpTopic>("topic");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("count");
    // Paragraph counts: 23 for the overview, 18 for the workspace and 4 for the export topic.
    QTest::newRow("overview") << HelpTopic::Start << QStringLiteral("Uno sguardo a Enovarex 3.0.") << 23;
    QTest::newRow("workspace") << HelpTopic::Workspace << QStringLiteral("App Enovarex.") << 18;
    QTest::newRow("export") << HelpTopic::Export << QStringLiteral("Esportazione Enovarex in Microsoft Excel.") << 4;
}

void TestHelp::topicTextIsParagraphsWithOneEmptyLineBetween()
{
    QFETCH(HelpTopic, topic);
    QFETCH(QString, title);
    QFETCH(int, count);
    const HelpTopicText content = HelpTopicContent(topic);
    QCOMPARE(content.paragraphs.size(), count);

    TestFolder folder;
    TestContext context(folder.path());
    ShownTopic shown;
    context.dialogHandlers.enqueue(RecordAndClose(shown));
    QWidget owner;
    OpenHelp(context, &owner, topic);

    QCOMPARE(shown.title, title);
    QVERIFY(shown.text.startsWith(content.paragraphs.first()));
    QVERIFY(shown.text.endsWith(content.paragraphs.last()));
    // The text must split on CRLF CRLF into exactly the paragraphs, so there is no leading,
    // trailing or doubled separator. For example, "A\r\n\r\nB" splits into ["A", "B"].
    QCOMPARE(shown.text.split(QStringLiteral("\r\n\r\n")), content.paragraphs);
    for (const QString& paragraph : content.paragraphs) {
        // One line each, so the only line breaks in the text are the separators.
        QVERIFY(!paragraph.isEmpty());
        QVERIFY2(!paragraph.contains(QLatin1Char('\r')) && !paragraph.contains(QLatin1Char('\n')),
                 qPrintable(paragraph));
        // No paragraph may start or end with whitespace.
        QCOMPARE(paragraph.trimmed(), paragraph);
    }
    // On screen: the same paragraphs, one empty line apart.
    QCOMPARE(shown.displayed.split(QStringLiteral("\n\n")), content.paragraphs);
}

// The overview list holds 23 openings, one per paragraph; row names count from 1, while the index
// column counts from 0.
void TestHelp::paragraphsOpenWithTheirWords_data()
{
    QTest::addColumn<HelpTopic>("topic");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("opening");
    const QStringList overview = {
        QStringLiteral("Enovarex 3.0 è un software che consente a sommelier, enologi e intenditori di vini di gestire, "
                       "anche su chiavetta USB, un archivio di tutte le bottiglie conservate nella propria cantina "
                       "vinicola."),
        QStringLiteral("Il software consente di gestire un numero illimitato di database in cui archiviare tutti i "
                       "dati relativi ai vini della propria cantina."),
        QStringLiteral("La schermata di partenza del software dà accesso a due ambienti di lavoro:"),
        QStringLiteral("Il fatto che tutti i file degli archivi sono posizionati nella cartella di installazione del "
                       "programma"),
        QStringLiteral("L'app Enovarex mette a disposizione un ambiente di lavoro con una serie di campi di testo"),
        QStringLiteral("Quando si crea un nuovo Enovarex si genera un file di archivio nella cartella del programma "
                       "caratterizzato dall'estensione VIN."),
        QStringLiteral("Una volta indicato il nome del Enovarex nell'apposita casella di testo, l'utente dovrà "
                       "confermare l'operazione premendo il pulsante Applica e chiudi."),
        QStringLiteral("L'icona del cestino consente di eliminare il Enovarex selezionato."),
        QStringLiteral("I dati da indicare nella scheda riguardano il nome del vino, il produttore, la nazione,"),
        QStringLiteral("Il campo riservato alla designazione di vendita permette di annotare le possibili "
                       "denominazioni di origine e le indicazioni geografiche:"),
        QStringLiteral("Il campo delle note potrebbe essere sfruttato anche per registrare qualsiasi informazione "
                       "aggiuntiva"),
        QStringLiteral("In ogni scheda è possibile importare una foto in formato Jpeg o Bitmap della bottiglia o "
                       "bicchiere di vino."),
        QStringLiteral("La foto del vino in bottiglia o bicchiere può anche essere acquisita con la propria WebCam"),
        QStringLiteral("La foto viene ridotta in scala automaticamente per adeguarsi alle dimensioni del riquadro di "
                       "anteprima."),
        QStringLiteral("Per compilare una nuova scheda del Enovarex, bisogna fare clic sul pulsante Nuovo,"),
        QStringLiteral("La funzione Allega file consente di associare a ciascuna scheda del Enovarex tre file di "
                       "qualsiasi genere"),
        QStringLiteral("Il pulsante Trova consente di effettuare una ricerca fra le schede del Enovarex"),
        QStringLiteral("Il pulsante Slide Show mostra in sequenza ad intervalli di sei secondi e a schermo intero "
                       "tutte le foto delle bottiglie di vino presenti nel catalogo selezionato."),
        QStringLiteral("In ogni momento è possibile visualizzare l'anteprima di stampa della scheda corrente del "
                       "Enovarex facendo clic sul pulsante Anteprima."),
        QStringLiteral("Il software può essere utilizzato anche in una rete locale se si ha necessità di condividere "
                       "gli archivi fra più postazioni di lavoro."),
        QStringLiteral("L'accesso al programma è protetto da una password aggiornabile dall'utente che può essere "
                       "cambiata tutte le volte che si desidera."),
        QStringLiteral("Enovarex 3.0 può essere utilizzato anche su chiavetta USB."),
        QStringLiteral("Enovarex 3.0 è quindi lo strumento ideale per chi vuole costruirsi, a tempo di record, un "
                       "archivio fotografico digitale"),
    };
    for (int i = 0; i < overview.size(); ++i)
        QTest::addRow("overview %d", i + 1) << HelpTopic::Start << i << overview[i];
    // Overview openings 4 to 18 are reused for workspace indices 0 to 14, so the rows run from
    // "workspace 5" to "workspace 19".
    for (int i = 4; i < 19; ++i)
        QTest::addRow("workspace %d", i + 1) << HelpTopic::Workspace << i - 4 << overview[i];
    const QStringList exportOpenings = {
        QStringLiteral("Il pulsante Esporta archivio consente di esportare i dati testuali presenti nel Enovarex in "
                       "un foglio di lavoro di Microsoft Excel"),
        QStringLiteral("Dopo aver aperto la finestra contenente la griglia dei dati, bisogna fare clic sull'icona di "
                       "Excel."),
        QStringLiteral("A questo punto è sufficiente salvare il file sul proprio disco fisso assegnandogli un nome "
                       "qualsiasi."),
    };
    // Three openings are given for the export topic's four paragraphs, so its last paragraph is
    // not checked here.
    for (int i = 0; i < exportOpenings.size(); ++i)
        QTest::addRow("export E%d", i + 1) << HelpTopic::Export << i << exportOpenings[i];
}

void TestHelp::paragraphsOpenWithTheirWords()
{
    QFETCH(HelpTopic, topic);
    QFETCH(int, index);
    QFETCH(QString, opening);
    const QStringList paragraphs = HelpTopicContent(topic).paragraphs;
    // Guards the index before paragraphs[index] is read, so a short topic fails the test instead
    // of reading out of range.
    QVERIFY(index < paragraphs.size());
    QVERIFY2(paragraphs[index].startsWith(opening), qPrintable(paragraphs[index]));
    // Paragraph 20 is its one sentence; every other one goes on past its opening.
    if (topic == HelpTopic::Start && index == 19)
        QCOMPARE(paragraphs[index], opening);
    else
        QVERIFY(paragraphs[index].size() > opening.size() + 20);
}

void TestHelp::initialPasswordIsQuotedFromTheBuildSetting()
{
    // Index 20 is the 21st overview paragraph, the one that opens with the password sentence in
    // the openings table.
    const QString paragraph = HelpTopicContent(HelpTopic::Start).paragraphs.at(20);
    // The setting is read as UTF-8 and wrapped in double quotes, so the paragraph must show the
    // password in quotes.
    const QString quoted
        = QStringLiteral("\"") + QString::fromUtf8(BuildSettings::InitialPassword) + QStringLiteral("\"");
    QVERIFY2(paragraph.contains(quoted), qPrintable(paragraph));
    QVERIFY(paragraph.contains(QStringLiteral("senza le virgolette")));
}

void TestHelp::dialogsHaveTheirTitlesAndNoTitleBarButtons()
{
    TestFolder folder;
    TestContext context(folder.path());
    QWidget owner;
    QStringList titles;
    // The same check runs on each of the three dialogs opened below, in the order Help, Info,
    // Splash, and collects their titles.
    const auto check = [&titles](QDialog& dialog) {
        titles.append(dialog.windowTitle());
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
        // Escape does not leave it; only its own button does.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // All three dialogs are expected to have a btnChiudi button that closes them.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnChiudi")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    };
    for (int i = 0; i < 3; ++i)
        context.dialogHandlers.enqueue(check);
    OpenHelp(context, &owner, HelpTopic::Start);
    OpenInfo(context, &owner);
    OpenSplash(context, &owner);
    QCOMPARE(titles.size(), 3);
    // All expected titles begin with a space.
    QCOMPARE(titles[0], QStringLiteral(" Guida all'utilizzo del software"));
    QCOMPARE(titles[1], QStringLiteral(" Informazioni su Enovarex 3.0"));
    // The splash title must carry some text after " Enovarex 3.0 - ", but the test does not fix
    // what that text is.
    QVERIFY(titles[2].startsWith(QStringLiteral(" Enovarex 3.0 - ")));
    QVERIFY(titles[2].size() > QStringLiteral(" Enovarex 3.0 - ").size());
    QCOMPARE(context.dialogsShown,
             (QStringList { QStringLiteral("frmGuida"), QStringLiteral("frmInfo"), QStringLiteral("frmSplash") }));
    QVERIFY(context.failures.isEmpty());
}

void TestHelp::helpOpensAtItsSizeEveryTime()
{
    TestFolder folder;
    TestContext context(folder.path());
    QList<QSize> sizes;
    // The first handler records the size twice: once on opening, and once after being forced to
    // 300×200 and shown again. The 676×598 expected below means the dialog resets its size each
    // time it is shown.
    context.dialogHandlers.enqueue([&sizes](QDialog& dialog) {
        sizes.append(dialog.frameGeometry().size());
        // Shrunk and shown again, it comes back at its own size.
        dialog.setFixedSize(300, 200);
        dialog.hide();
        dialog.show();
        sizes.append(dialog.frameGeometry().size());
        dialog.reject();
    });
    context.dialogHandlers.enqueue([&sizes](QDialog& dialog) {
        sizes.append(dialog.frameGeometry().size());
        dialog.reject();
    });
    // The two owners have different sizes, so the third expected 676×598 shows that the size does
    // not follow the owner.
    QWidget start, exportWindow;
    start.resize(1000, 700);
    exportWindow.resize(862, 560);
    OpenHelp(context, &start, HelpTopic::Start);
    OpenHelp(context, &exportWindow, HelpTopic::Export);
    QCOMPARE(sizes, QList<QSize>(3, QSize(676, 598)));
}

void TestHelp::linksHandTheirTargetsToTheShell_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("expected");
    // A placeholder for the program folder, filled in by the test.
    QTest::newRow("help manual") << QStringLiteral("help") << QStringLiteral("imgPDF") << QStringLiteral("manual");
    // The mail target is expected in double quotes, like the manual's path; the web site is
    // expected without quotes.
    QTest::newRow("information mail") << QStringLiteral("info") << QStringLiteral("imgEmail")
                                      << QStringLiteral("\"") + SupportMailLink() + QStringLiteral("\"");
    QTest::newRow("splash web site") << QStringLiteral("splash") << QStringLiteral("imgWeb")
                                     << QString::fromUtf8(BuildSettings::WebSite);
}

void TestHelp::linksHandTheirTargetsToTheShell()
{
    QFETCH(QString, dialog);
    QFETCH(QString, icon);
    QFETCH(QString, expected);
    TestFolder folder;
    TestContext context(folder.path());
    // The marker is replaced here, because the folder path is only known once the TestFolder
    // exists.
    if (expected == QLatin1String("manual"))
        expected = QuotedManual(folder.path());
    bool stayedOpen = false;
    // The text link and then the icon are clicked; each must send its target to the shell without
    // closing the dialog.
    context.dialogHandlers.enqueue([&](QDialog& shown) {
        QTest::mouseClick(shown.findChild<QWidget*>(QStringLiteral("lnkWeb")), Qt::LeftButton);
        QTest::mouseClick(shown.findChild<QWidget*>(icon), Qt::LeftButton);
        stayedOpen = shown.isVisible();
        shown.reject();
    });
    QWidget owner;
    if (dialog == QLatin1String("help"))
        OpenHelp(context, &owner, HelpTopic::Workspace);
    else if (dialog == QLatin1String("info"))
        OpenInfo(context, &owner);
    else
        OpenSplash(context, &owner);
    QVERIFY(stayedOpen);
    // The text and the icon send the same target.
    QCOMPARE(context.opened, QStringList(2, expected));
    // No message box may have been raised along the way.
    QVERIFY(context.messages.isEmpty());
    QVERIFY(context.failures.isEmpty());
}

void TestHelp::mailLinkIsThePlainConcatenation()
{
    // The link is expected as a plain concatenation: the spaces and the colon in subject and body
    // appear as they are, with no percent-encoding.
    const QString expected = QStringLiteral("mailto:") + QString::fromUtf8(BuildSettings::SupportMail)
        + QStringLiteral("?subject=Software Enovarex 3.0")
        + QStringLiteral("&body=Salve, desidererei avere le seguenti informazioni sul software in oggetto:");
    QCOMPARE(SupportMailLink(), expected);

    // The link shows the support address and the splash link the web site.
    TestFolder folder;
    TestContext context(folder.path());
    QStringList texts;
    const auto read = [&texts](QDialog& dialog) {
        texts.append(dialog.findChild<LinkLabel*>(QStringLiteral("lnkWeb"))->text());
        dialog.reject();
    };
    context.dialogHandlers.enqueue(read);
    context.dialogHandlers.enqueue(read);
    // A nullptr owner opens the dialogs with no parent.
    OpenInfo(context, nullptr);
    OpenSplash(context, nullptr);
    // The information dialog's link shows the bare support address, not the mailto link.
    QCOMPARE(
        texts,
        (QStringList { QString::fromUtf8(BuildSettings::SupportMail), QString::fromUtf8(BuildSettings::WebSite) }));
}

void TestHelp::linkIsOrangeWhileHeldAndDarkBlueAfter_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control");
    // Each dialog yields two rows, one for its text link and one for its icon; for example, "help
    // text" uses lnkWeb and "help icon" uses imgPDF.
    for (const auto& [dialog, icon] :
         { std::pair { "help", "imgPDF" }, { "info", "imgEmail" }, { "splash", "imgWeb" } }) {
        QTest::addRow("%s text", dialog) << QString::fromLatin1(dialog) << QStringLiteral("lnkWeb");
        QTest::addRow("%s icon", dialog) << QString::fromLatin1(dialog) << QString::fromLatin1(icon);
    }
}

void TestHelp::linkIsOrangeWhileHeldAndDarkBlueAfter()
{
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    TestFolder folder;
    TestContext context(folder.path());
    QList<QColor> colours;
    // The colour of lnkWeb is read before the press, while the button is held and after the
    // release. On the icon rows, pressing the icon must recolour the text link, so the two share
    // one state.
    context.dialogHandlers.enqueue([&](QDialog& shown) {
        auto* link = shown.findChild<LinkLabel*>(QStringLiteral("lnkWeb"));
        auto* target = shown.findChild<QWidget*>(control);
        colours.append(link->textColor());
        QTest::mousePress(target, Qt::LeftButton);
        colours.append(link->textColor());
        QTest::mouseRelease(target, Qt::LeftButton);
        colours.append(link->textColor());
        shown.reject();
    });
    if (dialog == QLatin1String("help"))
        OpenHelp(context, nullptr, HelpTopic::Start);
    else if (dialog == QLatin1String("info"))
        OpenInfo(context, nullptr);
    else
        OpenSplash(context, nullptr);
    // Both colours are fully opaque ARGB values.
    const QColor darkBlue = QColor::fromRgba(0xFF00008B);
    const QColor orange = QColor::fromRgba(0xFFFFA500);
    QCOMPARE(colours, (QList<QColor> { darkBlue, orange, darkBlue }));
    // The release over the control is the click that opens the target.
    QCOMPARE(context.opened.size(), 1);
}

void TestHelp::linkWorksFromTheKeyboard()
{
    TestFolder folder;
    TestContext context(folder.path());
    context.dialogHandlers.enqueue([](QDialog& shown) {
        auto* link = shown.findChild<LinkLabel*>(QStringLiteral("lnkWeb"));
        QCOMPARE(link->accessibleName(), QStringLiteral("Visualizza guida in formato PDF"));
        // The link must be able to take focus, or the Space key below could not reach it.
        QVERIFY(link->focusPolicy() != Qt::NoFocus);
        link->setFocus();
        QTest::keyClick(link, Qt::Key_Space);
        shown.reject();
    });
    OpenHelp(context, nullptr, HelpTopic::Start);
    // Space on the help dialog's link opens the manual, the same target as a mouse click.
    QCOMPARE(context.opened, QStringList { QuotedManual(folder.path()) });
}

void TestHelp::helpOverAnotherDialogReturnsToItOnChiudi()
{
    TestFolder folder;
    TestContext context(folder.path());
    // A plain QDialog named frmExpVini is the export dialog here, so its name appears in
    // dialogsShown.
    QDialog exportDialog;
    exportDialog.setObjectName(QStringLiteral("frmExpVini"));
    ShownTopic shown;
    bool helpWasOverExport = false;
    bool exportStillOpen = false;
    context.dialogHandlers.enqueue([&](QDialog& outer) {
        // The inner handler is queued before OpenHelp, so it is the one that handles the help
        // dialog. It checks that help is parented to the outer dialog and that both are visible at
        // the same time.
        context.dialogHandlers.enqueue([&](QDialog& help) {
            helpWasOverExport = help.parentWidget() == &outer && help.isVisible() && outer.isVisible();
            // Builds the recording handler and calls it at once on the help dialog.
            RecordAndClose(shown)(help);
        });
        OpenHelp(context, &outer, HelpTopic::Export);
        // After help closes, the outer dialog must still be visible, and no TfrmGuida may remain
        // among its children.
        exportStillOpen = outer.isVisible() && outer.findChildren<TfrmGuida*>().isEmpty();
        outer.reject();
    });
    context.execDialog(exportDialog);
    QVERIFY(helpWasOverExport);
    QVERIFY(exportStillOpen);
    QCOMPARE(shown.title, QStringLiteral("Esportazione Enovarex in Microsoft Excel."));
    // The outer dialog is recorded first, then the help dialog opened over it.
    QCOMPARE(context.dialogsShown, (QStringList { QStringLiteral("frmExpVini"), QStringLiteral("frmGuida") }));
    QVERIFY(context.failures.isEmpty());
}

void TestHelp::splashIsCentredOnItsOwner()
{
    TestFolder folder;
    TestContext context(folder.path());
    QWidget start;
    // The owner is placed and shown, so its frame geometry is real when the centres are compared.
    start.setGeometry(40, 60, 1000, 700);
    start.show();
    QPoint splashCentre;
    context.dialogHandlers.enqueue([&splashCentre](QDialog& dialog) {
        splashCentre = dialog.frameGeometry().center();
        QCOMPARE(dialog.findChild<PictureBox*>(QStringLiteral("imgLogo"))->size(), QSize(625, 380));
        dialog.reject();
    });
    OpenSplash(context, &start);
    // A Manhattan distance of up to 2 pixels allows for rounding when the centre is computed.
    QVERIFY((splashCentre - start.frameGeometry().center()).manhattanLength() <= 2);
}

void TestHelp::folderDrawingHoldsItsLabel()
{
    // The manual's drawing of the program folder: the folder's name lies inside the folder.
    const QString file = QFINDTESTDATA("../manual/images/cartella.svg");
    QVERIFY(!file.isEmpty());
    QSvgRenderer drawing(file);
    QVERIFY(drawing.isValid());
    QVERIFY(drawing.elementExists(QStringLiteral("cartella")) && drawing.elementExists(QStringLiteral("etichetta")));
    const QRectF folder = drawing.boundsOnElement(QStringLiteral("cartella"));
    const QRectF label = drawing.boundsOnElement(QStringLiteral("etichetta"));
    QVERIFY(!label.isEmpty());
    // The label's bounds must lie wholly inside the folder's bounds; the failure message reports
    // only the horizontal extents.
    QVERIFY2(folder.contains(label),
             qPrintable(QStringLiteral("label %1..%2, folder %3..%4")
                            .arg(label.left())
                            .arg(label.right())
                            .arg(folder.left())
                            .arg(folder.right())));
}

ENOVAREX_TEST_MAIN(TestHelp)
#include "tst_gui_help.moc"
