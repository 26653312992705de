/*
 * Writes command output. JsonWriter streams indented JSON, keeping one flag per open array or
 * object for whether it holds an item yet. jsonQuote, csvField and writeCsvRow quote text,
 * screenText escapes control characters for a terminal, printTable aligns columns, and FdStreamBuf
 * buffers a stream onto a file descriptor. printTable calls its row source twice, first to measure
 * and then to print, so the source must yield the same rows both times.
 */
#include "cli/output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "common/decimal_text.h"
#include "playerfile/regular_file.h"

namespace tav::cli {

JsonWriter::~JsonWriter() { out_ << '\n'; }

// A value right after key() stays on the key's line, and at the top level nothing precedes a
// value. Inside a container a value gets a comma after any earlier item, a line break and two
// spaces per open level, so a second member at depth one is preceded by ",\n  ".
void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (hasItems_.empty()) return;
  if (hasItems_.back()) out_ << ',';
  hasItems_.back() = true;
  out_ << '\n' << std::string(hasItems_.size() * 2, ' ');
}

void JsonWriter::close(char bracket) {
  // An empty container closes on the same line as {} or []; each end must follow a matching begin.
  const bool had = hasItems_.back();
  hasItems_.pop_back();
  if (had) out_ << '\n' << std::string(hasItems_.size() * 2, ' ');
  out_ << bracket;
}

JsonWriter& JsonWriter::beginObject() {
  beforeValue();
  out_ << '{';
  hasItems_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  close('}');
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  beforeValue();
  out_ << '[';
  hasItems_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  beforeValue();
  out_ << jsonQuote(name) << ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  beforeValue();
  out_ << jsonQuote(text);
  return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
  beforeValue();
  out_ << number;
  return *this;
}

JsonWriter& JsonWriter::null() {
  beforeValue();
  out_ << "null";
  return *this;
}

JsonWriter& JsonWriter::decimal(double number, int places) {
  beforeValue();
  out_ << decimalText(number, places);
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  beforeValue();
  out_ << (flag ? "true" : "false");
  return *this;
}

// dump(-1) writes the string compactly on one line, and the false keeps non-ASCII UTF-8 unescaped.
std::string jsonQuote(std::string_view text) {
  // A path may hold bytes that are no UTF-8; they become U+FFFD so that the output stays JSON.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string csvField(std::string_view text) {
  // A comma, quote, CR, LF or a blank at either edge forces quotes, with inner quotes doubled: He
  // said "hi" becomes "He said ""hi""". writeCsvRow always separates fields with a comma.
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

void writeCsvRow(std::ostream& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) out << (i ? "," : "") << csvField(fields[i]);
  out << "\r\n";
}

std::string screenText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned c = static_cast<unsigned char>(text[i]);
    // U+0080..U+009F are controls too (a name byte the code page leaves undefined is one);
    // in UTF-8 they are C2 80..C2 9F.
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    // A C1 pair is consumed as one character and shown by its second byte, so C2 85 becomes \x85;
    // other bytes from 0x80 up pass through as UTF-8.
    if (c1) c = static_cast<unsigned char>(text[++i]);
    if (!c1 && c >= 0x20 && c != 0x7F) {
      out += text[i];
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

namespace {

bool looksNumeric(const std::string& cell) {
  return !cell.empty() && std::all_of(cell.begin() + (cell[0] == '-' ? 1 : 0), cell.end(),
                                      [](char c) { return c >= '0' && c <= '9'; }) &&
         cell != "-";
}

// Width on the terminal: UTF-8 continuation bytes take no column.
std::size_t displayWidth(const std::string& cell) {
  return static_cast<std::size_t>(
      std::count_if(cell.begin(), cell.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// The first pass sizes each column from its header and its screened cells. A column stays numeric
// only while every non-empty cell is an optional minus followed by digits; cells beyond the
// headers are ignored.
void printTable(std::ostream& out, const std::vector<std::string>& headers, const RowSource& rows) {
  std::vector<std::size_t> widths(headers.size(), 0);
  std::vector<bool> numeric(headers.size(), true);
  bool anyRow = false;
  for (std::size_t c = 0; c < headers.size(); ++c) widths[c] = displayWidth(headers[c]);
  rows([&](const std::vector<std::string>& cells) {
    anyRow = true;
    for (std::size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
      const std::string cell = screenText(cells[c]);
      widths[c] = std::max(widths[c], displayWidth(cell));
      if (!cell.empty() && !looksNumeric(cell)) numeric[c] = false;
    }
  });
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t c = 0; c < widths.size(); ++c) {
      const std::string cell = c < cells.size() ? screenText(cells[c]) : "";
      const std::string pad(widths[c] - std::min(widths[c], displayWidth(cell)), ' ');
      if (c) text += "  ";
      // With no rows every column would stay numeric, so anyRow keeps the header left-aligned;
      // trailing blanks are then trimmed from each line.
      text += numeric[c] && anyRow ? pad + cell : cell + pad;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << '\n';
  };
  line(headers);
  rows(line);
}

bool FdStreamBuf::drain() {
  const char* at = pbase();
  bool written = true;
  while (at < pptr()) {
    // A short write advances past what was written and tries the rest. A zero or negative count
    // stops the loop, and the buffer is reset anyway, so the unwritten bytes are dropped.
    const ssize_t n = restartOnSignal([&] { return ::write(fd_, at, static_cast<std::size_t>(pptr() - at)); });
    if (n <= 0) {
      written = false;  // the stream fails; what is left is not tried again
      break;
    }
    at += n;
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return written;
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // An end-of-file argument only flushes; any other character goes into the emptied buffer.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

// Returning -1 on a failed drain lets a flush mark the stream bad.
int FdStreamBuf::sync() { return drain() ? 0 : -1; }

}  // namespace tav::cli
