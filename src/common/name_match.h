#pragma once
// Names a user types for something of the program's (a position, a rating, an option), taken
// in any case and with blanks, "_" and "-" alike, and the nearest of them for a typo.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

// The form in which two names are compared: capitals, blanks around dropped, " " and "-"
// as "_": "read-coverage", "READ COVERAGE" and "Read_Coverage" are one name.
std::string foldName(std::string_view text);

// The candidate nearest to `text` when `text` is likely a typo of it (a few letters off).
std::optional<std::string> nearestName(std::string_view text, const std::vector<std::string>& candidates);

// Names as a message lists them: "CENTER, GUARD, TACKLE".
std::string listedNames(const std::vector<std::string>& names);

// What a name typed by the user stands for, or why it stands for nothing: a sentence that
// follows where the name stood ("option --rating: ", "row 1, column 3: ").
struct NameLookup {
  std::optional<int> found;
  std::string refusal;

  explicit operator bool() const { return found.has_value(); }
  int operator*() const { return *found; }
};

// A name typed as its code, digits alone: the code when it lies within 0..max, else why not.
// Nothing when `text` is no code: then it is a name.
std::optional<NameLookup> lookUpCode(std::string_view text, int max);

}  // namespace tav
