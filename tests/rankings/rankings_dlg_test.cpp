// The Player Ratings dialog driven through Player/Rankings with keys, clicks and focus
// changes, on fixture league files.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <functional>

#include "ui/command_guard.h"
#include "ui/dialog_units.h"
#include "fixtures.h"
#include "playerfile/tavrolin_doc.h"
#include "rankings/rankings_command.h"
#include "rankings/rankings_dlg.h"
#include "scripted_prompter.h"

using namespace tav;

namespace {

// `count` centers on a team, record i rated 30 + i in every slot but with its own number i;
// then a guard and a free-agent center that a CENTER / On Team list never shows.
std::vector<PlayerRecord> centers(int count) {
  std::vector<PlayerRecord> league;
  for (int i = 0; i < count; ++i)
    league.push_back(fixtures::makeRecord(static_cast<std::uint16_t>(i), 0, "P" + std::to_string(i), "X",
                                          static_cast<std::uint8_t>(30 + i)));
  league.push_back(fixtures::makeRecord(static_cast<std::uint16_t>(count), 1, "GUARD", "X", 99));
  auto freeAgent = fixtures::makeRecord(static_cast<std::uint16_t>(count + 1), 0, "FREE", "X", 99);
  fixtures::setStatus(freeAgent, 3);
  league.push_back(freeAgent);
  return league;
}

// Answers from the script; with `boxTakesFocus`, each box takes the focus from the dialog
// while it is up and gives it back, as a real message box does.
struct BoxPrompter : test::ScriptedPrompter {
  bool boxTakesFocus = false;

  ui::MsgAnswer message(const ui::Message& msg) override {
    if (boxTakesFocus) {
      QWidget* window = QApplication::activeWindow();
      QWidget box;
      box.show();
      box.activateWindow();
      if (!QTest::qWaitForWindowActive(&box)) qWarning("the box never became active");
      box.hide();
      if (window) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) qWarning("the dialog never became active again");
      }
    }
    return ScriptedPrompter::message(msg);
  }
};

struct Session {
  fixtures::StateHome state;  // the histories of the ratings written
  fixtures::TempDir dir;
  std::filesystem::path path = dir / "player01.lge";
  CTavrolinDoc doc;
  BoxPrompter prompter;
  QMainWindow owner;

  explicit Session(const std::vector<PlayerRecord>& league) {
    fixtures::writeFile(path, fixtures::leagueBytes(league));
    doc.OpenPlayerFile(path.string());
    owner.menuBar()->addMenu(QStringLiteral("Player"));
    owner.resize(700, 500);
    owner.move(40, 30);
    owner.show();
  }

  // Player/Rankings; `script` drives the dialog while it is up.
  void run(const std::function<void(CRankingsDlg&)>& script) {
    prompter.onDialog = [&](QDialog& d) {
      auto& dlg = dynamic_cast<CRankingsDlg&>(d);
      dlg.activateWindow();
      if (!QTest::qWaitForWindowActive(&dlg)) qWarning("the dialog never became active");
      script(dlg);
      return dlg.result();
    };
    OnPlayerRankings(&owner, doc);
  }

  int stored(std::size_t record, int slot) const {
    return fixtures::readFile(path)[record * kRecordSize + kRatingOffset + static_cast<std::size_t>(slot)];
  }
};

QLineEdit* ratingEdit(CRankingsDlg& dlg, int row) { return dlg.findChild<QLineEdit*>(QString::number(1075 + row)); }
QLineEdit* labelEdit(CRankingsDlg& dlg, int row) { return dlg.findChild<QLineEdit*>(QString::number(1055 + row)); }
QComboBox* list(CRankingsDlg& dlg, int id) { return dlg.findChild<QComboBox*>(QString::number(id)); }
QScrollBar* scrollBar(CRankingsDlg& dlg) { return dlg.findChild<QScrollBar*>(QStringLiteral("1099")); }
QString text(CRankingsDlg& dlg, const char* id) { return dlg.findChild<QLineEdit*>(QString::fromLatin1(id))->text(); }

const QStringList kOneInternalError{QString::fromLatin1(ui::kInternalErrorText)};

QStringList items(QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

QStringList rowLabels(CRankingsDlg& dlg) {
  QStringList out;
  for (int k = 0; k < kVisibleRows; ++k) out << labelEdit(dlg, k)->text();
  return out;
}

QStringList rowRatings(CRankingsDlg& dlg) {
  QStringList out;
  for (int k = 0; k < kVisibleRows; ++k) out << ratingEdit(dlg, k)->text();
  return out;
}

void pressSort(CRankingsDlg& dlg) { QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1011")), Qt::LeftButton); }

// Clicks into the row's rating edit and replaces its text by typing.
void typeRating(CRankingsDlg& dlg, int row, const QString& typed) {
  QLineEdit* edit = ratingEdit(dlg, row);
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, typed);
}

void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

// Tabs to a drop-down list and picks item `index` with the keys.
void choose(CRankingsDlg& dlg, int id, int index) {
  QComboBox* box = list(dlg, id);
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
}

// Where one part of the scroll bar lies: an arrow, the shaft beside the thumb, the thumb.
QRect scrollPart(QScrollBar* sb, QStyle::SubControl part) {
  QStyleOptionSlider opt;
  opt.initFrom(sb);
  opt.subControls = QStyle::SC_All;
  opt.orientation = Qt::Vertical;
  opt.minimum = sb->minimum();
  opt.maximum = sb->maximum();
  opt.sliderPosition = sb->sliderPosition();
  opt.sliderValue = sb->value();
  opt.singleStep = sb->singleStep();
  opt.pageStep = sb->pageStep();
  return sb->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, sb);
}

// One notch of the mouse wheel, down (towards the user) or up, over `over`. The window system
// hands a wheel that a control leaves unused (a disabled name, a rating edit) on to the dialog.
void wheel(CRankingsDlg& dlg, QWidget* over, bool down) {
  QWidget* target = over == scrollBar(dlg) ? over : &dlg;
  const QPointF at = over->mapTo(target, over->rect().center()).toPointF();
  QWheelEvent event(at, target->mapToGlobal(at), {}, {0, down ? -120 : 120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(target, &event);
}

void clickScroll(CRankingsDlg& dlg, QStyle::SubControl part) {
  QScrollBar* sb = scrollBar(dlg);
  QTest::mouseClick(sb, Qt::LeftButton, {}, scrollPart(sb, part).center());
}

}  // namespace

class RankingsDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void gateWithoutPlayerFile();
  void initialState();
  void ratingListFollowsThePosition_data();
  void ratingListFollowsThePosition();
  void ratingSelectionKeptOrDropped();
  void sortShowsTheFirstPage();
  void noMatchAndFewMatches();
  void scrollingAtTheEdges();
  void scrollingBeforeTheFirstSort();
  void thumbDragMovesRowsOnlyOnRelease();
  void typedRatingsShowWhatTheFileHolds();
  void changedTextIsWrittenHoweverItGotThere_data();
  void changedTextIsWrittenHoweverItGotThere();
  void scrollingWritesTheTypedRatingFirst_data();
  void scrollingWritesTheTypedRatingFirst();
  void typedRatingWrittenHoweverTheDialogEnds_data();
  void typedRatingWrittenHoweverTheDialogEnds();
  void sortAfterWriteBackSeesEveryRecord();
  void positionChangeAfterAnotherSlotWritesTheNewSlot();
  void aBlankRatingListNeverSwallowsATypedRating();
  void writeGoesToTheRecordsOwnPlace();
  void untouchedRowsWriteNothing();
  void fileErrorIsReportedAndTheDialogGoesOn();
  void failedWriteIsReportedOnce_data();
  void failedWriteIsReportedOnce();
  void failedSortLeavesRowsAndTheirRecordsTogether();
  void wheelOverTheRowsScrollsThem();
  void dropDownListsScrollWithinTheirHeight();
  void everyRowIsDrawnWhole();
  void cutLabelsShowWholeAsTooltip();
  void namesShowAsWindows1252Text();
};

void RankingsDialogTest::gateWithoutPlayerFile() {
  test::ScriptedPrompter prompter;
  CTavrolinDoc doc;
  QWidget owner;
  OnPlayerRankings(&owner, doc);
  QCOMPARE(prompter.texts(), QStringList{QStringLiteral("No player file open ")});
  QCOMPARE(prompter.messages[0].buttons, ui::MsgButtons::Ok);
  QCOMPARE(prompter.dialogs, 0);
}

void RankingsDialogTest::initialState() {
  Session s(centers(3));
  CRankingsDlg::s_listReady = 1;  // left by an earlier opening
  s.run([&](CRankingsDlg& dlg) {
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Player Ratings"));
    QCOMPARE(dlg.pos(), s.owner.mapToGlobal(QPoint(0, s.owner.menuBar()->height())));
    const QFontMetrics fm(dlg.font());
    QCOMPARE(dlg.size(), tav::ui::dluSize(fm, 347, 193));
    QCOMPARE(CRankingsDlg::s_listReady, 0);
    QCOMPARE(QApplication::focusWidget(), dlg.findChild<QPushButton*>(QStringLiteral("1")));
    QCOMPARE(list(dlg, 1101)->count(), 17);
    QCOMPARE(list(dlg, 1101)->currentText(), QStringLiteral("CENTER"));
    QCOMPARE(list(dlg, 1101)->itemText(16), QStringLiteral("FREE SAFETY"));
    QCOMPARE(list(dlg, 1102)->count(), 17);
    QCOMPARE(list(dlg, 1102)->currentText(), QStringLiteral("POS_RATING"));
    QCOMPARE(list(dlg, 1102)->itemText(16), QStringLiteral("SNAP"));
    QCOMPARE(items(list(dlg, 1103)), (QStringList{"On Team", "Free Agent"}));
    QCOMPARE(list(dlg, 1103)->currentIndex(), 0);
    QCOMPARE(text(dlg, "1001"), QStringLiteral("0"));
    QCOMPARE(text(dlg, "1104"), QStringLiteral("0"));
    QCOMPARE(rowLabels(dlg), QStringList(kVisibleRows, QString()));
    QCOMPARE(scrollBar(dlg)->minimum(), 1);
    QCOMPARE(scrollBar(dlg)->maximum(), 100);
    QCOMPARE(scrollBar(dlg)->value(), 1);
    QVERIFY(!labelEdit(dlg, 0)->isEnabled());
    QVERIFY(ratingEdit(dlg, 19)->isEnabled());
    QVERIFY(!dlg.findChild<QLineEdit*>(QStringLiteral("1001"))->isEnabled());

    // Tab visits the controls in template order, skipping the disabled ones and the scroll bar.
    QStringList visited;
    for (int i = 0; i < 25; ++i) {
      tab();
      visited << QApplication::focusWidget()->objectName();
    }
    QStringList want{"1011"};
    for (int k = 0; k < kVisibleRows; ++k) want << QString::number(1075 + k);
    want << "1101" << "1102" << "1103" << "1";
    QCOMPARE(visited, want);

    // Every control the user can operate is named after its label.
    const QStringList names{"OK", "sort", "Position", "Rating", "Category", "Average", "Median", "Rating row 1", "Rating row 20"};
    for (const QString& name : names) {
      bool found = false;
      for (QWidget* w : dlg.findChildren<QWidget*>()) found = found || w->accessibleName() == name;
      QVERIFY2(found, qPrintable(name));
    }
  });
  QCOMPARE(s.prompter.dialogs, 1);
}

void RankingsDialogTest::ratingListFollowsThePosition_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<QStringList>("lastItems");
  QTest::newRow("CENTER") << 0 << QStringList{"FIGHT_BLOCK", "SNAP"};
  QTest::newRow("TACKLE") << 2 << QStringList{"FIGHT_BLOCK", "SNAP"};
  QTest::newRow("TIGHTEND") << 3 << QStringList{"FIGHT_BLOCK", "ROUTES", "TOUGH YARDS"};
  QTest::newRow("QUARTERBACK") << 4 << QStringList{"FIGHT_BLOCK", "PRESSURE", "READ COVERAGE", "ROLL RIGHT", "ROLL LEFT"};
  QTest::newRow("WIDERECEIVER") << 7 << QStringList{"FIGHT_BLOCK", "ROUTES", "TOUGH YARDS"};
  QTest::newRow("PUNTER") << 8 << QStringList{"FIGHT_BLOCK", "LENGTH", "ACCURACY", "HANGTIME", "RELEASE"};
  QTest::newRow("KICKER") << 9 << QStringList{"FIGHT_BLOCK", "LENGTH", "ACCURACY", "HEIGHT", "ONSIDE"};
  QTest::newRow("DE") << 11 << QStringList{"FIGHT_BLOCK", "MAN COVER", "ZONE COVER", "INTERCEPT"};
  QTest::newRow("FREE SAFETY") << 16 << QStringList{"FIGHT_BLOCK", "MAN COVER", "ZONE COVER", "INTERCEPT"};
}

void RankingsDialogTest::ratingListFollowsThePosition() {
  QFETCH(int, position);
  QFETCH(QStringList, lastItems);
  Session s(centers(3));
  s.run([&](CRankingsDlg& dlg) {
    choose(dlg, 1101, position);
    QCOMPARE(list(dlg, 1101)->currentIndex(), position);
    const QStringList all = items(list(dlg, 1102));
    QCOMPARE(all.size(), 15 + lastItems.size());
    QCOMPARE(all.mid(15), lastItems);
    QCOMPARE(all.first(), QStringLiteral("POS_RATING"));
    QCOMPARE(list(dlg, 1102)->currentText(), QStringLiteral("POS_RATING"));
    QVERIFY(rowLabels(dlg) == QStringList(kVisibleRows, QString()));
  });
}

void RankingsDialogTest::ratingSelectionKeptOrDropped() {
  Session s(centers(3));
  s.run([&](CRankingsDlg& dlg) {
    choose(dlg, 1102, 5);
    choose(dlg, 1101, 11);  // DE
    QCOMPARE(list(dlg, 1102)->currentText(), QStringLiteral("SPEED"));
    QCOMPARE(dlg.GetState().ratingSel(), 5);

    choose(dlg, 1101, 4);  // QUARTERBACK
    choose(dlg, 1102, 19);
    QCOMPARE(list(dlg, 1102)->currentText(), QStringLiteral("ROLL LEFT"));
    choose(dlg, 1101, 0);  // CENTER: no slot 19, so the rating "sort" ranks by is shown
    QCOMPARE(list(dlg, 1102)->count(), 17);
    QCOMPARE(list(dlg, 1102)->currentText(), QStringLiteral("POS_RATING"));
    QCOMPARE(dlg.GetState().ratingSel(), 19);
    choose(dlg, 1101, 1);  // GUARD: POS_RATING is read now
    QCOMPARE(dlg.GetState().ratingSel(), 0);
    QCOMPARE(list(dlg, 1102)->currentText(), QStringLiteral("POS_RATING"));
  });
}

void RankingsDialogTest::sortShowsTheFirstPage() {
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    QCOMPARE(CRankingsDlg::s_listReady, 1);
    QCOMPARE(dlg.GetState().entryCount(), 25);
    QCOMPARE(dlg.GetState().maxTop(), 6);
    QCOMPARE(scrollBar(dlg)->maximum(), 6);
    QCOMPARE(scrollBar(dlg)->value(), 1);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("1.P24 X"));
    QCOMPARE(ratingEdit(dlg, 0)->text(), QStringLiteral("54"));
    QCOMPARE(labelEdit(dlg, 19)->text(), QStringLiteral("20.P5 X"));
    QCOMPARE(text(dlg, "1001"), QStringLiteral("42"));  // rank 13
    QCOMPARE(text(dlg, "1104"), QStringLiteral("42"));
    // Free agents next: only the free-agent center.
    choose(dlg, 1103, 1);
    pressSort(dlg);
    QCOMPARE(dlg.GetState().entryCount(), 1);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("1.FREE X"));
    QCOMPARE(labelEdit(dlg, 1)->text(), QStringLiteral(" "));
    QCOMPARE(ratingEdit(dlg, 1)->text(), QStringLiteral("0"));
    QCOMPARE(dlg.GetState().maxTop(), -18);
  });
}

void RankingsDialogTest::noMatchAndFewMatches() {
  Session s(centers(5));
  s.run([&](CRankingsDlg& dlg) {
    choose(dlg, 1101, 5);  // RUNNINGBACK: nobody
    pressSort(dlg);
    QCOMPARE(CRankingsDlg::s_listReady, 1);
    QCOMPARE(rowLabels(dlg), QStringList(kVisibleRows, QStringLiteral(" ")));
    QCOMPARE(rowRatings(dlg), QStringList(kVisibleRows, QStringLiteral("0")));
    QCOMPARE(text(dlg, "1001"), QStringLiteral("0"));
    QCOMPARE(text(dlg, "1104"), QStringLiteral("0"));

    choose(dlg, 1101, 0);
    pressSort(dlg);
    QCOMPARE(dlg.GetState().entryCount(), 5);
    const QStringList before = rowLabels(dlg);
    clickScroll(dlg, QStyle::SC_ScrollBarAddLine);
    clickScroll(dlg, QStyle::SC_ScrollBarAddPage);
    QCOMPARE(rowLabels(dlg), before);
    QCOMPARE(dlg.GetState().topRow(), 1);
    // Rows past the count take no typing; the ranked ones write their entries.
    typeRating(dlg, 5, QStringLiteral("90"));
    typeRating(dlg, 4, QStringLiteral("90"));
    tab();
    QCOMPARE(ratingEdit(dlg, 5)->text(), QStringLiteral("0"));
    QCOMPARE(s.stored(0, 0), 90);  // rank 5 is record 0
    for (std::size_t r = 1; r < 5; ++r) QCOMPARE(s.stored(r, 0), 30 + int(r));
  });
}

void RankingsDialogTest::scrollingAtTheEdges() {
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    const auto firstRowIsRank = [&](int rank) {
      return labelEdit(dlg, 0)->text().startsWith(QString::number(rank) + ".") && dlg.GetState().topRow() == rank &&
             scrollBar(dlg)->value() == rank;
    };
    clickScroll(dlg, QStyle::SC_ScrollBarSubLine);
    QVERIFY(firstRowIsRank(1));
    clickScroll(dlg, QStyle::SC_ScrollBarAddPage);
    QVERIFY(firstRowIsRank(6));
    QCOMPARE(labelEdit(dlg, 19)->text(), QStringLiteral("25.P0 X"));
    clickScroll(dlg, QStyle::SC_ScrollBarAddLine);
    QVERIFY(firstRowIsRank(6));
    clickScroll(dlg, QStyle::SC_ScrollBarSubLine);
    QVERIFY(firstRowIsRank(5));
    clickScroll(dlg, QStyle::SC_ScrollBarSubPage);
    QVERIFY(firstRowIsRank(1));
    clickScroll(dlg, QStyle::SC_ScrollBarAddLine);
    QVERIFY(firstRowIsRank(2));
    QCOMPARE(ratingEdit(dlg, 0)->text(), QStringLiteral("53"));
  });
}

void RankingsDialogTest::scrollingBeforeTheFirstSort() {
  Session s(centers(25));
  const auto before = fixtures::readFile(s.path);
  s.run([&](CRankingsDlg& dlg) {
    QScrollBar* sb = scrollBar(dlg);
    for (int i = 0; i < 12; ++i) clickScroll(dlg, QStyle::SC_ScrollBarAddPage);
    QCOMPARE(sb->value(), 100);
    clickScroll(dlg, QStyle::SC_ScrollBarAddLine);
    QCOMPARE(sb->value(), 100);
    clickScroll(dlg, QStyle::SC_ScrollBarSubPage);
    clickScroll(dlg, QStyle::SC_ScrollBarSubLine);
    QCOMPARE(sb->value(), 89);
    QCOMPARE(rowLabels(dlg), QStringList(kVisibleRows, QString()));
    // Nothing is written for a row that shows no player, so nothing typed stays there.
    typeRating(dlg, 0, QStringLiteral("77"));
    tab();
    QCOMPARE(ratingEdit(dlg, 0)->text(), QString());
  });
  QCOMPARE(fixtures::readFile(s.path), before);
}

void RankingsDialogTest::thumbDragMovesRowsOnlyOnRelease() {
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    QScrollBar* sb = scrollBar(dlg);
    const QPoint start = scrollPart(sb, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(sb, Qt::LeftButton, {}, start);
    QPoint at = start;
    for (int dy = 1; dy < sb->height() && sb->sliderPosition() < 4; ++dy) {
      at = start + QPoint(0, dy);
      QTest::mouseMove(sb, at);
    }
    QCOMPARE(sb->sliderPosition(), 4);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("1.P24 X"));  // the rows wait
    QCOMPARE(dlg.GetState().topRow(), 1);
    QTest::mouseRelease(sb, Qt::LeftButton, {}, at);
    QCOMPARE(sb->value(), 4);
    QCOMPARE(dlg.GetState().topRow(), 4);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("4.P21 X"));
    QCOMPARE(labelEdit(dlg, 19)->text(), QStringLiteral("23.P2 X"));
  });
}

void RankingsDialogTest::typedRatingsShowWhatTheFileHolds() {
  // Row k shows rank k + 1, which is record 24 - k, rated 54 - k. A text without a number
  // writes nothing and gives the row its rating back.
  struct Case {
    QString typed;
    int stored;     // -1: as it was
    QString shown;  // once the row has lost the focus, and when drawn again; empty: as it was
  };
  const std::vector<Case> cases{{"150", 99, "99"}, {"300", 99, "99"}, {"", -1, ""},      {"abc", -1, ""},
                                {"5", 20, "20"},   {"  61", 61, "61"}, {"-5", -1, ""},   {"42abc", 42, "42"},
                                {"70000", 99, "99"}};
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    for (std::size_t k = 0; k < cases.size(); ++k) typeRating(dlg, static_cast<int>(k), cases[k].typed);
    tab();
    const auto orElse = [](const QString& shown, std::size_t k) { return shown.isEmpty() ? QString::number(54 - int(k)) : shown; };
    for (std::size_t k = 0; k < cases.size(); ++k)
      QCOMPARE(ratingEdit(dlg, static_cast<int>(k))->text(), orElse(cases[k].shown, k));
    // Drawn again after a scroll down and back.
    clickScroll(dlg, QStyle::SC_ScrollBarAddLine);
    clickScroll(dlg, QStyle::SC_ScrollBarSubLine);
    for (std::size_t k = 0; k < cases.size(); ++k) {
      QCOMPARE(s.stored(24 - k, 0), cases[k].stored < 0 ? 54 - int(k) : cases[k].stored);
      QCOMPARE(ratingEdit(dlg, static_cast<int>(k))->text(), orElse(cases[k].shown, k));
      QCOMPARE(s.stored(24 - k, 1), 54 - int(k));  // the other slots stay
    }
  });
}

void RankingsDialogTest::changedTextIsWrittenHoweverItGotThere_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("keys") << "keys";
  QTest::newRow("paste") << "paste";
  QTest::newRow("assistive technology") << "accessible";
}

void RankingsDialogTest::changedTextIsWrittenHoweverItGotThere() {
  QFETCH(QString, how);
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    QLineEdit* edit = ratingEdit(dlg, 2);  // rank 3 = record 22
    QTest::mouseClick(edit, Qt::LeftButton);
    if (how == "keys") {
      typeRating(dlg, 2, QStringLiteral("66"));
    } else if (how == "paste") {
      QGuiApplication::clipboard()->setText(QStringLiteral("66"));
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
      QAccessible::queryAccessibleInterface(edit)->setText(QAccessible::Value, QStringLiteral("66"));
    }
    QCOMPARE(edit->text(), QStringLiteral("66"));
    tab();
  });
  QCOMPARE(s.stored(22, 0), 66);
}

void RankingsDialogTest::scrollingWritesTheTypedRatingFirst_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("arrow") << "arrow";
  QTest::newRow("page") << "page";
  QTest::newRow("thumb") << "thumb";
  QTest::newRow("wheel over the rows") << "wheel rows";
  QTest::newRow("wheel over the scroll bar") << "wheel bar";
}

void RankingsDialogTest::scrollingWritesTheTypedRatingFirst() {
  QFETCH(QString, how);
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    typeRating(dlg, 0, QStringLiteral("77"));  // rank 1 = record 24
    if (how == "arrow") clickScroll(dlg, QStyle::SC_ScrollBarAddLine);
    if (how == "page") clickScroll(dlg, QStyle::SC_ScrollBarAddPage);
    if (how == "thumb") clickScroll(dlg, QStyle::SC_ScrollBarSlider);
    if (how == "wheel rows") wheel(dlg, labelEdit(dlg, 3), true);
    if (how == "wheel bar") wheel(dlg, scrollBar(dlg), true);
    QCOMPARE(s.stored(24, 0), 77);
    // The row now shows what its entry holds (rank t is rated 55 - t, but rank 1 took 77);
    // leaving it writes nothing more.
    const auto written = fixtures::readFile(s.path);
    const int top = static_cast<int>(dlg.GetState().topRow());
    QCOMPARE(ratingEdit(dlg, 0)->text(), QString::number(top == 1 ? 77 : 55 - top));
    tab();
    QCOMPARE(fixtures::readFile(s.path), written);
  });
}

void RankingsDialogTest::typedRatingWrittenHoweverTheDialogEnds_data() {
  QTest::addColumn<QString>("ending");
  QTest::addColumn<int>("result");
  QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
  QTest::newRow("Enter") << "enter" << int(QDialog::Accepted);
  QTest::newRow("close box") << "close" << int(QDialog::Rejected);
  QTest::newRow("OK clicked") << "ok" << int(QDialog::Accepted);
}

void RankingsDialogTest::typedRatingWrittenHoweverTheDialogEnds() {
  QFETCH(QString, ending);
  QFETCH(int, result);
  Session s(centers(25));
  int ended = -1;
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    typeRating(dlg, 2, QStringLiteral("77"));
    if (ending == "escape") QTest::keyClick(ratingEdit(dlg, 2), Qt::Key_Escape);
    if (ending == "enter") QTest::keyClick(ratingEdit(dlg, 2), Qt::Key_Return);
    if (ending == "close") dlg.close();
    if (ending == "ok") QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    ended = dlg.result();
  });
  QCOMPARE(ended, result);
  QCOMPARE(s.stored(22, 0), 77);
  QVERIFY(s.prompter.messages.empty());
}

void RankingsDialogTest::sortAfterWriteBackSeesEveryRecord() {
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    clickScroll(dlg, QStyle::SC_ScrollBarAddPage);
    typeRating(dlg, 14, QStringLiteral("90"));  // rank 20 = record 5
    pressSort(dlg);                             // takes the focus first: the rating is written
    QCOMPARE(s.stored(5, 0), 90);
    QCOMPARE(dlg.GetState().entryCount(), 25);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("1.P5 X"));
    QCOMPARE(ratingEdit(dlg, 0)->text(), QStringLiteral("90"));
    typeRating(dlg, 1, QStringLiteral("150"));  // rank 2 = record 24
    pressSort(dlg);
    QCOMPARE(dlg.GetState().entryCount(), 25);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("1.P24 X"));
    QCOMPARE(ratingEdit(dlg, 0)->text(), QStringLiteral("99"));
  });
}

void RankingsDialogTest::positionChangeAfterAnotherSlotWritesTheNewSlot() {
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);       // ranked by POS_RATING
    choose(dlg, 1102, 5);  // SPEED: nothing read yet
    typeRating(dlg, 0, QStringLiteral("70"));
    tab();
    QCOMPARE(s.stored(24, 0), 70);
    choose(dlg, 1101, 1);  // GUARD: SPEED is read now; the list stays
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("1.P24 X"));
    typeRating(dlg, 1, QStringLiteral("71"));
    tab();
    QCOMPARE(s.stored(23, 5), 71);
    QCOMPARE(s.stored(23, 0), 53);
  });
}

// A change of position that drops the rating selected never leaves the Rating list blank:
// it shows the rating that "sort" then ranks by, and a rating typed into that list is written.
void RankingsDialogTest::aBlankRatingListNeverSwallowsATypedRating() {
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    choose(dlg, 1101, 4);
    choose(dlg, 1102, 19);  // ROLL LEFT
    choose(dlg, 1101, 0);   // CENTER has no ROLL LEFT
    QCOMPARE(list(dlg, 1102)->currentText(), QStringLiteral("POS_RATING"));
    pressSort(dlg);
    QCOMPARE(dlg.GetState().ratingSel(), 0);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("1.P24 X"));
    typeRating(dlg, 0, QStringLiteral("77"));
    tab();
    QCOMPARE(s.stored(24, 0), 77);
    QCOMPARE(ratingEdit(dlg, 0)->text(), QStringLiteral("77"));
  });
}

void RankingsDialogTest::writeGoesToTheRecordsOwnPlace() {
  auto league = centers(3);
  fixtures::setNumber(league[2], 0);  // the best center claims record 0's number
  Session s(league);
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("1.P2 X"));
    typeRating(dlg, 0, QStringLiteral("88"));
    tab();
  });
  QCOMPARE(s.stored(2, 0), 88);
  QCOMPARE(s.stored(0, 0), 30);
}

void RankingsDialogTest::untouchedRowsWriteNothing() {
  auto league = centers(25);
  fixtures::setRatingRaw(league[3], 0, 19);  // outside 20..99 as stored
  fixtures::setRatingRaw(league[4], 0, 120);
  Session s(league);
  const auto before = fixtures::readFile(s.path);
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    QTest::mouseClick(ratingEdit(dlg, 0), Qt::LeftButton);
    for (int k = 0; k < kVisibleRows; ++k) tab();
    // SPEED in force after a change of position, while the rows still show POS_RATING.
    choose(dlg, 1102, 5);
    choose(dlg, 1101, 1);
    QCOMPARE(dlg.GetState().ratingSel(), 5);
    QTest::mouseClick(ratingEdit(dlg, 0), Qt::LeftButton);
    for (int k = 0; k < kVisibleRows; ++k) tab();
    QTest::mouseClick(ratingEdit(dlg, 7), Qt::LeftButton);
    QTest::mouseClick(ratingEdit(dlg, 3), Qt::LeftButton);
    clickScroll(dlg, QStyle::SC_ScrollBarAddPage);
    QTest::keyClick(ratingEdit(dlg, 3), Qt::Key_Escape);
  });
  QCOMPARE(fixtures::readFile(s.path), before);
}

void RankingsDialogTest::fileErrorIsReportedAndTheDialogGoesOn() {
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    // Another program cuts the file short: rank 1's record (24) is gone.
    std::filesystem::resize_file(s.path, 10 * kRecordSize);
    typeRating(dlg, 0, QStringLiteral("60"));
    tab();
    QCOMPARE(s.prompter.texts(), kOneInternalError);
    QVERIFY(dlg.isVisible());
    pressSort(dlg);
    QCOMPARE(dlg.GetState().entryCount(), 10);
  });
}

void RankingsDialogTest::failedWriteIsReportedOnce_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Tab") << "tab";
  QTest::newRow("scroll bar") << "scroll bar";
  QTest::newRow("wheel") << "wheel";
  QTest::newRow("Escape") << "escape";
}

void RankingsDialogTest::failedWriteIsReportedOnce() {
  QFETCH(QString, how);
  Session s(centers(25));
  s.prompter.boxTakesFocus = true;
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    // Another program cuts the file short: ranks 1 to 15 lose their records.
    std::filesystem::resize_file(s.path, 10 * kRecordSize);
    typeRating(dlg, 0, QStringLiteral("60"));
    if (how == "tab") tab();
    if (how == "scroll bar") clickScroll(dlg, QStyle::SC_ScrollBarAddLine);
    if (how == "wheel") wheel(dlg, labelEdit(dlg, 3), true);
    if (how == "escape") QTest::keyClick(ratingEdit(dlg, 0), Qt::Key_Escape);
    QCOMPARE(s.prompter.texts(), kOneInternalError);
    // A scroll whose write failed does not move the rows over the typed rating.
    if (how == "scroll bar" || how == "wheel") {
      QCOMPARE(dlg.GetState().topRow(), 1);
      QCOMPARE(ratingEdit(dlg, 0)->text(), QStringLiteral("60"));
    }
  });
}

void RankingsDialogTest::failedSortLeavesRowsAndTheirRecordsTogether() {
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    clickScroll(dlg, QStyle::SC_ScrollBarAddPage);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("6.P19 X"));
    choose(dlg, 1102, 5);  // SPEED and Free Agent for the sort that fails
    choose(dlg, 1103, 1);
    s.doc.GetPlayerFile().close();  // the pass of the next "sort" fails at once
    pressSort(dlg);
    QCOMPARE(s.prompter.texts(), kOneInternalError);
    QVERIFY(s.doc.GetPlayerFile().open(s.path.string()));
    // The rows still show ranks 6 to 25: a rating typed into the first goes to rank 6, in
    // the rating they show.
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("6.P19 X"));
    QCOMPARE(dlg.GetState().ratingSel(), 0);
    QCOMPARE(dlg.GetState().categorySel(), 0);
    typeRating(dlg, 0, QStringLiteral("88"));
    tab();
    QCOMPARE(s.stored(19, 0), 88);
    QCOMPARE(s.stored(19, 5), 49);
    QCOMPARE(s.stored(24, 0), 54);
  });
}

void RankingsDialogTest::wheelOverTheRowsScrollsThem() {
  Session s(centers(25));
  s.run([&](CRankingsDlg& dlg) {
    wheel(dlg, labelEdit(dlg, 3), true);  // before "sort": only the thumb moves
    QCOMPARE(scrollBar(dlg)->value(), 2);
    QCOMPARE(rowLabels(dlg), QStringList(kVisibleRows, QString()));
    pressSort(dlg);
    wheel(dlg, labelEdit(dlg, 3), true);
    wheel(dlg, ratingEdit(dlg, 7), true);
    wheel(dlg, scrollBar(dlg), true);
    QCOMPARE(dlg.GetState().topRow(), 4);
    QCOMPARE(scrollBar(dlg)->value(), 4);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("4.P21 X"));
    wheel(dlg, ratingEdit(dlg, 0), false);
    QCOMPARE(dlg.GetState().topRow(), 3);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("3.P22 X"));
    // The wheel over a drop-down list is no business of the rows.
    wheel(dlg, list(dlg, 1103), true);
    QCOMPARE(dlg.GetState().topRow(), 3);
  });
}

void RankingsDialogTest::dropDownListsScrollWithinTheirHeight() {
  Session s(centers(3));
  s.run([&](CRankingsDlg& dlg) {
    for (int id : {1101, 1102}) {
      QComboBox* box = list(dlg, id);
      box->showPopup();
      QAbstractItemView* view = box->view();
      QVERIFY(QTest::qWaitForWindowExposed(view->window()));
      // A few items at a time, the rest reached with the list's scroll bar.
      QVERIFY2(view->verticalScrollBar()->maximum() > 0, qPrintable(box->objectName()));
      QVERIFY(view->window()->height() < dlg.height() / 2);
      box->hidePopup();
    }
  });
}

// Pixels of `image` that differ clearly from `background`.
QList<QPoint> ink(const QImage& image, QRgb background) {
  QList<QPoint> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qGray(p) - qGray(background)) > 24) out << QPoint(x, y);
    }
  return out;
}

void RankingsDialogTest::everyRowIsDrawnWhole() {
  // Names with letters that reach below the line, on every row; the rows overlap as the
  // template places them, yet each draws in the dialog all that it draws alone.
  std::vector<PlayerRecord> league;
  for (int i = 0; i < kVisibleRows; ++i)
    league.push_back(fixtures::makeRecord(static_cast<std::uint16_t>(i), 0, "JQgjpy", "Quincy", static_cast<std::uint8_t>(30 + i)));
  Session s(league);
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    const QImage whole = dlg.grab().toImage();
    for (int k = 0; k < kVisibleRows; ++k)
      for (QLineEdit* edit : {labelEdit(dlg, k), ratingEdit(dlg, k)}) {
        QCOMPARE(edit->font(), dlg.font());
        const QImage alone = edit->grab().toImage();
        const QImage inDialog = whole.copy(edit->geometry());
        const QRgb background = alone.pixel(alone.width() - 1, alone.height() / 2);
        const QList<QPoint> drawn = ink(alone, background);
        QVERIFY2(!drawn.isEmpty(), qPrintable(edit->objectName()));
        int lost = 0;
        for (const QPoint& p : drawn) lost += inDialog.pixel(p) != alone.pixel(p) ? 1 : 0;
        QVERIFY2(lost == 0, qPrintable(QStringLiteral("%1 loses %2 of %3 pixels").arg(edit->objectName()).arg(lost).arg(drawn.size())));
      }
  });
}

void RankingsDialogTest::cutLabelsShowWholeAsTooltip() {
  std::vector<PlayerRecord> league{fixtures::makeRecord(0, 0, "MAXIMILIAN", "VANDERSTRAATEN-SMITH", 60),
                                   fixtures::makeRecord(1, 0, "BO", "JAY", 50)};
  Session s(league);
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    const QString whole = QStringLiteral("1.MAXIMILIAN VANDERSTRAATEN-SMITH");
    QLineEdit* cut = labelEdit(dlg, 0);
    QCOMPARE(cut->text(), whole);
    QVERIFY(cut->fontMetrics().horizontalAdvance(whole) > cut->width());
    QCOMPARE(cut->toolTip(), whole);
    QCOMPARE(cut->accessibleDescription(), whole);
    for (int k : {1, 2}) {  // a label that fits, a blank row
      QCOMPARE(labelEdit(dlg, k)->toolTip(), QString());
      QCOMPARE(labelEdit(dlg, k)->accessibleDescription(), QString());
    }
    // The tooltip comes up over the name although the name's edit is disabled.
    QHelpEvent help(QEvent::ToolTip, cut->rect().center(), cut->mapToGlobal(cut->rect().center()));
    QApplication::sendEvent(cut, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), whole);
    QToolTip::hideText();
    // A list in which it fits no longer carries it.
    choose(dlg, 1103, 1);
    pressSort(dlg);
    QCOMPARE(cut->toolTip(), QString());
    QCOMPARE(cut->accessibleDescription(), QString());
  });
}

// Names are bytes of the Western Windows code page: 0x92 is a right single quotation mark,
// 0x80 the euro sign; a byte the code page leaves undefined stays its C1 control.
void RankingsDialogTest::namesShowAsWindows1252Text() {
  auto league = centers(2);
  fixtures::setName1Raw(league[1], "O\x92" "BRIEN");
  fixtures::setName2Raw(league[1], "\x80\x9D\xE9");
  Session s(league);
  s.run([&](CRankingsDlg& dlg) {
    pressSort(dlg);
    QCOMPARE(labelEdit(dlg, 0)->text(), QStringLiteral("1.O\u2019BRIEN \u20AC\u009D\u00E9"));
  });
}

QTEST_MAIN(RankingsDialogTest)
#include "rankings_dlg_test.moc"
