/*
 * Gives a writing command the recorder it must call before its first write, or an empty one under
 * --dry-run or --no-history, and turns a history failure at that call into a file error.
 */
#include "cli/change_history.h"

#include "cli/cli_error.h"

namespace tav::cli {

ChangeRecorder recordChange(const ParsedArgs& args, const std::string& path, ChangeAction action) {
  // accepts() guards --dry-run, which not every command lists. kNoHistory is asked directly, so a
  // caller that does not list it throws logic_error.
  if ((args.accepts(kDryRun) && args.flag(kDryRun)) || args.flag(kNoHistory)) return {};
  ChangeRecorder recorder =
      recordInHistory(path, kSourceCli, std::move(action), {}, [path](const Recorded& r) { tell(r.droppedText(path)); });
  // Any history failure ends the command inside beforeWrite, before any change reaches the file.
  recorder.beforeWrite = [record = std::move(recorder.beforeWrite)](const ChangeList& changes) {
    try {
      record(changes);
    } catch (const HistoryUntrusted& e) {
      fileError(std::string("nothing was written: ") + e.what());
    } catch (const HistoryError& e) {
      fileError(std::string("nothing was written: the change history cannot be kept (") + e.what() +
                "); --no-history writes without it");
    }
  };
  return recorder;
}

}  // namespace tav::cli
