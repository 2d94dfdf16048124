/*
 * Tests how label photos and their recognised text become proposed card fields. Most rows build
 * recognised text from a compact notation: `Printed` gives each line a type size, and `Placed`
 * gives each line a box in the photo. These rows feed `ParseLabel` or `ParseLabelText`, and
 * `Missed` compares the resulting field proposals with "Field=value" expectations. Other slots
 * check the approximate word matcher, the denomination table and image preparation against drawn
 * label photos. The rest run the whole path through the OCR module and `LabelReadJob`, covering
 * failures, cancellation and the thread that reports.
 */
#include "DrawnLabels.h"
#include "label/Denominations.h"
#include "label/LabelImage.h"
#include "label/LabelMatching.h"
#include "label/LabelParser.h"
#include "label/LabelReader.h"
#include "label/LabelRecogniser.h"
#include "storage/PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTransform>

namespace
{

// The current year passed to every parse and reading. The vintage rows are written against it:
// with 2026, "Vendemmia 2031" must give no vintage while 2018 and 2019 are accepted.
constexpr int kYear = 2026;

// Label text in the table's notation: one printed line per text line; "#N " before a line
// gives its type height (lines without it are 1 high).
RecognisedText Printed(const QString& text)
{
    // Builds the text as if every line were stacked in one column of fixed width, so only the box
    // heights and the top-down order tell the lines apart.
    RecognisedText printed;
    int top = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        int height = 1;
        if (line.startsWith(QLatin1Char('#'))) {
            const qsizetype blank = line.indexOf(QLatin1Char(' '));
            // For "#3 TENUTA LE QUERCE" the first blank is at index 2, so mid(1, 1) gives "3", the
            // height is 3 and the line becomes "TENUTA LE QUERCE".
            height = line.mid(1, blank - 1).toInt();
            line = line.mid(blank + 1);
        }
        // Every box starts at x 0, is 100 wide and is 10 pixels tall per height unit, and every
        // line gets the same confidence of 0.9. For example, "#3 ..." first gives QRect(0, 0, 100,
        // 30).
        printed.lines.append({ line, QRect(0, top, 100, height * 10), 0.9 });
        // A gap of 5 separates the lines, so after a 3-high first line the next one starts at top
        // 35.
        top += height * 10 + 5;
    }
    return printed;
}

// Text as it stands in a photo: one line per text line, "left width height text", top down.
RecognisedText Placed(const QString& text)
{
    // Unlike `Printed`, each line's left edge and width come from the notation, so rows can put
    // text beside the label as well as above or below it.
    RecognisedText placed;
    int top = 100;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        // The notation's third number is the line's height. The first two numbers become the box's
        // left edge and width.
        const int height = parts[2].toInt();
        // Everything after the third number is joined back with single spaces, so the text itself
        // may contain blanks. For "900 300 38 Fattoria dei Gelsi", the box is QRect(900, 100, 300,
        // 38).
        placed.lines.append(
            { parts.mid(3).join(QLatin1Char(' ')), QRect(parts[0].toInt(), top, parts[1].toInt(), height), 0.9 });
        // Each next line starts twice the current height lower, so after a 38-high line at top 100
        // the next one starts at 176.
        top += height * 2;
    }
    return placed;
}

// Looks up the field by its display name in a linear scan over all `FieldCount` fields. An unknown
// name ends the run through `qFatal`, so a misspelt expectation cannot pass silently.
Field FieldNamed(const QString& name)
{
    for (int i = 0; i < FieldCount; ++i)
        if (QLatin1String(fieldInfo(fieldAt(i)).name) == name)
            return fieldAt(i);
    qFatal("no field %s", qPrintable(name));
}

// Turns the UTF-8 literals into `QString`, which keeps the accented expectations such as "Château"
// or "Qualitätswein" intact.
QStringList Expect(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

QString Proposed(const QList<FieldProposal>& proposals, Field field)
{
    const FieldProposal* found = FindProposal(proposals, field);
    return found ? found->text : QStringLiteral("<none>");
}

// The expected "Field=value" entries the proposals miss, each with what was proposed instead.
QStringList Missed(const QList<FieldProposal>& proposals, const QStringList& expected)
{
    QStringList missed;
    for (const QString& entry : expected) {
        // The part before the first '=' is the field name that `FieldNamed` resolves.
        const QString field = entry.section(QLatin1Char('='), 0, 0);
        const QString proposed = Proposed(proposals, FieldNamed(field));
        // `section` from 1 with the default end keeps everything after the first '=', so an
        // expected value could itself contain '='.
        if (proposed != entry.section(QLatin1Char('='), 1))
            missed << entry + QStringLiteral(" (proposed: ") + proposed + QLatin1Char(')');
    }
    return missed;
}

// Reading options for the module this test binary was built with. The folder comes from a compile
// definition, and the year is `kYear` so the vintage rules match the parse rows.
LabelReadOptions ModuleOfThisBuild()
{
    LabelReadOptions options;
    options.moduleFolder = QStringLiteral(ENOVAREX_OCR_MODULE_DIR);
    options.currentYear = kYear;
    return options;
}

// A photo of a label drawn from the benchmark's set, smaller than a camera's for speed.
const QSize kTestPhoto(2000, 1500);

} // namespace

// Qt Test runs each private slot in declaration order. Each slot with a `_data` partner runs once
// per row that its `_data` slot adds.
class TestLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsFieldsInLabelTexts_data();
    void findsFieldsInLabelTexts();
    void proposalsFitTheirFieldsAndCarryConfidence();
    void looseReadingsAreProposedButNotSure();
    void plainTextWithoutSizesTakesTheFirstFreeLineAsName();
    void textBesideTheLabelIsNoNameNorProducer_data();
    void textBesideTheLabelIsNoNameNorProducer();
    void approximateSearchKeepsToWholeWords_data();
    void approximateSearchKeepsToWholeWords();
    void denominationTableIsWellFormed();
    void preparationLevelsAndScalesTheText_data();
    void preparationLevelsAndScalesTheText();
    void readsDrawnLabelsThroughTheModule_data();
    void readsDrawnLabelsThroughTheModule();
    void phonePhotosGetASecondLook_data();
    void phonePhotosGetASecondLook();
    void failuresAreExplainedInItalian();
    void cancelledRecognitionFailsAndTheEngineStaysUsable();
    void jobReportsOnTheCallersThread();
    void jobCanBeCancelledAndDestroyedWhileRunning();
};

// Each row pairs a label text in the `Printed` notation with the entries that must be proposed.
// Fields a row does not name are not checked.
void TestLabel::findsFieldsInLabelTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // "Field=text"; "Field=<none>" when nothing may be proposed

    // The "#8" line is in the largest type, so the row expects it as the name. The producer and
    // cellar come from the small bottling line, without its legal form.
    QTest::newRow("whole label") << QStringLiteral(
        "#3 TENUTA LE QUERCE\n#8 ROCCA DEI VENTI\n#4 Chianti Classico\n"
        "#2 Denominazione di Origine Controllata e Garantita\n#3 Vendemmia 2018\n"
        "#2 13,5% vol        750 ml\n#2 Prodotto in Italia\n"
        "#2 Imbottigliato all'origine da Tenuta Le Querce S.r.l. - Greve in Chianti (FI)")
                                 << Expect({ "Nome=Rocca dei Venti", "Produttore=Tenuta Le Querce",
                                             "Cantina=Tenuta Le Querce", "Designazione=Chianti Classico DOCG",
                                             "Nazione=Italia", "Regione=Toscana", "Zona=Chianti Classico",
                                             "Annata=2018", "Grado=13,5% vol" });
    // The recogniser's typical confusions appear here: 0 for O, 1 and l for each other, "96" for
    // "%" and "lt" for "It". The row expects every field read back correctly despite them.
    QTest::newRow("misread everywhere") << QStringLiteral(
        "#7 P0GGIO ALTO\n#4 Montepu1ciano d’Abruzz0\n#2 D.0.C.\n#3 Vendemmia 2O19\n"
        "#2 l3,5 96 v0l\n#2 Made in ltaly\n#2 lmbottigIiato da Podere Il Colle - Ortona (CH)")
                                        << Expect({ "Nome=Poggio Alto", "Produttore=Podere Il Colle",
                                                    "Designazione=Montepulciano d'Abruzzo DOC", "Nazione=Italia",
                                                    "Regione=Abruzzo", "Annata=2019", "Grado=13,5% vol" });
    // Name, qualifier and level are split across five lines, yet the row requires them joined into
    // one designation.
    QTest::newRow("denomination broken over lines")
        << QStringLiteral("#6 Il Grifone\n#3 Montepulciano\n#3 d'Abruzzo\n#2 Denominazione di Origine\n"
                          "#2 Controllata\n#2 2016")
        << Expect({ "Nome=Il Grifone", "Designazione=Montepulciano d'Abruzzo DOC", "Annata=2016" });
    // "Montepulciano d'Abruzzo" is also a denomination inside this text. The row requires the
    // longer, more specific one to win and its zone to be filled.
    QTest::newRow("longest denomination wins")
        << QStringLiteral("Colline Teramane Montepulciano d'Abruzzo DOCG")
        << Expect({ "Designazione=Colline Teramane Montepulciano d'Abruzzo DOCG", "Zona=Colline Teramane" });
    QTest::newRow("spelt-out IGT") << QStringLiteral("#5 Sassobianco\n#3 Toscana\n#2 Indicazione Geografica Tipica")
                                   << Expect({ "Designazione=Toscana IGT", "Regione=Toscana", "Nome=Sassobianco" });
    QTest::newRow("dotted DOCG") << QStringLiteral("#6 BAROLO\n#3 D.O.C.G.\n#2 Annata 2015")
                                 << Expect(
                                        { "Designazione=Barolo DOCG", "Zona=Langhe", "Nome=Barolo", "Nazione=Italia" });
    QTest::newRow("qualifier after the name")
        << QStringLiteral("Amarone della Valpolicella Classico DOCG")
        << Expect({ "Designazione=Amarone della Valpolicella DOCG", "Regione=Veneto" });
    QTest::newRow("European mention") << QStringLiteral("Barolo\nDenominazione di Origine Protetta")
                                      << Expect({ "Designazione=Barolo DOP" });
    QTest::newRow("traditional mention before the European one")
        << QStringLiteral("Barolo\nDenominazione di Origine Controllata e Garantita\nDOP")
        << Expect({ "Designazione=Barolo DOCG" });
    QTest::newRow("name the table does not know")
        << QStringLiteral("Colli di Casa Nostra IGT")
        << Expect({ "Designazione=Colli di Casa Nostra IGT", "Regione=<none>" });
    // A denomination whose table entry spans more than one region must leave the region empty
    // rather than pick one.
    QTest::newRow("denomination crossing regions")
        << QStringLiteral("Prosecco DOC") << Expect({ "Designazione=Prosecco DOC", "Regione=<none>" });
    // Alba is the name of a town as well as part of denomination names. Inside a bottler's address
    // it must give no designation.
    QTest::newRow("town in the address is no denomination")
        << QStringLiteral("Imbottigliato da Cantina Rossi - Alba (CN)")
        << Expect({ "Designazione=<none>", "Produttore=Cantina Rossi" });

    // Alcohol as labels print it and as the recogniser misreads it.
    const std::pair<const char*, const char*> alcohol[] = {
        { "13.5 % vol.", "13,5% vol" },    { "alc. 14% vol", "14% vol" },    { "14,5 % VOL", "14,5% vol" },
        { "Alc. 13% by vol.", "13% vol" }, { "12,5%vol", "12,5% vol" },      { "13,5 96 vol", "13,5% vol" },
        { "1496 vol", "14% vol" },         { "13,5%o vol", "13,5% vol" },    { "I4,5% voI", "14,5% vol" },
        { "12,0% vol", "12% vol" },        { "Alc 13,5%", "13,5% vol" },     { "100% Sangiovese", "<none>" },
        { "13.5 % vou", "13,5% vol" },     { "13,5 % VOR", "13,5% vol" },    { "750 ml 12,5%", "12,5% vol" },
        { "12,5% di Merlot", "<none>" },   { "0,75 l", "<none>" },           { "35% vol", "<none>" },
        { "12° alc.", "12% vol" },         { "14.5% alc/vol", "14,5% vol" }, { "750 ml alc. 15,5", "15,5% vol" },
        { "115% VOL", "11,5% vol" },       { "alc. 13", "<none>" },          { "1150% vol", "<none>" },
    };
    // Each pair becomes its own row, named after the text, that checks only the alcohol field.
    // Out-of-range values such as "35% vol" or "1150% vol" and a bare "alc. 13" must give none. A
    // lost comma, as in "115% VOL", must still give "11,5% vol".
    for (const auto& [text, expected] : alcohol)
        QTest::addRow("alcohol %s", text)
            << QString::fromUtf8(text) << QStringList { QStringLiteral("Grado=") + QString::fromUtf8(expected) };

    // Years that are not vintages must be rejected: founding years, phone and regulation numbers,
    // lot and bottling dates, a year after `kYear`, and a lone 1899. In the last pair, the year
    // named by "Vendemmia" must win over a bare year in the name line.
    const std::pair<const char*, const char*> vintage[] = {
        { "Vendemmia 2018", "2018" },
        { "2019", "2019" },
        { "Vintage 2O2l", "2021" },
        { "dal 1898\n2015", "2015" },
        { "Since 1920", "<none>" },
        { "Fondata nel 1921", "<none>" },
        { "0577 2019 45", "<none>" },
        { "Tel. +39 0577 1998", "<none>" },
        { "Reg. CE 607/2009", "<none>" },
        { "L. 2019/04", "<none>" },
        { "imbottigliato il 12/03/2019", "<none>" },
        { "Vendemmia 2031", "<none>" },
        { "1899", "<none>" },
        { "Rocca 2012 riserva\nVendemmia 2018", "2018" },
    };
    for (const auto& [text, expected] : vintage)
        QTest::addRow("vintage %s", text)
            << QString::fromUtf8(text) << QStringList { QStringLiteral("Annata=") + QString::fromUtf8(expected) };

    // Country mentions in any language are proposed under the Italian country name.
    QTest::newRow("country in English") << QStringLiteral("Product of Italy") << Expect({ "Nazione=Italia" });
    QTest::newRow("another country") << QStringLiteral("Produit de France") << Expect({ "Nazione=Francia" });

    // The bottler's legal forms ("Soc. Agr.", "s.s.") must be stripped. A bottling line alone must
    // not fill the cellar field.
    QTest::newRow("bottler with legal forms")
        << QStringLiteral("Prodotto e imbottigliato da Soc. Agr. Fattoria San Lorenzo s.s., Montalcino")
        << Expect({ "Produttore=Fattoria San Lorenzo", "Cantina=<none>" });
    QTest::newRow("bottler on the next line") << QStringLiteral("Imbottigliato da\nCastello di Montebello S.p.A.")
                                              << Expect({ "Produttore=Castello di Montebello" });
    // With "per X da Y", the brand the wine is bottled for is the producer, not the company that
    // bottled it.
    QTest::newRow("bottled for a brand") << QStringLiteral(
        "Imbottigliato per Marchesi Fioravanti da Cantine Riunite S.c.a.")
                                         << Expect({ "Produttore=Marchesi Fioravanti" });
    // "II" read for "Il" and "1" for "l" in the legal form must both be corrected.
    QTest::newRow("misread legal form and article")
        << QStringLiteral("Imbottigliato da Podere II Colle S.r.1., Greve") << Expect({ "Produttore=Podere Il Colle" });
    QTest::newRow("legal form with a letter lost") << QStringLiteral("Imbottigliato da Tenuta Le Querce S.r.., Greve")
                                                   << Expect({ "Produttore=Tenuta Le Querce" });
    QTest::newRow("misread legal form ends the name before the town")
        << QStringLiteral("Imbottigliato da Tenuta Le Querce $.r1 Montalcino")
        << Expect({ "Produttore=Tenuta Le Querce" });
    QTest::newRow("English legal form, then the region")
        << QStringLiteral("#3 Margaret River\n"
                          "#2 Produced and bottled by Kookaburra Hill Wines Pty Ltd. Margaret River WA")
        << Expect({ "Produttore=Kookaburra Hill Wines" });
    // The French company prefix "SC" is dropped and the accent of Château is restored, although
    // the address runs onto the next line.
    QTest::newRow("French company prefix, the town on the next line")
        << QStringLiteral("Mis en bouteille par SC Chateau La Croix Blanche à\n33460 Margaux, France")
        << Expect({ "Produttore=Château La Croix Blanche" });
    // The recogniser reads ñ as "fi". The row requires "Vifia" to come back as "Viña".
    QTest::newRow("tilde read as fi") << QStringLiteral("Embotellado por Vifia Santa Inés Ltda., Buin, Chile")
                                      << Expect({ "Produttore=Viña Santa Inés" });
    QTest::newRow("an estate named the English way, without a bottler")
        << QStringLiteral("#5 KOOKABURRA HILL WINES\n#8 Ironbark\n#3 Barossa Valley")
        << Expect({ "Produttore=Kookaburra Hill Wines", "Nome=Ironbark" });
    QTest::newRow("grapes are no producer")
        << QStringLiteral("Vino prodotto da uve Sangiovese") << Expect({ "Produttore=<none>" });
    // The same producer appears as a large-type header and in the bottling line. The row expects
    // the header's spelling without the legal form.
    QTest::newRow("producer line in large type wins over the bottler's spelling")
        << QStringLiteral(
               "#5 CASTELLO DI MONTEBELLO\n#9 Pietra Nera\n#2 Imbottigliato da Castello di Montebello S.p.A.")
        << Expect({ "Produttore=Castello di Montebello", "Nome=Pietra Nera" });
    QTest::newRow("estate line without a bottler")
        << QStringLiteral("#3 Tenuta Santa Lucia\n#8 Luna Piena")
        << Expect({ "Produttore=Tenuta Santa Lucia", "Nome=Luna Piena", "Cantina=Tenuta Santa Lucia" });

    // "RISERVA" is in the largest type but is a descriptor. The year must leave the name line and
    // become the vintage.
    QTest::newRow("name: descriptors and vintage are not the name")
        << QStringLiteral("#9 RISERVA\n#7 Torre Antica 2016\n#3 Vino Rosso")
        << Expect({ "Nome=Torre Antica", "Annata=2016" });
    QTest::newRow("name: a shop's sign is not the name")
        << QStringLiteral("#9 PROMOZIONE\n#6 La Fenice\n#3 Montefalco Sagrantino DOCG") << Expect({ "Nome=La Fenice" });
    // A level cut short by the recogniser ("DO(") is taken from the denomination table instead.
    QTest::newRow("level cut short: the table's level")
        << QStringLiteral("#6 Rocca dei Venti\n#4 Verdicchio dei Castelli di Jesi DO(\n#3 Vendemmia 2010")
        << Expect({ "Designazione=Verdicchio dei Castelli di Jesi DOC" });
    // The Portuguese "DO" inside the name must not be read as a level. The table's Douro DOC wins.
    QTest::newRow("a 'do' of the name is not the level")
        << QStringLiteral("#8 TERRAS DO XISTO\n#4 Douro\n#3 2001") << Expect({ "Designazione=Douro DOC" });
    // An apostrophe standing for an accent becomes the accented letter, and "Ciro" gains its
    // accent from the table.
    QTest::newRow("name: a typewriter accent") << QStringLiteral("#6 SOCIETA' DEL BORGO\n#2 Ciro DOC")
                                               << Expect({ "Nome=Società del Borgo", "Designazione=Cirò DOC" });

    // Labels of other countries: their levels, bottling statements and country names, accents kept.
    QTest::newRow("French: appellation around the name")
        << QStringLiteral(
               "#4 CHATEAU BELAIR\n#8 Les Terrasses\n#4 Appellation Margaux Contrôlée\n#3 Grand Vin de Bordeaux\n"
               "#3 2016\n#2 13,5% vol\n#2 Mis en bouteille au château par SCEA Château Belair à Margaux, France")
        << Expect({ "Nome=Les Terrasses", "Produttore=Château Belair", "Designazione=Margaux AOC", "Nazione=Francia",
                    "Regione=Bordeaux", "Zona=Médoc", "Annata=2016", "Grado=13,5% vol" });
    // The French rows require the appellation words around the name to give the AOC or AOP level,
    // and the region to come from the table.
    QTest::newRow("French: AOP and Produit de France")
        << QStringLiteral("#3 Domaine des Roches\n#8 Cuvee des Anges\n#4 Sancerre\n#2 Appellation d'Origine Protégée\n"
                          "#2 Mis en bouteille par Domaine des Roches, 18300 Sancerre\n#2 Produit de France")
        << Expect({ "Nome=Cuvée des Anges", "Produttore=Domaine des Roches", "Designazione=Sancerre AOP",
                    "Nazione=Francia", "Regione=Valle della Loira" });
    // "Denominación de Origen Calificada" must map to the DOCa level, and the "Cosecha" year is
    // the vintage.
    QTest::newRow("Spanish: DOCa and embotellado por")
        << QStringLiteral("#8 FINCA LA NIEBLA\n#4 Rioja\n#2 Denominación de Origen Calificada\n#3 Cosecha 2019\n"
                          "#2 14% vol\n#2 Embotellado por Bodegas Altamira S.A. - Haro - España")
        << Expect({ "Nome=Finca La Niebla", "Produttore=Bodegas Altamira", "Designazione=Rioja DOCa", "Nazione=Spagna",
                    "Regione=La Rioja", "Annata=2019", "Grado=14% vol" });
    // "Gutsabfüllung" names the estate as bottler here. The country line "Erzeugnis aus
    // Deutschland" must give Germania.
    QTest::newRow("German: Qualitätswein and abgefüllt von")
        << QStringLiteral("#4 Weingut Steinberg\n#8 Blauschiefer\n#4 Mosel\n#2 Qualitätswein\n#3 Jahrgang 2020\n"
                          "#2 alk. 11,5% vol\n#2 Gutsabfüllung Weingut Steinberg GmbH, D-54470 Bernkastel\n"
                          "#2 Erzeugnis aus Deutschland")
        << Expect({ "Nome=Blauschiefer", "Produttore=Weingut Steinberg", "Designazione=Mosel Qualitätswein",
                    "Nazione=Germania", "Annata=2020", "Grado=11,5% vol" });
    // The DAC level is printed right after the area's name on the same line.
    QTest::newRow("Austrian: DAC") << QStringLiteral(
        "#8 Ried Kellerberg\n#4 Wachau DAC\n#2 Grüner Veltliner 2021\n#2 12,5% vol\n"
        "#2 Abgefüllt von Weingut Hofer, Dürnstein, Österreich")
                                   << Expect({ "Nome=Ried Kellerberg", "Produttore=Weingut Hofer",
                                               "Designazione=Wachau DAC", "Nazione=Austria", "Annata=2021" });
    // Portuguese "Engarrafado por" marks the bottler, and "Lda." is stripped from the producer.
    QTest::newRow("Portuguese: DOC and engarrafado por")
        << QStringLiteral("#8 Vale dos Sonhos\n#4 Douro\n#2 Denominação de Origem Controlada\n#3 2017\n#2 13,5% vol\n"
                          "#2 Engarrafado por Quinta da Fonte, Lda. - Pinhão - Portugal")
        << Expect({ "Nome=Vale dos Sonhos", "Produttore=Quinta da Fonte", "Designazione=Douro DOC",
                    "Nazione=Portogallo", "Regione=Douro", "Annata=2017" });
    // An American label gives the AVA level and California as region. The alcohol "14.5% by vol."
    // is normalised to "14,5% vol".
    QTest::newRow("American: AVA") << QStringLiteral(
        "#8 Red Hawk\n#4 Napa Valley\n#3 Cabernet Sauvignon 2018\n#2 Alc. 14.5% by vol.\n"
        "#2 Produced and bottled by Silver Creek Winery, Napa, CA")
                                   << Expect({ "Nome=Red Hawk", "Produttore=Silver Creek Winery",
                                               "Designazione=Napa Valley AVA", "Nazione=Stati Uniti",
                                               "Regione=California", "Grado=14,5% vol" });
    // A New World area name alone must set both the GI level and the country, without any bottling
    // line.
    QTest::newRow("Australian, Chilean, South African names give their country")
        << QStringLiteral("#8 Southern Cross\n#4 Barossa Valley Shiraz\n#2 Wine of Australia")
        << Expect({ "Designazione=Barossa Valley GI", "Nazione=Australia" });

    // Honest proposals: a word that resembles a denomination is none, the bottler is no name.
    QTest::newRow("back label: 'botti' is no Botticino")
        << QStringLiteral("Affinato per dodici mesi in botti di rovere di Slavonia e poi in bottiglia")
        << Expect({ "Designazione=<none>" });
    // A denomination's name that only occurs inside a running sentence must not become a
    // designation.
    QTest::newRow("a denomination's name inside running text is none")
        << QStringLiteral("Un vino nato tra le colline del Soave e le rive del lago di Garda")
        << Expect({ "Designazione=<none>" });
    // The producer's line is in the largest type here, so it must go to the producer while the
    // next-largest line becomes the name.
    QTest::newRow("producer's line in the largest type is not the name")
        << QStringLiteral("#9 TENUTA LE QUERCE\n#7 Selvarossa\n#3 Toscana IGT")
        << Expect({ "Nome=Selvarossa", "Produttore=Tenuta Le Querce" });
}

// Builds sized boxes from the row's text, parses them with `kYear` and requires the list of missed
// entries to be empty.
void TestLabel::findsFieldsInLabelTexts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(Missed(ParseLabel(Printed(text), kYear), expected), QStringList());
}

// Checks rules that hold for every proposal: the text fits its field's width, the confidence is in
// (0, 1], and fields come in card order.
void TestLabel::proposalsFitTheirFieldsAndCarryConfidence()
{
    const QString text = QStringLiteral(
        "#9 Rocca dei Venti\n"
        "Imbottigliato da Cantina Sociale Cooperativa dei Viticoltori Associati della Bassa Valle dell'Adige\n"
        "Vendemmia 2018\nTrebbiano d'Abruzzo DOC\n12,5 % vol");
    const QList<FieldProposal> proposals = ParseLabel(Printed(text), kYear);
    QVERIFY(FindProposal(proposals, Field::Produttore));
    // Only the start of the long bottler's name is checked, so a proposal cut down to the field
    // width still passes.
    QVERIFY(Proposed(proposals, Field::Produttore).startsWith(QLatin1String("Cantina Sociale Cooperativa")));
    // Starting from `Nome` also requires that no proposal's field sorts before `Nome`. Equal
    // neighbours are allowed by the >= check.
    Field previous = Field::Nome;
    for (const FieldProposal& p : proposals) {
        // The text of every proposal must fit within its field's width.
        QVERIFY2(p.text.size() <= fieldWidth(p.field), qPrintable(p.text));
        QVERIFY(p.confidence > 0 && p.confidence <= 1);
        QVERIFY(p.field >= previous);
        previous = p.field;
    }
    // A vintage named as such is surer than a bare year in the name line.
    const QList<FieldProposal> named = ParseLabelText(QStringLiteral("Vendemmia 2018"), kYear);
    const QList<FieldProposal> bare = ParseLabelText(QStringLiteral("Rocca 2018 dei Venti"), kYear);
    QVERIFY(FindProposal(named, Field::Annata)->confidence > FindProposal(bare, Field::Annata)->confidence);
}

// `CertaintyOf` grades a proposal. A figure that had to be repaired must be proposed but not
// graded `Sure`.
void TestLabel::looseReadingsAreProposedButNotSure()
{
    // A figure whose comma or sign the recogniser lost is likely, never ticked at the start.
    for (const char* text : { "115% VOL", "750 ml alc. 15,5" }) {
        const QList<FieldProposal> proposals = ParseLabelText(QString::fromUtf8(text), kYear);
        QVERIFY2(FindProposal(proposals, Field::Grado), text);
        QVERIFY2(CertaintyOf(*FindProposal(proposals, Field::Grado)) != ProposalCertainty::Sure, text);
    }
    // An alcohol figure printed in full is graded `Sure`.
    const QList<FieldProposal> clean = ParseLabelText(QStringLiteral("11,5% vol"), kYear);
    QCOMPARE(CertaintyOf(*FindProposal(clean, Field::Grado)), ProposalCertainty::Sure);
}

// Without box sizes there is no largest type. The year and the denomination line are taken by
// their own fields, so the first line left over, "Le Ginestre", is the name.
void TestLabel::plainTextWithoutSizesTakesTheFirstFreeLineAsName()
{
    const QList<FieldProposal> proposals
        = ParseLabelText(QStringLiteral("2017\nBarolo DOCG\nLe Ginestre\nAltro Testo"), kYear);
    QCOMPARE(Proposed(proposals, Field::Nome), QStringLiteral("Le Ginestre"));
    // A name chosen only by position must carry confidence below 0.5.
    QVERIFY(FindProposal(proposals, Field::Nome)->confidence < 0.5);
    // Empty text yields no proposals at all.
    QVERIFY(ParseLabelText(QString(), kYear).isEmpty());
}

void TestLabel::textBesideTheLabelIsNoNameNorProducer_data()
{
    QTest::addColumn<QString>("text"); // see Placed
    QTest::addColumn<QStringList>("expected");

    // A front label in the middle of a 2000 pixel wide photo, its text centred round x = 1000.
    const QString label = QStringLiteral("900 300 38 Fattoria dei Gelsi\n850 500 63 ROCCAFIORITA\n1010 150 43 Lugana\n"
                                         "880 420 21 Denominazione di Origine Controllata\n930 300 31 Vendemmia 2019\n"
                                         "880 200 30 750 ml\n1130 170 30 alc. 12% vol\n"
                                         "870 430 26 Imbottigliato da Fattoria dei Gelsi, Negrar (VR)");
    // The expectations for the label alone, reused by the row with shelf tags. Extra text around
    // the label must not change them.
    const QStringList read = Expect({ "Nome=Roccafiorita", "Produttore=Fattoria dei Gelsi", "Annata=2019",
                                      "Grado=12% vol", "Designazione=Lugana DOC" });
    QTest::newRow("the label alone") << label << read;
    // The tags sit near x 60 and x 1750, far from the label's centre, and some are in larger type
    // than the name. They must still not become the name or producer.
    QTest::newRow("shelf tags in larger type on either side") << label
            + QStringLiteral("\n1750 250 90 OFFERTA\n60 220 80 Novità\n1780 200 70 € 12,90\n1760 230 40 Vini rossi")
                                                              << read;
    // A tag at x 1600 in 75-high type sits level with the 63-high name. The name must still come
    // from the label's own column.
    QTest::newRow("a tag level with the name") << QStringLiteral(
        "900 300 38 Fattoria dei Gelsi\n850 500 63 ROCCAFIORITA\n1600 200 75 NOVITÀ\n1010 150 43 Lugana\n"
        "880 420 21 Denominazione di Origine Controllata\n930 300 31 Vendemmia 2019")
                                               << Expect({ "Nome=Roccafiorita" });
    // Without a bottler the largest estate's name is the producer: not a neighbouring bottle's.
    QTest::newRow("a neighbouring bottle's estate") << QStringLiteral(
        "900 300 30 Podere Il Colle\n850 500 60 Luna Piena\n900 300 30 Toscana IGT\n950 200 30 Vino Rosso\n"
        "930 300 25 Vendemmia 2019\n1650 350 80 CASTELLO DI MONTEBELLO")
                                                    << Expect({ "Nome=Luna Piena", "Produttore=Podere Il Colle" });
    // A flat label filling the photo, set in two columns of like weight: no column stands out,
    // so every line stays a candidate.
    QTest::newRow("a label in two columns") << QStringLiteral(
        "50 700 90 Sassobianco\n50 700 30 Toscana IGT\n50 700 30 Vendemmia 2019\n"
        "1100 800 30 Un bianco di collina\n1100 800 30 affinato in acciaio\n1100 800 30 servire fresco")
                                            << Expect({ "Nome=Sassobianco" });
    // Three lines tell no column: the largest type stays the name.
    QTest::newRow("too few lines for a column")
        << QStringLiteral("60 400 90 Sassobianco\n1200 300 40 Toscana IGT\n1200 300 30 Vendemmia 2019")
        << Expect({ "Nome=Sassobianco" });
}

// Same check as `findsFieldsInLabelTexts`, but the boxes carry positions from the `Placed`
// notation.
void TestLabel::textBesideTheLabelIsNoNameNorProducer()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(Missed(ParseLabel(Placed(text), kYear), expected), QStringList());
}

// Each row gives a text, a pattern, the number of edit errors allowed and the text the single
// match must cover. An empty `found` means no match at all.
void TestLabel::approximateSearchKeepsToWholeWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QString>("found"); // the text found, or empty

    // "Asti" sits inside "Castiglione" but is not a whole word there, so there must be no match
    // even with zero errors.
    QTest::newRow("inside a word") << QStringLiteral("Castiglione") << QStringLiteral("Asti") << 0
                                   << QStringLiteral("");
    QTest::newRow("whole word") << QStringLiteral("Barbera d'Asti") << QStringLiteral("Asti") << 0
                                << QStringLiteral("Asti");
    // Look-alike letters (0 for o, 1 for l, "rn" for m) must match with zero errors allowed.
    QTest::newRow("look-alikes") << QStringLiteral("M0ntepu1ciano") << QStringLiteral("Montepulciano") << 0
                                 << QStringLiteral("M0ntepu1ciano");
    QTest::newRow("rn for m") << QStringLiteral("Valpolicella Classico Arnarone") << QStringLiteral("Amarone") << 0
                              << QStringLiteral("Arnarone");
    // "Brunelo" and "Montacino" each lack one letter, which makes 2 errors and a match. In the
    // next row "Mntacino" lacks two more, which makes 3 errors and no match.
    QTest::newRow("two errors") << QStringLiteral("Brunelo di Montacino") << QStringLiteral("Brunello di Montalcino")
                                << 2 << QStringLiteral("Brunelo di Montacino");
    QTest::newRow("too many errors") << QStringLiteral("Brunelo di Mntacino")
                                     << QStringLiteral("Brunello di Montalcino") << 2 << QStringLiteral("");
    // The match ignores case and may span a line break. The text found includes the newline.
    QTest::newRow("across a line break") << QStringLiteral("Denominazione di\nOrigine Controllata")
                                         << QStringLiteral("di origine") << 0 << QStringLiteral("di\nOrigine");
}

void TestLabel::approximateSearchKeepsToWholeWords()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(int, errors);
    QFETCH(QString, found);
    // The skeleton is the text as the matcher compares it. `skeleton.source` maps each skeleton
    // position back to an index in the original text.
    const LabelMatching::Skeleton skeleton = LabelMatching::MakeSkeleton(text);
    const QList<LabelMatching::Match> matches
        = LabelMatching::FindApproximate(skeleton, LabelMatching::SkeletonOf(pattern), errors);
    if (found.isEmpty()) {
        QVERIFY(matches.isEmpty());
        return;
    }
    // Exactly one match is required, so a pattern that also matched elsewhere in the text would
    // fail the row.
    QCOMPARE(matches.size(), 1);
    // Match positions are skeleton indices with an exclusive end. The last covered position is
    // mapped back and 1 is added. For "Barbera d'Asti" the mapped range is 10 to 14, giving
    // "Asti".
    const int from = skeleton.source[matches[0].start];
    const int to = skeleton.source[matches[0].end - 1] + 1;
    QCOMPARE(text.mid(from, to - from), found);
}

// Checks every entry of the denomination table against the known countries, levels and Italian
// regions.
void TestLabel::denominationTableIsWellFormed()
{
    const QStringList regions = Expect({ "Piemonte",   "Valle d'Aosta",
                                         "Lombardia",  "Trentino-Alto Adige",
                                         "Veneto",     "Friuli-Venezia Giulia",
                                         "Liguria",    "Emilia-Romagna",
                                         "Toscana",    "Umbria",
                                         "Marche",     "Lazio",
                                         "Abruzzo",    "Molise",
                                         "Campania",   "Puglia",
                                         "Basilicata", "Calabria",
                                         "Sicilia",    "Sardegna" });
    // The levels each country may use. A country missing from this map gets an empty list, so the
    // level check below fails for it.
    const QMap<QString, QStringList> levels = {
        { QStringLiteral("Italia"), Expect({ "DOCG", "DOC", "IGT" }) },
        { QStringLiteral("Francia"), Expect({ "AOC", "IGP" }) },
        { QStringLiteral("Spagna"), Expect({ "DOCa", "DOQ", "DO", "IGP" }) },
        { QStringLiteral("Portogallo"), Expect({ "DOC", "IG" }) },
        { QStringLiteral("Germania"), Expect({ "Qualitätswein" }) },
        { QStringLiteral("Austria"), Expect({ "DAC", "Qualitätswein" }) },
        { QStringLiteral("Stati Uniti"), Expect({ "AVA" }) },
        { QStringLiteral("Australia"), Expect({ "GI" }) },
        { QStringLiteral("Nuova Zelanda"), Expect({ "GI" }) },
        { QStringLiteral("Cile"), Expect({ "DO" }) },
        { QStringLiteral("Argentina"), Expect({ "DOC", "IG" }) },
        { QStringLiteral("Sudafrica"), Expect({ "WO" }) },
    };
    const QList<Denomination>& table = Denominations();
    // The table must hold more than 500 entries.
    QVERIFY(table.size() > 500);
    QSet<QString> countries;
    QSet<QString> seen;
    for (const Denomination& d : table) {
        QVERIFY2(!d.name.isEmpty() && d.name == d.name.trimmed(), qPrintable(d.name));
        // Any entry whose country is missing from the map fails here. So every country seen is a
        // key of `levels`, and the size comparison at the end proves all twelve keys occur.
        QVERIFY2(levels.value(d.country).contains(d.level), qPrintable(d.name + QLatin1String(": ") + d.level));
        QVERIFY2(!d.regions.isEmpty(), qPrintable(d.name));
        countries.insert(d.country);
        if (d.country == QLatin1String("Italia"))
            for (const QString& region : d.regions)
                QVERIFY2(regions.contains(region), qPrintable(d.name + QLatin1String(": ") + region));
        // Each entry's skeleton must have at most 64 positions.
        QVERIFY2(d.skeleton.size() <= 64, qPrintable(d.name));
        // Names must be unique across the whole table, whatever their country.
        QVERIFY2(!seen.contains(d.name), qPrintable(d.name));
        seen.insert(d.name);
    }
    QCOMPARE(countries.size(), levels.size());
}

void TestLabel::preparationLevelsAndScalesTheText_data()
{
    // The drawn label's rotation in degrees, and whether it is printed in light ink on dark paper.
    QTest::addColumn<double>("rotation");
    QTest::addColumn<bool>("lightOnDark");
    QTest::newRow("level") << 0.0 << false;
    QTest::newRow("turned left") << -2.6 << false;
    QTest::newRow("turned right") << 1.7 << false;
    QTest::newRow("three degrees") << 3.0 << false;
    QTest::newRow("light print on a dark label") << -1.2 << true;
}

// Measures a drawn photo before and after `PrepareForRecognition`. Before, skew and polarity must
// be detected. After, the text must be level, dark on light and scaled to the prepared glyph
// height.
void TestLabel::preparationLevelsAndScalesTheText()
{
    QFETCH(double, rotation);
    QFETCH(bool, lightOnDark);
    // Takes the second of three drawn labels and overrides only its rotation and, in one row, its
    // colours.
    DrawnLabel label = MakeDrawnLabels(3).at(1);
    label.rotation = rotation;
    if (lightOnDark) {
        label.paper = QColor(0x3B0A14);
        // Ink and accent get the same light colour, so all printing on the dark paper is light.
        label.ink = label.accent = QColor(0xE8D28A);
    }
    const QImage photo = DrawLabelPhoto(label, kTestPhoto);

    const TextMeasure measure = MeasureText(ToGrey(photo));
    // More than 50 glyphs must be found, so skew and polarity rest on enough text.
    QVERIFY(measure.glyphs > 50);
    QCOMPARE(measure.lightOnDark, lightOnDark);
    // The skew measured on the raw photo must be within 0.35 degrees of the rotation it was drawn
    // with.
    QVERIFY2(std::abs(measure.skewDegrees - rotation) <= 0.35, qPrintable(QString::number(measure.skewDegrees)));

    // The prepared image must be 8-bit grey and carry the fixed resolution checked next.
    const PreparedImage prepared = PrepareForRecognition(photo);
    QCOMPARE(prepared.image.format(), QImage::Format_Grayscale8);
    QCOMPARE(prepared.image.dotsPerMeterX(), 11811);
    const TextMeasure after = MeasureText(prepared.image);
    // Light-on-dark input must come out as dark print on a light ground.
    QVERIFY(!after.lightOnDark);
    QVERIFY2(std::abs(after.skewDegrees) <= 0.3, qPrintable(QString::number(after.skewDegrees)));
    // The glyph height after scaling may differ from `kPreparedGlyphHeight` by at most 20 percent.
    QVERIFY2(std::abs(after.glyphHeight - kPreparedGlyphHeight) <= 0.2 * kPreparedGlyphHeight,
             qPrintable(QString::number(after.glyphHeight)));
}

void TestLabel::readsDrawnLabelsThroughTheModule_data()
{
    // Each row gives the index of a drawn label and how many quarter turns its pixels get.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("quarterTurns"); // the photo's pixels turned, with no tag to say so
    for (int i : { 0, 5, 14, 21 })
        QTest::addRow("label %d", i) << i << 0;
    // A bottle lying in a rack, a phone that wrote no orientation tag.
    QTest::addRow("label 5 on its side") << 5 << 1;
    QTest::addRow("label 14 upside down") << 14 << 2;
    QTest::addRow("label 21 on its other side") << 21 << 3;
}

// Runs the whole reading through the built module and compares every field the drawn label
// expects, ignoring case. On failure it prints the field, the proposed and expected texts, and the
// full recognised text.
void TestLabel::readsDrawnLabelsThroughTheModule()
{
    QFETCH(int, index);
    QFETCH(int, quarterTurns);
    // Builds `index + 1` labels so that the list holds the wanted index.
    const DrawnLabel label = MakeDrawnLabels(index + 1).at(index);
    // The pixels themselves are turned by 90 degrees per quarter turn, so `ReadLabel` must find
    // the upright orientation from the image alone.
    const QImage photo = DrawLabelPhoto(label, kTestPhoto).transformed(QTransform().rotate(90.0 * quarterTurns));
    const Result<LabelReading> reading = ReadLabel(photo, ModuleOfThisBuild());
    QVERIFY2(reading.ok(), qPrintable(reading.error()));
    for (auto it = label.expected.cbegin(); it != label.expected.cend(); ++it)
        QVERIFY2(
            Proposed(reading.value().proposals, it.key()).compare(it.value(), Qt::CaseInsensitive) == 0,
            qPrintable(QStringLiteral("%1: '%2' for '%3'\n%4")
                           .arg(QLatin1String(fieldInfo(it.key()).name), Proposed(reading.value().proposals, it.key()),
                                it.value(), reading.value().text.plainText())));
}

// Each row gives the index of a phone photo in the benchmark's set.
void TestLabel::phonePhotosGetASecondLook_data()
{
    QTest::addColumn<int>("index");
    // Photos of the benchmark's phone set, at 2 MP, that the first reading alone gets wrong.
    // Grain on the dark bottle outnumbers the label's dark print and passes for light print:
    // the inverted image reads as nothing until it is read again for dark print.
    QTest::newRow("grain taken for light print") << 35;
    // The year's line is lost beside the bottle's edge; the second look at the text block finds it.
    QTest::newRow("vintage line lost") << 41;
}

// Goes through a phone-style JPEG and `ReadUprightPicture` before reading. Only the vintage and
// alcohol, the fields the second look recovers, are compared.
void TestLabel::phonePhotosGetASecondLook()
{
    QFETCH(int, index);
    const PhoneLabel shot = MakePhoneLabels(index + 1).at(index);
    const Result<QImage> photo = ReadUprightPicture(PhoneJpeg(shot, DrawPhonePhoto(shot)));
    QVERIFY2(photo.ok(), qPrintable(photo.error()));
    const Result<LabelReading> reading = ReadLabel(photo.value(), ModuleOfThisBuild());
    QVERIFY2(reading.ok(), qPrintable(reading.error()));
    const QList<FieldProposal>& proposals = reading.value().proposals;
    // The expected value comes from the label's own table of fields, so it stays in step with what
    // was drawn.
    QCOMPARE(Proposed(proposals, Field::Annata), shot.label.expected.value(Field::Annata));
    QCOMPARE(Proposed(proposals, Field::Grado), shot.label.expected.value(Field::Grado));
    // The vintage found by the second look keeps the card's order of the fields.
    for (qsizetype i = 1; i < proposals.size(); ++i)
        QVERIFY(proposals[i - 1].field < proposals[i].field);
}

// Checks each failure path for the message it must return, from a missing module to a photo with
// no text.
void TestLabel::failuresAreExplainedInItalian()
{
    // A small 400 x 300 photo is enough for the failures that are checked before any text is read.
    const QImage photo = DrawLabelPhoto(MakeDrawnLabels(1).front(), QSize(400, 300));

    // One empty temporary folder serves both as a module folder without a module and as a data
    // folder without language files.
    QTemporaryDir empty;
    LabelReadOptions noModule = ModuleOfThisBuild();
    noModule.moduleFolder = empty.path();
    const Result<LabelReading> withoutModule = ReadLabel(photo, noModule);
    QVERIFY(!withoutModule.ok());
    // The message built with an empty argument must be the start of the real one. This checks the
    // fixed wording without depending on the folder shown.
    QVERIFY2(withoutModule.error().startsWith(LabelReadMessages::ModuleMissing(QString())),
             qPrintable(withoutModule.error()));

    LabelReadOptions noData = ModuleOfThisBuild();
    noData.dataFolder = empty.path();
    // The exact message is compared, built from a list holding just the empty folder.
    QCOMPARE(ReadLabel(photo, noData).error(), LabelReadMessages::LanguageDataMissing({ empty.path() }));

    // Language files that are there but unusable stop the engine, not the program.
    for (const char* name : { "ita.traineddata", "eng.traineddata" }) {
        QFile file(empty.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("rovinato") > 0);
    }
    const Result<LabelReading> damaged = ReadLabel(DrawLabelPhoto(MakeDrawnLabels(1).front(), kTestPhoto), noData);
    QVERIFY(!damaged.ok());
    // The error must name the data folder in the platform's native separators.
    QVERIFY2(damaged.error().contains(QDir::toNativeSeparators(empty.path())), qPrintable(damaged.error()));

    // A photo of a bottle without any text: background, glass and grain only; the engine
    // is started again with the right language files.
    DrawnLabel blank = MakeDrawnLabels(1).front();
    // Removing all lines and the frame leaves a photo with nothing to read, which must give
    // exactly the no-text message.
    blank.lines.clear();
    blank.frame = false;
    QCOMPARE(ReadLabel(DrawLabelPhoto(blank, kTestPhoto), ModuleOfThisBuild()).error(), LabelReadMessages::NoText());

    // The file is never created, so reading it must fail with the unreadable-photo message.
    const QString missing = empty.filePath(QStringLiteral("nessuna.jpg"));
    const Result<LabelReading> unreadable = ReadLabelFile(missing, ModuleOfThisBuild());
    QVERIFY(unreadable.error().startsWith(LabelReadMessages::PhotoUnreadable(QString())));
}

// Calls the recogniser module directly, without `ReadLabel`, for both recognition passes.
void TestLabel::cancelledRecognitionFailsAndTheEngineStaysUsable()
{
    const Result<LabelRecogniser*> module = LoadLabelRecogniser(QStringLiteral(ENOVAREX_OCR_MODULE_DIR));
    QVERIFY2(module.ok(), qPrintable(module.error()));
    const Result<QString> data = FindLanguageData();
    QVERIFY2(data.ok(), qPrintable(data.error()));
    // The module is given an already prepared image, as `ReadLabel` would give it.
    const QImage image = PrepareForRecognition(DrawLabelPhoto(MakeDrawnLabels(1).front(), kTestPhoto)).image;

    for (RecognitionPass pass : { RecognitionPass::Layout, RecognitionPass::Scattered }) {
        std::atomic_bool cancel { true };
        // With the flag already set, each pass must fail.
        QVERIFY(!module.value()->recognise(image, data.value(), QStringLiteral("ita+eng"), &cancel, pass).ok());
        // Cleared, the same module and image must now read normally, which shows a cancelled call
        // leaves the engine usable.
        cancel = false;
        const Result<RecognisedText> read
            = module.value()->recognise(image, data.value(), QStringLiteral("ita+eng"), &cancel, pass);
        QVERIFY2(read.ok(), qPrintable(read.error()));
        // At least five lines must be read, each inside the image and with a confidence in [0, 1].
        QVERIFY(read.value().lines.size() >= 5);
        for (const RecognisedLine& line : read.value().lines) {
            QVERIFY(image.rect().contains(line.box));
            QVERIFY(line.confidence >= 0 && line.confidence <= 1);
        }
    }
}

// Reads a saved JPEG through `LabelReadJob`. Checks that only one reading runs at a time and that
// `finished` arrives on the test's own thread.
void TestLabel::jobReportsOnTheCallersThread()
{
    const DrawnLabel label = MakeDrawnLabels(1).front();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foto.jpg"));
    QVERIFY(DrawLabelPhoto(label, kTestPhoto).save(path));

    LabelReadJob job(ModuleOfThisBuild());
    QThread* finishedOn = nullptr;
    // The lambda has `this` as its context object, so it runs on that object's thread. The
    // comparison below checks that this is the test thread.
    connect(&job, &LabelReadJob::finished, this, [&] { finishedOn = QThread::currentThread(); });
    QVERIFY(job.start(path));
    QVERIFY(job.isRunning());
    QVERIFY(!job.start(path)); // one reading at a time
    // `QTRY_VERIFY_WITH_TIMEOUT` keeps the event loop turning for up to 120000 ms, so a queued
    // `finished` can be delivered while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(!job.isRunning(), 120000);
    QCOMPARE(finishedOn, QThread::currentThread());
    QVERIFY2(job.result().ok(), qPrintable(job.result().error()));
    // The vintage is a field the drawn label always expects, so it shows the reading really ran.
    QCOMPARE(Proposed(job.result().value().proposals, Field::Annata), label.expected.value(Field::Annata));
}

// Checks that a cancelled job reports the cancelled message and can read again. Also checks that
// destroying a running job is allowed.
void TestLabel::jobCanBeCancelledAndDestroyedWhileRunning()
{
    const QImage photo = DrawLabelPhoto(MakeDrawnLabels(1).front(), kTestPhoto);
    {
        LabelReadJob job(ModuleOfThisBuild());
        QSignalSpy finished(&job, &LabelReadJob::finished);
        QVERIFY(job.start(photo));
        job.cancel();
        // `QSignalSpy::wait` turns the event loop until a new `finished` arrives or 120 seconds
        // pass.
        QVERIFY(finished.wait(120000));
        QCOMPARE(job.result().error(), LabelReadMessages::Cancelled());
        // A cancelled job can read again.
        QVERIFY(job.start(photo));
        // The spy already holds one signal, so this waits for the second reading's own `finished`.
        QVERIFY(finished.wait(120000));
        QVERIFY2(job.result().ok(), qPrintable(job.result().error()));
    }
    {
        auto job = std::make_unique<LabelReadJob>(ModuleOfThisBuild());
        QVERIFY(job->start(photo));
        job.reset(); // cancels and waits; the queued report must not reach a destroyed job
        // Turning the event loop for 50 ms would deliver any report still queued, now that the job
        // is destroyed.
        QTest::qWait(50);
    }
}

// Creates the application object and runs every private slot of `TestLabel`. The job tests need
// the event loop it provides.
QTEST_MAIN(TestLabel)
#include "tst_core_label.moc"
