/*
 * Keeps every value control of the form in one constant table, and each function walks that table
 * instead of naming members. ComputePositionFlags reads the check-box entries. ApplyAdjustments
 * adds each amount whose position mask covers the player to the slot it feeds. PassAction lists
 * the ticked labels and the non-zero amounts. PlanAdjustmentPass reads records in file order and
 * hands each changed player to a sink. RunAdjustmentPass turns that sink into a ChangeWriter plan
 * and writes it, also when a read fails partway.
 */
#include "adjust/core/adjustment.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tav {
namespace {

// Sets bit c for each listed position code; bits({0, 1, 2}) is 0b111, which is 7. Codes must stay
// below 32 for the shift to be defined.
constexpr std::uint32_t bits(std::initializer_list<int> codes) {
  std::uint32_t mask = 0;
  for (int c : codes) mask |= std::uint32_t{1} << c;
  return mask;
}

// One bit for each position code below kPositionCount, so every Amount field of "ALL" reaches
// every player.
constexpr std::uint32_t kEveryPosition = (std::uint32_t{1} << kPositionCount) - 1;
// The group masks use the same codes the box entries below tie to labels: 3, 5, 6 and 7 are TE,
// RB, FB and WR, 4 is QB, 8 is P and 9 is K.
constexpr std::uint32_t kLine = bits({0, 1, 2});
constexpr std::uint32_t kReceivers = bits({3, 5, 6, 7});
constexpr std::uint32_t kQuarterback = bits({4});
constexpr std::uint32_t kPunter = bits({8});
constexpr std::uint32_t kKicker = bits({9});
constexpr std::uint32_t kDefense = bits({10, 11, 12, 13, 14, 15, 16});
// DT and DE take no "Intercept".
constexpr std::uint32_t kDefenseBacks = bits({12, 13, 14, 15, 16});

// A position's check box: its text comes from the position table.
FormField box(int id, std::int16_t PositionChecks::*member, int position) {
  // A check entry fills only its member pointer and position code. Its amount pointer, slot and
  // mask keep their defaults (nullptr, -1 and 0), so loops select entries by kind, never by those
  // fields.
  return FormField{id, FieldKind::Check, positionInfo(position).checkLabel, "Positions to edit", member, position};
}

// An amount entry leaves check at nullptr and position at -1. Its name is the single word that
// PassAction records and that rating lookups accept.
constexpr FormField amount(int id, std::string_view name, std::string_view label, std::string_view group,
                           std::int16_t Amounts::*member, int slot, std::uint32_t positions, bool tacklingRange = false) {
  return FormField{id, FieldKind::Amount, label, group, nullptr, -1, member, slot, positions, tacklingRange, name};
}

using A = Amounts;
using P = PositionChecks;

// The slot does not follow the control number: Rushing (1015) feeds slot 9 and Pass Block (1011)
// feeds slot 11. Slots 16..19 are shared across groups, e.g. slot 16 is Pressure for QB, Routes
// for receivers and Snap for the line. Because the masks of one slot do not overlap, each player
// receives at most one amount per group slot. Tackling is the only entry with tacklingRange set.
const std::array<FormField, kCheckBoxCount + kAmountCount> kFields{{
    box(1010, &P::m_posQB, 4),
    amount(1000, "position-rating", "Position rating", "ALL", &A::m_addPositionRating, 0, kEveryPosition),
    amount(1002, "athletic", "Athletic", "ALL", &A::m_addAthletic, 1, kEveryPosition),
    amount(1003, "fitness", "Fitness", "ALL", &A::m_addFitness, 2, kEveryPosition),
    amount(1004, "injury", "Injury", "ALL", &A::m_addInjury, 3, kEveryPosition),
    amount(1005, "experience", "Experience", "ALL", &A::m_addExperience, 4, kEveryPosition),
    amount(1006, "speed", "Speed", "ALL", &A::m_addSpeed, 5, kEveryPosition),
    amount(1007, "quickness", "Quickness", "ALL", &A::m_addQuickness, 6, kEveryPosition),
    amount(1008, "hands", "Hands", "ALL", &A::m_addHands, 7, kEveryPosition),
    amount(1009, "fumble", "Fumble", "ALL", &A::m_addFumble, 8, kEveryPosition),
    amount(1011, "pass-block", "Pass Block", "ALL", &A::m_addPassBlock, 11, kEveryPosition),
    amount(1012, "run-block", "Run Block", "ALL", &A::m_addRunBlock, 12, kEveryPosition),
    amount(1013, "tackling", "Tackling", "ALL", &A::m_addTackling, 13, kEveryPosition, true),
    amount(1014, "pass-rush", "Pass Rush", "ALL", &A::m_addPassRush, 14, kEveryPosition),
    amount(1015, "rushing", "Rushing", "ALL", &A::m_addRushing, 9, kEveryPosition),
    amount(1016, "passing", "Passing", "ALL", &A::m_addPassing, 10, kEveryPosition),
    amount(1017, "fight-block", "Fight Block", "ALL", &A::m_addFightBlock, 15, kEveryPosition),
    box(1018, &P::m_posRB, 5),
    box(1019, &P::m_posFB, 6),
    box(1020, &P::m_posWR, 7),
    box(1021, &P::m_posC, 0),
    box(1022, &P::m_posG, 1),
    box(1023, &P::m_posT, 2),
    box(1024, &P::m_posTE, 3),
    box(1025, &P::m_posP, 8),
    box(1026, &P::m_posK, 9),
    box(1027, &P::m_posDE, 11),
    box(1028, &P::m_posDT, 10),
    box(1029, &P::m_posMLB, 13),
    box(1030, &P::m_posOLB, 12),
    box(1031, &P::m_posCB, 14),
    box(1032, &P::m_posFS, 16),
    box(1033, &P::m_posSS, 15),
    amount(1034, "pressure", "Pressure", "QB", &A::m_addPressure, 16, kQuarterback),
    amount(1035, "roll-right", "Roll R", "QB", &A::m_addRollRight, 18, kQuarterback),
    amount(1036, "read-coverage", "Read Cvrg", "QB", &A::m_addReadCoverage, 17, kQuarterback),
    amount(1037, "roll-left", "Roll L", "QB", &A::m_addRollLeft, 19, kQuarterback),
    amount(1038, "routes", "Routes", "WR, RB, FB", &A::m_addRoutes, 16, kReceivers),
    amount(1039, "tough-yards", "Tough Yds", "WR, RB, FB", &A::m_addToughYards, 17, kReceivers),
    amount(1040, "snap", "Snap", "OL", &A::m_addSnap, 16, kLine),
    amount(1041, "man-cover", "Man Cover", "All Defensive Players", &A::m_addManCover, 16, kDefense),
    amount(1042, "zone-cover", "Zone Cover", "All Defensive Players", &A::m_addZoneCover, 17, kDefense),
    amount(1043, "intercept", "Intercept", "All Defensive Players", &A::m_addIntercept, 18, kDefenseBacks),
    amount(1044, "kick-length", "Kick Length", "Kicker", &A::m_addKickLength, 16, kKicker),
    amount(1045, "kick-hang-time", "HangT", "Kicker", &A::m_addKickHangTime, 18, kKicker),
    amount(1046, "kick-accuracy", "Kick Accuracy", "Kicker", &A::m_addKickAccuracy, 17, kKicker),
    amount(1047, "onside", "Onside", "Kicker", &A::m_addOnside, 19, kKicker),
    amount(1048, "punt-distance", "Distance", "Punter", &A::m_addPuntDistance, 16, kPunter),
    amount(1049, "punt-hang-time", "HangT", "Punter", &A::m_addPuntHangTime, 18, kPunter),
    amount(1050, "punt-accuracy", "Accuracy", "Punter", &A::m_addPuntAccuracy, 17, kPunter),
    amount(1051, "punt-release", "Release", "Punter", &A::m_addPuntRelease, 19, kPunter),
}};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const FormField> formFields() { return kFields; }

// A linear search over the 51 entries (17 boxes plus 34 amounts). The result points into the
// static table.
const FormField* findFormField(int id) {
  const auto it = std::find_if(kFields.begin(), kFields.end(), [id](const FormField& f) { return f.id == id; });
  return it == kFields.end() ? nullptr : &*it;
}

// Only check entries write, each copying its raw int16 into flags[position]. A value other than 0
// or 1 passes through unchanged, and later code treats only exactly 1 as ticked. Code 17 is never
// written and stays 0 from the value-initialisation.
PositionFlags ComputePositionFlags(const PositionChecks& checks) {
  PositionFlags flags{};
  for (const FormField& f : kFields)
    if (f.kind == FieldKind::Check) flags[static_cast<std::size_t>(f.position)] = checks.*f.check;
  return flags;
}

void ApplyAdjustments(PlayerRecord& record, int position, const Amounts& amounts) {
  if (!isPositionCode(position))
    throw std::out_of_range("position code " + std::to_string(position) + " takes no adjustment");
  // Works on ints so that sums may leave the rating range before holdRating brings them back.
  // Example: 95 plus an amount of 10 gives 105, held to 99.
  std::array<int, kRatingCount> value{};
  for (int s = 0; s < kRatingCount; ++s) value[static_cast<std::size_t>(s)] = record.rating(s);
  for (const FormField& f : kFields)
    if (f.kind == FieldKind::Amount && (f.positions >> position & 1u))
      value[static_cast<std::size_t>(f.slot)] += amounts.*f.amount;
  // Every slot is written back through holdRating, even one no amount reached. A stored rating
  // outside 20..99 therefore changes even when all amounts are 0.
  for (int s = 0; s < kRatingCount; ++s) record.setRating(s, holdRating(value[static_cast<std::size_t>(s)]));
}

ChangeAction PassAction(std::string kind, const PositionFlags& flags, const Amounts& amounts) {
  ChangeAction action;
  action.kind = std::move(kind);
  for (int code = 0; code < kPositionCount; ++code)
    if (flags[static_cast<std::size_t>(code)] == 1) action.positions.emplace_back(positionInfo(code).checkLabel);
  for (const FormField& f : kFields)
    if (f.kind == FieldKind::Amount && amounts.*f.amount != 0) action.amounts.emplace_back(f.name, amounts.*f.amount);
  return action;
}

PassResult PlanAdjustmentPass(LeagueReader& league, const PositionFlags& flags, const Amounts& amounts,
                              const PassRecordSink& each) {
  PassResult result;
  // The count taken at the start is capped at kMaxRecordCount. Records past the cap are neither
  // read nor counted in notReached.
  const std::uint64_t count = std::min<std::uint64_t>(league.recordCount(), kMaxRecordCount);
  PlayerRecord record;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (league.readNext(record) < kRecordSize) {  // shortened under us: nothing left to edit
      // Example: with a count of 1000 and a short read at i = 990, notReached is 10, covering the
      // short record and the nine after it.
      result.notReached = count - i;
      break;
    }
    const int position = record.position();
    // Records with no valid position code, or with an unticked position, are skipped without
    // counting.
    if (!isPositionCode(position) || flags[static_cast<std::size_t>(position)] != 1) continue;
    // The count covers every reached player of a ticked position, including those whose ratings
    // come out unchanged.
    ++result.edited;
    PlayerRecord adjusted = record;
    ApplyAdjustments(adjusted, position, amounts);
    // The index is the record's place in file order, starting from 0.
    if (adjusted != record) each(static_cast<std::uint32_t>(i), record, adjusted);
  }
  return result;
}

PassResult RunAdjustmentPass(PlayerFile& file, const PositionFlags& flags, const Amounts& amounts,
                             const ChangeRecorder& recorder, const PassRecordSink& each) {
  ChangeWriter writer(file, recorder);
  PassResult result;
  try {
    result = PlanAdjustmentPass(writer.league(), flags, amounts,
                                [&](std::uint32_t index, const PlayerRecord& before, const PlayerRecord& after) {
                                  writer.plan(index, before, after);
                                  // `each` defaults to an empty std::function, so it is called
                                  // only when one was given.
                                  if (each) each(index, before, after);
                                });
  } catch (const FileError&) {
    writer.write();  // as far as the league could be read, the pass is made
    throw;
  }
  writer.write();
  return result;
}

}  // namespace tav
