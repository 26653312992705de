#pragma once
// The change history as tavrolin-cli keeps it: the writing commands record each change
// before they write it.

#include <string>

#include "cli/args.h"
#include "history/history.h"

namespace tav::cli {

// What a writing command hands its changes to before its first write: they are recorded as
// `action` in the league's history. Nothing with --dry-run or --no-history. When the history
// cannot be kept, the command fails (exit 1) with nothing written.
ChangeRecorder recordChange(const ParsedArgs& args, const std::string& path, ChangeAction action);

}  // namespace tav::cli
