#pragma once

#include "storage/WineRecord.h"

#include <QImage>
#include <QString>

class QWidget;

// What the dialogs of the card window see of it: the open catalogue, the card on screen
// and its photo. They read and change the card through this alone, so they know nothing
// else of the window.
class CardSheet
{
public:
    virtual ~CardSheet() = default;

    // The card window, owner of the dialogs opened from it.
    virtual QWidget* dialogOwner() = 0;

    // The open catalogue: its file's full path and its name, trimmed.
    virtual QString cataloguePath() const = 0;
    virtual QString catalogueName() const = 0;
    // The position of the card on screen, from 1; 0 for a new card.
    virtual int position() const = 0;

    // The text of the control that mirrors a stored field: one of the 26 fields, or one of
    // the six attachment labels.
    virtual QString controlText(Field field) const = 0;
    virtual void setControlText(Field field, const QString& text) = 0;
    // Puts a stored card on screen: its 32 fields and its position (not its photo).
    virtual void ShowCard(const WineRecord& record, int position) = 0;
    // Shows the stored photo of the card on screen, or the placeholder.
    virtual void LoadCardPhoto() = 0;

    // The photo at its full size, and the placeholder shown when a card has none.
    virtual QImage photo() const = 0;
    virtual QImage placeholder() const = 0;
    virtual void setPhoto(const QImage& photo) = 0;
};

// Who opened a dialog of the card window. Only when the card window itself opened it does a
// dialog hand its result (a photo, a hit, an attachment) back to the card.
enum class DialogCaller {
    Other,
    CardWindow,
};

// What a dialog that hands results back holds of its caller.
class CallerAware
{
public:
    virtual ~CallerAware() = default;
    void setCaller(DialogCaller caller) { caller_ = caller; }
    DialogCaller caller() const { return caller_; }

private:
    DialogCaller caller_ = DialogCaller::Other;
};
