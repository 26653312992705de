#include "playerfile/name_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"

namespace tav {
namespace {

TEST(NameSearch, AnyPartAnyCaseAccentsOptional) {
  struct Case {
    std::string name1, name2;  // UTF-8, stored as Windows-1252
    std::string typed;
    bool found;
  };
  const std::vector<Case> cases{
      {"JOSE", "MU\u00D1OZ", "munoz", true},             // a plain letter finds its accented forms
      {"JOSE", "MU\u00D1OZ", "MU\u00D1OZ", true},
      {"JOSE", "MUNOZ", "mu\u00F1oz", false},            // an accent typed finds only itself
      {"JOS\u00C9", "BROWN", "jos\u00E9", true},          // in either case
      {"JOS\u00C9", "BROWN", "jose", true},
      {"JOSE", "BROWN", "jos\u00E9", false},
      {"STA\u0160A", "M\u00DCLLER", "stasa mul", true},  // across the blank; š and Ü
      {"STA\u0160A", "M\u00DCLLER", "sta\u0161a", true},  // š at 9A, its capital at 8A
      {"PIERRE", "\u0178VES", "yves", true},               // Ÿ at 9F, beyond Latin-1
      {"PIERRE", "\u0178VES", "\u00FFves", true},
      {"\u00C5SA", "\u00D8STBY", "asa ostby", true},
      {"\u00C6SOP", "X", "aesop", false},                   // Æ stands for no one plain letter
      {"\u00C6SOP", "X", "\u00E6sop", true},
      {"BRIAN", "O'BRIEN", "n o'b", true},
      {"BRIAN", "O'BRIEN", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name1 + " " + c.name2 + " / " + c.typed);
    const auto search = NameSearch::fromUtf8(c.typed);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->matches(fixtures::makeRecord(0, 4, c.name1, c.name2)), c.found);
  }
}

TEST(NameSearch, TextThatNoNameCanHoldIsRefused) {
  EXPECT_FALSE(NameSearch::fromUtf8("\u65E5\u672C"));
  EXPECT_FALSE(NameSearch::fromUtf8("\xC3"));  // not UTF-8
}

}  // namespace
}  // namespace tav
