/*
 * Keeps search hits as one contiguous run of fixed-size byte slots, with each hit's card position
 * in positions_ and, after sort(), the display order in order_. A displayed index i reads slot
 * order_[i] when sorted and slot i otherwise, while positions_ is indexed by stored slot.
 * CollectHits scans the store, appends every card the filter accepts, and reports progress and
 * honours cancellation through the job control.
 */
#include "search/HitLines.h"

#include "base/Job.h"
#include "base/Text.h"
#include "search/CardFilter.h"
#include "search/HitFind.h"
#include "search/HitLine.h"
#include "search/HitOrder.h"
#include "storage/CatalogueStore.h"

#include <algorithm>
#include <utility>

qsizetype HitLines::size() const
{
    // The hit count is derived from the bytes held, as each hit takes exactly one slot.
    return qsizetype(slots_.size()) / HitSlot::size();
}

void HitLines::reserve(qsizetype hits)
{
    slots_.reserve(size_t(hits * HitSlot::size()));
    positions_.reserve(size_t(hits));
}

void HitLines::append(const WineRecord& record, int position)
{
    // Once sorted, a new hit is added at the end of the order, not in its sorted place.
    if (!order_.empty())
        order_.push_back(quint32(size()));
    positions_.push_back(position);
    const size_t at = slots_.size();
    slots_.resize(at + size_t(HitSlot::size()));
    HitSlot::fill(slots_.data() + at, record);
}

const char* HitLines::slot(qsizetype index) const
{
    const qsizetype stored = order_.empty() ? index : qsizetype(order_[size_t(index)]);
    // A displayed index is mapped to the stored slot before the slot is addressed.
    return slots_.data() + stored * HitSlot::size();
}

QString HitLines::line(qsizetype index) const
{
    return HitSlot::line(slot(index));
}

int HitLines::cardToOpen(qsizetype index) const
{
    // An index out of range gives card position 0.
    if (index < 0 || index >= size())
        return 0;
    // Equal lines sort next to each other, among the lines equal but for letter case.
    const QString wanted = line(index);
    const auto stored = [this](qsizetype i) { return order_.empty() ? i : qsizetype(order_[size_t(i)]); };
    // Among the neighbouring lines equal to this one but for outer blanks, the card with the
    // highest position is chosen.
    int best = positions_[size_t(stored(index))];
    for (const int step : { -1, 1 }) {
        for (qsizetype i = index + step; i >= 0 && i < size(); i += step) {
            const QString other = line(i);
            // The walk stops at the first line that differs by more than letter case and outer
            // blanks.
            if (CompareFoldingAscii(other, wanted) != 0 && !SameHitLine(other, wanted))
                break;
            if (SameHitLine(other, wanted))
                best = std::max(best, positions_[size_t(stored(i))]);
        }
    }
    return best;
}

QList<QString> HitLines::toList() const
{
    QList<QString> lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines.append(line(i));
    return lines;
}

void HitLines::sort()
{
    // Only the order is computed; the slots and positions stay where they were appended.
    order_ = HitSlotOrder(slots_.data(), size());
}

void HitLines::clear()
{
    // Swapped out, not just emptied, so the memory goes back.
    std::vector<char>().swap(slots_);
    std::vector<qint32>().swap(positions_);
    std::vector<quint32>().swap(order_);
}

int HitLines::find(int selected, const QString& text, const QString& lastFindText) const
{
    if (text.isEmpty())
        return -1;
    QString buffer;
    // The buffer is reused for every line tested, so one allocation serves the whole find.
    return FindLine(static_cast<int>(size()), selected, text == lastFindText, [&](int index) {
        buffer.resize(0);
        HitSlot::appendLine(buffer, slot(index));
        return ContainsLowered(buffer, text);
    });
}

void CollectHits(const CatalogueStore& store, const CardFilter& filter, HitLines& hits, JobControl* control)
{
    // Reserved for every card, but only the slots written are ever taken from the system.
    hits.reserve(hits.size() + store.CardCount());
    // Only the fields of the filters and of the line are read.
    std::vector<Field> fields = filter.fields();
    // The line's own fields are added, since a hit's slot needs them even when no filter reads
    // them.
    fields.insert(fields.end(), { Field::Nome, Field::Produttore, Field::Fornitore, Field::Tel, Field::Prezzo });
    if (control)
        control->setTotal(store.CardCount());
    store.ScanCards(fields, [&](int position, const WineRecord& record) {
        if (filter.isHit(record))
            hits.append(record, position);
        if (!control)
            return true;
        // Progress is reported every 4096 cards; the callback returns whether the scan goes on, so
        // a cancel stops it.
        if (position % 4096 == 0)
            control->setDone(position);
        return !control->cancelled();
    });
}
