#pragma once
// What File/Open does with the file once one has been chosen: the team-file refusal and
// the question before the league's default file. Window-free so that every front end
// applies the same rules.

#include <functional>
#include <string>
#include <string_view>

#include "playerfile/tavrolin_doc.h"

namespace tav {

inline constexpr std::string_view kDefaultPlayerFileTitle = "DEFPLYRS.LGE";
inline constexpr std::string_view kAskDefaultFileText = "Are you sure you want to edit default league player file?";
inline constexpr std::string_view kTeamFileText = "Pick a playerxx.lge file not a teamxx.lge file ";

// From the mildest to the strictest.
enum class TitleRule { Open, AskFirst, RefuseTeamFile };

// Case matters: "DEFPLYRS.LGE" asks, "defplyrs.lge" does not; "T..." is refused, "t..." is not.
TitleRule classifyTitle(std::string_view title);

// The file name without its directories.
std::string fileTitle(std::string_view path);

// The file that `path` finally leads to through symbolic links; `path` itself when it
// leads to no file.
std::string finalPath(const std::string& path);

// The title rules for a chosen file, applied both to its title as chosen and to the title
// of the file it finally leads to, so that a link cannot carry a team file or the default
// file past them; the stricter answer counts, a refusal before the question.
TitleRule classifyChosenFile(const std::string& path, std::string_view title);

struct OpenPrompts {
  std::function<bool()> confirmDefaultFile;  // true for Yes
  std::function<void()> tellTeamFile;
  // Hears why the file could not be opened ("Permission denied"); may be left unset.
  std::function<void(const std::string& why)> tellCannotOpen;
};

// Opens `path` into doc (which the caller has already closed) and applies the title
// rules to the chosen file. A file that cannot be opened leaves no file open; the title
// rules then have nothing to act on, and only tellCannotOpen hears of it.
void openChosenPlayerFile(CTavrolinDoc& doc, const std::string& path, std::string_view title,
                          const OpenPrompts& prompts);

}  // namespace tav
