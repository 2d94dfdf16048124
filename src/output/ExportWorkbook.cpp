#include "output/ExportWorkbook.h"

#include "base/FileIo.h"
#include "storage/Cp1252.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace
{

constexpr qint64 kChunk = 1 << 20;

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

ExportColumn column(const char* header, int gridWidth, bool readOnly, int field, int fileWidth)
{
    const QString text = QString::fromUtf8(header);
    return { text, gridWidth, readOnly, field, text, fileWidth };
}

// Entities for the three characters that would otherwise turn a cell's text into markup.
void appendEscaped(QByteArray& out, QByteArrayView text)
{
    const auto special = [](char c) { return c == '&' || c == '<' || c == '>'; };
    if (std::none_of(text.begin(), text.end(), special)) {
        out.append(text);
        return;
    }
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        default:
            continue;
        }
        out.append(text.sliced(plainFrom, i - plainFrom));
        out.append(entity);
        plainFrom = i + 1;
    }
    out.append(text.sliced(plainFrom));
}

} // namespace

const std::array<ExportColumn, ExportTable::ColumnCount>& ExportTable::Columns()
{
    static const std::array<ExportColumn, ColumnCount> columns = [] {
        std::array<ExportColumn, ColumnCount> c = {
            column("N.", 60, true, -1, 0),
            column("Nome vino", 250, true, int(Field::Nome), 280),
            column("Produttore", 250, true, int(Field::Produttore), 280),
            column("Designazione", 200, true, int(Field::Designazione), 280),
            column("Nazione", 200, true, int(Field::Nazione), 280),
            column("Regione", 200, true, int(Field::Regione), 280),
            column("Zona", 200, true, int(Field::Zona), 280),
            column("Cantina", 200, true, int(Field::Cantina), 280),
            column("Annata", 200, true, int(Field::Annata), 280),
            column("Invecchiamento", 200, true, int(Field::Invecchiamento), 280),
            column("Maturazione", 200, false, int(Field::Maturazione), 280),
            column("Colore", 200, false, int(Field::Colore), 280),
            column("Profumo", 200, false, int(Field::Profumo), 280),
            column("Gusto", 200, false, int(Field::Gusto), 280),
            column("Retrogusto", 200, false, int(Field::Retrogusto), 280),
            column("Grado alcolico", 200, false, int(Field::Grado), 280),
            column("Acidità", 200, false, int(Field::Acidita), 280),
            column("Sapidità", 200, false, int(Field::Sapidita), 280),
            column("Accostamenti gastronomici", 280, false, int(Field::Accostamenti), 280),
            column("Temperatura di servizio", 200, false, int(Field::Temperatura), 280),
            column("Fornitore", 250, false, int(Field::Fornitore), 280),
            column("Tel.", 150, false, int(Field::Tel), 200),
            column("Prezzo", 150, false, int(Field::Prezzo), 200),
            column("Contenitore per conservazione", 250, false, int(Field::Conservazione), 280),
            column("Contenitore per consumo", 250, false, int(Field::Consumo), 280),
            column("Note", 350, false, int(Field::Note), 400),
        };
        c[0].fileHeader.clear();
        return c;
    }();
    return columns;
}

void ExportTable::setRowCount(int rows)
{
    rowCount_ = rows;
    rowStart_.reserve(static_cast<size_t>(rows));
    cellEnd_.reserve(static_cast<size_t>(rows));
}

void ExportTable::appendCard(const WineRecord& record)
{
    static const std::array<FieldInfo, Exported + 1> fields = [] {
        std::array<FieldInfo, Exported + 1> f {};
        for (int c = 1; c < ColumnCount; ++c)
            f[static_cast<size_t>(c - 1)] = fieldInfo(fieldAt(Columns()[static_cast<size_t>(c)].field));
        f[Exported] = fieldInfo(Field::Astringenza);
        return f;
    }();
    static const qint64 widest = [] {
        qint64 sum = 0;
        for (const FieldInfo& f : fields)
            sum += f.width;
        return sum;
    }();
    if (blocks_.empty() || blockUsed_ + widest > BlockSize) {
        blocks_.emplace_back(new char[BlockSize]);
        blockUsed_ = 0;
    }
    char* block = blocks_.back().get();
    const qint64 start = blockUsed_;
    std::array<quint16, Exported + 1> ends {};
    for (size_t c = 0; c < fields.size(); ++c) {
        // The stored text as DecodeCardText sees it, kept in its own code page.
        const std::string_view text = StoredCardText(record.data() + fields[c].offset, fields[c].width);
        std::memcpy(block + blockUsed_, text.data(), text.size());
        blockUsed_ += static_cast<qint64>(text.size());
        ends[c] = static_cast<quint16>(blockUsed_ - start);
    }
    rowStart_.push_back(qint64(blocks_.size() - 1) * BlockSize + start);
    cellEnd_.push_back(ends);
    if (filledRows() > rowCount_)
        rowCount_ = filledRows();
}

QByteArrayView ExportTable::storedBytes(int row, int column) const
{
    if (row < 0 || row >= filledRows() || column < 1 || column >= ColumnCount)
        return {};
    const auto& ends = cellEnd_[static_cast<size_t>(row)];
    const qint64 from = column == 1 ? 0 : ends[static_cast<size_t>(column - 2)];
    const qint64 to = ends[static_cast<size_t>(column - 1)];
    const qint64 start = rowStart_[static_cast<size_t>(row)];
    const char* block = blocks_[static_cast<size_t>(start / BlockSize)].get();
    return QByteArrayView(block + start % BlockSize + from, to - from);
}

QByteArrayView ExportTable::astringenza(int row) const
{
    if (row < 0 || row >= filledRows())
        return {};
    const auto& ends = cellEnd_[static_cast<size_t>(row)];
    const qint64 start = rowStart_[static_cast<size_t>(row)];
    const char* block = blocks_[static_cast<size_t>(start / BlockSize)].get();
    return QByteArrayView(block + start % BlockSize + ends[Exported - 1], ends[Exported] - ends[Exported - 1]);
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

Status ExportWorkbook::Write(QIODevice& device, const ExportTable& table)
{
    QByteArray out;
    out.reserve(kChunk + 8192);
    const auto flush = [&]() -> Status {
        if (device.write(out) != out.size())
            return Failure { device.errorString() };
        out.resize(0); // keeps the reserve for the next chunk
        return {};
    };

    out.append(kHead);
    out.append("<tr>");
    const auto& columns = ExportTable::Columns();
    for (int c = 1; c < ExportTable::ColumnCount; ++c) {
        out.append(kHeaderCell);
        out.append(QByteArray::number(columns[static_cast<size_t>(c)].fileWidth));
        out.append('>');
        out.append(Cp1252::fromUnicode(columns[static_cast<size_t>(c)].fileHeader));
        out.append("</td>");
    }
    out.append("</tr>");

    QByteArray scratch;
    for (int row = 0; row < table.rowCount(); ++row) {
        out.append("<tr>");
        for (int c = 1; c < ExportTable::ColumnCount; ++c) {
            out.append(kDataCell);
            appendEscaped(out, table.cellView(row, c, scratch));
            out.append(kCellEnd);
        }
        out.append("</tr>");
        if (out.size() >= kChunk) {
            if (Status flushed = flush(); !flushed)
                return flushed;
        }
    }
    out.append(kEnd);
    return flush();
}

Status ExportWorkbook::Save(const QString& path, const ExportTable& table)
{
    return FileIo::WriteWholeFile(path, [&table](QIODevice& device) { return Write(device, table); });
}
