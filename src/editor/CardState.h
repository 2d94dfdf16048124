#pragma once

#include "storage/WineRecord.h"

#include <QString>
#include <array>

// What the card window keeps besides the texts of its fields and its photo: the open
// catalogue, the position of the card on screen and the card's attachments. The window's
// labels show it; nothing is read back from them.
class CardState
{
public:
    // The open catalogue: its file's full path and its name, trimmed.
    const QString& cataloguePath() const { return path_; }
    const QString& catalogueName() const { return name_; }
    // The position of the card on screen, from 1; 0 for a new card, not yet stored.
    int position() const { return position_; }
    bool isStored() const { return position_ > 0; }
    // One of the six attachment fields (File01 .. Desc03) of the card on screen.
    const QString& attachment(Field field) const;

    // Another catalogue: the card on screen belongs to none of its positions.
    void openCatalogue(const QString& path, const QString& name);
    void setPosition(int position) { position_ = position; }
    void clearPosition() { position_ = 0; }
    void setAttachment(Field field, const QString& text);
    void clearAttachments();

    static bool IsAttachment(Field field);

private:
    QString path_;
    QString name_;
    int position_ = 0;
    std::array<QString, FieldCount - TextFieldCount> attachments_;
};
