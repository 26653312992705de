#include "cli/csv_reader.h"

#include "cli/cli_error.h"

namespace tav::cli {

std::vector<CsvRow> parseCsv(std::string_view text, const std::string& source) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<CsvRow> rows;
  int line = 1;
  std::size_t i = 0;
  auto fail = [&](const std::string& what) -> void { usageError(source + ": line " + std::to_string(line) + ": " + what); };
  while (i < text.size()) {
    CsvRow row{line, {}};
    for (;;) {  // one field per turn
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) fail("a quoted field is not closed");
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\n' && !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
          fail("text follows a closing quote");
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n') {
          if (text[i] == '"') fail("a quote inside a field that does not begin with one");
          if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') break;
            fail("a carriage return without a line feed");
          }
          field += text[i++];
        }
      }
      row.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') {
        ++i;
        ++line;
      }
      break;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tav::cli
