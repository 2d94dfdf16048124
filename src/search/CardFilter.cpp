#include "search/CardFilter.h"

#include "storage/Cp1252.h"

#include <string_view>

CardFilter::CardFilter(const std::array<QString, SearchFilterCount>& texts)
{
    for (int i = 0; i < SearchFilterCount; ++i) {
        const QString& text = texts[static_cast<size_t>(i)];
        if (!TrimBlanks(text).isEmpty())
            ++required_;
        // An empty filter never succeeds, so it is not tested at all.
        if (text.isEmpty())
            continue;
        const QString lowered = LowerAscii(text);
        QByteArray bytes = Cp1252::fromUnicode(lowered);
        const bool possible = Cp1252::toUnicode(bytes) == lowered;
        tests_.append({ SearchFields[static_cast<size_t>(i)], std::move(bytes), possible });
    }
}

bool CardFilter::passes(const Test& test, const WineRecord& record) const
{
    if (!test.possible)
        return false;
    const std::string_view text = record.storedText(test.field);
    if (size_t(test.bytes.size()) > text.size())
        return false;
    // In the code page the bytes of A..Z are the ASCII ones, so lowering bytes is lowering text.
    char lowered[256];
    for (size_t i = 0; i < text.size(); ++i) {
        lowered[i] = LowerAscii(text[i]);
    }
    return std::string_view(lowered, text.size()).find(std::string_view(test.bytes.constData(), test.bytes.size()))
        != std::string_view::npos;
}

std::vector<Field> CardFilter::fields() const
{
    std::vector<Field> fields;
    for (const Test& test : tests_)
        fields.push_back(test.field);
    return fields;
}

int CardFilter::matches(const WineRecord& record) const
{
    int m = 0;
    for (const Test& test : tests_) {
        if (passes(test, record))
            ++m;
    }
    return m;
}

bool CardFilter::isHit(const WineRecord& record) const
{
    // Same answer as matches() >= required(), without testing filters that cannot change it.
    if (required_ == 0)
        return true;
    int m = 0;
    qsizetype left = tests_.size();
    for (const Test& test : tests_) {
        if (m + left < required_)
            return false;
        --left;
        if (passes(test, record) && ++m >= required_)
            return true;
    }
    return false;
}
