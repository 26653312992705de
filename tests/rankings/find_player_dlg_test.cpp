// The Find Player dialog driven through Player/Find Player with keys and clicks: its matches
// held against tavrolin-cli show --name, its card against show, and a rating typed on the
// card written by Player Ratings' rules and recorded in the history.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>

#include "cli_in_process.h"
#include "fixtures.h"
#include "history/history.h"
#include "league_session.h"
#include "playerfile/player_facts.h"
#include "playerfile/tavrolin_doc.h"
#include "rankings/find_player_dlg.h"
#include "rankings/rankings_command.h"
#include "scripted_prompter.h"

using namespace tav;

namespace {

// Slot index of the rating the typed-rating tests work on. It is the byte at kRatingOffset + 5
// within a record, and the sixth rating field on the card.
constexpr int kSpeed = 5;

// Opens the league with OnPlayerFind as the command, so run() drives a FindPlayerDialog. With
// readOnly set, LeagueSession installs RefusedOpen while the document opens the file.
struct Session : test::LeagueSession<FindPlayerDialog> {
  explicit Session(const std::vector<PlayerRecord>& league, bool readOnly = false)
      : LeagueSession(OnPlayerFind, league, readOnly) {}

  // Reads the byte from the file on disk, not through the document, so a value seen here was
  // really written. For example, record 7, slot 5 reads byte 7 * kRecordSize + kRatingOffset + 5.
  int stored(std::uint32_t record, int slot) const {
    return fixtures::readFile(path)[record * kRecordSize + kRatingOffset + static_cast<std::size_t>(slot)];
  }
  // Counts the entries in the change history kept for this league path. The tests expect one entry
  // for each accepted typed rating and none for a refused or unreadable one.
  std::size_t recorded() const { return ChangeHistory(path.string()).read().size(); }
};

// Finds the name field by its accessible name rather than by its place, so this also checks that
// the field is named for a screen reader. Returns nullptr when no field is named Name.
QLineEdit* nameField(FindPlayerDialog& dialog) {
  for (auto* edit : dialog.findChildren<QLineEdit*>())
    if (edit->accessibleName() == QLatin1String("Name")) return edit;
  return nullptr;
}

// The card's field of rating `slot`: the fields stand in slot order.
QLineEdit* ratingField(FindPlayerDialog& dialog, int slot) {
  // Gathers every line edit except the name field, in findChildren order.
  QList<QLineEdit*> fields;
  for (auto* edit : dialog.findChildren<QLineEdit*>())
    if (edit != nameField(dialog)) fields << edit;
  // QList::value gives nullptr for a slot past the end instead of failing.
  return fields.value(slot);
}

// Takes the first table view found; the dialog is assumed to hold just one.
QTableView* matches(FindPlayerDialog& dialog) { return dialog.findChild<QTableView*>(); }

// Types `text` into the name field as a user would, over what it held.
void find(FindPlayerDialog& dialog, const QString& text) {
  QLineEdit* name = nameField(dialog);
  // Focus is set first so that the key clicks reach the field as a user's would.
  name->setFocus(Qt::TabFocusReason);
  // Ctrl+A then Delete clears what the field held, so the typed text replaces it rather than
  // adding to it.
  QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(name, Qt::Key_Delete);
  QTest::keyClicks(name, text);
}

// Chooses match `row` with the keys: Return into the list, then down.
void choose(FindPlayerDialog& dialog, int row) {
  // Return in the name field must move focus into the match list. If it does not, QCOMPARE records
  // a failure and returns from this helper.
  QTest::keyClick(nameField(dialog), Qt::Key_Return);
  QCOMPARE(QApplication::focusWidget(), matches(dialog));
  // Home first, so the Down presses count from row 0 whatever row was current.
  QTest::keyClick(matches(dialog), Qt::Key_Home);
  for (int i = 0; i < row; ++i) QTest::keyClick(matches(dialog), Qt::Key_Down);
}

// Types over rating `slot` on the card and leaves the field by `leave`.
void typeRating(FindPlayerDialog& dialog, int slot, const QString& typed, const std::function<void(QLineEdit*)>& leave) {
  QLineEdit* field = ratingField(dialog, slot);
  // The field is reached by a mouse click, as a user would reach it, not by setFocus.
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, typed);
  // `leave` decides how focus leaves the field (Tab, Return, a click elsewhere, Escape or Close).
  // The tests check that the typed rating is written in each case.
  leave(field);
}

std::vector<PlayerRecord> league() {
  // Records 7 and 9 are then rewritten so that both match "munoz". Record 7 stores its accented
  // names as raw bytes, and record 9 is spelled plainly and gets status 9.
  auto players = fixtures::sampleLeague(400, 4);
  fixtures::setName1Raw(players[7], "JOS\xC9");   // JOSÉ, in the league's code page
  fixtures::setName2Raw(players[7], "MU\xD1OZ");  // MUÑOZ
  fixtures::setName1Raw(players[9], "ANA");
  fixtures::setName2Raw(players[9], "MUNOZ");
  fixtures::setStatus(players[9], 9);
  return players;
}

}  // namespace

// Each slot builds its own Session, so every test starts from a freshly written league file in its
// own temporary directory.
class FindPlayerDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void matchesEqualShowName_data();
  void matchesEqualShowName();
  void cardEqualsShow();
  void typedRatingIsWrittenByPlayerRatingsRules_data();
  void typedRatingIsWrittenByPlayerRatingsRules();
  void typedRatingWrittenHoweverTheFieldIsLeft_data();
  void typedRatingWrittenHoweverTheFieldIsLeft();
  void readOnlyLeagueWritesNothing();
  void keyboardAndNames();
};

void FindPlayerDialogTest::matchesEqualShowName_data() {
  QTest::addColumn<QString>("text");
  // "munoz" is expected to find record 7, stored with the accented letter, as well as record 9.
  QTest::newRow("plain letters find the accented") << "munoz";
  // A typed accented letter matches only names holding that letter, so record 9's plain spelling
  // drops out.
  QTest::newRow("an accent typed finds only itself") << QStringLiteral("mu\u00D1");
  // Matches any part of a name in any case, so "Son" must be found inside longer names.
  QTest::newRow("any part, any case") << "Son";
  QTest::newRow("no one") << "zzzq";
  // An empty search lists the whole league, and the count label then reads the full league size.
  QTest::newRow("nothing typed: everyone") << "";
}

void FindPlayerDialogTest::matchesEqualShowName() {
  QFETCH(QString, text);
  Session s(league());
  // The CLI's show --name output in JSON is the oracle. The dialog's list must hold the same
  // players, in the same order, with the same fields.
  const auto shown = test::runCliInProcess({"show", s.path.string(), "--name", text.toStdString(), "--format", "json"});
  const auto players = shown.json().at("players");
  s.run([&](FindPlayerDialog& dialog) {
    // Typing "x" first makes the text really change, so even the empty search is reached by
    // editing rather than from the dialog's opening state.
    find(dialog, QStringLiteral("x"));  // typed anew, not left from the opening
    find(dialog, text);
    QTableView* list = matches(dialog);
    QCOMPARE(list->model()->rowCount(), static_cast<int>(players.size()));
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      const auto& p = players[static_cast<std::size_t>(row)];
      QStringList cells;
      // Reads five columns as display text: record, name, position, number and status.
      for (int column = 0; column < 5; ++column) cells << list->model()->index(row, column).data().toString();
      const QStringList expected{QString::number(p.at("record").get<int>()), QString::fromStdString(p.at("name")),
                                 p.at("position").is_null() ? QString() : QString::fromStdString(p.at("position")),
                                 QString::number(p.at("number").get<int>()),
                                 QString::fromStdString(statusText(p.at("status").get<int>()))};
      QCOMPARE(cells, expected);
    }
    // Singular only for exactly one match; zero matches read "0 players found".
    const QString count = players.size() == 1 ? QStringLiteral("1 player found") : QStringLiteral("%1 players found").arg(players.size());
    // Any label in the dialog with exactly this text passes; where the label sits is not checked.
    QVERIFY(std::ranges::any_of(dialog.findChildren<QLabel*>(), [&](QLabel* l) { return l->text() == count; }));
    // The first match is on the card at once.
    QCOMPARE(dialog.card().loaded(), !players.empty());
  });
}

// The two "munoz" matches are chosen by keys in turn, and the card is compared field by field with
// show --record for each.
void FindPlayerDialogTest::cardEqualsShow() {
  Session s(league());
  s.run([&](FindPlayerDialog& dialog) {
    find(dialog, QStringLiteral("munoz"));
    for (int row : {0, 1}) {
      choose(dialog, row);
      // The record comes from the dialog's own found list, so the CLI is asked about exactly the
      // player the card shows.
      const std::uint32_t record = dialog.found()[static_cast<std::size_t>(row)].record;
      const auto shown = test::runCliInProcess({"show", s.path.string(), "--record", std::to_string(record), "--format", "json"});
      const auto all = shown.json();
      const auto& p = all.at("players").at(0);
      const PlayerFacts& card = dialog.card().facts();
      QCOMPARE(card.record, p.at("record").get<std::uint64_t>());
      QCOMPARE(card.name, p.at("name").get<std::string>());
      QCOMPARE(card.number, p.at("number").get<int>());
      QCOMPARE(card.status, p.at("status").get<int>());
      QCOMPARE(card.rankable, p.at("rankable").get<bool>());
      // The player's name must also appear as a label on the card.
      QVERIFY(std::ranges::any_of(dialog.findChildren<QLabel*>(),
                                  [&](QLabel* l) { return l->text() == QString::fromStdString(card.name); }));
      // Each field shows its rating under the name show gives it, and is named so.
      const auto ratings = p.at("ratings");
      // show must give exactly kRatingCount ratings, one for each card field.
      QCOMPARE(static_cast<int>(ratings.size()), kRatingCount);
      int slot = 0;
      // Pairs each rating, in the order the JSON object yields them, with the next field by slot,
      // checking both the field's accessible name and its text.
      for (const auto& [name, value] : ratings.items()) {
        QLineEdit* field = ratingField(dialog, slot++);
        QCOMPARE(field->accessibleName(), QString::fromStdString(name));
        QCOMPARE(field->text(), QString::number(value.get<int>()));
      }
    }
  });
}

void FindPlayerDialogTest::typedRatingIsWrittenByPlayerRatingsRules_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("stored");  // afterwards; -1: as before
  QTest::addColumn<QString>("shown");  // afterwards; empty: as before
  QTest::newRow("within range") << "71" << 71 << "71";
  // 150 is clamped to the top of the range, 99.
  QTest::newRow("above 99") << "150" << 99 << "99";
  // 70000 goes past 16 bits; reading saturates at 65535, which then clamps to 99.
  QTest::newRow("above 65535") << "70000" << 99 << "99";
  // 5 is raised to the floor of the range, 20.
  QTest::newRow("below 20") << "5" << 20 << "20";
  // The leading space is skipped and digits are read up to the first non-digit, so " 33x" stores
  // 33 and the field then shows just 33.
  QTest::newRow("digits, then more") << " 33x" << 33 << "33";
  // With no leading digit nothing is written or recorded, and the field returns to its former 44.
  QTest::newRow("letters: nothing") << "abc" << -1 << "";
  QTest::newRow("empty: nothing") << "" << -1 << "";
}

void FindPlayerDialogTest::typedRatingIsWrittenByPlayerRatingsRules() {
  QFETCH(QString, typed);
  QFETCH(int, stored);
  QFETCH(QString, shown);
  auto players = league();
  // Slot 5 of record 7 is set to 44, so the unchanged cases can be told apart from any default
  // value.
  fixtures::setRatingRaw(players[7], kSpeed, 44);
  Session s(players);
  // The bytes are taken before the dialog opens. The whole file is compared afterwards, so a stray
  // write anywhere would fail the test.
  const auto before = fixtures::readFile(s.path);
  s.run([&](FindPlayerDialog& dialog) {
    // An accented search that only record 7 matches, so record 7 is on the card at once without
    // being chosen.
    find(dialog, QStringLiteral("jos\u00C9"));
    QCOMPARE(dialog.card().facts().record, 7u);
    // Tab leaves the field, and that is when the typed rating is taken.
    typeRating(dialog, kSpeed, typed, [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Tab); });
    // The field is rewritten with the stored value, or with its former 44 when nothing was
    // accepted.
    QCOMPARE(ratingField(dialog, kSpeed)->text(), shown.isEmpty() ? QStringLiteral("44") : shown);
  });
  auto expected = before;
  // Only byte kRatingOffset + kSpeed of record 7 may differ from the bytes taken before.
  if (stored >= 0) expected[7 * kRecordSize + kRatingOffset + kSpeed] = static_cast<std::uint8_t>(stored);
  QVERIFY(fixtures::readFile(s.path) == expected);  // that one byte, or none
  // One history entry for a write, none when nothing was written.
  QCOMPARE(s.recorded(), std::size_t{stored >= 0 ? 1u : 0u});
  // No message is raised for any of these inputs, the rejected ones included.
  QVERIFY(s.prompter.messages.empty());
}

void FindPlayerDialogTest::typedRatingWrittenHoweverTheFieldIsLeft_data() {
  QTest::addColumn<int>("way");
  QTest::newRow("Return, staying in the field") << 0;
  QTest::newRow("a click on another player") << 1;
  QTest::newRow("Escape, closing the dialog") << 2;
  QTest::newRow("Close") << 3;
}

void FindPlayerDialogTest::typedRatingWrittenHoweverTheFieldIsLeft() {
  QFETCH(int, way);
  Session s(league());
  s.run([&](FindPlayerDialog& dialog) {
    find(dialog, QStringLiteral("munoz"));
    // The final checks read record 7, so the first "munoz" match, the one on the card, must be
    // record 7.
    typeRating(dialog, kSpeed, QStringLiteral("66"), [&](QLineEdit* field) {
      switch (way) {
        case 0:
          // Return commits the rating while the dialog stays open and focus stays in the field.
          QTest::keyClick(field, Qt::Key_Return);
          QVERIFY(dialog.isVisible());
          QCOMPARE(QApplication::focusWidget(), field);
          break;
        case 1: {
          QTableView* list = matches(dialog);
          // Clicks the centre of row 1, column 1, which moves the card to the second match. The
          // rating typed for the first match must still reach the file.
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 1)).center());
          QCOMPARE(dialog.card().facts().record, dialog.found()[1].record);
          break;
        }
        // Escape closes the dialog, and the pending rating must be written rather than dropped.
        case 2: QTest::keyClick(field, Qt::Key_Escape); break;
        default:
          // Finds Close by its text with any mnemonic ampersand removed.
          for (auto* b : dialog.findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("Close")) QTest::mouseClick(b, Qt::LeftButton);
      }
    });
    // Return and the click leave the dialog up; Escape and Close shut it.
    QCOMPARE(dialog.isVisible(), way < 2);
  });
  // However the field was left, the byte on disk is 66 and exactly one history entry was made.
  QCOMPARE(s.stored(7, kSpeed), 66);
  QCOMPARE(s.recorded(), std::size_t{1});
}

void FindPlayerDialogTest::readOnlyLeagueWritesNothing() {
  Session s(league(), true);
  // RefusedOpen made the document open the league for reading only.
  QVERIFY(s.doc.IsReadOnly());
  const auto before = fixtures::readFile(s.path);
  s.run([&](FindPlayerDialog& dialog) {
    find(dialog, QStringLiteral("munoz"));
    // The field's text before typing, which it must show again afterwards.
    const QString was = ratingField(dialog, kSpeed)->text();
    typeRating(dialog, kSpeed, QStringLiteral("66"), [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Tab); });
    QCOMPARE(ratingField(dialog, kSpeed)->text(), was);
  });
  // Exactly one message is shown; it names the league file and says that nothing was written.
  QCOMPARE(s.prompter.texts(), QStringList{QStringLiteral("player02.lge is read-only: nothing was written.")});
  // The file's bytes are unchanged.
  QVERIFY(fixtures::readFile(s.path) == before);
}

void FindPlayerDialogTest::keyboardAndNames() {
  Session s(league());
  s.run([&](FindPlayerDialog& dialog) {
    // The name field holds focus as soon as the dialog opens.
    QCOMPARE(QApplication::focusWidget(), nameField(dialog));
    QTest::keyClicks(nameField(dialog), QStringLiteral("munoz"));
    // Down from the name field also moves into the list, as Return does.
    QTest::keyClick(nameField(dialog), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), matches(dialog));
    // Down inside the list moves the card to the second match straight away.
    QTest::keyClick(matches(dialog), Qt::Key_Down);
    QCOMPARE(dialog.card().facts().record, dialog.found()[1].record);
    // Tab: the list, the twenty ratings, Close, each named for a screen reader.
    QSet<QWidget*> seen;
    // Tabs until focus comes back to a widget already seen, at most 40 times. Each widget reached
    // must have a non-empty accessible name.
    for (int i = 0; i < 40 && !seen.contains(QApplication::focusWidget()); ++i) {
      QWidget* focus = QApplication::focusWidget();
      seen.insert(focus);
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(focus);
      // On failure, the message gives the class of the unnamed widget.
      QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), qPrintable(focus->metaObject()->className()));
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    // The count includes the name field where the cycle started, so no other widget may take part
    // in the Tab order.
    QCOMPARE(seen.size(), 1 + 1 + kRatingCount + 1);
    // Alt+N goes back to the name.
    QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), nameField(dialog));
  });
}

// Creates the QApplication the widgets need and runs each private slot, with its _data slot
// feeding the rows first.
QTEST_MAIN(FindPlayerDialogTest)
#include "find_player_dlg_test.moc"
