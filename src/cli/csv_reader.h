#pragma once
// Reads RFC 4180 text as spreadsheets write it: quoted fields with doubled quotes and
// line breaks inside, CRLF or LF line ends, an optional UTF-8 byte-order mark.

#include <string>
#include <string_view>
#include <vector>

namespace tav::cli {

struct CsvRow {
  int line;  // where the row begins, counting from 1
  std::vector<std::string> fields;
};

// Throws a usage error naming `source` and the line of the first malformed field.
std::vector<CsvRow> parseCsv(std::string_view text, const std::string& source);

}  // namespace tav::cli
