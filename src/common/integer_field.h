#pragma once
// The one rule by which every integer field of the program (the adjustment form, the
// "Players edited" dialog, the command-line tool, ...) turns its text into a number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tav {

inline constexpr const char* kNotAnIntegerText = "Please enter an integer.";
inline constexpr const char* kIntegerRangeText = "Please enter an integer between %1 and %2.";

// A field holds at most 63 characters (UTF-8 text; a character is a code point).
inline constexpr std::size_t kIntegerFieldChars = 63;

// At most 63 characters, a longer text is refused rather than cut; blanks and tabs around an
// optional sign and decimal digits, nothing else; the value must lie within -32768..32767;
// zero only when the number begins with the digit 0 ("0", "00"), so "-0", "+0", an empty
// text and blanks only are refused.
std::optional<std::int16_t> parseIntegerField(std::string_view text);

// The same syntax over a wider range, for a field whose value outgrows 16 bits; the bounds
// must lie within -kIntegerFieldBound..kIntegerFieldBound.
inline constexpr std::int64_t kIntegerFieldBound = 1'000'000'000'000'000;
std::optional<std::int64_t> parseIntegerField(std::string_view text, std::int64_t min, std::int64_t max);

// "Please enter an integer between %1 and %2." with the bounds filled in.
std::string integerRangeMessage(std::int64_t min, std::int64_t max);

// Reading one field: the value when the text is an integer (even when it then fails a range
// check), and the message to show when the read fails (empty when it succeeded).
struct IntegerRead {
  std::optional<std::int16_t> value;
  std::string message;
  bool ok() const { return message.empty(); }
};
IntegerRead readIntegerField(std::string_view text);
// As above, then the range check min..max; the value is kept when only the range fails.
IntegerRead readIntegerField(std::string_view text, int min, int max);

}  // namespace tav
