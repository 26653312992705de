#pragma once
// The three ways a command prints: JSON for programs, RFC 4180 CSV for spreadsheets and
// aligned tables for people. Texts handed in are UTF-8.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tav::cli {

// Writes one JSON document, indented by two blanks a level. The caller nests
// begin/end calls properly; inside an object every value is preceded by key().
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}
  ~JsonWriter();  // ends the document with a newline

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(std::int64_t number);
  JsonWriter& value(bool flag);
  JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
  JsonWriter& value(std::uint32_t number) { return value(static_cast<std::int64_t>(number)); }

 private:
  void beforeValue();
  void close(char bracket);

  std::ostream& out_;
  std::vector<bool> hasItems_;  // one per open object or array
  bool afterKey_ = false;
};

std::string jsonQuote(std::string_view text);

// One CSV field, quoted when it holds a comma, a quote, a line break or an edge blank.
std::string csvField(std::string_view text);
// One CSV record ended by CRLF, as RFC 4180 asks.
void writeCsvRow(std::ostream& out, const std::vector<std::string>& fields);

// Text for a terminal: control characters (which a name may hold) written as escapes such
// as \n and \x85, so that they neither break lines nor move the cursor.
std::string screenText(std::string_view text);

// Columns padded to their widest cell; numbers stand right-aligned. Cells go through screenText.
class Table {
 public:
  explicit Table(std::vector<std::string> headers) : headers_(std::move(headers)) {}
  void addRow(std::vector<std::string> cells);
  void print(std::ostream& out) const;

 private:
  std::vector<std::string> headers_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace tav::cli
