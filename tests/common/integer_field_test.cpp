/*
 * Checks how integer fields are read from text. A table of texts gives each one either the value
 * `readIntegerField` must return or a refusal with the plain message. Further tests give explicit
 * bounds: an out-of-range number is refused with a message naming the bounds, but keeps its value,
 * and `parseIntegerField` takes the same syntax over a wider range.
 */
#include "common/integer_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tav {
namespace {

struct IntegerCase {
  std::string text;
  std::optional<int> value;  // nothing: refused with "Please enter an integer."
};

class IntegerRule : public ::testing::TestWithParam<IntegerCase> {};

// A case with a value must come back ok and equal to that value; a case without one must have no
// value at all and carry the plain message.
TEST_P(IntegerRule, ReadsOrRefuses) {
  const IntegerCase& c = GetParam();
  const IntegerRead read = readIntegerField(c.text);
  if (c.value) {
    ASSERT_TRUE(read.ok()) << '"' << c.text << '"';
    EXPECT_EQ(*read.value, *c.value);
  } else {
    EXPECT_FALSE(read.value) << '"' << c.text << '"';
    EXPECT_EQ(read.message, "Please enter an integer.");
  }
}

// The table shows the syntax: blanks and tabs are allowed around the number but a newline is not,
// and leading zeros are fine. A sign is allowed except on zero. Without bounds, the range is
// -32768 to 32767. The 63-character limit counts blanks too: 62 blanks plus "5" is 63 and is read,
// while 62 blanks plus "12" is 64 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerRule,
    ::testing::Values(IntegerCase{"12", 12}, IntegerCase{" 12 ", 12}, IntegerCase{"\t 12\t", 12},
                      IntegerCase{"+12", 12}, IntegerCase{"-12", -12}, IntegerCase{"007", 7},
                      IntegerCase{"0", 0}, IntegerCase{"00", 0}, IntegerCase{" 0 ", 0},
                      IntegerCase{"32767", 32767}, IntegerCase{"-32768", -32768},
                      IntegerCase{"0000000000000000000000000032767", 32767},
                      // A field holds 63 characters; a longer text is refused, never cut.
                      IntegerCase{std::string(62, ' ') + "5", 5},
                      IntegerCase{std::string(62, ' ') + "12", std::nullopt},
                      IntegerCase{"5" + std::string(62, ' ') + "x", std::nullopt},
                      IntegerCase{"5" + std::string(63, ' '), std::nullopt},
                      IntegerCase{"12a", std::nullopt}, IntegerCase{"1 2", std::nullopt},
                      IntegerCase{"- 5", std::nullopt}, IntegerCase{"0x10", std::nullopt},
                      IntegerCase{"32768", std::nullopt}, IntegerCase{"-32769", std::nullopt},
                      IntegerCase{"99999999999999999999999999", std::nullopt},
                      IntegerCase{"-0", std::nullopt}, IntegerCase{"+0", std::nullopt},
                      IntegerCase{"-00", std::nullopt}, IntegerCase{"", std::nullopt},
                      IntegerCase{"   ", std::nullopt}, IntegerCase{"-", std::nullopt},
                      IntegerCase{"+-5", std::nullopt}, IntegerCase{"\n5", std::nullopt},
                      IntegerCase{"1.5", std::nullopt}, IntegerCase{"1e3", std::nullopt}));

TEST(IntegerRange, TacklingBoundsAndMessage) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Both bounds are inclusive, so -99 and 99 pass and -100 and 100 fail; each text is its own
  // expected value via `std::stoi`.
  for (const Case c : {Case{"-99", true}, Case{"99", true}, Case{"0", true}, Case{"-100", false}, Case{"100", false},
                       Case{"500", false}}) {
    const IntegerRead read = readIntegerField(c.text, -99, 99);
    EXPECT_EQ(read.ok(), c.ok) << c.text;
    ASSERT_TRUE(read.value) << "an out-of-range integer keeps its value";
    EXPECT_EQ(*read.value, std::stoi(c.text));
    if (!c.ok) {
      EXPECT_EQ(read.message, "Please enter an integer between -99 and 99.");
    }
  }
  // Text that is not an integer at all gets the plain message, not the range one.
  EXPECT_EQ(readIntegerField("x", -99, 99).message, "Please enter an integer.");
}

TEST(IntegerRange, WideFieldTakesTheSameSyntax) {
  // One past the wide upper bound gives no value, and "-0" stays refused even though zero lies
  // within 0..10.
  EXPECT_EQ(parseIntegerField(" 40000 ", 0, 4'294'967'295LL), 40000);
  EXPECT_EQ(parseIntegerField("4294967295", 0, 4'294'967'295LL), 4'294'967'295LL);
  EXPECT_FALSE(parseIntegerField("4294967296", 0, 4'294'967'295LL));
  EXPECT_FALSE(parseIntegerField("-0", 0, 10));
}

}  // namespace
}  // namespace tav
