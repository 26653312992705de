#include "common/integer_field.h"

#include <algorithm>
#include <limits>

namespace tav {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Characters, not bytes: continuation bytes of UTF-8 characters are not counted.
std::size_t charCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::optional<std::int64_t> parseIntegerField(std::string_view text, std::int64_t min, std::int64_t max) {
  // Cutting a longer text would read a number the user never typed.
  if (charCount(text) > kIntegerFieldChars) return std::nullopt;
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  std::size_t end = text.size();
  while (end > i && isBlank(text[end - 1])) --end;

  // A zero counts only when written without a sign: "-0" and "+0" are refused.
  const bool startsWithZero = i < end && text[i] == '0';
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == end) return std::nullopt;

  // The magnitude saturates above any bound a field can have, so that a long string of
  // digits cannot wrap round into range.
  constexpr std::int64_t kSaturated = kIntegerFieldBound + 1;
  std::int64_t magnitude = 0;
  for (; i < end; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = std::min(magnitude * 10 + (c - '0'), kSaturated);
  }
  if (magnitude == 0 && !startsWithZero) return std::nullopt;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<std::int16_t> parseIntegerField(std::string_view text) {
  const auto v = parseIntegerField(text, std::numeric_limits<std::int16_t>::min(),
                                   std::numeric_limits<std::int16_t>::max());
  if (!v) return std::nullopt;
  return static_cast<std::int16_t>(*v);
}

std::string integerRangeMessage(std::int64_t min, std::int64_t max) {
  std::string text = kIntegerRangeText;
  text.replace(text.find("%1"), 2, std::to_string(min));
  text.replace(text.find("%2"), 2, std::to_string(max));
  return text;
}

IntegerRead readIntegerField(std::string_view text) {
  IntegerRead read;
  read.value = parseIntegerField(text);
  if (!read.value) read.message = kNotAnIntegerText;
  return read;
}

IntegerRead readIntegerField(std::string_view text, int min, int max) {
  IntegerRead read = readIntegerField(text);
  if (read.ok() && (*read.value < min || *read.value > max)) read.message = integerRangeMessage(min, max);
  return read;
}

}  // namespace tav
