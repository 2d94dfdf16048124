#pragma once

#include "base/Result.h"
#include "storage/WineRecord.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <shared_mutex>
#include <vector>

class JobControl;
class QIODevice;

// Gives back the memory of a block of the export table's rows.
struct BlockBufferFree {
    void operator()(char* bytes) const noexcept;
};

// One column of the export grid. Column 0 (the row number) is shown, not exported.
struct ExportColumn {
    QString gridHeader;
    int gridWidth;
    bool readOnly;
    int field; // index of the card field, -1 for the row number
    int fileWidth; // the grid's header is the file's too
};

// The rows of the export grid. Stored texts are kept as their trimmed Windows-1252 bytes
// and decoded only when a cell is shown, so they reach the file byte for byte; cells edited
// in the grid are kept beside them. The rows are kept in blocks of about two megabytes, each
// compressed (LZ4): a large catalogue's texts take a third of their size, and a block is
// unpacked again in well under a millisecond, into a cache of each thread's own.
// A block is packed column by column, where a column's texts repeat each other: that packs
// a third faster than row by row, and smaller; unpacked, it is laid out row by row again.
// Packing costs more than reading the catalogue, so full blocks are first kept row by row
// as filled, in up to UnpackedLimit() bytes of memory in the whole program, and packed by
// packRest once the grid is shown; past the limit, they are packed as they fill.
class ExportTable
{
public:
    ExportTable();
    ~ExportTable();
    ExportTable(ExportTable&&) noexcept;
    ExportTable& operator=(ExportTable&&) noexcept;

    static constexpr int ColumnCount = 26;
    static const std::array<ExportColumn, ColumnCount>& Columns();

    // The fields of a card appendCard reads.
    static const std::vector<Field>& Fields();
    // Gives the table `rows` empty rows; appendCard fills them from the first.
    void setRowCount(int rows);
    // Fills the next row from a stored card (a row is added when all are filled).
    void appendCard(const WineRecord& record) { appendCard(record.data()); }
    // The same from a card's RecordSize bytes. Holds nothing that needs unwinding while it
    // reads them, and adds the row only once read, for a card read where it lies in a mapped
    // file (CatalogueStore::ScanCardBytes).
    void appendCard(const char* record);
    // Ends the block being filled: the table holds only full blocks from here on.
    void finishFilling();
    // Packs the blocks kept unpacked, the first first; stops between two blocks once `stop`
    // is set. Other threads may read the table meanwhile: it changes how the rows are kept,
    // not what they are. Only after filling, and by one thread at a time.
    void packRest(const std::atomic<bool>* stop = nullptr);
    // The memory this table's unpacked full blocks take.
    qint64 unpackedBytes() const;
    // What all tables may keep unpacked together.
    static qint64 UnpackedLimit();
    static void SetUnpackedLimit(qint64 bytes);
    // Takes over the rows of `part`, filled after this table's own: threads fill parts of a
    // table side by side.
    void appendRows(ExportTable&& part);

    int rowCount() const { return rowCount_; }
    int filledRows() const { return static_cast<int>(rowStart_.size()); }

    QString text(int row, int column) const;
    // An edit changes only this table.
    void setText(int row, int column, const QString& text);
    // The text the file receives for an exported column (1..25): trimmed, Windows-1252.
    QByteArray cellBytes(int row, int column) const;
    // The same without a copy for stored texts; an edited text is encoded into `scratch`.
    QByteArrayView cellView(int row, int column, QByteArray& scratch) const;
    // Astringenza, the one text field of the card the grid does not show, as stored (trimmed,
    // Windows-1252): the .xlsx export carries every field.
    QByteArrayView astringenza(int row) const;

private:
    friend struct BlockBufferFree;
    static constexpr int Exported = ColumnCount - 1;
    static constexpr int Cells = Exported + 1; // stored cells of a row
    // A block is filled in two megabytes of its own, with room to spare for the last copy.
    static constexpr qint64 BlockBuffer = 2 << 20;
    static constexpr qint64 BlockSize = BlockBuffer - 4096;
    using ColumnSizes = std::array<qint64, Cells>;
    // A full block's rows as filled, in the buffer it was filled in; the whole buffer counts
    // against UnpackedLimit() while kept.
    class Unpacked
    {
    public:
        Unpacked() = default;
        ~Unpacked() { release(); }
        Unpacked(Unpacked&& other) noexcept;
        Unpacked& operator=(Unpacked&& other) noexcept;
        // Takes `bytes`, of which `size` are used, if the limit leaves room for them.
        bool adopt(std::unique_ptr<char[], BlockBufferFree>& bytes, qint64 size);
        void release();
        const char* bytes() const { return bytes_.get(); }
        qint64 size() const { return size_; }

    private:
        std::unique_ptr<char[], BlockBufferFree> bytes_;
        qint64 size_ = 0;
    };
    struct Block {
        Unpacked unpacked; // row by row, as filled; until packRest has come to it:
        QByteArray packed; // column by column
        ColumnSizes columnSize {}; // of the packed columns
        quint64 serial = 0; // names the block in the threads' caches of unpacked blocks
        int firstRow = 0;
        int rows = 0;
    };
    // Cell `index` of a row's stored cells, in the order of Fields().
    QByteArrayView cell(int row, int index) const;
    QByteArrayView storedBytes(int row, int column) const;
    const char* blockBytes(qint64 block) const;
    // Lays the columns of `rows` rows from `firstRow` out row by row, as rowStart_ sees them.
    void toRows(const char* const* columns, int firstRow, int rows, char* out) const;
    // The other way: lays a block's rows out column by column, the columns end to end, into
    // `out`; gives the columns' sizes.
    ColumnSizes toColumns(const char* rows, const Block& block, char* out) const;
    static char* NewBlockBuffer();
    static qint64 Sum(const ColumnSizes& sizes);
    // Packs a block's rows, column by column.
    void pack(const Block& block, const char* rows, ColumnSizes& columnSize, QByteArray& packed) const;
    void packFilling();

    int rowCount_ = 0;
    // Full blocks; packRest may replace a block's unpacked rows by packed columns while
    // others read, under packing_.
    std::vector<Block> blocks_;
    std::unique_ptr<std::shared_mutex> packing_;
    // The block being filled, after the full ones, row by row as they are read.
    std::unique_ptr<char[], BlockBufferFree> filling_;
    int fillingFirstRow_ = 0;
    qint64 blockUsed_ = 0;
    std::vector<qint64> rowStart_; // block index * BlockSize + offset in the block
    // Ends of the exported cells, then of Astringenza; relative to the row's start.
    std::vector<std::array<quint16, Exported + 1>> cellEnd_;
    QHash<qint64, QString> edits_;
};

// The spreadsheet file: an HTML table with the Office spreadsheet namespaces, in
// Windows-1252, without a line break anywhere.
class ExportWorkbook
{
public:
    static QString FileName() { return QStringLiteral("Enovarex.xls"); }
    static QString Path(const QString& programFolder) { return programFolder + FileName(); }

    // Writes the whole workbook to `device`.
    static Status Write(QIODevice& device, const ExportTable& table, JobControl* control = nullptr);
    // Replaces the file at `path`, only once everything is written and on the disk. Told rows
    // written through `control`; cancelled there, it leaves the file as it was.
    static Status Save(const QString& path, const ExportTable& table, JobControl* control = nullptr);
    // What Save gives when it was cancelled.
    static QString CancelledText() { return QStringLiteral("esportazione annullata"); }
};
