#pragma once
// Finding players by name: any part of "name1 name2", in any case, and a plain letter also
// finds its accented forms ("munoz" finds MUÑOZ). An accented letter typed finds only
// itself, in either case, so that a user who types the accent gets what he typed.

#include <optional>
#include <string>
#include <string_view>

#include "playerfile/player_record.h"

namespace tav {

// A letter of the code page in capitals: the Latin-1 letters, and the few that Windows-1252
// puts at 0x80..0x9F (š, œ, ž, ÿ).
char upperCodePage(char c);

class NameSearch {
 public:
  // Nothing when `text` holds a character that no name can hold (names are Windows-1252).
  static std::optional<NameSearch> fromUtf8(std::string_view text);

  bool matches(const PlayerRecord& record) const;
  // `name` as bytes of the code page.
  bool matchesName(std::string_view name) const;

 private:
  explicit NameSearch(std::string key) : key_(std::move(key)) {}
  std::string key_;  // in capitals, bytes of the code page
};

}  // namespace tav
