/*
 * Holds the card window's card on screen and its state: text fields live in line edits,
 * attachments and the catalogue and position in CardState, and the photo in CardPhoto. controlText
 * and setControlText route each field by index to a line edit or to CardState, and ShowCard,
 * ClearCard and CollectCard loop over every field through them. Position changes go through
 * setPosition and clearPosition, so the position label and the cellar count follow.
 */
#include "editor/Vini.h"

#include "editor/CardPhoto.h"
#include "storage/CatalogueStore.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

// The window's parts are built in ViniLayout.cpp, its commands live in ViniCommands.cpp and
// ViniNavigation.cpp; here are the card on screen, the window's state and its events.

TfrmVini::TfrmVini(AppContext& context, QWidget* parent)
    : QMainWindow(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("frmVini"));
    setWindowTitle(QStringLiteral(" Enovarex 3.0 - Enovarex"));
    MakeMaximised(this);
    ApplyItalianFormats();
    buildBackgrounds();
    buildCommandBar();
    buildPhotoArea();
    buildFields();
    connectCommands();
}

void TfrmVini::clearHint()
{
    panInfo->setText(QString());
}

bool TfrmVini::eventFilter(QObject* watched, QEvent* event)
{
    // Moving the mouse over panel_ clears the hint text; the event still goes on to the base
    // filter.
    if (watched == panel_ && event->type() == QEvent::MouseMove)
        clearHint();
    return QMainWindow::eventFilter(watched, event);
}

QString TfrmVini::controlText(Field field) const
{
    const int index = static_cast<int>(field);
    // Indices below TextFieldCount are line edits; the rest are attachment fields held in state_.
    if (index < TextFieldCount)
        return fields[static_cast<size_t>(index)]->text();
    return state_.attachment(field);
}

void TfrmVini::setControlText(Field field, const QString& text)
{
    const int index = static_cast<int>(field);
    if (index < TextFieldCount) {
        QLineEdit* edit = fields[static_cast<size_t>(index)];
        edit->setText(text);
        // A text longer than its box shows its beginning, which is what a reader of the card needs.
        edit->setCursorPosition(0);
    } else {
        state_.setAttachment(field, text);
    }
}

void TfrmVini::ShowCard(const WineRecord& record)
{
    // All FieldCount fields are set, attachments included, so nothing of the previous card
    // remains.
    for (int i = 0; i < FieldCount; ++i)
        setControlText(fieldAt(i), record.text(fieldAt(i)));
}

void TfrmVini::ShowCard(const WineRecord& record, int position)
{
    ShowCard(record);
    setPosition(position);
    RefreshCellarCount();
}

void TfrmVini::RefreshCellarCount()
{
    // Only a stored card with a cellarCount command set gets a count; an empty text hides the
    // label.
    const QString count
        = state_.isStored() && commands.cellarCount ? commands.cellarCount(state_.position()) : QString();
    lblBottiglie->setText(count);
    lblBottiglie->setVisible(!count.isEmpty());
}

void TfrmVini::ClearCard()
{
    for (int i = 0; i < FieldCount; ++i)
        setControlText(fieldAt(i), QString());
    // The position is cleared before RefreshCellarCount, so the count label is hidden for the
    // empty card.
    clearPosition();
    RefreshCellarCount();
    setPhoto(placeholder());
    txtNome->setFocus();
}

WineRecord TfrmVini::CollectCard() const
{
    WineRecord record;
    for (int i = 0; i < FieldCount; ++i)
        record.setText(fieldAt(i), controlText(fieldAt(i)));
    return record;
}

void TfrmVini::LoadCardPhoto()
{
    if (state_.isStored()) {
        const Result<QByteArray> bytes
            = CatalogueStore::LoadPhotoBytes(context_.programFolder(), catalogueName(), state_.position());
        // On unreadable bytes setEncoded changes nothing, so the placeholder is set explicitly
        // below.
        if (bytes && imgFoto->setEncoded(bytes.value())) {
            updatePhotoCommands(true);
            return;
        }
    }
    setPhoto(placeholder());
}

QImage TfrmVini::photo() const
{
    return imgFoto->image();
}

void TfrmVini::setPhoto(const QImage& photo)
{
    const QImage shown = photo.isNull() ? placeholder() : photo;
    imgFoto->setImage(shown);
    // A null photo becomes the placeholder, and an image whose cacheKey matches the placeholder's
    // counts as no photo of the card's own, which disables label reading.
    updatePhotoCommands(shown.cacheKey() != placeholder().cacheKey());
}

QImage TfrmVini::placeholder() const
{
    return imgBianco->image();
}

void TfrmVini::updatePhotoCommands(bool ownPhoto)
{
    // The label is read from a photo of the card's own, never from the placeholder.
    if (btnLeggiEtichetta)
        btnLeggiEtichetta->setEnabled(ownPhoto);
}

QString TfrmVini::cataloguePath() const
{
    return state_.cataloguePath();
}

QString TfrmVini::catalogueName() const
{
    return state_.catalogueName();
}

int TfrmVini::position() const
{
    return state_.position();
}

void TfrmVini::openCatalogue(const QString& path, const QString& name)
{
    state_.openCatalogue(path, name);
    lblNome->setText(state_.catalogueName());
    // openCatalogue has reset the position to 0, so the position label is emptied to match.
    lblPosizione->clear();
}

void TfrmVini::setPosition(int position)
{
    state_.setPosition(position);
    lblPosizione->setText(QString::number(position));
}

void TfrmVini::clearPosition()
{
    state_.clearPosition();
    lblPosizione->clear();
}

void TfrmVini::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only when the window flow shows it: coming back from minimised keeps the card.
    if (!event->spontaneous())
        ClearCard();
}

void TfrmVini::closeEvent(QCloseEvent* event)
{
    Q_EMIT leaveToStart();
    // The window is only hidden; the next show that is not spontaneous clears the card in
    // showEvent.
    hide();
    event->accept();
}
