/*
 * Splits CSV text into rows without copying the text. The constructor refuses UTF-16 input, skips
 * a UTF-8 byte-order mark and fixes the separator from the first row. Each next() call resumes at
 * the offset where the last one stopped and keeps a running line number for messages. A malformed
 * field ends reading with a usage error naming the source and the line.
 */
#include "cli/csv_reader.h"

#include "cli/cli_error.h"

namespace tav::cli {

namespace {

// Ties fall to the comma: semicolons need more than commas and at least as many as tabs, and tabs
// need more than both. "a;b;c,d" has 2 semicolons and 1 comma, so it gives ';'; empty text gives
// ','.
char firstRowSeparator(std::string_view text) {
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

}  // namespace

CsvReader::CsvReader(std::string_view text, std::string source) : text_(text), source_(std::move(source)) {
  if (text_.substr(0, 2) == "\xFF\xFE" || text_.substr(0, 2) == "\xFE\xFF")
    usageError(source_ + ": is UTF-16 text; save it as CSV in UTF-8 (or as the export wrote it)");
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
  separator_ = firstRowSeparator(text_);
}

bool CsvReader::next(CsvRow& row) {
  auto fail = [&](const std::string& what) -> void { usageError(source_ + ": line " + std::to_string(line_) + ": " + what); };
  const std::string_view text = text_;
  std::size_t& i = at_;
  // Only the end of the text ends reading, so text that ends in a line feed yields no extra empty
  // row, while a blank line inside it yields a row of one empty field.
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
        // A line break inside quotes is kept in the field but still counted, so the rows after it
        // report their true line.
        if (text[i] == '\n') ++line_;
        field += text[i++];
      }
      if (i < text.size() && text[i] != separator_ && text[i] != '\n' &&
          !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
        fail("text follows a closing quote");
    } else {
      while (i < text.size() && text[i] != separator_ && text[i] != '\n') {
        if (text[i] == '"') fail("a quote inside a field that does not begin with one");
        if (text[i] == '\r') {
          if (i + 1 < text.size() && text[i + 1] == '\n') break;
          fail("a carriage return without a line feed");
        }
        field += text[i++];
      }
    }
    row.fields.push_back(std::move(field));
    if (i < text.size() && text[i] == separator_) {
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
