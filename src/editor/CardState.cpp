/*
 * Stores the open catalogue, the card's position and the six attachment texts, which follow the
 * TextFieldCount text fields in the field order.
 */
#include "editor/CardState.h"

#include "base/Text.h"

namespace
{

size_t AttachmentIndex(Field field)
{
    // The field at index TextFieldCount, the first attachment, is element 0 of attachments_.
    return static_cast<size_t>(static_cast<int>(field) - TextFieldCount);
}

} // namespace

bool CardState::IsAttachment(Field field)
{
    const int index = static_cast<int>(field);
    return index >= TextFieldCount && index < FieldCount;
}

const QString& CardState::attachment(Field field) const
{
    Q_ASSERT(IsAttachment(field));
    return attachments_[AttachmentIndex(field)];
}

void CardState::openCatalogue(const QString& path, const QString& name)
{
    path_ = TrimBlanks(path);
    name_ = TrimBlanks(name);
    // Resetting the position stops a card from the old catalogue counting as stored in the new
    // one.
    position_ = 0;
}

void CardState::setAttachment(Field field, const QString& text)
{
    Q_ASSERT(IsAttachment(field));
    attachments_[AttachmentIndex(field)] = text;
}

void CardState::clearAttachments()
{
    for (QString& text : attachments_)
        text.clear();
}
