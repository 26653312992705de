#pragma once
// The three ways a command prints: JSON for programs, RFC 4180 CSV for spreadsheets and
// aligned tables for people. Texts handed in are UTF-8.

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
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
  JsonWriter& null();
  // A number with a fixed count of decimals, such as 56.25.
  JsonWriter& decimal(double number, int places);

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

// The rows of a table, handed one by one to the function given; asked twice, once to
// measure the columns and once to print them, so that no row has to be kept.
using RowSink = std::function<void(const std::vector<std::string>&)>;
using RowSource = std::function<void(const RowSink&)>;

// Columns padded to their widest cell; numbers stand right-aligned. Cells go through screenText.
void printTable(std::ostream& out, const std::vector<std::string>& headers, const RowSource& rows);

// Writes to a file descriptor, which it leaves open: the caller closes it and so learns
// whether the last of the writing reached the file.
class FdStreamBuf : public std::streambuf {
 public:
  explicit FdStreamBuf(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  ~FdStreamBuf() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();

  int fd_;
  std::array<char, 64 * 1024> buffer_;
};

}  // namespace tav::cli
