/*
 * Tests the card print and print-preview windows: their fixed look, and the PDF page each one
 * writes. Each test builds a CardFixture, which is a temporary program folder, a TestContext over
 * it and a card window with a catalogue open. The test types values into the card and queues
 * answers in the context, such as whether the print dialog is accepted and where the PDF goes.
 * PressStampa then runs the window through the context, which clicks its action button. The page
 * is read back either as positioned words (pdftotext -bbox, through ReadPdf) or as pixels
 * (pdftoppm, through RenderPdf) and checked in millimetres against the template. The failure tests
 * make the output path unwritable and expect exactly one warning in the context's messages.
 */
#include "DrawnLabels.h"
#include "Faults.h"
#include "editor/Vini.h"
#include "output/AnteprimaVini.h"
#include "output/StampaVini.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/Widgets.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace
{

// The expected print-failure warning, compared exactly, so the "\n\r\n\r" separators must match
// the window's text byte for byte.
const QString kPrintFailed = QStringLiteral(
    "Attenzione: la stampa non è andata a buon fine.\n\r\n\rSi consiglia di ridurre le dimensioni della foto.");
// The preview-failure counterpart; failuresShowTheWarning picks between the two by its preview
// flag.
const QString kPreviewFailed
    = QStringLiteral("Attenzione: la visualizzazione dell'anteprima di stampa non è andata a buon fine.\n\r\n\r"
                     "Si consiglia di ridurre le dimensioni della foto.");

// A PDF point is 1/72 inch and an inch is 25.4 mm, so one point is about 0.3528 mm; an A4 page of
// 595.28 x 841.89 points comes out near 210 x 297 mm.
constexpr qreal kMmPerPoint = 25.4 / 72.0;

// One word of a PDF page as pdftotext places it, in millimetres from the page's corner.
struct Word {
    // Plain text, after the HTML entities in pdftotext's output have been decoded.
    QString text;
    // In millimetres, with y growing downward from the top edge, as pdftotext reports yMin and
    // yMax.
    QRectF box;
};

// Left default-constructed (empty size, no words) by ReadPdf when the tool fails, so later checks
// fail on the size or on empty lines instead of reading garbage.
struct PdfPage {
    QSizeF size; // mm
    QList<Word> words;

    // Joins every word with single spaces in the order pdftotext emitted them, so position and
    // line breaks are lost; used only for contains checks.
    QString text() const
    {
        QStringList all;
        for (const Word& w : words)
            all << w.text;
        return all.join(QLatin1Char(' '));
    }
    // The words whose vertical middle lies in [top, bottom] (mm), left to right.
    QList<Word> line(qreal top, qreal bottom, qreal left = 0, qreal right = 1000) const
    {
        QList<Word> found;
        for (const Word& w : words) {
            const qreal y = w.box.center().y();
            // A word is kept when its vertical centre is in the band and its left edge is in
            // [left, right]; the default right of 1000 mm is beyond any page, and a word that
            // starts in range but runs past right is still kept.
            if (y >= top && y <= bottom && w.box.left() >= left && w.box.left() <= right)
                found << w;
        }
        // Sorting by left edge makes multi-word values read in page order whatever order the tool
        // listed them in.
        std::sort(found.begin(), found.end(), [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
        return found;
    }
};

// Runs pdftotext with -bbox and output "-", so the XHTML with word boxes comes on standard output,
// then picks the page size and the words out of it with regular expressions.
PdfPage ReadPdf(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), path, QStringLiteral("-") });
    // A run that is not done within 30 s, or exits non-zero, yields an empty page rather than an
    // error.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    PdfPage page;
    // Only the first page tag is matched, so only the first page's size is read.
    const QRegularExpression pageTag(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    const auto pageMatch = pageTag.match(html);
    if (pageMatch.hasMatch())
        page.size = QSizeF(pageMatch.captured(1).toDouble(), pageMatch.captured(2).toDouble()) * kMmPerPoint;
    const QRegularExpression wordTag(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // The text capture stops at '<', so a word keeps its entities (for example "&amp;") until they
    // are decoded below.
    for (auto it = wordTag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        // fromHtml turns entities back into characters, so "Rossi &amp; Figli" would read "Rossi &
        // Figli".
        page.words << Word { QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(),
                             QRectF(topLeft * kMmPerPoint, bottomRight * kMmPerPoint) };
    }
    return page;
}

// Renders one page to PNG with pdftoppm; -singlefile makes the tool write "<prefix>.png" with no
// page number, which is the name loaded below; at 100 dpi one mm is 100 / 25.4, about 3.94 pixels.
QImage RenderPdf(const QString& path, int dpi)
{
    const QString prefix = path + QStringLiteral("-page");
    QProcess tool;
    tool.start(QStringLiteral("pdftoppm"),
               { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                 path, prefix });
    // On timeout or a non-zero exit the result is a null image, which the callers check with
    // QVERIFY.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

// A card window over a temporary program folder, with a card typed in and not saved.
struct CardFixture {
    // Members are built in declaration order: the folder first, then the context on its path, then
    // the card window on the context; reordering them would hand the context an unset path.
    TestFolder folder;
    TestContext context { folder.path() };
    TfrmVini vini { context };

    // The catalogue is opened under the name "Rossi", which is the catalogue name the printed page
    // shows at its top left.
    CardFixture() { vini.openCatalogue(folder.file(QStringLiteral("Rossi.vin")), QStringLiteral("Rossi")); }
    // Only sets the field's text; the card is never saved, so the print works from what is on
    // screen.
    void set(QLineEdit* field, const QString& text) { field->setText(text); }
};

// Runs the window through the context as the card window does, and presses its action button.
void PressStampa(CardFixture& f, CardPrintDialog& window)
{
    // The handler is queued before execDialog so that it is waiting when the context runs the
    // window; it clicks btnStampa, which prints or previews according to the window's kind.
    f.context.dialogHandlers.enqueue([](QDialog& d) { Child<QPushButton>(d, "btnStampa")->click(); });
    f.context.execDialog(window);
}

bool Near(qreal actual, qreal expected)
{
    // Half a millimetre, about two pixels at 100 dpi, absorbs font metrics and rounding in
    // pdftotext's boxes.
    return std::abs(actual - expected) <= 0.5;
}

} // namespace

class TestGuiOutput : public GuiTest
{
    Q_OBJECT
private Q_SLOTS:
    // The two windows share one layout and differ in caption, action button text and the height of
    // the bar.
    void printWindowsLook_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("barHeight");
        QTest::newRow("print") << false << QStringLiteral(" Stampa scheda") << QStringLiteral("Stampa") << 4;
        QTest::newRow("preview") << true << QStringLiteral(" Anteprima di stampa") << QStringLiteral("Mostra anteprima")
                                 << 6;
    }

    void printWindowsLook()
    {
        QFETCH(bool, preview);
        QFETCH(QString, caption);
        QFETCH(QString, action);
        QFETCH(int, barHeight);
        CardFixture f;
        std::unique_ptr<CardPrintDialog> window;
        if (preview)
            window = std::make_unique<TfrmAnteprimaVini>(f.context, f.vini);
        else
            window = std::make_unique<TfrmStampaVini>(f.context, f.vini);
        QCOMPARE(window->windowTitle(), caption);
        // The card window is the print window's parent.
        QCOMPARE(window->parentWidget(), &f.vini);
        QCOMPARE(window->size(), QSize(364, 287));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        // Neither a close button nor a system menu, so the window is left only through its two
        // buttons.
        QVERIFY(!(window->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
        QCOMPARE(Child<QPushButton>(*window, "btnAnnulla")->text(), QStringLiteral("Annulla"));
        QCOMPARE(Child<QPushButton>(*window, "btnStampa")->text(), action);
        QVERIFY(window->accessibleDescription().contains(action)); // the instructions, for screen readers
        QCOMPARE(Child<QPushButton>(*window, "btnAnnulla")->geometry(), QRect(18, 243, 145, 28));
        QCOMPARE(Child<QPushButton>(*window, "btnStampa")->geometry(), QRect(200, 243, 145, 28));
        // Both buttons share the font and the hand cursor.
        for (QPushButton* b : { Child<QPushButton>(*window, "btnAnnulla"), Child<QPushButton>(*window, "btnStampa") }) {
            QCOMPARE(b->font().family(), QStringLiteral("Verdana"));
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        }
        // The bar is looked up by name; its height comes from the data row, 4 for print and 6 for
        // preview.
        auto* bar = window->findChild<QWidget*>(QStringLiteral("shpBarra"));
        QVERIFY(bar);
        QCOMPARE(bar->geometry(), QRect(26, 120, 311, barHeight));
        QCOMPARE(window->findChild<QWidget*>(QStringLiteral("shpSfondo"))->geometry(), QRect(18, 18, 326, 215));
        // Both picture boxes exist at 297 x 184 and hold an image while staying hidden.
        for (PictureBox* hidden : { Child<PictureBox>(*window, "imgLogo"), Child<PictureBox>(*window, "imgTemp") }) {
            QCOMPARE(hidden->size(), QSize(297, 184));
            QVERIFY(hidden->isHidden());
            QVERIFY(!hidden->image().isNull());
        }
        // The window has no child named lblMemory at all.
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblMemory")), nullptr);
        // The locale in effect during the test uses a comma as its decimal point.
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    }

    void printedPageHasTheCardWhereTheTemplatePutsIt()
    {
        CardFixture f;
        f.set(CardField(f.vini, Field::Nome), QStringLiteral("Barolo Riserva"));
        // Leading and trailing spaces, which the page must drop ("Cantina Rossi" below).
        f.set(CardField(f.vini, Field::Produttore), QStringLiteral("  Cantina Rossi "));
        f.set(CardField(f.vini, Field::Colore), QStringLiteral("Rosso granato"));
        f.set(CardField(f.vini, Field::Annata), QStringLiteral("[2016]"));
        f.set(CardField(f.vini, Field::Note), QStringLiteral("Servire a 18 gradi"));
        // These four marker values, like the field labels NOME and ARCHIVIO, must not appear
        // anywhere on the page; the check is after the word list.
        f.set(CardField(f.vini, Field::Sapidita), QStringLiteral("SAPIDOXQ"));
        f.set(CardField(f.vini, Field::Accostamenti), QStringLiteral("ABBINAXQ"));
        f.set(CardField(f.vini, Field::Astringenza), QStringLiteral("ASTRINXQ"));
        f.set(CardField(f.vini, Field::Consumo), QStringLiteral("CALICEXQ"));
        // A 4:1 photo: scaled to the 188 mm width of the photo box it is 47 mm tall.
        QImage photo(400, 100, QImage::Format_RGB32);
        photo.fill(Qt::red);
        f.vini.setPhoto(photo);
        // true means the print dialog is accepted; the page is then written as a PDF at
        // printPdfPath.
        f.context.printAnswers.enqueue(true);
        f.context.printPdfPath = f.folder.file(QStringLiteral("scheda.pdf"));

        TfrmStampaVini window(f.context, f.vini);
        PressStampa(f, window);
        // Exactly one print dialog, no warning and no recorded failure.
        QCOMPARE(f.context.printDialogs, 1);
        QVERIFY(f.context.messages.isEmpty());
        QVERIFY(f.context.failures.isEmpty());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(!window.isVisible());

        const PdfPage page = ReadPdf(f.context.printPdfPath);
        // A4 within half a millimetre; the message shows the size read if it is not.
        QVERIFY2(std::abs(page.size.width() - 210) < 0.5 && std::abs(page.size.height() - 297) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(page.size.width()).arg(page.size.height())));
        // Millimetres inside the 10 mm margins, as the template gives them: text, left, middle height.
        struct Expected {
            QString text;
            qreal left;
            qreal middle;
        };
        // Positions are from the 10 mm margin; for example PRODUTTORE's middle is 125 + 0.6 + 1.8
        // = 127.4 mm inside it.
        const Expected expected[] = {
            { QStringLiteral("Rossi"), 1, 0.5 + 2 }, // catalogue name
            { QStringLiteral("PRODUTTORE"), 2, 125 + 0.6 + 1.8 }, // (b) cell
            { QStringLiteral("Cantina Rossi"), 2, 125 + 6 + 2 }, // its value, trimmed
            { QStringLiteral("COLORE"), 97, 181 + 1 + 1.8 }, // ordinary right cell
            { QStringLiteral("Rosso granato"), 97, 181 + 6.4 + 2 },
            { QStringLiteral("[2016]"), 2, 167 + 6.4 + 2 }, // brackets printed as typed
            { QStringLiteral("NOTE"), 2, 265 + 0.6 + 1.8 },
            { QStringLiteral("Servire a 18 gradi"), 2, 265 + 6 + 2 },
        };
        for (const Expected& e : expected) {
            // Adding the margin: PRODUTTORE's middle becomes 137.4 mm from the top of the page.
            const qreal middle = 10 + e.middle;
            // A band of 1.2 mm above and below the middle, with left edges from 1 mm before the
            // expected left to 100 mm after it; for PRODUTTORE that is y 136.2 to 138.6 and x 11
            // to 112.
            const QList<Word> words = page.line(middle - 1.2, middle + 1.2, 10 + e.left - 1, 10 + e.left + 100);
            QVERIFY2(!words.isEmpty(), qPrintable(e.text));
            QStringList texts;
            for (const Word& w : words)
                texts << w.text;
            // startsWith rather than equality, since words of another cell at the same height can
            // follow in the band; the leftmost words must carry the expected text.
            QVERIFY2(texts.join(QLatin1Char(' ')).startsWith(e.text), qPrintable(texts.join(QLatin1Char(' '))));
            // The first word must start within half a millimetre of the template's left, and its
            // centre must sit within half a millimetre of the expected middle.
            QVERIFY2(Near(words.first().box.left(), 10 + e.left),
                     qPrintable(e.text + QStringLiteral(" left %1").arg(words.first().box.left())));
            QVERIFY2(Near(words.first().box.center().y(), middle),
                     qPrintable(e.text + QStringLiteral(" middle %1").arg(words.first().box.center().y())));
        }
        // The wine's name is centred in the blue bar.
        const QList<Word> wine = page.line(10 + 9.2 - 1.2, 10 + 9.2 + 1.2);
        // "Barolo Riserva" prints as two words on its line.
        QCOMPARE(wine.size(), 2);
        QCOMPARE(wine[0].text + QLatin1Char(' ') + wine[1].text, QStringLiteral("Barolo Riserva"));
        // The centre is taken from the first word's left to the second word's right and must be
        // 105 mm from the page edge, 95 mm inside the margin.
        QVERIFY(Near((wine[0].box.left() + wine[1].box.right()) / 2, 10 + 2 + 93));
        QVERIFY(Near(wine[0].box.center().y(), 10 + 9.2));

        const QString all = page.text();
        // None of these may be printed: the two labels and the four marker values typed into the
        // card.
        for (const char* never : { "NOME", "ARCHIVIO", "SAPIDOXQ", "ABBINAXQ", "ASTRINXQ", "CALICEXQ" })
            QVERIFY2(!all.contains(QLatin1String(never)), never);
        // Every one of these titles is printed, whether or not its field was filled in.
        for (const char* title : { "DESIGNAZIONE", "NAZIONE", "REGIONE", "ZONA", "CANTINA", "ANNATA", "INVECCHIAMENTO",
                                   "MATURAZIONE", "PROFUMO", "GUSTO", "RETROGUSTO", "GRADO", "ALCOLICO", "ACIDITA'",
                                   "CONTENITORE", "FORNITORE", "TEL.", "TEMPERATURA", "PREZZO" })
            QVERIFY2(all.contains(QLatin1String(title)), title);
        // Empty fields: nothing printed in their boxes (Zona, left of row 3; Prezzo, right of row 10).
        QVERIFY(page.line(10 + 153 + 5, 10 + 153 + 11).isEmpty());
        // A left bound of 100 mm restricts the check to the right-hand column, where Prezzo's box
        // is.
        QVERIFY(page.line(10 + 251 + 5, 10 + 251 + 11, 100).isEmpty());

        // The paper itself: the photo scaled to the width and centred, the empty box outlined.
        const QImage paper = RenderPdf(f.context.printPdfPath, 100);
        QVERIFY(!paper.isNull());
        // Pixels per millimetre at 100 dpi.
        const qreal px = 100 / 25.4;
        const auto pixel
            = [&](qreal x, qreal y) { return paper.pixelColor(qRound((10 + x) * px), qRound((10 + y) * px)); };
        // The middle of the photo box is the red photo.
        QVERIFY(pixel(95, 69).red() > 240);
        QVERIFY(pixel(95, 69).green() < 30);
        // A 47 mm photo centred on y 69 spans about 45.5 to 92.5 mm, so y 20 is blank paper.
        QCOMPARE(pixel(95, 20), QColor(Qt::white)); // above a photo 188 x 47 mm
        QVERIFY(pixel(50, 158).lightness() > 240); // inside Zona's empty box
    }

    // A 250-character note and a 50-character name; the note must be cut at its box's right edge
    // while the name still fits the title bar.
    void longNoteIsCutAtItsBox()
    {
        CardFixture f;
        QString note;
        // Each piece such as "nota001 " is 8 characters: 31 pieces make 248, the 32nd takes it
        // past 250, and left(250) keeps 31 pieces plus "no".
        for (int i = 1; note.size() < 250; ++i)
            note += QStringLiteral("nota%1 ").arg(i, 3, 10, QLatin1Char('0'));
        note = note.left(250);
        f.set(CardField(f.vini, Field::Note), note);
        f.set(CardField(f.vini, Field::Nome), QString(50, QLatin1Char('M')));
        f.context.printAnswers.enqueue(true);
        f.context.printPdfPath = f.folder.file(QStringLiteral("scheda.pdf"));
        TfrmStampaVini window(f.context, f.vini);
        PressStampa(f, window);

        const PdfPage page = ReadPdf(f.context.printPdfPath);
        // The note's line, from 280 to 286 mm down the page.
        const QList<Word> words = page.line(10 + 271 - 1, 10 + 275 + 1);
        QVERIFY(!words.isEmpty());
        QStringList texts;
        for (const Word& w : words)
            texts << w.text;
        const QString printed = texts.join(QLatin1Char(' '));
        // What is printed is a prefix of the note and at least 50 characters shorter than it, so
        // the note is cut, not printed whole.
        QVERIFY2(note.startsWith(printed) && printed.size() < note.size() - 50, qPrintable(printed));
        // It runs up to the box's right edge (10 + 1 + 188 mm) and stops there.
        QVERIFY(words.last().box.right() > 10 + 189 - 5);
        // The last word ends before 201.5 mm, and every word starts before 199 mm, the box's right
        // edge.
        QVERIFY2(words.last().box.right() < 10 + 189 + 2.5, qPrintable(QString::number(words.last().box.right())));
        for (const Word& w : words)
            QVERIFY(w.box.left() < 10 + 189);
        // A 50-character name fits the title bar, centred.
        const QList<Word> wine = page.line(10 + 8, 10 + 10.5);
        QCOMPARE(wine.size(), 1);
        QCOMPARE(wine[0].text, QString(50, QLatin1Char('M')));
        // A single word of 50 letters, its centre 105 mm from the page edge as with the two-word
        // name.
        QVERIFY(Near(wine[0].box.center().x(), 10 + 2 + 93));
    }

    void printedPhotoIsWhatTheCardWindowShows()
    {
        CardFixture f;
        QImage photo(30, 20, QImage::Format_RGB32);
        photo.fill(Qt::green);
        f.vini.setPhoto(photo);
        {
            TfrmStampaVini window(f.context, f.vini);
            window.show();
            // The print window's hidden picture holds exactly the card's photo, compared as
            // images.
            QCOMPARE(Child<PictureBox>(window, "imgLogo")->image(), photo);
        }
        // A card without a photo prints the placeholder the card window shows for it.
        f.vini.ClearCard();
        // After clearing, the card window has a placeholder image, and the print window copies
        // that.
        QVERIFY(!f.vini.placeholder().isNull());
        {
            TfrmStampaVini window(f.context, f.vini);
            window.show();
            QCOMPARE(Child<PictureBox>(window, "imgLogo")->image(), f.vini.placeholder());
        }
        // With no picture to copy at all, the stock picture stands in.
        Child<PictureBox>(f.vini, "imgBianco")->setImage(QImage());
        f.vini.setPhoto(QImage());
        QVERIFY(f.vini.photo().isNull());
        TfrmAnteprimaVini preview(f.context, f.vini);
        preview.show();
        // With no photo and an empty imgBianco, imgTemp still holds an image, and imgLogo takes
        // the same one.
        QVERIFY(!Child<PictureBox>(preview, "imgTemp")->image().isNull());
        QCOMPARE(Child<PictureBox>(preview, "imgLogo")->image(), Child<PictureBox>(preview, "imgTemp")->image());
    }

    void printedPhotoStandsAsTaken_data()
    {
        // How many quarter turns the file's tag asks for, from none to three.
        QTest::addColumn<int>("quarterTurns");
        QTest::newRow("plain") << 0;
        QTest::newRow("tagged a quarter right") << 1;
        QTest::newRow("tagged upside down") << 2;
        QTest::newRow("tagged a quarter left") << 3;
    }

    // A phone stores an upright shot on its side with a tag saying how to turn it: the page
    // prints it upright, wide across the photo box as it was taken.
    void printedPhotoStandsAsTaken()
    {
        QFETCH(int, quarterTurns);
        CardFixture f;
        // Red on the left half and blue on the right, so a sideways or upside-down print shows as
        // the wrong colour at the sample points.
        QImage upright(400, 100, QImage::Format_RGB32);
        upright.fill(Qt::red);
        QPainter(&upright).fillRect(200, 0, 200, 100, Qt::blue);
        const QString path = f.folder.file(QStringLiteral("bottiglia.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // TaggedJpeg encodes the upright picture with the given quarter turns; the bytes go to a
        // JPEG in the test folder.
        QVERIFY(file.write(TaggedJpeg(upright, quarterTurns)) > 0);
        file.close();
        // The queued path answers the open-file question that the photo-load command asks.
        f.context.openAnswers.enqueue(path);
        f.vini.btnCaricaFotoClick();
        f.context.printAnswers.enqueue(true);
        f.context.printPdfPath = f.folder.file(QStringLiteral("scheda.pdf"));
        TfrmStampaVini window(f.context, f.vini);
        PressStampa(f, window);
        QVERIFY(f.context.messages.isEmpty());

        const QImage paper = RenderPdf(f.context.printPdfPath, 100);
        QVERIFY(!paper.isNull());
        const qreal px = 100 / 25.4;
        const auto pixel
            = [&](qreal x, qreal y) { return paper.pixelColor(qRound((10 + x) * px), qRound((10 + y) * px)); };
        // The photo box spans 188 x 47 mm at the middle of the page's top half.
        const QColor left = pixel(40, 69), right = pixel(150, 69);
        // Loose thresholds allow for JPEG blurring; left red and right blue only when the photo is
        // turned back upright and wide.
        QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
        QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
        // A wide photo stays short, so the top of the box remains white paper.
        QCOMPARE(pixel(95, 20), QColor(Qt::white));
    }

    void cancelledPrinterDialogPrintsNothing()
    {
        CardFixture f;
        // false means the print dialog is cancelled.
        f.context.printAnswers.enqueue(false);
        f.context.printPdfPath = f.folder.file(QStringLiteral("scheda.pdf"));
        TfrmStampaVini window(f.context, f.vini);
        PressStampa(f, window);
        QCOMPARE(f.context.printDialogs, 1);
        // A cancelled dialog writes no PDF, shows no message and still closes the window.
        QVERIFY(!QFile::exists(f.context.printPdfPath));
        QVERIFY(f.context.messages.isEmpty());
        QVERIFY(!window.isVisible());
        QVERIFY(f.context.failures.isEmpty());
    }

    void annullaClosesWithoutPrinting()
    {
        CardFixture f;
        TfrmAnteprimaVini window(f.context, f.vini);
        // Annulla is clicked instead of the action button.
        f.context.dialogHandlers.enqueue([](QDialog& d) { Child<QPushButton>(d, "btnAnnulla")->click(); });
        QCOMPARE(f.context.execDialog(window), int(QDialog::Rejected));
        // Neither a preview nor a print dialog was opened.
        QCOMPARE(f.context.previews, 0);
        QCOMPARE(f.context.printDialogs, 0);
        QVERIFY(f.context.messages.isEmpty());
    }

    // The preview writes its page to previewPdfPath without asking the print dialog; the page
    // carries the wine name and the catalogue name.
    void previewShowsThePage()
    {
        CardFixture f;
        f.set(CardField(f.vini, Field::Nome), QStringLiteral("Soave Classico"));
        f.context.previewPdfPath = f.folder.file(QStringLiteral("anteprima.pdf"));
        TfrmAnteprimaVini window(f.context, f.vini);
        PressStampa(f, window);
        QCOMPARE(f.context.previews, 1);
        QCOMPARE(f.context.printDialogs, 0);
        QVERIFY(f.context.messages.isEmpty());
        QVERIFY(!window.isVisible());
        const PdfPage page = ReadPdf(f.context.previewPdfPath);
        QVERIFY(page.text().contains(QStringLiteral("Soave Classico")));
        QVERIFY(page.text().contains(QStringLiteral("Rossi")));
    }

    // Three ways for the output to fail: a full disk, a read-only medium, and /dev/full, where
    // every write fails for lack of space.
    void printToAFileThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("full disk") << QStringLiteral("full");
        QTest::newRow("read-only medium") << QStringLiteral("read-only");
        QTest::newRow("a device that is always full") << QStringLiteral("/dev/full");
    }

    void printToAFileThatCannotBeWritten()
    {
        // The print dialog's output file cannot be written: the warning, and an earlier
        // file of that name kept whole.
        QFETCH(QString, where);
        CardFixture f;
        // A 256 KiB disk; the test goes on only when REQUIRE_FAULT accepts it.
        SmallDisk disk(256 * 1024);
        REQUIRE_FAULT(disk);
        const QString pdf = disk.path() + QStringLiteral("scheda.pdf");
        // An earlier PDF that a failed print must leave whole.
        const QByteArray previous = "%PDF-1.4 stampa precedente";
        {
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(previous);
        }
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (where == QLatin1String("full")) {
            // Fills the disk so that nothing more fits.
            QVERIFY2(disk.leaveFree(0), qPrintable(disk.why()));
        } else if (where == QLatin1String("read-only")) {
            readOnly = std::make_unique<ReadOnlyFolder>(disk.path());
            REQUIRE_FAULT(*readOnly);
        }
        // The /dev/full row prints to the device itself; the other rows print over the earlier
        // file on the small disk.
        f.context.printPdfPath = where.startsWith(QLatin1Char('/')) ? where : pdf;
        f.context.printAnswers.enqueue(true);
        f.set(CardField(f.vini, Field::Nome), QStringLiteral("Barolo"));
        TfrmStampaVini window(f.context, f.vini);
        PressStampa(f, window);
        // Exactly one message, the print warning, and the window closed.
        QCOMPARE(f.context.messages.size(), 1);
        QCOMPARE(f.context.messages[0].text, kPrintFailed);
        QCOMPARE(f.context.messages[0].kind, MsgKind::Warning);
        QVERIFY(!window.isVisible());
        // The earlier file is read back in every row, including /dev/full, where it was not the
        // target.
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), previous);
        // No temporary file may be left beside it.
        QCOMPARE(LeftoverTemporaryFiles(disk.path()), QStringList());
    }

    void printedDocumentIsNamedAfterTheReport()
    {
        // The print dialog proposes a file named after the document, and a PDF carries it
        // as its title.
        CardFixture f;
        f.set(CardField(f.vini, Field::Nome), QStringLiteral("Barolo"));
        f.context.printAnswers.enqueue(true);
        f.context.printPdfPath = f.folder.file(QStringLiteral("scheda.pdf"));
        QString docName;
        // The hook runs when the print dialog is shown and records the document name the printer
        // carries.
        f.context.onPrintDialog = [&docName](QPrinter& printer) { docName = printer.docName(); };
        TfrmStampaVini window(f.context, f.vini);
        PressStampa(f, window);
        QCOMPARE(docName, QStringLiteral("Scheda Vino"));
        QProcess info;
        // pdfinfo reports the PDF's metadata; the Title line must read exactly "Scheda Vino".
        info.start(QStringLiteral("pdfinfo"), { f.context.printPdfPath });
        QVERIFY(info.waitForFinished());
        const QString report = QString::fromUtf8(info.readAllStandardOutput());
        // MultilineOption lets ^ and $ match at each line of pdfinfo's report.
        QVERIFY2(QRegularExpression(QStringLiteral("^Title: +Scheda Vino$"), QRegularExpression::MultilineOption)
                     .match(report)
                     .hasMatch(),
                 qPrintable(report));
    }

    void failuresShowTheWarning_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::newRow("print") << false;
        QTest::newRow("preview") << true;
    }

    void failuresShowTheWarning()
    {
        QFETCH(bool, preview);
        CardFixture f;
        // An empty regular file named blocker, used below as if it were a folder.
        QFile blocker(f.folder.file(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The page cannot be written: its folder is a regular file.
        const QString unwritable = blocker.fileName() + QStringLiteral("/scheda.pdf");
        f.set(CardField(f.vini, Field::Nome), QStringLiteral("Barolo"));
        std::unique_ptr<CardPrintDialog> window;
        if (preview) {
            // The preview needs no print answer; only the print window asks the print dialog.
            f.context.previewPdfPath = unwritable;
            window = std::make_unique<TfrmAnteprimaVini>(f.context, f.vini);
        } else {
            f.context.printAnswers.enqueue(true);
            f.context.printPdfPath = unwritable;
            window = std::make_unique<TfrmStampaVini>(f.context, f.vini);
        }
        f.context.dialogHandlers.enqueue([](QDialog& d) { Child<QPushButton>(d, "btnStampa")->click(); });
        f.context.execDialog(*window);
        QCOMPARE(f.context.messages.size(), 1);
        // The warning text depends on which window failed; its kind is a warning either way.
        QCOMPARE(f.context.messages[0].text, preview ? kPreviewFailed : kPrintFailed);
        QCOMPARE(f.context.messages[0].kind, MsgKind::Warning);
        QVERIFY(!window->isVisible());
        // The failure leaves the card as typed: the name field still holds "Barolo".
        QCOMPARE(CardField(f.vini, Field::Nome)->text(), QStringLiteral("Barolo"));
    }
};

ENOVAREX_TEST_MAIN(TestGuiOutput)
#include "tst_gui_output.moc"
