/*
 * Builds the small fixed-size window shared by printing and print preview. On show it takes the
 * card window's current photo. When Stampa is clicked, it fills a CardPage from the card sheet and
 * hands it to the subclass's deliver, then warns if that failed. paintPage is the drawing step
 * that subclasses call on their printer or preview device.
 */
#include "output/CardPrintDialog.h"

#include "editor/CardSheet.h"
#include "output/CardPage.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

namespace
{

const QString kStockPicture = QStringLiteral(":/output/foto_vuota.svg");

// The resource is rendered at the box's own size before it is shown scaled to fit.
PictureBox* picture(const QString& name, const QString& resource, const QRect& geometry, QWidget* parent)
{
    auto* box = new PictureBox(name, parent);
    box->setGeometry(geometry);
    box->setScaleToFit(true);
    box->setImage(RenderPicture(resource, geometry.size()));
    return box;
}

// Every button is 145 by 28 pixels in 12-pixel Verdana, with its text also used as its accessible
// name.
QPushButton* button(const QString& name, const QString& text, const QPoint& at, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(QRect(at, QSize(145, 28)));
    b->setFont(VerdanaPixels(12));
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(text);
    return b;
}

} // namespace

CardPrintDialog::CardPrintDialog(AppContext& context, CardSheet& sheet, const Look& look)
    : FixedDialog(sheet.dialogOwner())
    , context_(context)
    , sheet_(sheet)
    , failureMessage_(look.failureMessage)
{
    ApplyItalianFormats();
    setObjectName(look.objectName);
    setWindowTitle(look.caption);
    // The instructions are pictures; screen readers get their words here.
    setAccessibleDescription(look.description);
    // The two buttons sit at y 243 and end at 271, inside the 287-pixel height.
    setFixedSize(364, 287);
    setCentre(Centre::OnOwner);

    auto* background = new GradientWidget(QStringLiteral("background"), ::Look::PageBlue, Qt::white, this);
    background->setGeometry(rect());

    auto* paper = new GradientWidget(QStringLiteral("shpSfondo"), Qt::white, Qt::white, this);
    paper->setGeometry(18, 18, 326, 215);
    picture(QStringLiteral("icoIstruzioni"), look.instructions, QRect(26, 24, 311, 62), this);
    picture(QStringLiteral("icoLogo"), QStringLiteral(":/output/logo.svg"), QRect(26, 90, 110, 26), this);
    auto* bar = new GradientWidget(QStringLiteral("shpBarra"), ::Look::PageBlue,
                                   look.gradientBar ? Qt::white : ::Look::PageBlue, this);
    bar->setHorizontal(true);
    bar->setGeometry(26, 120, 311, look.gradientBar ? 6 : 4);
    picture(QStringLiteral("icoOperazione"), look.icon, QRect(30, 138, 48, 48), this);
    picture(QStringLiteral("icoPassi"), look.steps, QRect(86, 132, 251, 90), this);

    btnAnnulla = button(QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), QPoint(18, 243), this);
    btnStampa = button(QStringLiteral("btnStampa"), look.action, QPoint(200, 243), this);
    connect(btnAnnulla, &QPushButton::clicked, this, &CardPrintDialog::btnAnnullaClick);
    connect(btnStampa, &QPushButton::clicked, this, &CardPrintDialog::btnStampaClick);

    // Both hidden boxes start with the stock picture. imgTemp keeps it so showEvent can fall back
    // to it.
    imgLogo = picture(QStringLiteral("imgLogo"), kStockPicture, QRect(0, 0, 297, 184), this);
    imgLogo->hide();
    imgTemp = picture(QStringLiteral("imgTemp"), kStockPicture, QRect(0, 0, 297, 184), this);
    imgTemp->hide();

}

void CardPrintDialog::showEvent(QShowEvent* event)
{
    FixedDialog::showEvent(event);
    // The page prints exactly what the card window's photo area shows now.
    const QImage photo = sheet_.photo();
    // This runs on every show, so a photo changed while the dialog was hidden is picked up. A null
    // photo prints the stock picture.
    imgLogo->setImage(photo.isNull() ? imgTemp->image() : photo);
}

void CardPrintDialog::btnAnnullaClick()
{
    reject();
}

void CardPrintDialog::btnStampaClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(CardPage::Layout());
    // The report's name: the print dialog proposes it for a file, and a PDF takes it as title.
    printer.setDocName(QStringLiteral("Scheda Vino"));
    CardPage page = CardPage::Template();
    CardPageData data;
    data.catalogueName = sheet_.catalogueName();
    // Every one of the 26 fields is copied in stored order, and Fill then picks out the ones the
    // page prints.
    for (size_t i = 0; i < data.fields.size(); ++i)
        data.fields[i] = sheet_.controlText(fieldAt(int(i)));
    data.photo = imgLogo->image();
    page.Fill(data);
    // A failure only warns: the dialog is accepted either way.
    if (!deliver(printer, page))
        context_.message(this, failureMessage_, MsgKind::Warning);
    accept();
}

bool CardPrintDialog::paintPage(QPagedPaintDevice& device, const CardPage& page)
{
    QPainter painter;
    // A device that cannot be painted on yields false and nothing is drawn.
    if (!painter.begin(&device))
        return false;
    // Logical dots per inch divided by 25.4 gives dots per millimetre, for example 1200 / 25.4 ≈
    // 47.24.
    PaintCardPage(painter, page, device.logicalDpiX() / 25.4);
    // The result of end is returned, so a failure while finishing the page is reported too.
    return painter.end();
}
