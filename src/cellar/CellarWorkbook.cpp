/*
 * Writes the cellar rows to an .xlsx workbook with libxlsxwriter. The workbook goes to the
 * temporary file of a FileReplacement, and commit is reached only when no write failed, closing
 * succeeded and the file is not empty. Each write's status passes through `note`, which keeps the
 * first failure while writing goes on. Once created, the workbook is closed on every path. Headers
 * gives the eleven headings in the same column order that Save writes.
 */
#include "cellar/CellarWorkbook.h"

#include "base/FileIo.h"
#include "storage/WineRecord.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <xlsxwriter.h>

namespace
{

// Characters XML cannot carry become spaces; the library escapes &, < and > itself.
QByteArray CellText(const QString& text)
{
    // Every control character below 0x20 except tab and newline becomes a space, so a carriage
    // return inside a note turns into a blank.
    QString clean = text;
    for (QChar& c : clean)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return clean.toUtf8();
}

QString LibraryFailure(const QString& path, lxw_error error)
{
    // errno is read at once, before building strings can change it. The system's reason is added
    // only when it is set.
    const int system = errno;
    QString description = path + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(error));
    if (system != 0)
        description += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(system)) + QLatin1Char(')');
    return description;
}

} // namespace

namespace CellarWorkbook
{

// Built once on first use. The eleven headings match columns 0 to 10 in Save and the eleven
// entries of its width table.
const QStringList& Headers()
{
    // The card's fields under their headings in the card export; then the cellar's own columns.
    static const QStringList headers { QStringLiteral("Scheda"),        FieldHeading(Field::Nome),
                                       FieldHeading(Field::Produttore), FieldHeading(Field::Annata),
                                       FieldHeading(Field::Colore),     FieldHeading(Field::Regione),
                                       QStringLiteral("Bottiglie"),     QStringLiteral("Posizioni"),
                                       QStringLiteral("Da bere dal"),   QStringLiteral("Da bere entro il"),
                                       QStringLiteral("Valore (€)") };
    return headers;
}

Status Save(const QString& path, const QList<CellarRow>& rows)
{
    // Everything below writes to the replacement's temporary path; the file at `path` changes only
    // through commit.
    FileReplacement file(path);
    if (Status opened = file.open(); !opened)
        return opened;
    // The library puts its scratch files beside the temporary file. The buffer stays alive until
    // Save returns, past workbook_close.
    QByteArray scratchFolder = QFile::encodeName(QFileInfo(file.temporaryPath()).absolutePath());
    const QByteArray target = QFile::encodeName(file.temporaryPath());
    lxw_workbook_options options {};
    options.tmpdir = scratchFolder.data();
    // Cleared so that the message after a failed workbook_new_opt carries this call's own system
    // error.
    errno = 0;
    lxw_workbook* workbook = workbook_new_opt(target.constData(), &options);
    if (!workbook)
        return Failure { path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)) };
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, SheetName.toUtf8().constData());
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* text = workbook_add_format(workbook);
    // Cells written as strings carry the Text number format ("@").
    format_set_num_format(text, "@");
    lxw_format* money = workbook_add_format(workbook);
    // Money has two decimals and thousands separators; the totals row uses the same format in
    // bold.
    format_set_num_format(money, "#,##0.00");
    lxw_format* boldMoney = workbook_add_format(workbook);
    format_set_bold(boldMoney);
    format_set_num_format(boldMoney, "#,##0.00");

    lxw_error error = LXW_NO_ERROR;
    // Only the first failure is kept, so the report names the original cause and not what followed
    // from it.
    const auto note = [&error](lxw_error result) {
        if (error == LXW_NO_ERROR)
            error = result;
    };
    // Column widths in character units for columns 0–10.
    const double widths[] = { 8, 30, 24, 8, 10, 16, 10, 34, 12, 14, 12 };
    for (lxw_col_t c = 0; c < std::size(widths); ++c)
        note(worksheet_set_column(sheet, c, c, widths[c], nullptr));
    for (lxw_col_t c = 0; c < Headers().size(); ++c)
        note(worksheet_write_string(sheet, 0, c, Headers()[c].toUtf8().constData(), bold));
    // The heading row stays visible while the sheet scrolls.
    worksheet_freeze_panes(sheet, 1, 0);

    // Data starts at zero-based row 1, under the headings.
    lxw_row_t r = 1;
    int bottles = 0;
    qint64 value = 0;
    // Empty texts are skipped, so those cells stay blank instead of holding empty strings.
    const auto string = [&](lxw_col_t c, const QString& s) {
        if (!s.isEmpty())
            note(worksheet_write_string(sheet, r, c, CellText(s).constData(), text));
    };
    for (const CellarRow& row : rows) {
        note(worksheet_write_number(sheet, r, 0, row.position, nullptr));
        string(1, row.name);
        string(2, row.producer);
        string(3, row.vintage);
        string(4, row.colour);
        string(5, row.region);
        note(worksheet_write_number(sheet, r, 6, row.cellar.bottles, nullptr));
        string(7, row.cellar.locationText());
        // A year of 0 means none was given and the cell stays blank; the same goes for a value of
        // 0.
        if (row.cellar.fromYear)
            note(worksheet_write_number(sheet, r, 8, row.cellar.fromYear, nullptr));
        if (row.cellar.toYear)
            note(worksheet_write_number(sheet, r, 9, row.cellar.toYear, nullptr));
        if (row.cellar.valueCents())
            note(worksheet_write_number(sheet, r, 10, double(row.cellar.valueCents()) / 100.0, money));
        bottles += row.cellar.bottles;
        value += row.cellar.valueCents();
        ++r;
    }
    // The totals row comes right after the last wine. With no rows it lands on row 1 with 0
    // bottles and 0.00.
    note(worksheet_write_string(sheet, r, 1, "Totale", bold));
    note(worksheet_write_number(sheet, r, 6, bottles, bold));
    note(worksheet_write_number(sheet, r, 10, double(value) / 100.0, boldMoney));
    if (error != LXW_NO_ERROR) {
        // Closed even after a failure so the workbook is released. commit is not reached, so the
        // target file stays as it was.
        workbook_close(workbook);
        return Failure { LibraryFailure(path, error) };
    }
    errno = 0;
    // Closing writes the file out; errno is cleared so any system reason reported belongs to this
    // step.
    if (const lxw_error closed = workbook_close(workbook); closed != LXW_NO_ERROR)
        return Failure { LibraryFailure(path, closed) };
    // The library does not look at every write of its own: the file must hold what it should.
    if (QFileInfo(file.temporaryPath()).size() == 0)
        return Failure { path + QStringLiteral(": il file scritto è vuoto") };
    // Only now is the file at `path` replaced by the finished workbook.
    return file.commit();
}

} // namespace CellarWorkbook
