#pragma once

#include <string>
#include <string_view>
#include <vector>

// One record of a CSV file cut into its values, on bytes as they were read: values
// separated by one byte, quoted with doubled quotes inside, records ended by LF, CR LF or CR.

// The values of a record's first `capacity` columns, and how many line breaks each held. A
// value is a view into the bytes read, or into `copies` when its quotes had to be taken out.
struct CsvRow {
    std::vector<std::string_view> values;
    std::vector<std::string> copies;
    std::vector<int> breaks;
    int count = 0; // values the record has, the ones past capacity included

    explicit CsvRow(int capacity)
        : values(static_cast<size_t>(capacity))
        , copies(static_cast<size_t>(capacity))
        , breaks(static_cast<size_t>(capacity))
    {
    }
    int capacity() const { return static_cast<int>(values.size()); }
};

enum class CsvParse { Record, NeedMore, OpenQuote };

// Parses the record at the start of [begin, end) into `row` and sets `next` past it.
// `atEnd` tells that no more bytes follow; without it, a record that may go on past `end`
// asks for more bytes. A line break inside a quoted value is kept as one blank.
CsvParse ParseCsvRecord(const char* begin, const char* end, bool atEnd, char separator, CsvRow& row, const char*& next);
