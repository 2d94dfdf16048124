#include "output/XlsxWorkbook.h"

#include "base/FileIo.h"
#include "base/Job.h"
#include "output/ExportWorkbook.h"
#include "output/ZipReader.h"
#include "storage/Cp1252.h"
#include "storage/WineRecord.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <xlsxwriter.h>
#include <xlsxwriter/third_party/zip.h>

namespace
{

// The export being written on this thread, so that packing it can stop when it is cancelled.
thread_local const JobControl* packingFor = nullptr;

} // namespace

// Taking these calls over needs the ELF dynamic linker (RTLD_NEXT); elsewhere the library
// packs at its own level.
#ifdef Q_OS_LINUX
#include <dlfcn.h>

// The library packs the workbook through these two calls of the system's zip library. Packing
// at zlib's default level took a third of an export's time; the sheet is repetitive text,
// where the fastest level costs about a quarter more bytes. A cancelled export stops packing
// at its next piece instead of deflating the whole sheet first.
extern "C" int zipOpenNewFileInZip4_64(zipFile file, const char* filename, const zip_fileinfo* zipfi,
                                       const void* extrafield_local, uInt size_extrafield_local,
                                       const void* extrafield_global, uInt size_extrafield_global,
                                       const char* comment, int method, int level, int raw, int windowBits,
                                       int memLevel, int strategy, const char* password, uLong crcForCrypting,
                                       uLong versionMadeBy, uLong flagBase, int zip64)
{
    using Open = int (*)(zipFile, const char*, const zip_fileinfo*, const void*, uInt, const void*, uInt,
                         const char*, int, int, int, int, int, int, const char*, uLong, uLong, uLong, int);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    if (!next)
        return ZIP_INTERNALERROR;
    if (method == Z_DEFLATED && level == Z_DEFAULT_COMPRESSION)
        level = Z_BEST_SPEED;
    return next(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
                size_extrafield_global, comment, method, level, raw, windowBits, memLevel, strategy, password,
                crcForCrypting, versionMadeBy, flagBase, zip64);
}

extern "C" int zipWriteInFileInZip(zipFile file, const void* buf, unsigned len)
{
    using Write = int (*)(zipFile, const void*, unsigned);
    static const auto next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "zipWriteInFileInZip"));
    if (!next)
        return ZIP_INTERNALERROR;
    if (packingFor && packingFor->cancelled())
        return ZIP_PARAMERROR;
    return next(file, buf, len);
}
#endif

namespace
{

// For each card field in order, the export grid's column that shows it, or 0 for Astringenza.
const std::array<int, XlsxWorkbook::ColumnCount>& GridColumns()
{
    static const std::array<int, XlsxWorkbook::ColumnCount> columns = [] {
        std::array<int, XlsxWorkbook::ColumnCount> c {};
        const auto& grid = ExportTable::Columns();
        for (int g = 1; g < ExportTable::ColumnCount; ++g)
            c[static_cast<size_t>(grid[static_cast<size_t>(g)].field)] = g;
        return c;
    }();
    return columns;
}

// The stored bytes of a card field in a row of the table, as the grid holds them.
QByteArrayView StoredCell(const ExportTable& table, int row, int field, QByteArray& scratch)
{
    const int g = GridColumns()[static_cast<size_t>(field)];
    return g == 0 ? table.astringenza(row) : table.cellView(row, g, scratch);
}

// UTF-8 of each byte 0x80..0xFF of the code page.
const std::array<std::string, 128>& HighBytes()
{
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> t;
        for (int b = 0; b < 128; ++b) {
            const char byte = static_cast<char>(0x80 + b);
            t[static_cast<size_t>(b)] = Cp1252::toUnicode(&byte, 1).toStdString();
        }
        return t;
    }();
    return table;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A stored text as the sheet's cell text: UTF-8, with the escapes spreadsheets decode.
// Spreadsheets read "_xHHHH_" as the character HHHH, so a text holding that pattern gets
// its underscore written as "_x005F_"; control characters XML cannot carry are written as
// "_xHHHH_" too. The library escapes &, < and > itself.
void CellText(QByteArrayView stored, std::string& out)
{
    static const auto& high = HighBytes();
    out.clear();
    const qsizetype n = stored.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(stored[i]);
        if (b < 0x20 && b != '\t' && b != '\n') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "_x%04X_", b);
            out.append(escape);
        } else if (b == '_' && i + 6 < n && stored[i + 1] == 'x' && isHex(stored[i + 2]) && isHex(stored[i + 3])
                   && isHex(stored[i + 4]) && isHex(stored[i + 5]) && stored[i + 6] == '_') {
            out.append("_x005F_");
        } else if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.append(high[b - 0x80]);
        }
    }
}

QString LibraryFailure(const QString& path, lxw_error error)
{
    // The library's words for a failing file are generic; the system's say why.
    const int system = errno;
    QString description = path + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(error));
    if ((error == LXW_ERROR_ZIP_FILE_OPERATION || error == LXW_ERROR_CREATING_XLSX_FILE
         || error == LXW_ERROR_CREATING_TMPFILE || error == LXW_ERROR_ZIP_CLOSE)
        && system != 0)
        description += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(system)) + QLatin1Char(')');
    return description;
}

// What the sheet holds at (row, field), row 0 being the headers.
void ExpectedText(const ExportTable& table, int row, int field, std::string& out, QByteArray& scratch)
{
    if (row == 0) {
        out = XlsxWorkbook::Headers()[static_cast<size_t>(field)].toStdString();
        return;
    }
    CellText(StoredCell(table, row - 1, field, scratch), out);
}

// Reads the written sheet back and holds it against the table, cell by cell. The library
// does not look at its writes to its scratch files: on a disk that fills up it was seen
// leaving out rows and reporting success.
class SheetCheck
{
public:
    explicit SheetCheck(const ExportTable& table)
        : table_(table)
    {
    }

    Status feed(QByteArrayView chunk)
    {
        if (done_) {
            tail_.append(chunk);
            if (tail_.size() > 1 << 20)
                return failure();
            return {};
        }
        pending_.append(chunk);
        for (;;) {
            const QByteArrayView rest = QByteArrayView(pending_).sliced(used_);
            if (!started_) {
                const qsizetype at = rest.indexOf("<sheetData>");
                if (at < 0)
                    break;
                started_ = true;
                used_ += at + 11;
                continue;
            }
            if (rest.startsWith("</sheetData>")) {
                done_ = true;
                tail_ = rest.sliced(12).toByteArray();
                pending_.clear();
                used_ = 0;
                return {};
            }
            const qsizetype end = rest.indexOf("</row>");
            if (end < 0)
                break;
            if (Status row = checkRow(rest.first(end)); !row)
                return row;
            used_ += end + 6;
        }
        if (used_ > (1 << 20)) {
            pending_.remove(0, used_);
            used_ = 0;
        }
        if (pending_.size() - used_ > (16 << 20)) // no row is that long
            return failure();
        return {};
    }

    Status finish()
    {
        while (row_ <= table_.rowCount() && rowIsEmpty(row_))
            ++row_;
        if (!done_ || row_ != table_.rowCount() + 1 || !QByteArrayView(tail_).trimmed().endsWith("</worksheet>"))
            return failure();
        return {};
    }

private:
    bool rowIsEmpty(int row)
    {
        for (int f = 0; f < XlsxWorkbook::ColumnCount; ++f) {
            ExpectedText(table_, row, f, expected_, scratch_);
            if (!expected_.empty())
                return false;
        }
        return true;
    }

    Status failure() const
    {
        return Failure { QStringLiteral("il foglio scritto non corrisponde ai dati dalla riga %1 "
                                        "(spazio su disco esaurito o errore di scrittura)")
                             .arg(row_ + 1) };
    }

    // One <row ...>...</row> element, without its closing tag.
    Status checkRow(QByteArrayView row)
    {
        if (!row.startsWith("<row r=\""))
            return failure();
        const qsizetype numberEnd = row.indexOf('"', 8);
        bool number = false;
        const int sheetRow = row.sliced(8, numberEnd < 0 ? 0 : numberEnd - 8).toInt(&number) - 1;
        // Rows without text are not written at all.
        while (number && row_ < sheetRow && row_ <= table_.rowCount() && rowIsEmpty(row_))
            ++row_;
        if (!number || sheetRow != row_ || row_ > table_.rowCount())
            return failure();
        qsizetype at = row.indexOf('>', numberEnd);
        if (at < 0)
            return failure();
        ++at;
        // <c r="A12", the column letter at index 6.
        char reference[24];
        const int referenceLength = std::snprintf(reference, sizeof reference, "<c r=\"A%d\"", row_ + 1);
        for (int f = 0; f < XlsxWorkbook::ColumnCount; ++f) {
            ExpectedText(table_, row_, f, expected_, scratch_);
            if (expected_.empty())
                continue;
            reference[6] = static_cast<char>('A' + f);
            if (!row.sliced(at).startsWith(QByteArrayView(reference, referenceLength)))
                return failure();
            const qsizetype textStart = row.indexOf("<is><t", at);
            const qsizetype open = textStart < 0 ? -1 : row.indexOf('>', textStart + 6);
            const qsizetype close = open < 0 ? -1 : row.indexOf("</t></is></c>", open);
            if (close < 0 || !sameText(row.sliced(open + 1, close - open - 1)))
                return failure();
            at = close + 13;
        }
        if (at != row.size())
            return failure();
        ++row_;
        return {};
    }

    // The cell's XML text against the expected text.
    bool sameText(QByteArrayView xml) const
    {
        static const std::pair<QByteArrayView, char> entities[]
            = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' } };
        size_t e = 0;
        for (qsizetype i = 0; i < xml.size(); ++e) {
            if (e == expected_.size())
                return false;
            char c = xml[i];
            qsizetype length = 1;
            if (c == '&') {
                length = 0;
                for (const auto& [entity, character] : entities) {
                    if (xml.sliced(i).startsWith(entity)) {
                        c = character;
                        length = entity.size();
                        break;
                    }
                }
                if (length == 0)
                    return false;
            }
            if (c != expected_[e])
                return false;
            i += length;
        }
        return e == expected_.size();
    }

    const ExportTable& table_;
    QByteArray pending_;
    qsizetype used_ = 0;
    QByteArray tail_;
    bool started_ = false;
    bool done_ = false;
    int row_ = 0; // the sheet row expected next; 0 is the header row
    std::string expected_;
    QByteArray scratch_;
};

} // namespace

const std::array<QString, XlsxWorkbook::ColumnCount>& XlsxWorkbook::Headers()
{
    static const std::array<QString, ColumnCount> headers = [] {
        std::array<QString, ColumnCount> h;
        for (int f = 0; f < ColumnCount; ++f)
            h[static_cast<size_t>(f)] = FieldHeading(fieldAt(f));
        return h;
    }();
    return headers;
}

Status XlsxWorkbook::Save(const QString& path, const ExportTable& table, JobControl* control)
{
    const auto cancelled = [control] { return control && control->cancelled(); };
    if (table.rowCount() > MostCards)
        return Failure { QStringLiteral("un foglio .xlsx contiene al massimo %1 schede, l'archivio ne ha %2")
                             .arg(MostCards)
                             .arg(table.rowCount()) };
    FileReplacement file(path);
    if (Status opened = file.open(); !opened)
        return opened;

    // The library's scratch files go beside the export: that disk must hold the file
    // anyway, and a temporary folder kept in memory would make a large export cost memory.
    QByteArray scratchFolder = QFile::encodeName(QFileInfo(file.temporaryPath()).absolutePath());
    const QByteArray target = QFile::encodeName(file.temporaryPath());
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratchFolder.data();
    // Past 4 GB of sheet text the package needs ZIP64; a row holds at most about 12 KB.
    options.use_zip64 = table.rowCount() > 300'000 ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(target.constData(), &options);
    if (!workbook)
        return Failure { path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)) };

    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Vini");
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    format_set_num_format(bold, "@");
    // Cells keep the text format, so a value typed over later stays text as well.
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");

    lxw_error error = LXW_NO_ERROR;
    const auto note = [&error](lxw_error result) {
        if (error == LXW_NO_ERROR)
            error = result;
    };
    const auto& grid = ExportTable::Columns();
    for (int f = 0; f < ColumnCount; ++f) {
        const int g = GridColumns()[static_cast<size_t>(f)];
        const int width = g == 0 ? 280 : grid[static_cast<size_t>(g)].fileWidth;
        note(worksheet_set_column_pixels(sheet, static_cast<lxw_col_t>(f), static_cast<lxw_col_t>(f),
                                         static_cast<uint32_t>(width), nullptr));
    }
    worksheet_freeze_panes(sheet, 1, 0);
    note(worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(table.rowCount()), ColumnCount - 1));

    for (int f = 0; f < ColumnCount; ++f)
        note(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(f),
                                    Headers()[static_cast<size_t>(f)].toUtf8().constData(), bold));

    std::string cell;
    QByteArray scratch;
    if (control)
        control->setTotal(table.rowCount());
    for (int row = 0; row < table.rowCount() && error == LXW_NO_ERROR; ++row) {
        if (row % 1024 == 0 && control) {
            if (control->cancelled())
                break;
            control->setDone(row);
        }
        for (int f = 0; f < ColumnCount; ++f) {
            const QByteArrayView stored = StoredCell(table, row, f, scratch);
            if (stored.isEmpty())
                continue;
            CellText(stored, cell);
            note(worksheet_write_string(sheet, static_cast<lxw_row_t>(row + 1), static_cast<lxw_col_t>(f), cell.c_str(),
                                        text));
        }
    }
    packingFor = control;
    const lxw_error closed = workbook_close(workbook);
    packingFor = nullptr;
    if (cancelled())
        return Failure { ExportWorkbook::CancelledText() };
    if (error != LXW_NO_ERROR)
        return Failure { LibraryFailure(path, error) };
    if (closed != LXW_NO_ERROR)
        return Failure { LibraryFailure(path, closed) };

    SheetCheck check(table);
    const Status read = ZipReader::ReadMember(file.temporaryPath(), "xl/worksheets/sheet1.xml",
                                              [&check, &cancelled](QByteArrayView chunk) {
                                                  return cancelled() ? Status(Failure { ExportWorkbook::CancelledText() })
                                                                     : check.feed(chunk);
                                              });
    if (!read)
        return read;
    if (Status whole = check.finish(); !whole)
        return Failure { path + QStringLiteral(": ") + whole.error() };
    return file.commit();
}
