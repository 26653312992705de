#pragma once
// Reads RFC 4180 text as spreadsheets write it: quoted fields with doubled quotes and
// line breaks inside, CRLF or LF line ends, an optional UTF-8 byte-order mark, and fields
// separated by commas, or by semicolons or tabs as spreadsheets save them in many locales.

#include <string>
#include <string_view>
#include <vector>

namespace tav::cli {

struct CsvRow {
  int line;  // where the row begins, counting from 1
  std::vector<std::string> fields;
};

// Row after row, so that only one row's fields are held at a time.
class CsvReader {
 public:
  // `source` names the text in messages; the text must outlive the reader. The separator is
  // the one of ",", ";" and tab that the first row holds most often outside quotes.
  CsvReader(std::string_view text, std::string source);
  char separator() const { return separator_; }
  // The next row; false at the end of the text. Throws a usage error naming the source and
  // the line of the first malformed field.
  bool next(CsvRow& row);

 private:
  std::string_view text_;
  std::string source_;
  std::size_t at_ = 0;
  int line_ = 1;
  char separator_ = ',';
};

}  // namespace tav::cli
