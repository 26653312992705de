// "Preview..." beside "Make Changes", driven through the form's real widgets: the list held
// against tavrolin-cli adjust --dry-run on the same league, its "Make Changes" against adjust,
// and a league changed since the preview left alone.

#include <QAccessible>
#include <QLabel>
#include <QTableView>
#include <algorithm>
#include <map>
#include <optional>
#include <QTableView>

#include "adjust/core/adjustment.h"
#include "adjust/preview_dlg.h"
#include "cli_in_process.h"
#include "form_fixture.h"
#include "history/history.h"
#include "refused_open.h"

namespace tav {
namespace {

namespace fx = fixtures;
using test::Bytes;
using test::Form;

// Matches a button by its text with mnemonic ampersands removed, so "&Close" is found as "Close".
// Returns nullptr when no button matches.
QPushButton* button(QDialog& dialog, const QString& text) {
  for (auto* b : dialog.findChildren<QPushButton*>())
    if (b->text().remove(QLatin1Char('&')) == text) return b;
  return nullptr;
}

// Turns each table row into its cells joined by '|'. This is the same shape as the expected rows
// built from the CLI's JSON: record, name, position, rating, old, new.
QStringList rows(QDialog& dialog) {
  const QAbstractItemModel* model = dialog.findChild<QTableView*>()->model();
  QStringList out;
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

QString summary(QDialog& dialog) { return dialog.findChild<QLabel*>()->text(); }

// What the preview is driven by: the form's boxes and fields, and the same as adjust's options.
struct Setting {
  std::vector<int> ticked;
  std::map<int, QString> typed;
  std::vector<std::string> options;
};

// Number of entries in the league's change history.
std::size_t recorded(const std::filesystem::path& league) { return ChangeHistory(league.string()).read().size(); }

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

  static Bytes league() { return fx::leagueBytes(fx::sampleLeague(300, 1), {1, 2, 3}); }

  // The form set as `s`, then "Preview...".
  static void preview(Form& form, const Setting& s) {
    for (int id : s.ticked) form.tick(id);
    for (const auto& [id, text] : s.typed) form.type(id, text);
    QTest::mouseClick(form.view->GetPreviewButton(), Qt::LeftButton);
  }

 private slots:
  void listEqualsAdjustDryRunAndMakeChangesEqualsAdjust_data() {
    QTest::addColumn<int>("setting");
    QTest::newRow("QB and RB: speed up, tackling down") << 0;
    QTest::newRow("every position, nothing typed: ratings held within 20..99") << 1;
    QTest::newRow("kickers and punters: hang time") << 2;
    QTest::newRow("nothing ticked") << 3;
  }
  void listEqualsAdjustDryRunAndMakeChangesEqualsAdjust() {
    QFETCH(int, setting);
    std::vector<int> all = test::allCheckBoxes();
    const Setting settings[] = {
        {{1010, 1018}, {{1006, "3"}, {1013, "-2"}}, {"--positions", "QB,RB", "--speed=3", "--tackling=-2"}},
        {all, {}, {"--positions", "all"}},
        {{1025, 1026}, {{1045, "7"}, {1049, "-9"}}, {"--positions", "P,K", "--kick-hang-time=7", "--punt-hang-time=-9"}},
        {{}, {{1006, "3"}}, {"--positions", "", "--speed=3"}},
    };
    // Each setting pairs the form's input with the CLI options that should equal it. The last
    // setting ticks nothing and passes an empty --positions list.
    const Setting& s = settings[setting];
    const Bytes original = league();
    Form form(&original);
    // The CLI works on a copy of the same bytes, so its write and the form's can be compared byte
    // for byte afterwards.
    const auto copy = form.dir / "copy.lge";
    fx::writeFile(copy, original);
    auto args = std::vector<std::string>{"adjust", copy.string()};
    args.insert(args.end(), s.options.begin(), s.options.end());
    auto dryRun = args;
    // The dry run writes nothing. It reports in JSON the planned changes and the number of players
    // it would edit.
    dryRun.insert(dryRun.end(), {"--dry-run", "--format", "json"});
    const auto planned = test::runCliInProcess(dryRun);
    QCOMPARE(planned.status, 0);
    const auto json = planned.json();

    test::ScriptedPrompter p;
    QString playersEdited;
    // The first dialog is the preview; its "Make Changes" writes the file. The second dialog is
    // "Players edited", which is answered by reading its count and accepting.
    p.onDialog = [&](QDialog& d) {
      if (qobject_cast<PreviewDialog*>(&d)) {
        QStringList expected;
        for (const auto& c : json.at("changes"))
          expected << QStringList{QString::number(c.at("record").get<int>()), QString::fromStdString(c.at("name")),
                                  QString::fromStdString(c.at("position")), QString::fromStdString(c.at("rating")),
                                  QString::number(c.at("old").get<int>()), QString::number(c.at("new").get<int>())}
                          .join(QLatin1Char('|'));
        // QCOMPARE returns from the enclosing function when it fails. Inside a lambda, it leaves
        // only the lambda, so the callback still returns d.result() and the dialog ends.
        [&] { QCOMPARE(rows(d), expected); }();
        const auto edited = json.at("players_edited").get<int>();
        [&] {
          // One change on one player gives "1 rating would change; 1 player would be edited."; any
          // other count takes the plural s.
          QCOMPARE(summary(d), QStringLiteral("%1 rating%2 would change; %3 player%4 would be edited.")
                                   .arg(expected.size())
                                   .arg(expected.size() == 1 ? "" : "s")
                                   .arg(edited)
                                   .arg(edited == 1 ? "" : "s"));
        }();
        QTest::mouseClick(button(d, QStringLiteral("Make Changes")), Qt::LeftButton);
      } else {
        playersEdited = d.findChild<QLineEdit*>(QStringLiteral("1000"))->text();
        d.accept();
      }
      return d.result();
    };
    preview(form, s);
    QCOMPARE(p.dialogs, 2);
    QCOMPARE(playersEdited, QString::number(json.at("players_edited").get<int>()));
    QVERIFY(p.messages.empty());

    // The real adjust runs on the copy only after the form has written, and the two files must
    // match byte for byte.
    QCOMPARE(test::runCliInProcess(args).status, 0);
    QVERIFY(form.file() == fx::readFile(copy));
    // A pass with no changes records nothing; one with changes adds one entry of kind
    // kMakeChangesKind.
    QCOMPARE(recorded(form.path), json.at("changes").empty() ? 0u : 1u);
    const auto history = ChangeHistory(form.path.string()).read();
    if (!history.empty()) QCOMPARE(history.back().action.kind, std::string(kMakeChangesKind));
    // Written as "Make Changes" writes, the form's members hold what it read.
    QCOMPARE(form.view->m_positionFlags, ComputePositionFlags(*form.view));
    // findFormField gives a pointer to the view member behind a control. Each ticked box's member
    // must read 1 after the write.
    for (int id : s.ticked) QCOMPARE((*form.view).*findFormField(id)->check, std::int16_t{1});
  }

  // Close and Escape write nothing, and the members keep what "Make Changes" last read.
  void closeWritesNothing_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Close") << false;
    QTest::newRow("Escape") << true;
  }
  void closeWritesNothing() {
    QFETCH(bool, escape);
    const Bytes original = league();
    Form form(&original);
    test::ScriptedPrompter p;
    p.onDialog = [&](QDialog& d) {
      // The list must hold rows, so closing is tried on a preview that has something to write.
      [&] { QVERIFY(!rows(d).isEmpty()); }();
      if (escape)
        QTest::keyClick(&d, Qt::Key_Escape);
      else
        QTest::mouseClick(button(d, QStringLiteral("Close")), Qt::LeftButton);
      return d.result();
    };
    preview(form, {{1010}, {{1006, "4"}}, {}});
    QCOMPARE(p.dialogs, 1);
    QVERIFY(form.file() == original);
    QCOMPARE(recorded(form.path), 0u);
    // Box 1010 and field 1006 were read only for the preview, so these members keep their starting
    // zeros.
    QCOMPARE(form.view->m_posQB, std::int16_t{0});
    QCOMPARE(form.view->m_addSpeed, std::int16_t{0});
  }

  // Another program writes a listed rating between the preview and its "Make Changes":
  // nothing is written, the user is told, and the list shows the league as it is now, which
  // a second press writes.
  void aLeagueChangedSinceIsLeftAlone() {
    const Bytes original = league();
    Form form(&original);
    test::ScriptedPrompter p;
    QStringList before, after;
    QString changedRow;
    Bytes afterRefusal;
    p.onDialog = [&](QDialog& d) {
      if (!qobject_cast<PreviewDialog*>(&d)) {
        d.accept();
        return d.result();
      }
      before = rows(d);
      // Column 3 holds the rating name. The first SPEED row is the rating that the other program
      // rewrites.
      const auto speed = std::ranges::find_if(before, [](const QString& row) { return row.section(QLatin1Char('|'), 3, 3) == "SPEED"; });
      [&] { QVERIFY(speed != before.end()); }();
      // Column 0 holds the record number. Slot 5 is SPEED, as the rating lookup cases also show.
      const std::size_t record = speed->section(QLatin1Char('|'), 0, 0).toULong();
      Bytes changed = fx::readFile(form.path);
      // Writing 40 makes the file differ from the old value the preview listed. The test later
      // checks that the list did not already show 40 and 45.
      changed[record * kRecordSize + kRatingOffset + 5] = 40;
      fx::writeFile(form.path, changed);
      // This press must notice the changed rating, write nothing and rebuild the list from the
      // file as it is now.
      QTest::mouseClick(button(d, QStringLiteral("Make Changes")), Qt::LeftButton);
      afterRefusal = fx::readFile(form.path);
      [&] { QVERIFY(afterRefusal == changed); }();
      after = rows(d);
      // With 5 typed into field 1006, the rebuilt row must read old 40 and new 45. The iterator
      // into before is still valid, because before is not touched after the search.
      changedRow = speed->section(QLatin1Char('|'), 0, 3) + "|40|45";
      // The second press works from the rebuilt list, so it writes and then opens "Players
      // edited".
      QTest::mouseClick(button(d, QStringLiteral("Make Changes")), Qt::LeftButton);
      return d.result();
    };
    preview(form, {{1010}, {{1006, "5"}}, {}});
    QCOMPARE(p.texts(), QStringList{QStringLiteral("The league has changed since this preview: nothing was written. The "
                                                   "list now shows what Make Changes would write.")});
    QVERIFY(!before.contains(changedRow));
    QVERIFY(after.contains(changedRow));
    QCOMPARE(after.size(), before.size());
    QCOMPARE(p.dialogs, 2);  // the preview, then "Players edited"
    QVERIFY(form.file() != afterRefusal);
    QCOMPARE(recorded(form.path), 1u);
  }

  // The form is read by "Make Changes"' rules before any preview; without a league the gate's
  // message; on a league that can only be read the list shows and its "Make Changes" refuses.
  void theFormAndTheLeagueAreCheckedFirst() {
    {
      const Bytes original = league();
      Form form(&original);
      test::ScriptedPrompter p;
      // Setting the member directly stands in for what an earlier "Make Changes" read.
      form.view->m_addSpeed = 2;
      // 120 in field 1013 is outside -99..99, so reading stops there with a message and no preview
      // opens.
      preview(form, {{1010}, {{1006, "9"}, {1013, "120"}}, {}});
      QCOMPARE(p.texts(), QStringList{QStringLiteral("Please enter an integer between -99 and 99.")});
      QVERIFY(form.field(1013)->hasFocus());
      QCOMPARE(p.dialogs, 0);
      QCOMPARE(form.view->m_addSpeed, std::int16_t{2});  // kept: only the preview read 9
    }
    {
      Form form;
      test::ScriptedPrompter p;
      preview(form, {{1010}, {}, {}});
      QCOMPARE(p.texts(), QStringList{QStringLiteral("You have to open a league first")});
      QCOMPARE(p.dialogs, 0);
    }
    {
      const Bytes original = league();
      // The override is in place only while the form opens the league, so the document ends up
      // read-only, as checked next. Resetting the optional removes the override before anything
      // else runs.
      fx::RefusedOpen refused;
      std::optional<SystemCallsOverride> installed(refused);
      Form form(&original);
      installed.reset();
      QVERIFY(form.doc.IsReadOnly());
      test::ScriptedPrompter p;
      p.onDialog = [&](QDialog& d) {
        [&] { QVERIFY(!rows(d).isEmpty()); }();
        // The preview still opens on a read-only league. Its "Make Changes" is refused with a
        // message, and reject then closes the dialog.
        QTest::mouseClick(button(d, QStringLiteral("Make Changes")), Qt::LeftButton);
        d.reject();
        return d.result();
      };
      preview(form, {{1010}, {{1006, "4"}}, {}});
      QCOMPARE(p.texts(), QStringList{QStringLiteral("player01.lge is read-only: nothing was written.")});
      QVERIFY(form.file() == original);
    }
  }

  // Return writes only from the focused "Make Changes"; elsewhere it closes. Every control
  // that takes the focus is named for a screen reader.
  void keyboardAndNames() {
    const Bytes original = league();
    Form form(&original);
    test::ScriptedPrompter p;
    bool written = false;
    p.onDialog = [&](QDialog& d) {
      if (!qobject_cast<PreviewDialog*>(&d)) {
        written = true;
        d.accept();
        return d.result();
      }
      QWidget* list = d.findChild<QTableView*>();
      [&] {
        QCOMPARE(QApplication::focusWidget(), list);
        QSet<QWidget*> seen;
        // Tab is pressed until a widget repeats, at most ten times, and each stop must have a
        // screen-reader name. Exactly three distinct stops must be found.
        for (int i = 0; i < 10 && !seen.contains(QApplication::focusWidget()); ++i) {
          QWidget* focus = QApplication::focusWidget();
          seen.insert(focus);
          QAccessibleInterface* a = QAccessible::queryAccessibleInterface(focus);
          QVERIFY(a && !a->text(QAccessible::Name).isEmpty());
          QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(seen.size(), 3);
      }();
      // m_addSpeed is still 0 only until a "Make Changes" has read the form, so it tells the first
      // preview from the second.
      if (form.view->m_addSpeed == 0) {  // the first preview: nothing written yet
        button(d, QStringLiteral("Make Changes"))->setFocus();
        // Return on the focused "Make Changes" writes and opens "Players edited", which sets
        // written.
        QTest::keyClick(button(d, QStringLiteral("Make Changes")), Qt::Key_Return);
      } else {
        list->setFocus();
        // Return on the list must close the preview without writing.
        QTest::keyClick(list, Qt::Key_Return);
      }
      return d.result();
    };
    // The button is reached from "Make Changes" with Tab, and pressed with Return.
    form.tick(1010);
    form.type(1006, QStringLiteral("3"));
    form.button()->setFocus();
    // Tab from "Make Changes" must land on the Preview button.
    QTest::keyClick(form.button(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.view->GetPreviewButton());
    QTest::keyClick(form.view->GetPreviewButton(), Qt::Key_Return);
    QVERIFY(written);
    const Bytes once = form.file();
    QVERIFY(once != original);
    written = false;
    // In the second preview, Return lands on the list, so nothing is written and the file stays as
    // the first press left it.
    QTest::keyClick(form.view->GetPreviewButton(), Qt::Key_Return);
    QVERIFY(!written);
    QVERIFY(form.file() == once);
    QCOMPARE(form.view->GetPreviewButton()->accessibleName(), QStringLiteral("Preview"));
  }
};

}  // namespace tav

QTEST_MAIN(tav::PreviewTest)
#include "preview_dlg_test.moc"
