#pragma once
// The change history as tavrolin-cli keeps and shows it: the writing commands record each
// change before they write it, and history and undo list the ratings of a change by the
// names the league gives them now (rating_changes.h).

#include <functional>
#include <string>
#include <vector>

#include "cli/args.h"
#include "history/history.h"
#include "playerfile/league.h"

namespace tav::cli {

// What a writing command hands its changes to before its first write: they are recorded as
// `action` in the league's history. Nothing with --dry-run or --no-history. When the history
// cannot be kept, the command fails (exit 1) with nothing written.
ChangeRecorder recordChange(const ParsedArgs& args, const std::string& path, ChangeAction action);

// One rating of a change beside its record as the league holds it now; `record` is null
// when the league no longer holds it.
using NamedSink = std::function<void(const RatingChange&, const PlayerRecord* record)>;
void forEachNamed(LeagueReader& league, const std::vector<RatingChange>& changes, const NamedSink& f);

}  // namespace tav::cli
