#include "common/name_match.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tav {
namespace {

TEST(FoldName, CaseBlanksUnderscoresAndDashesAlike) {
  for (const auto& [typed, folded] : std::vector<std::pair<std::string, std::string>>{
           {"read-coverage", "READ_COVERAGE"},
           {"READ COVERAGE", "READ_COVERAGE"},
           {" \tRead_Coverage\t ", "READ_COVERAGE"},
           {"slot17", "SLOT17"},
           {"  ", ""},
           {"MÜLLER", "MÜLLER"},  // only ASCII letters change case
       }) {
    EXPECT_EQ(foldName(typed), folded) << typed;
  }
}

TEST(NearestName, OnlyWhatLooksLikeATypo) {
  const std::vector<std::string> ratings{"SPEED", "LENGTH", "READ COVERAGE", "read-coverage", "kick-length", "SLOT5"};
  struct Case {
    std::string typed;
    std::optional<std::string> nearest;
  };
  const std::vector<Case> cases{
      {"sped", "SPEED"},                     // a letter left out
      {"lenght", "LENGTH"},                  // two letters swapped count as one
      {"READ COVERGAE", "READ COVERAGE"},
      {"raed-coverage", "read-coverage"},    // written as the amount options are: their spelling
      {"raed coverage", "READ COVERAGE"},    // and as the Rating list is: its spelling
      {"kick-lenth", "kick-length"},
      {"slt5", "SLOT5"},
      {"velocity", std::nullopt},            // too far from every name
      {"sp", std::nullopt},                  // a short name allows one letter off
  };
  for (const auto& c : cases) EXPECT_EQ(nearestName(c.typed, ratings), c.nearest) << c.typed;
  EXPECT_EQ(nearestName("x", {}), std::nullopt);
}

}  // namespace
}  // namespace tav
