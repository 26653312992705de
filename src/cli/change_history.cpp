#include "cli/change_history.h"

#include "cli/cli_error.h"
#include "cli/league.h"

namespace tav::cli {

BeforeWrite recordChange(const ParsedArgs& args, const std::string& path, ChangeAction action) {
  if (args.flag("dry-run") || args.flag("no-history")) return {};
  return [record = RecordInHistory(path, kSourceCli, std::move(action))](const ChangeList& changes) {
    try {
      record(changes);
    } catch (const HistoryError& e) {
      fileError(std::string("nothing was written: the change history cannot be kept (") + e.what() +
                "); --no-history writes without it");
    }
  };
}

void forEachNamed(LeagueReader& league, const std::vector<tav::RatingChange>& changes, const NamedSink& f) {
  PlayerRecord record;
  bool present = false;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (i == 0 || changes[i].record != changes[i - 1].record) present = league.readAt(changes[i].record, record);
    f(changes[i], present ? &record : nullptr);
  }
}

std::vector<std::string> ratingHeaders() { return {"record", "name", "position", "rating", "old", "new"}; }

std::vector<std::string> ratingCells(const tav::RatingChange& c, const PlayerRecord* r) {
  return {std::to_string(c.record),
          r ? name1Utf8(*r) + ' ' + name2Utf8(*r) : "",
          r ? positionName(*r) : "",
          r ? slotName(*r, c.slot) : exportSlotName(c.slot),
          std::to_string(c.oldValue),
          std::to_string(c.newValue)};
}

void writeRating(JsonWriter& json, const tav::RatingChange& c, const PlayerRecord* r) {
  const auto cells = ratingCells(c, r);
  json.key("record").value(c.record);
  json.key("slot").value(int{c.slot});
  json.key("name").value(cells[1]);
  json.key("position").value(cells[2]);
  json.key("rating").value(cells[3]);
  json.key("old").value(int{c.oldValue});
  json.key("new").value(int{c.newValue});
}

}  // namespace tav::cli
