// The card window's "Leggi etichetta": from the photo on screen, through the recognition
// module of this build, to the fields the user applies.
#include "DrawnLabels.h"
#include "Fixtures.h"
#include "app/CardCommands.h"
#include "editor/CardPhoto.h"
#include "editor/Vini.h"
#include "label/LabelCommand.h"
#include "label/LeggiEtichetta.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace
{

LabelReadOptions ThisBuild()
{
    LabelReadOptions options;
    options.moduleFolder = QStringLiteral(ENOVAREX_OCR_MODULE_DIR);
    return options;
}

// A photo of a drawn label whose texts the reader finds.
DrawnLabel ClearLabel()
{
    DrawnLabel label = MakeDrawnLabels(1, 7).first();
    label.rotation = 0;
    label.noise = 0;
    label.jpegQuality = 95;
    return label;
}

// A card window shown over an empty folder of its own.
struct CardWindow {
    TestFolder folder;
    TestContext context { folder.path() };
    TfrmVini vini { context };
    CardWindow() { vini.show(); }
};

// The texts the label window proposes, by field: each proposal is "txtProposta" and the field's name.
QMap<Field, QString> ProposedTexts(const QWidget& window)
{
    QMap<Field, QString> texts;
    for (int i = 0; i < TextFieldCount; ++i) {
        const QString name = QStringLiteral("txtProposta") + QString::fromLatin1(fieldInfo(fieldAt(i)).name);
        if (const auto* proposal = window.findChild<QLineEdit*>(name))
            texts.insert(fieldAt(i), proposal->text());
    }
    return texts;
}

} // namespace

class TestReadLabel : public GuiTest
{
    Q_OBJECT

private Q_SLOTS:
    void enabledOnlyForAPhotoOfTheCardsOwn()
    {
        CardWindow f;
        auto& [folder, context, vini] = f;
        QVERIFY(!Child<PictureButton>(vini, "btnLeggiEtichetta")->isEnabled()); // the placeholder
        QCOMPARE(Child<PictureButton>(vini, "btnLeggiEtichetta")->accessibleName(), QStringLiteral("Leggi etichetta"));
        QCOMPARE(Child<PictureButton>(vini, "btnLeggiEtichetta")->hint(),
                 QStringLiteral("Legge l'etichetta nella foto e propone i dati della scheda."));
        // Inside the photo's frame, clear of the photo commands and of every field.
        for (const char* other : { "btnCaricaFoto", "btnSalvaFoto", "btnWebcam", "btnZoomFoto" })
            QVERIFY(!Child<PictureButton>(vini, "btnLeggiEtichetta")
                         ->geometry()
                         .intersects(Child<PictureButton>(vini, other)->geometry()));
        for (QLineEdit* field : CardFields(vini))
            QVERIFY(!Child<PictureButton>(vini, "btnLeggiEtichetta")->geometry().intersects(field->geometry()));
        QVERIFY(Child<CardPhoto>(vini, "imgFoto")
                    ->geometry()
                    .contains(Child<PictureButton>(vini, "btnLeggiEtichetta")->geometry()));

        vini.setPhoto(Solid({ 300, 400 }, Qt::darkRed));
        QVERIFY(Child<PictureButton>(vini, "btnLeggiEtichetta")->isEnabled());
        vini.cmdNuovoClick();
        QVERIFY(!Child<PictureButton>(vini, "btnLeggiEtichetta")->isEnabled());
        // A photo loaded from a file, as its bytes.
        const QString path = folder.file(QStringLiteral("bottiglia.jpg"));
        QVERIFY(Solid({ 300, 400 }, Qt::darkGreen).save(path, "JPG"));
        context.openAnswers.enqueue(path);
        vini.btnCaricaFotoClick();
        QVERIFY(Child<PictureButton>(vini, "btnLeggiEtichetta")->isEnabled());
        // The button in the window opens the command the program wires in.
        int asked = 0;
        vini.commands.readLabel = [&asked] { ++asked; };
        Child<PictureButton>(vini, "btnLeggiEtichetta")->click();
        QCOMPARE(asked, 1);
    }

    void readsTheLabelAndWritesTheAppliedFields()
    {
        CardWindow f;
        auto& [folder, context, vini] = f;
        const DrawnLabel label = ClearLabel();
        vini.setPhoto(DrawLabelPhoto(label, QSize(1600, 1200)));
        CardField(vini, Field::Nome)->setText(QStringLiteral("Già scritto"));
        QStringList waitingShown;
        // The reading window closes by itself once the reading ends.
        context.dialogHandlers.enqueue([&](QDialog& waiting) {
            waitingShown << waiting.objectName();
            QTRY_VERIFY_WITH_TIMEOUT(!waiting.isVisible() || waiting.result() == QDialog::Accepted, 120000);
        });
        QMap<Field, QString> proposed;
        context.dialogHandlers.enqueue([&](QDialog& dialog) {
            proposed = ProposedTexts(dynamic_cast<TfrmLeggiEtichetta&>(dialog));
            Child<QPushButton>(dialog, "cmdApplica")->click();
        });
        ReadLabelIntoCard(context, vini, ThisBuild());
        QCOMPARE(waitingShown, QStringList { QStringLiteral("frmLetturaEtichetta") });
        QCOMPARE(proposed.value(Field::Annata), label.expected.value(Field::Annata));
        QCOMPARE(proposed.value(Field::Grado), label.expected.value(Field::Grado));
        // Applied where the card was empty; the name the user had typed stays.
        QCOMPARE(CardField(vini, Field::Annata)->text(), label.expected.value(Field::Annata));
        QCOMPARE(CardField(vini, Field::Grado)->text(), label.expected.value(Field::Grado));
        QCOMPARE(CardField(vini, Field::Designazione)->text(), label.expected.value(Field::Designazione));
        QCOMPARE(CardField(vini, Field::Nome)->text(), QStringLiteral("Già scritto"));
        QCOMPARE(vini.position(), 0); // nothing saved
        QVERIFY(vini.cursor().shape() != Qt::WaitCursor); // the wait cursor is gone
    }

    // A phone stores an upright shot on its side with a tag saying how to turn it: the card
    // window shows it upright, keeps it upright when saving, and the label is read upright.
    void aTaggedPhotoIsShownAndReadUpright_data()
    {
        QTest::addColumn<int>("quarterTurns");
        QTest::newRow("a quarter right") << 1;
        QTest::newRow("upside down") << 2;
        QTest::newRow("a quarter left") << 3;
    }
    void aTaggedPhotoIsShownAndReadUpright()
    {
        QFETCH(int, quarterTurns);
        CardWindow f;
        auto& [folder, context, vini] = f;
        const DrawnLabel label = ClearLabel();
        const QImage upright = DrawLabelPhoto(label, QSize(1200, 1600));
        const QString path = folder.file(QStringLiteral("bottiglia.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(TaggedJpeg(upright, quarterTurns, 92)) > 0);
        file.close();
        context.openAnswers.enqueue(path);
        vini.btnCaricaFotoClick();
        QCOMPARE(Child<CardPhoto>(vini, "imgFoto")->imageSize(), upright.size());
        QCOMPARE(vini.photo().size(), upright.size());
        // Shown and full picture both match the upright photo, not a turned one.
        const auto difference = [&upright](const QImage& image) {
            const QImage a = image.scaled(40, 40).convertToFormat(QImage::Format_RGB32);
            const QImage b = upright.scaled(40, 40).convertToFormat(QImage::Format_RGB32);
            qint64 sum = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            return sum / 1600;
        };
        QVERIFY2(difference(Child<CardPhoto>(vini, "imgFoto")->shownImage()) < 12,
                 qPrintable(QString::number(difference(Child<CardPhoto>(vini, "imgFoto")->shownImage()))));
        QVERIFY2(difference(vini.photo()) < 12, qPrintable(QString::number(difference(vini.photo()))));

        QMap<Field, QString> proposed;
        context.dialogHandlers.enqueue(
            [](QDialog& waiting) { QTRY_VERIFY_WITH_TIMEOUT(waiting.result() == QDialog::Accepted, 120000); });
        context.dialogHandlers.enqueue([&](QDialog& dialog) {
            proposed = ProposedTexts(dynamic_cast<TfrmLeggiEtichetta&>(dialog));
            dialog.reject();
        });
        ReadLabelIntoCard(context, vini, ThisBuild());
        QCOMPARE(proposed.value(Field::Nome), label.expected.value(Field::Nome));
        QCOMPARE(proposed.value(Field::Annata), label.expected.value(Field::Annata));
    }

    void annullaStopsTheReadingAndChangesNothing()
    {
        CardWindow f;
        auto& [folder, context, vini] = f;
        vini.setPhoto(DrawLabelPhoto(ClearLabel(), QSize(4000, 3000)));
        context.dialogHandlers.enqueue([](QDialog& waiting) {
            waiting.findChild<QPushButton*>(QStringLiteral("btnAnnulla"))->click();
            QTRY_VERIFY_WITH_TIMEOUT(waiting.result() == QDialog::Accepted, 120000);
        });
        ReadLabelIntoCard(context, vini, ThisBuild());
        // No proposal window, no message: the user asked to stop.
        QCOMPARE(context.dialogsShown, QStringList { QStringLiteral("frmLetturaEtichetta") });
        QVERIFY(context.messages.isEmpty());
        for (QLineEdit* field : CardFields(vini))
            QVERIFY(field->text().isEmpty());
    }

    void aPhotoWithoutTextSaysSo()
    {
        CardWindow f;
        auto& [folder, context, vini] = f;
        vini.setPhoto(Solid({ 800, 600 }, QColor(120, 30, 40)));
        context.dialogHandlers.enqueue(
            [](QDialog& waiting) { QTRY_VERIFY_WITH_TIMEOUT(waiting.result() == QDialog::Accepted, 120000); });
        ReadLabelIntoCard(context, vini, ThisBuild());
        QCOMPARE(context.messages.size(), 1);
        QCOMPARE(context.messages[0].text, LabelReadMessages::NoText());
        QCOMPARE(context.messages[0].kind, MsgKind::Warning);
    }

    void aMissingModuleSaysSo()
    {
        CardWindow f;
        auto& [folder, context, vini] = f;
        vini.setPhoto(Solid({ 80, 60 }, Qt::white));
        LabelReadOptions nowhere;
        nowhere.moduleFolder = folder.file(QStringLiteral("vuota"));
        context.dialogHandlers.enqueue(
            [](QDialog& waiting) { QTRY_VERIFY_WITH_TIMEOUT(waiting.result() == QDialog::Accepted, 60000); });
        ReadLabelIntoCard(context, vini, nowhere);
        QCOMPARE(context.messages.size(), 1);
        QVERIFY2(context.messages[0].text.startsWith(LabelReadMessages::ModuleMissing(QString())),
                 qPrintable(context.messages[0].text));
    }
};

ENOVAREX_TEST_MAIN(TestReadLabel)
#include "tst_gui_read_label.moc"
