#pragma once
// The bulk adjustment without a window: the amounts and check boxes of the form, which
// control feeds which rating slot, the position flags, and the pass that adds the amounts
// to every player of a ticked position and writes him back in place.

#include <array>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "history/history.h"
#include "playerfile/player_file.h"
#include "playerfile/player_record.h"
#include "playerfile/rating_change.h"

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

// Reads every whole record of the file in file order from where it stands (byte 0 between
// commands) and rewrites each player whose position flag is 1 after ApplyAdjustments.
// Returns the number of players edited. A record that comes back short (the file was
// shortened meanwhile) ends the pass, unwritten. A FileError ends it too and is passed on;
// records written before stay written. The file is rewound either way. The league's write
// lock is held for the whole pass, and only for it.
//
// Given `beforeFirstWrite`, the pass first reads the file once to learn its changes and
// hands them over before it writes anything (when it changes any rating), so that they are
// on record before the league changes; then it reads and writes as above. A read that
// fails in that first reading still ends the pass at that record, after the records before
// it have been written. A record that no longer gives the changes handed over (another
// program wrote it in between) ends the pass with a FileError before it is written.
std::int64_t RunAdjustmentPass(PlayerFile& file, const PositionFlags& flags, const Amounts& amounts,
                               const BeforeWrite& beforeFirstWrite = {});

// The same pass over anything with PlayerFile's operations, so that tests can put another
// program's doings between its steps. It takes no lock: the caller holds the write lock.
template <class File>
std::int64_t RunAdjustmentPassOver(File& file, const PositionFlags& flags, const Amounts& amounts,
                                   const BeforeWrite& beforeFirstWrite = {}) {
  struct RewindAtEnd {
    File& file;
    ~RewindAtEnd() {
      if (file.isOpen()) file.rewind();
    }
  } rewindAtEnd{file};
  const auto ticked = [&flags](const PlayerRecord& record) {
    const int position = record.position();
    return isPositionCode(position) && flags[static_cast<std::size_t>(position)] == 1;
  };
  std::uint32_t count = file.recordCount();
  ChangeList planned;
  std::exception_ptr readFailure;
  PlayerRecord record;
  if (beforeFirstWrite) {
    std::uint32_t whole = 0;
    try {
      for (; whole < count; ++whole) {
        if (file.readNext(record) < kRecordSize) break;
        if (!ticked(record)) continue;
        PlayerRecord adjusted = record;
        ApplyAdjustments(adjusted, record.position(), amounts);
        planned.addRecord(whole, record, adjusted);
      }
    } catch (const FileError&) {
      readFailure = std::current_exception();
    }
    file.rewind();
    count = whole;  // the records before a short or failed read are written, as without
    if (!planned.empty()) beforeFirstWrite(planned);
  }
  const bool checking = beforeFirstWrite && planned.complete();
  auto next = planned.changes().begin();
  const auto end = planned.changes().end();
  std::int64_t edited = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (file.readNext(record) < kRecordSize) break;  // shortened under us: nothing left to edit
    const bool edit = ticked(record);
    PlayerRecord adjusted = record;
    if (edit) ApplyAdjustments(adjusted, record.position(), amounts);
    if (checking) {
      // What is written must be what was handed over, record by record.
      bool same = true;
      for (int s = 0; s < kRatingCount && same; ++s) {
        if (record.rating(s) == adjusted.rating(s)) continue;
        same = next != end && *next == RatingChange{i, static_cast<std::uint8_t>(s), record.rating(s), adjusted.rating(s)};
        ++next;
      }
      if (!same || (next != end && next->record == i))
        throw FileError("record " + std::to_string(i) +
                        " was changed by another program while the league was adjusted; it is left as it was");
    }
    if (!edit) continue;
    ++edited;
    file.rewriteLast(adjusted);
  }
  if (readFailure) std::rethrow_exception(readFailure);
  return edited;
}

}  // namespace tav
