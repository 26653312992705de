#include "cli/csv_reader.h"

#include "cli/cli_error.h"

namespace tav::cli {

CsvReader::CsvReader(std::string_view text, std::string source) : text_(text), source_(std::move(source)) {
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
}

bool CsvReader::next(CsvRow& row) {
  auto fail = [&](const std::string& what) -> void { usageError(source_ + ": line " + std::to_string(line_) + ": " + what); };
  const std::string_view text = text_;
  std::size_t& i = at_;
  if (i >= text.size()) return false;
  row = {line_, {}};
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
        if (text[i] == '\n') ++line_;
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
      ++line_;
    }
    return true;
  }
}

}  // namespace tav::cli
