#pragma once
// The bulk adjustment without a window: the amounts and check boxes of the form, which
// control feeds which rating slot, the position flags, and the pass that adds the amounts
// to every player of a ticked position and writes his changed ratings back in place.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "history/history.h"
#include "playerfile/change_writer.h"
#include "playerfile/league.h"
#include "playerfile/player_record.h"

namespace tav {

// The 34 amounts of the form, signed 16-bit, named as the form's members.
struct Amounts {
  std::int16_t m_addPositionRating = 0;
  std::int16_t m_addAthletic = 0;
  std::int16_t m_addFitness = 0;
  std::int16_t m_addInjury = 0;
  std::int16_t m_addExperience = 0;
  std::int16_t m_addSpeed = 0;
  std::int16_t m_addQuickness = 0;
  std::int16_t m_addHands = 0;
  std::int16_t m_addFumble = 0;
  std::int16_t m_addPassBlock = 0;
  std::int16_t m_addRunBlock = 0;
  std::int16_t m_addTackling = 0;
  std::int16_t m_addPassRush = 0;
  std::int16_t m_addRushing = 0;
  std::int16_t m_addPassing = 0;
  std::int16_t m_addFightBlock = 0;
  std::int16_t m_addPressure = 0;
  std::int16_t m_addRollRight = 0;
  std::int16_t m_addReadCoverage = 0;
  std::int16_t m_addRollLeft = 0;
  std::int16_t m_addRoutes = 0;
  std::int16_t m_addToughYards = 0;
  std::int16_t m_addSnap = 0;
  std::int16_t m_addManCover = 0;
  std::int16_t m_addZoneCover = 0;
  std::int16_t m_addIntercept = 0;
  std::int16_t m_addKickLength = 0;
  std::int16_t m_addKickHangTime = 0;
  std::int16_t m_addKickAccuracy = 0;
  std::int16_t m_addOnside = 0;
  std::int16_t m_addPuntDistance = 0;
  std::int16_t m_addPuntHangTime = 0;
  std::int16_t m_addPuntAccuracy = 0;
  std::int16_t m_addPuntRelease = 0;
};

// The 17 position check boxes of the form: 0 clear, 1 ticked.
struct PositionChecks {
  std::int16_t m_posQB = 0;
  std::int16_t m_posRB = 0;
  std::int16_t m_posFB = 0;
  std::int16_t m_posWR = 0;
  std::int16_t m_posC = 0;
  std::int16_t m_posG = 0;
  std::int16_t m_posT = 0;
  std::int16_t m_posTE = 0;
  std::int16_t m_posP = 0;
  std::int16_t m_posK = 0;
  std::int16_t m_posDE = 0;
  std::int16_t m_posDT = 0;
  std::int16_t m_posMLB = 0;
  std::int16_t m_posOLB = 0;
  std::int16_t m_posCB = 0;
  std::int16_t m_posFS = 0;
  std::int16_t m_posSS = 0;
};

// Indexed by position code 0..17; code 17 belongs to no check box and stays 0.
inline constexpr int kPositionFlagCount = 18;
using PositionFlags = std::array<std::int16_t, kPositionFlagCount>;

enum class FieldKind { Check, Amount };

// One control of the form that holds a value.
struct FormField {
  int id;                 // control number, e.g. 1010
  FieldKind kind;
  std::string_view label;     // the check box's text, or the label beside the entry field
  std::string_view groupBox;  // the group box it stands in
  std::int16_t PositionChecks::*check = nullptr;  // check boxes only
  int position = -1;                              // check boxes: the position code they tick
  std::int16_t Amounts::*amount = nullptr;        // amounts only
  int slot = -1;                                  // amounts: the rating slot 0..19 they feed
  std::uint32_t positions = 0;                    // amounts: bit c set when position code c receives it
  bool tacklingRange = false;                     // amounts: checked against -99..99 after reading
  std::string_view name = {};                     // amounts: one word for scripts, e.g. "kick-hang-time"
};

inline constexpr int kCheckBoxCount = 17;
// The range of the Tackling amount, the one amount with a range of its own.
inline constexpr int kTacklingMin = -99;
inline constexpr int kTacklingMax = 99;
inline constexpr int kAmountCount = 34;

// Every value control of the form, in the order in which the form is read (which is not the
// order of the Tab key): QB box, the amounts of "ALL", the other 16 boxes, the group amounts.
std::span<const FormField> formFields();
// nullptr for a number that is no value control.
const FormField* findFormField(int id);

// The check boxes copied into flags by position code.
PositionFlags ComputePositionFlags(const PositionChecks& checks);

// Adds the amounts that reach `position` (0..16, anything else is refused with
// std::out_of_range) to the record's ratings on whole integers, then holds all twenty
// ratings within 20..99. No other byte changes.
void ApplyAdjustments(PlayerRecord& record, int position, const Amounts& amounts);

// The pass as the change history records it: `kind`, the ticked positions by their check
// boxes' labels in the order of their codes, and the amounts that are not 0 by their names
// in the form's reading order.
ChangeAction PassAction(std::string kind, const PositionFlags& flags, const Amounts& amounts);

// What a pass came to.
struct PassResult {
  std::int64_t edited = 0;       // players of a ticked position reached, changed or not
  std::uint64_t notReached = 0;  // records counted at the start that the file no longer held
};

// Hears each player whose ratings the pass changes: his record as read and as adjusted.
using PassRecordSink =
    std::function<void(std::uint32_t index, const PlayerRecord& before, const PlayerRecord& after)>;

// The pass without writing: its plan, and its dry run. Reads every whole record of `league`
// in file order from the first, a block at a time, and hands `each` every player of a ticked
// position whose ratings ApplyAdjustments changes. A record that comes back short (another
// program shortened the file meanwhile) ends it; a FileError ends it too and is passed on.
PassResult PlanAdjustmentPass(LeagueReader& league, const PositionFlags& flags, const Amounts& amounts,
                              const PassRecordSink& each);

// The pass, planned and written through the one write sequence (change_writer.h): the
// league's write lock is held from the first read to the last write and no longer, the plan
// goes to `recorder` (the change history) before anything is written, and a record that
// another program changed since it was planned stops the pass before it is written. A read
// that fails ends the plan at that record; what was planned before it is written all the
// same, and then the error is passed on. Records written before an error stay written. The
// file is left at its start.
PassResult RunAdjustmentPass(PlayerFile& file, const PositionFlags& flags, const Amounts& amounts,
                             const ChangeRecorder& recorder = {}, const PassRecordSink& each = {});

}  // namespace tav
