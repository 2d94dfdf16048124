/*
 * Runs a full-screen photo show of the catalogue that the card window had open when the dialog was
 * made. showEvent sizes the panel to the screen less a margin, shows the start picture and starts
 * the timer. Each tick runs cmdAvantiClick, which reads the card count, advances position_ and
 * loads that card's photo through subApriFoto. A click on the photo or on its panel closes the
 * dialog.
 */
#include "editor/Slideshow_Vini.h"

#include "base/Log.h"
#include "editor/CardSheet.h"
#include "storage/CatalogueCommand.h"
#include "storage/PictureFiles.h"
#include "storage/WineRecord.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace
{

const QSize kStartPictureSize(765, 525);

} // namespace

TfrmSlideshow_Vini::TfrmSlideshow_Vini(AppContext& context, CardSheet& sheet)
    : QDialog(sheet.dialogOwner())
    , context_(context)
    , cataloguePath_(sheet.cataloguePath())
    , catalogueName_(sheet.catalogueName())
{
    setObjectName(QStringLiteral("frmSlideshow_Vini"));
    setWindowTitle(QStringLiteral(" Slide Show Enovarex"));
    ApplyItalianFormats();

    background_ = new GradientWidget(QStringLiteral("background"), Look::SteelBlue, Qt::white, this);
    panFoto = new GradientWidget(QStringLiteral("panFoto"), Qt::transparent, Qt::transparent, background_);
    imgFoto = new PictureBox(QStringLiteral("imgFoto"), panFoto);
    imgBianco = new PictureBox(QStringLiteral("imgBianco"), this);
    // imgBianco stays hidden and serves as the store of the start picture, which also stands in
    // when a card's photo cannot be read.
    imgBianco->resize(kStartPictureSize);
    imgBianco->setImage(RenderPicture(QStringLiteral(":/media/avvio_slideshow.svg"), kStartPictureSize));
    imgBianco->hide();
    connect(imgFoto, &PictureBox::clicked, this, &QDialog::close);
    connect(panFoto, &GradientWidget::clicked, this, &QDialog::close);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kIntervalMs);
    connect(Timer, &QTimer::timeout, this, &TfrmSlideshow_Vini::cmdAvantiClick);

    MakeMaximised(this);
}

void TfrmSlideshow_Vini::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The margin is 60 by 90 pixels: on a 1920x1080 screen the panel is 1860x990.
    const QSize area = screen->size() - QSize(60, 90);
    panFoto->resize(area);
    imgFoto->resize(area);
    placePanel();
    imgFoto->setImage(imgBianco->image());
    // The first card's photo appears only at the first timeout, kIntervalMs later; the start
    // picture shows until then.
    Timer->start();
}

void TfrmSlideshow_Vini::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placePanel();
}

void TfrmSlideshow_Vini::placePanel()
{
    background_->setGeometry(rect());
    panFoto->move((width() - panFoto->width()) / 2, (height() - panFoto->height()) / 2);
}

void TfrmSlideshow_Vini::cmdAvantiClick()
{
    int count = 0;
    // The count is read on every tick, so a change in the number of cards shows up on the next
    // step.
    const Status read = OverCatalogue(cataloguePath_, CatalogueStore::Access::Read, [&](CatalogueStore& store) {
        count = store.CardCount();
        // The next card is read, so that one the catalogue cannot give stops the show.
        if (count > 0 && position_ < count)
            store.ReadCard(position_ + 1);
    });
    if (!read) {
        LogFailure("lettura di una scheda per la proiezione", read);
        Timer->stop();
        context_.message(this, AccessErrorMessage, MsgKind::Error);
        return;
    }
    if (count == 0) {
        position_ = 0;
        Timer->stop();
        context_.message(this, EmptyCatalogueMessage, MsgKind::Information);
        close();
        return;
    }
    // With 3 cards, ticks show cards 1, 2 and 3, then reset to 0 while card 3 stays on screen, and
    // then show card 1 again.
    if (position_ < count) {
        position_ += 1;
        subApriFoto();
    } else {
        // The last card stays one more interval; the next step starts from the first.
        position_ = 0;
    }
}

void TfrmSlideshow_Vini::subApriFoto()
{
    const Result<QByteArray> bytes
        = CatalogueStore::LoadPhotoBytes(context_.programFolder(), catalogueName_, position_);
    // A load failure is carried into the same Result, so one check covers both loading and
    // decoding; either failure shows the start picture.
    const Result<QImage> photo = bytes ? ReadUprightPicture(bytes.value()) : Result<QImage>(Failure { bytes.error() });
    imgFoto->setImage(photo ? photo.value() : imgBianco->image());
}
