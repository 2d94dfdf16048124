#include "output/ExportWorkbook.h"

#include "base/FileIo.h"
#include "base/Job.h"
#include "storage/Cp1252.h"

#include <QIODevice>
#include <atomic>
#include <cstring>
#include <iterator>
#include <lz4.h>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace
{

constexpr qint64 kChunk = 1 << 20;
constexpr int kShortCopy = 64;

// Full blocks kept unpacked by all tables together, and how many bytes they may take: a
// moment's worth of rows, packed once the grid is shown.
std::atomic<qint64> unpackedHeld { 0 };
std::atomic<qint64> unpackedLimit { qint64(64) << 20 };

// A buffer whose rows were packed as they filled is filled again by its thread, for its
// next table: a new one would have its pages faulted in again.
thread_local std::unique_ptr<char[], BlockBufferFree> spareFilling;

} // namespace

char* ExportTable::NewBlockBuffer()
{
#if defined(Q_OS_LINUX)
    // Mapped apart, so that it goes back to the system the moment it is freed, and aligned
    // for a large page, where the system has them: the memory is then cleared and mapped in
    // one step instead of five hundred, which costs as much as filling it. Only advice.
    const size_t size = size_t(BlockBuffer);
    void* mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char* const start = static_cast<char*>(mapped);
    char* const aligned = start + (size - reinterpret_cast<quintptr>(start) % size) % size;
    if (aligned > start)
        munmap(start, size_t(aligned - start));
    munmap(aligned + size, size_t(start + 2 * size - aligned - size));
    madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
#else
    void* bytes = std::malloc(size_t(BlockBuffer));
    if (!bytes)
        throw std::bad_alloc();
    return static_cast<char*>(bytes);
#endif
}

void BlockBufferFree::operator()(char* bytes) const noexcept
{
#if defined(Q_OS_LINUX)
    munmap(bytes, size_t(ExportTable::BlockBuffer));
#else
    std::free(bytes);
#endif
}

namespace
{

const char kHead[] = "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                     "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
                     "xmlns=\"http://www.w3.org/TR/REC-html40\">"
                     "<head>"
                     "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                     "<!--[if gte mso 9]><xml>"
                     "<x:ExcelWorkbook>"
                     "<x:ExcelWorksheets>"
                     "<x:ExcelWorksheet>"
                     "<x:Name>Enovarex</x:Name>"
                     "<x:WorksheetOptions>"
                     "<x:Selected/>"
                     "<x:Panes>"
                     "<x:Pane>"
                     "<x:Number>1</x:Number>"
                     "<x:ActiveRow>3</x:ActiveRow>"
                     "</x:Pane>"
                     "</x:Panes>"
                     "<x:ProtectContents>False</x:ProtectContents>"
                     "<x:ProtectObjects>False</x:ProtectObjects>"
                     "<x:ProtectScenarios>False</x:ProtectScenarios>"
                     "</x:WorksheetOptions>"
                     "</x:ExcelWorksheet>"
                     "</x:ExcelWorksheets>"
                     "</x:ExcelWorkbook>"
                     "</xml><![endif]-->"
                     "</head>"
                     "<body>"
                     "<table x:str>";
const char kEnd[] = "</table></body></html>";
constexpr QByteArrayView kHeaderCell("<td style=\"text-align: left; font-weight: bold;\" width=");
constexpr QByteArrayView kDataCell("<td style=\"text-align: left;\">");
constexpr QByteArrayView kCellEnd("</td>");

ExportColumn column(Field field, int gridWidth, bool readOnly, int fileWidth)
{
    return { FieldHeading(field), gridWidth, readOnly, int(field), fileWidth };
}

} // namespace

const std::array<ExportColumn, ExportTable::ColumnCount>& ExportTable::Columns()
{
    static const std::array<ExportColumn, ColumnCount> columns = [] {
        std::array<ExportColumn, ColumnCount> c = {
            ExportColumn { QStringLiteral("N."), 60, true, -1, 0 },
            column(Field::Nome, 250, true, 280),
            column(Field::Produttore, 250, true, 280),
            column(Field::Designazione, 200, true, 280),
            column(Field::Nazione, 200, true, 280),
            column(Field::Regione, 200, true, 280),
            column(Field::Zona, 200, true, 280),
            column(Field::Cantina, 200, true, 280),
            column(Field::Annata, 200, true, 280),
            column(Field::Invecchiamento, 200, true, 280),
            column(Field::Maturazione, 200, false, 280),
            column(Field::Colore, 200, false, 280),
            column(Field::Profumo, 200, false, 280),
            column(Field::Gusto, 200, false, 280),
            column(Field::Retrogusto, 200, false, 280),
            column(Field::Grado, 200, false, 280),
            column(Field::Acidita, 200, false, 280),
            column(Field::Sapidita, 200, false, 280),
            column(Field::Accostamenti, 280, false, 280),
            column(Field::Temperatura, 200, false, 280),
            column(Field::Fornitore, 250, false, 280),
            column(Field::Tel, 150, false, 200),
            column(Field::Prezzo, 150, false, 200),
            column(Field::Conservazione, 250, false, 280),
            column(Field::Consumo, 250, false, 280),
            column(Field::Note, 350, false, 400),
        };
        return c;
    }();
    return columns;
}

const std::vector<Field>& ExportTable::Fields()
{
    static const std::vector<Field> fields = [] {
        std::vector<Field> f;
        for (int c = 1; c < ColumnCount; ++c)
            f.push_back(fieldAt(Columns()[static_cast<size_t>(c)].field));
        f.push_back(Field::Astringenza);
        return f;
    }();
    return fields;
}

ExportTable::ExportTable()
    : packing_(std::make_unique<std::shared_mutex>())
{
}

ExportTable::~ExportTable() = default;
ExportTable::ExportTable(ExportTable&&) noexcept = default;
ExportTable& ExportTable::operator=(ExportTable&&) noexcept = default;

ExportTable::Unpacked::Unpacked(Unpacked&& other) noexcept
    : bytes_(std::move(other.bytes_))
    , size_(std::exchange(other.size_, 0))
{
}

ExportTable::Unpacked& ExportTable::Unpacked::operator=(Unpacked&& other) noexcept
{
    if (this != &other) {
        release();
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool ExportTable::Unpacked::adopt(std::unique_ptr<char[], BlockBufferFree>& bytes, qint64 size)
{
    // The whole buffer is the block's, however little of it the rows use.
    if (unpackedHeld.fetch_add(BlockBuffer, std::memory_order_relaxed) + BlockBuffer
        > unpackedLimit.load(std::memory_order_relaxed)) {
        unpackedHeld.fetch_sub(BlockBuffer, std::memory_order_relaxed);
        return false;
    }
    release();
    bytes_ = std::move(bytes);
    size_ = size;
    return true;
}

void ExportTable::Unpacked::release()
{
    if (!bytes_)
        return;
    bytes_.reset();
    size_ = 0;
    unpackedHeld.fetch_sub(BlockBuffer, std::memory_order_relaxed);
}

qint64 ExportTable::UnpackedLimit()
{
    return unpackedLimit.load(std::memory_order_relaxed);
}

void ExportTable::SetUnpackedLimit(qint64 bytes)
{
    unpackedLimit.store(bytes, std::memory_order_relaxed);
}

qint64 ExportTable::unpackedBytes() const
{
    if (!packing_)
        return 0; // moved from
    std::shared_lock lock(*packing_);
    qint64 sum = 0;
    for (const Block& block : blocks_)
        sum += block.unpacked.bytes() ? BlockBuffer : 0;
    return sum;
}

void ExportTable::setRowCount(int rows)
{
    rowCount_ = rows;
    rowStart_.reserve(static_cast<size_t>(rows));
    cellEnd_.reserve(static_cast<size_t>(rows));
}

void ExportTable::appendCard(const char* record)
{
    // The cells of a row, in the order of Fields().
    static const std::array<FieldInfo, Cells> fields = [] {
        std::array<FieldInfo, Cells> f {};
        for (size_t i = 0; i < f.size(); ++i)
            f[i] = fieldInfo(Fields()[i]);
        return f;
    }();
    static const qint64 widest = [] {
        qint64 sum = 0;
        for (const FieldInfo& f : fields)
            sum += f.width;
        return sum;
    }();
    static const int widestOffset = [] {
        int end = 0;
        for (const FieldInfo& f : fields)
            end = std::max(end, f.offset + 1 + f.width);
        return end;
    }();
    if (filling_ && blockUsed_ + widest > BlockSize)
        packFilling();
    if (!filling_) {
        // Room for a short field's fixed copy past the last cell.
        filling_ = spareFilling ? std::move(spareFilling) : std::unique_ptr<char[], BlockBufferFree>(NewBlockBuffer());
    }
    if (blockUsed_ == 0)
        fillingFirstRow_ = filledRows();
    // The cards come one after the other, often straight from a mapped file: the fields of
    // the one after next are asked for now, so they are in the cache when their turn comes.
    // Only a hint: past the end of the file or the block read, it fetches nothing.
    const quintptr next = reinterpret_cast<quintptr>(record) + 2 * RecordSize;
    for (quintptr line = next & ~quintptr(63); line < next + quintptr(widestOffset); line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
    const qint64 start = blockUsed_;
    char* to = filling_.get() + start;
    std::array<quint16, Cells> ends {};
    for (size_t c = 0; c < fields.size(); ++c) {
        // The stored text as DecodeCardText sees it, kept in its own code page.
        const std::string_view text = StoredCardText(record + fields[c].offset, fields[c].width);
        // A short field is copied a fixed 64 bytes at a time, which costs less than a copy of
        // its own length; the bytes past it are written over by the next cell, and those read
        // past it are still the record's own.
        if (fields[c].width <= kShortCopy && fields[c].offset + 1 + fields[c].width + kShortCopy <= RecordSize)
            std::memcpy(to, text.data(), kShortCopy);
        else
            std::memcpy(to, text.data(), text.size());
        to += text.size();
        ends[c] = static_cast<quint16>(to - filling_.get() - start);
    }
    blockUsed_ = to - filling_.get();
    rowStart_.push_back(qint64(blocks_.size()) * BlockSize + start);
    cellEnd_.push_back(ends);
    if (filledRows() > rowCount_)
        rowCount_ = filledRows();
}

qint64 ExportTable::Sum(const ColumnSizes& sizes)
{
    qint64 sum = 0;
    for (const qint64 size : sizes)
        sum += size;
    return sum;
}

ExportTable::ColumnSizes ExportTable::toColumns(const char* rows, const Block& block, char* out) const
{
    ColumnSizes size {};
    for (int row = block.firstRow; row < block.firstRow + block.rows; ++row) {
        const auto& ends = cellEnd_[static_cast<size_t>(row)];
        qint64 begin = 0;
        for (size_t c = 0; c < size.size(); ++c) {
            size[c] += ends[c] - begin;
            begin = ends[c];
        }
    }
    std::array<char*, Cells> to {};
    char* at = out;
    for (size_t c = 0; c < to.size(); ++c) {
        to[c] = at;
        at += size[c];
    }
    for (int row = block.firstRow; row < block.firstRow + block.rows; ++row) {
        const auto& ends = cellEnd_[static_cast<size_t>(row)];
        const char* const start = rows + rowStart_[static_cast<size_t>(row)] % BlockSize;
        qint64 begin = 0;
        for (size_t c = 0; c < to.size(); ++c) {
            const qint64 length = ends[c] - begin;
            std::memcpy(to[c], start + begin, size_t(length));
            to[c] += length;
            begin = ends[c];
        }
    }
    return size;
}

void ExportTable::pack(const Block& block, const char* rows, ColumnSizes& columnSize, QByteArray& packed) const
{
    thread_local std::unique_ptr<char[]> columns;
    thread_local std::unique_ptr<char[]> packing;
    static const int bound = LZ4_compressBound(static_cast<int>(BlockSize));
    if (!columns)
        columns.reset(new char[size_t(BlockSize)]);
    if (!packing)
        packing.reset(new char[size_t(bound)]);
    columnSize = toColumns(rows, block, columns.get());
    const int length
        = LZ4_compress_default(columns.get(), packing.get(), static_cast<int>(Sum(columnSize)), bound);
    // LZ4 cannot fail with room for its bound; a block it refused would be lost rows.
    Q_ASSERT(length > 0);
    packed = QByteArray(packing.get(), length);
}

void ExportTable::packFilling()
{
    static std::atomic<quint64> serials { 0 };
    Block block;
    block.serial = ++serials;
    block.firstRow = fillingFirstRow_;
    block.rows = filledRows() - fillingFirstRow_;
    // Kept as filled until packRest comes, or packed now; a kept buffer is the block's own
    // from here on, and the next block is filled in a new one.
    if (!block.unpacked.adopt(filling_, blockUsed_))
        pack(block, filling_.get(), block.columnSize, block.packed);
    blocks_.push_back(std::move(block));
    blockUsed_ = 0;
}

void ExportTable::packRest(const std::atomic<bool>* stop)
{
    for (Block& block : blocks_) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        // Only this thread changes a block's unpacked bytes: they are read unlocked here.
        if (!block.unpacked.bytes())
            continue;
        ColumnSizes columnSize {};
        QByteArray packed;
        pack(block, block.unpacked.bytes(), columnSize, packed);
        Unpacked gone; // freed once the readers are let in again
        std::unique_lock lock(*packing_);
        block.columnSize = columnSize;
        block.packed = std::move(packed);
        gone = std::move(block.unpacked);
    }
}

void ExportTable::finishFilling()
{
    if (filling_ && blockUsed_ > 0)
        packFilling();
    if (filling_ && !spareFilling)
        spareFilling = std::move(filling_);
    filling_.reset();
}

void ExportTable::appendRows(ExportTable&& part)
{
    finishFilling();
    part.finishFilling();
    const qint64 shift = qint64(blocks_.size()) * BlockSize;
    const int firstRow = filledRows();
    for (const qint64 start : part.rowStart_)
        rowStart_.push_back(start + shift);
    cellEnd_.insert(cellEnd_.end(), part.cellEnd_.begin(), part.cellEnd_.end());
    for (Block& block : part.blocks_) {
        block.firstRow += firstRow;
        blocks_.push_back(std::move(block));
    }
    part = ExportTable();
    if (filledRows() > rowCount_)
        rowCount_ = filledRows();
}

void ExportTable::toRows(const char* const* columns, int firstRow, int rows, char* out) const
{
    std::array<const char*, Cells> from {};
    std::copy(columns, columns + Cells, from.begin());
    for (int row = firstRow; row < firstRow + rows; ++row) {
        const auto& ends = cellEnd_[static_cast<size_t>(row)];
        char* const start = out + rowStart_[static_cast<size_t>(row)] % BlockSize;
        qint64 begin = 0;
        for (size_t c = 0; c < from.size(); ++c) {
            const qint64 size = ends[c] - begin;
            std::memcpy(start + begin, from[c], size_t(size));
            from[c] += size;
            begin = ends[c];
        }
    }
}

const char* ExportTable::blockBytes(qint64 index) const
{
    // Read before it is full (a table being filled): as it is.
    if (index == qint64(blocks_.size()))
        return filling_.get();
    // Two blocks per thread: a row never spans blocks, and a view of the grid rarely more
    // than two. The views handed out stay good until the thread unpacks a third block.
    struct Shown {
        quint64 serial = 0;
        std::unique_ptr<char[]> bytes;
    };
    thread_local std::array<Shown, 2> cache;
    thread_local size_t newest = 0;
    thread_local std::unique_ptr<char[]> unpacking;
    const Block& block = blocks_[static_cast<size_t>(index)];
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].serial == block.serial) {
            newest = i;
            return cache[i].bytes.get();
        }
    }
    Shown& slot = cache[newest ^ 1];
    newest ^= 1;
    if (!slot.bytes)
        slot.bytes.reset(new char[BlockSize]);
    // packRest may be packing this very block: it swaps the two forms only while no one reads.
    std::shared_lock lock(*packing_);
    if (block.unpacked.bytes()) {
        std::memcpy(slot.bytes.get(), block.unpacked.bytes(), size_t(block.unpacked.size()));
        slot.serial = block.serial;
        return slot.bytes.get();
    }
    if (!unpacking)
        unpacking.reset(new char[BlockSize]);
    const int size = LZ4_decompress_safe(block.packed.constData(), unpacking.get(),
                                         static_cast<int>(block.packed.size()), static_cast<int>(BlockSize));
    // Packed in this process a moment ago: anything else is memory gone bad.
    if (size != Sum(block.columnSize))
        qFatal("export table: a packed block does not unpack");
    const char* from = unpacking.get();
    std::array<const char*, Cells> columns {};
    for (int c = 0; c < Cells; ++c) {
        columns[size_t(c)] = from;
        from += block.columnSize[size_t(c)];
    }
    toRows(columns.data(), block.firstRow, block.rows, slot.bytes.get());
    slot.serial = block.serial;
    return slot.bytes.get();
}

QByteArrayView ExportTable::cell(int row, int index) const
{
    const auto& ends = cellEnd_[static_cast<size_t>(row)];
    const qint64 from = index == 0 ? 0 : ends[static_cast<size_t>(index - 1)];
    const qint64 to = ends[static_cast<size_t>(index)];
    const qint64 start = rowStart_[static_cast<size_t>(row)];
    const char* block = blockBytes(start / BlockSize);
    return QByteArrayView(block + start % BlockSize + from, to - from);
}

QByteArrayView ExportTable::storedBytes(int row, int column) const
{
    if (row < 0 || row >= filledRows() || column < 1 || column >= ColumnCount)
        return {};
    return cell(row, column - 1);
}

QByteArrayView ExportTable::astringenza(int row) const
{
    if (row < 0 || row >= filledRows())
        return {};
    return cell(row, Exported);
}

QString ExportTable::text(int row, int column) const
{
    if (column == 0)
        return row < filledRows() ? QString::number(row + 1) : QString();
    const auto edit = edits_.constFind(qint64(row) * ColumnCount + column);
    if (edit != edits_.constEnd())
        return *edit;
    const QByteArrayView stored = storedBytes(row, column);
    return Cp1252::toUnicode(stored.data(), stored.size());
}

void ExportTable::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount_ || column < 0 || column >= ColumnCount)
        return;
    edits_.insert(qint64(row) * ColumnCount + column, text);
}

QByteArrayView ExportTable::cellView(int row, int column, QByteArray& scratch) const
{
    if (!edits_.isEmpty()) {
        const auto edit = edits_.constFind(qint64(row) * ColumnCount + column);
        if (edit != edits_.constEnd()) {
            scratch = Cp1252::fromUnicode(TrimBlanks(*edit));
            return scratch;
        }
    }
    return storedBytes(row, column);
}

QByteArray ExportTable::cellBytes(int row, int column) const
{
    QByteArray scratch;
    return cellView(row, column, scratch).toByteArray();
}

namespace
{

// Gathers the file in one buffer of fixed size, handed to the device each time it fills:
// the buffer is made once and never grows, shrinks or moves.
class ChunkWriter
{
public:
    explicit ChunkWriter(QIODevice& device)
        : device_(device)
        , buffer_(new char[kChunk])
    {
    }

    void add(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;
        if (used_ + bytes.size() > kChunk) {
            flush();
            if (bytes.size() > kChunk) {
                put(bytes.data(), bytes.size());
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, bytes.data(), size_t(bytes.size()));
        used_ += bytes.size();
    }
    template <qsizetype N> void add(const char (&literal)[N]) { add(QByteArrayView(literal, N - 1)); }
    // The three characters that would otherwise turn a cell's text into markup become entities.
    void addEscaped(QByteArrayView text)
    {
        qsizetype plainFrom = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c != '&' && c != '<' && c != '>')
                continue;
            add(text.sliced(plainFrom, i - plainFrom));
            add(c == '&' ? QByteArrayView("&amp;") : c == '<' ? QByteArrayView("&lt;") : QByteArrayView("&gt;"));
            plainFrom = i + 1;
        }
        add(text.sliced(plainFrom));
    }

    bool ok() const { return status_.ok(); }
    Status finish()
    {
        flush();
        return status_;
    }

private:
    void flush()
    {
        put(buffer_.get(), used_);
        used_ = 0;
    }
    void put(const char* data, qint64 size)
    {
        if (size > 0 && status_ && device_.write(data, size) != size)
            status_ = Failure { device_.errorString() };
    }

    QIODevice& device_;
    std::unique_ptr<char[]> buffer_;
    qint64 used_ = 0;
    Status status_;
};

} // namespace

Status ExportWorkbook::Write(QIODevice& device, const ExportTable& table, JobControl* control)
{
    ChunkWriter out(device);
    out.add(kHead);
    out.add("<tr>");
    const auto& columns = ExportTable::Columns();
    for (int c = 1; c < ExportTable::ColumnCount; ++c) {
        out.add(kHeaderCell);
        out.add(QByteArray::number(columns[static_cast<size_t>(c)].fileWidth));
        out.add(">");
        out.add(Cp1252::fromUnicode(columns[static_cast<size_t>(c)].gridHeader));
        out.add("</td>");
    }
    out.add("</tr>");

    QByteArray scratch;
    if (control)
        control->setTotal(table.rowCount());
    for (int row = 0; row < table.rowCount() && out.ok(); ++row) {
        if (row % 1024 == 0 && control) {
            if (control->cancelled())
                return Failure { CancelledText() };
            control->setDone(row);
        }
        out.add("<tr>");
        for (int c = 1; c < ExportTable::ColumnCount; ++c) {
            out.add(kDataCell);
            out.addEscaped(table.cellView(row, c, scratch));
            out.add(kCellEnd);
        }
        out.add("</tr>");
    }
    out.add(kEnd);
    return out.finish();
}

Status ExportWorkbook::Save(const QString& path, const ExportTable& table, JobControl* control)
{
    return FileIo::WriteWholeFile(path, [&table, control](QIODevice& device) { return Write(device, table, control); });
}
