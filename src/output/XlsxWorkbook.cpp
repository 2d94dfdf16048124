#include "output/XlsxWorkbook.h"

#include "base/FileIo.h"
#include "base/Job.h"
#include "output/ExportWorkbook.h"
#include "output/ZipWriter.h"
#include "storage/Cp1252.h"
#include "storage/WineRecord.h"

#include <QDateTime>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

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

// The sheet's text as it is made, handed to the packer in pieces. A cell is many short
// appends, so they go through a plain cursor into room made once per row: QByteArray's own
// appends, with their checks on every call, took more time than the packing.
class SheetText
{
public:
    explicit SheetText(qsizetype capacity)
        : capacity_(capacity)
    {
        reset();
    }

    qsizetype size() const { return at_ - buffer_.data(); }
    void truncate(qsizetype size) { at_ = buffer_.data() + size; }

    // Room for `bytes` more, as a row about to be written can take at most.
    void makeRoom(qsizetype bytes)
    {
        const qsizetype used = size();
        if (buffer_.size() - used < bytes) {
            buffer_.resize(used + bytes);
            at_ = buffer_.data() + used;
        }
    }

    void put(const char* bytes, qsizetype n)
    {
        std::memcpy(at_, bytes, static_cast<size_t>(n));
        at_ += n;
    }
    template <size_t N> void put(const char (&literal)[N]) { put(literal, N - 1); }
    void put(char c) { *at_++ = c; }
    void put(QByteArrayView bytes) { put(bytes.data(), bytes.size()); }
    void putNumber(long long number) { at_ = std::to_chars(at_, at_ + 24, number).ptr; }

    // The text so far; the next starts empty.
    QByteArray take()
    {
        buffer_.truncate(size());
        QByteArray piece = std::exchange(buffer_, {});
        reset();
        return piece;
    }

private:
    void reset()
    {
        buffer_ = QByteArray(capacity_, Qt::Uninitialized);
        at_ = buffer_.data();
    }

    qsizetype capacity_;
    QByteArray buffer_;
    char* at_ = nullptr;
};

// The most one stored byte becomes in the sheet: a control character's "_x001F_".
constexpr qsizetype kMostPerByte = 7;
// The most a cell adds around its text.
constexpr qsizetype kMostCellMarkup = 96;

// A stored text as the sheet's cell text: UTF-8, with the escapes spreadsheets decode, and
// XML's. Spreadsheets read "_xHHHH_" as the character HHHH, so a text holding that pattern
// gets its underscore written as "_x005F_"; control characters XML cannot carry are written
// as "_xHHHH_" too.
void PutCellText(QByteArrayView stored, SheetText& out)
{
    static const auto& high = HighBytes();
    const qsizetype n = stored.size();
    qsizetype plain = 0; // start of the run of bytes taken as they are
    const auto flush = [&](qsizetype i) {
        if (i > plain)
            out.put(stored.data() + plain, i - plain);
        plain = i + 1;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(stored[i]);
        if (b >= 0x20 && b < 0x80 && b != '&' && b != '<' && b != '>' && b != '_')
            continue;
        if (b == '_') {
            if (i + 6 < n && stored[i + 1] == 'x' && isHex(stored[i + 2]) && isHex(stored[i + 3])
                && isHex(stored[i + 4]) && isHex(stored[i + 5]) && stored[i + 6] == '_') {
                flush(i);
                out.put("_x005F_");
            }
            continue;
        }
        flush(i);
        if (b == '&') {
            out.put("&amp;");
        } else if (b == '<') {
            out.put("&lt;");
        } else if (b == '>') {
            out.put("&gt;");
        } else if (b == '\t' || b == '\n') {
            out.put(static_cast<char>(b));
        } else if (b < 0x20) {
            static const char digits[] = "0123456789ABCDEF";
            const char escape[] = { '_', 'x', '0', '0', digits[b >> 4], digits[b & 15], '_' };
            out.put(escape, sizeof escape);
        } else {
            const std::string& utf8 = high[b - 0x80];
            out.put(utf8.data(), static_cast<qsizetype>(utf8.size()));
        }
    }
    flush(n);
}

// A cell of the sheet; `style` 1 is the bold header, 2 the text of a card. A cell that
// follows the one before it in its row needs no reference, which spares a tenth of the
// sheet's text to pack. The caller has made room for it.
void PutCell(SheetText& out, int field, int previousField, int sheetRow, char style, QByteArrayView text)
{
    if (field == previousField + 1) {
        out.put("<c s=\"");
    } else {
        out.put("<c r=\"");
        out.put(static_cast<char>('A' + field));
        out.putNumber(sheetRow);
        out.put("\" s=\"");
    }
    out.put(style);
    out.put("\" t=\"inlineStr\"><is><t");
    // Spreadsheets drop white space at the ends of a text unless told to keep it.
    const auto edge = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    if (edge(text.front()) || edge(text.back()))
        out.put(" xml:space=\"preserve\"");
    out.put('>');
    PutCellText(text, out);
    out.put("</t></is></c>");
}

// Excel's column width for a width in pixels, in its units of 1/256 of a character.
QByteArray ColumnWidth(int pixels)
{
    const double characters = pixels <= 12 ? pixels / 12.0 : (pixels - 5) / 7.0;
    return QByteArray::number(std::floor(characters * 256) / 256, 'g', 16);
}

// The letter of the sheet's last column.
constexpr char kLastColumn = static_cast<char>('A' + XlsxWorkbook::ColumnCount - 1);

QByteArray LastCell(int rows)
{
    return kLastColumn + QByteArray::number(rows);
}

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

QByteArray ContentTypes()
{
    return QByteArray(kXmlDeclaration)
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/docProps/app.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
          "<Override PartName=\"/docProps/core.xml\" "
          "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
          "<Override PartName=\"/xl/styles.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
          "</Types>";
}

QByteArray PackageRelationships()
{
    return QByteArray(kXmlDeclaration)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"xl/workbook.xml\"/>"
          "<Relationship Id=\"rId2\" "
          "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
          "Target=\"docProps/core.xml\"/>"
          "<Relationship Id=\"rId3\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
          "Target=\"docProps/app.xml\"/>"
          "</Relationships>";
}

QByteArray AppProperties()
{
    return QByteArray(kXmlDeclaration)
        + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
          "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
          "<Application>Enovarex</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
          "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>"
          "</vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"
          "<TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>Vini</vt:lpstr></vt:vector>"
          "</TitlesOfParts><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
          "<HyperlinksChanged>false</HyperlinksChanged></Properties>";
}

QByteArray CoreProperties()
{
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    return QByteArray(kXmlDeclaration)
        + "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
          "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
          "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>"
          "<dcterms:created xsi:type=\"dcterms:W3CDTF\">"
        + now + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now
        + "</dcterms:modified></cp:coreProperties>";
}

QByteArray Workbook(int rows)
{
    return QByteArray(kXmlDeclaration)
        + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" windowHeight=\"9660\"/>"
          "</bookViews><sheets><sheet name=\"Vini\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
          // The filter's range, as spreadsheets expect it beside the sheet's autoFilter.
          "<definedNames><definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">Vini!$A$1:$"
        + kLastColumn + "$" + QByteArray::number(rows)
        + "</definedName></definedNames><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
}

QByteArray WorkbookRelationships()
{
    return QByteArray(kXmlDeclaration)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
          "Target=\"styles.xml\"/>"
          "</Relationships>";
}

// Three cell formats: the default, the bold header and the card's text; both of ours keep
// the text format "@", so a value typed over later stays text as well.
QByteArray Styles()
{
    return QByteArray(kXmlDeclaration)
        + "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"@\"/></numFmts>"
          "<fonts count=\"2\"><font><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/>"
          "<family val=\"2\"/></font><font><b/><sz val=\"11\"/><color rgb=\"FF000000\"/>"
          "<name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
          "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
          "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
          "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
          "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
          "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
          "<xf numFmtId=\"164\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" "
          "applyFont=\"1\"/>"
          "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
          "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
          "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
          "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
}

// The sheet up to its first row: size, the header row frozen, the column widths.
QByteArray SheetHead(int rows)
{
    QByteArray head = QByteArray(kXmlDeclaration)
        + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<dimension ref=\"A1:"
        + LastCell(rows)
        + "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
          "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
          "<selection pane=\"bottomLeft\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><cols>";
    const auto& grid = ExportTable::Columns();
    for (int f = 0; f < XlsxWorkbook::ColumnCount; ++f) {
        const int g = GridColumns()[static_cast<size_t>(f)];
        const int pixels = g == 0 ? 280 : grid[static_cast<size_t>(g)].fileWidth;
        head += "<col min=\"" + QByteArray::number(f + 1) + "\" max=\"" + QByteArray::number(f + 1) + "\" width=\""
            + ColumnWidth(pixels) + "\" customWidth=\"1\"/>";
    }
    head += "</cols><sheetData>";
    return head;
}

QByteArray SheetTail(int rows)
{
    return "</sheetData><autoFilter ref=\"A1:" + LastCell(rows)
        + "\"/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
          "footer=\"0.3\"/></worksheet>";
}

// The sheet is handed to the packer in pieces of about this size, each deflated on a
// thread of its own while the next is made.
constexpr qsizetype kPiece = 4 << 20;

Status WritePackage(QIODevice& device, const ExportTable& table, JobControl* control)
{
    constexpr int ColumnCount = XlsxWorkbook::ColumnCount;
    const int sheetRows = table.rowCount() + 1;
    ZipWriter zip(device);
    const std::pair<const char*, QByteArray> parts[] = {
        { "[Content_Types].xml", ContentTypes() },
        { "_rels/.rels", PackageRelationships() },
        { "docProps/app.xml", AppProperties() },
        { "docProps/core.xml", CoreProperties() },
        { "xl/workbook.xml", Workbook(sheetRows) },
        { "xl/_rels/workbook.xml.rels", WorkbookRelationships() },
        { "xl/styles.xml", Styles() },
    };
    for (const auto& [name, bytes] : parts) {
        if (Status added = zip.add(name, bytes); !added)
            return added;
    }

    if (Status begun = zip.begin("xl/worksheets/sheet1.xml"); !begun)
        return begun;
    SheetText sheet(kPiece + (256 << 10));
    const QByteArray head = SheetHead(sheetRows);
    sheet.makeRoom(head.size() + ColumnCount * kMostCellMarkup * 2 + 64);
    sheet.put(head);
    sheet.put("<row r=\"1\">");
    for (int f = 0; f < ColumnCount; ++f)
        PutCell(sheet, f, f - 1, 1, '1', Cp1252::fromUnicode(XlsxWorkbook::Headers()[static_cast<size_t>(f)]));
    sheet.put("</row>");

    QByteArray scratch[ColumnCount];
    QByteArrayView cells[ColumnCount];
    if (control)
        control->setTotal(table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row) {
        if (row % 1024 == 0 && control) {
            if (control->cancelled())
                return Failure { ExportWorkbook::CancelledText() };
            control->setDone(row);
        }
        qsizetype most = 64;
        bool any = false;
        for (int f = 0; f < ColumnCount; ++f) {
            cells[f] = StoredCell(table, row, f, scratch[f]);
            most += cells[f].size() * kMostPerByte + kMostCellMarkup;
            any = any || !cells[f].isEmpty();
        }
        // Rows without text are left out, as spreadsheets write them.
        if (!any)
            continue;
        sheet.makeRoom(most);
        sheet.put("<row r=\"");
        sheet.putNumber(row + 2);
        sheet.put("\">");
        for (int f = 0, previous = -1; f < ColumnCount; ++f) {
            if (cells[f].isEmpty())
                continue;
            PutCell(sheet, f, previous, row + 2, '2', cells[f]);
            previous = f;
        }
        sheet.put("</row>");
        if (sheet.size() >= kPiece) {
            if (Status appended = zip.append(sheet.take()); !appended)
                return appended;
        }
    }
    const QByteArray tail = SheetTail(sheetRows);
    sheet.makeRoom(tail.size());
    sheet.put(tail);
    if (Status appended = zip.append(sheet.take()); !appended)
        return appended;
    if (Status ended = zip.end(); !ended)
        return ended;
    if (control && control->cancelled())
        return Failure { ExportWorkbook::CancelledText() };
    return zip.finish();
}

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
    if (table.rowCount() > MostCards)
        return Failure { QStringLiteral("un foglio .xlsx contiene al massimo %1 schede, l'archivio ne ha %2")
                             .arg(MostCards)
                             .arg(table.rowCount()) };
    return FileIo::WriteWholeFile(
        path, [&table, control](QIODevice& device) { return WritePackage(device, table, control); });
}
