// The Statistics dialog driven through Player/Statistics with keys and clicks, its figures
// and chart held against tavrolin-cli stats on the same league.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "cli_in_process.h"
#include "fixtures.h"
#include "league_session.h"
#include "playerfile/player_facts.h"
#include "playerfile/tavrolin_doc.h"
#include "rankings/rankings_command.h"
#include "rankings/statistics_dlg.h"
#include "scripted_prompter.h"

using namespace tav;

namespace {

// Opens the dialog through the OnPlayerStatistics command over a league file written from
// `league`; the tests use the session's path, dir and prompter.
struct Session : test::LeagueSession<StatisticsDialog> {
  explicit Session(const std::vector<PlayerRecord>& league) : LeagueSession(OnPlayerStatistics, league) {}
};

// Finds a drop-down by its accessible name, the same name a screen reader announces; null when no
// list has it.
QComboBox* list(StatisticsDialog& dialog, const char* name) {
  for (auto* box : dialog.findChildren<QComboBox*>())
    if (box->accessibleName() == QLatin1String(name)) return box;
  return nullptr;
}

// Picks item `index` of a drop-down list with the keys, as a user who tabbed to it would.
void choose(StatisticsDialog& dialog, const char* name, int index) {
  // Home first, so `index` Down presses land on item `index` whatever was selected before.
  QComboBox* box = list(dialog, name);
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
}

QString field(StatisticsDialog& dialog, const char* name) {
  for (auto* edit : dialog.findChildren<QLineEdit*>())
    if (edit->accessibleName() == QLatin1String(name)) return edit->text();
  // A missing field yields a marker text instead of a crash, so the comparison shows which name
  // had no field.
  return QStringLiteral("(no field)");
}

QTableWidget* byPosition(StatisticsDialog& dialog) { return dialog.findChild<QTableWidget*>(); }

QPushButton* button(StatisticsDialog& dialog, const QString& text) {
  for (auto* b : dialog.findChildren<QPushButton*>())
    if (b->text().remove(QLatin1Char('&')) == text) return b;
  return nullptr;
}

// A figure of stats' JSON as the dialog writes it: empty where it has none.
QString figure(const nlohmann::json& j, const char* key) {
  const auto& v = j.at(key);
  // A null figure, where stats has no value, compares as empty; floats such as the mean get two
  // decimals and counts and ratings print as integers.
  if (v.is_null()) return {};
  if (v.is_number_float()) return QString::number(v.get<double>(), 'f', 2);
  return QString::number(v.get<long long>());
}

QStringList figures(const nlohmann::json& j) {
  QStringList out;
  // Keys come in the same order as the field names in shownFigures, so the two lists compare
  // element by element.
  for (const char* key : {"count", "min", "q1", "median", "q3", "max", "mean"}) out << figure(j, key);
  return out;
}

QStringList shownFigures(StatisticsDialog& dialog) {
  QStringList out;
  for (const char* name : {"Players", "Minimum", "Q1", "Median", "Q3", "Maximum", "Mean"}) out << field(dialog, name);
  return out;
}

// Indexed by the Category list position: 0 On Team, 1 Free Agent, 2 All players, as words for the
// CLI's --category.
const char* const kCategories[] = {"team", "free", "all"};

}  // namespace

class StatisticsDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void figuresAndChartEqualStats_data();
  void figuresAndChartEqualStats();
  void chartFillsItsBackgroundInQtSvg();
  void saveChart_data();
  void saveChart();
  void keyboardAndNames();
};

void StatisticsDialogTest::figuresAndChartEqualStats_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<int>("slot");
  QTest::addColumn<int>("category");
  // Columns hold list indexes: the position code, the slot in its Rating list and the Category
  // index; the first row is what the dialog shows on opening.
  QTest::newRow("CENTER by POS_RATING, On Team: as it opens") << 0 << 0 << 0;
  QTest::newRow("WIDERECEIVER by SPEED, All players") << 7 << 5 << 2;
  QTest::newRow("KICKER by LENGTH, Free Agent: with the punters") << 9 << 16 << 1;
  QTest::newRow("FREE SAFETY by INTERCEPT, On Team") << 16 << 18 << 0;
}

void StatisticsDialogTest::figuresAndChartEqualStats() {
  QFETCH(int, position);
  QFETCH(int, slot);
  QFETCH(int, category);
  auto league = fixtures::sampleLeague(1000, 4);
  // Stored values outside 20..99 get buckets of their own.
  for (auto [record, value] : {std::pair{0, 5}, {1, 200}}) {
    fixtures::setPosition(league[record], static_cast<std::uint8_t>(position));
    fixtures::setRatingRaw(league[record], slot, static_cast<std::uint8_t>(value));
  }
  Session s(league);
  const std::vector<std::string> args{"stats", s.path.string(), "--rating", std::to_string(slot), "--category",
                                      kCategories[category]};
  const auto withPosition = [&](std::vector<std::string> more) {
    more.insert(more.begin(), args.begin(), args.end());
    more.insert(more.end(), {"--position", std::to_string(position)});
    return more;
  };
  const auto one = test::runCliInProcess(withPosition({"--format", "json"}));
  QCOMPARE(one.status, 0);
  const auto svg = test::runCliInProcess(withPosition({"--format", "svg"}));
  auto everyArgs = args;
  // Naming the rating instead of giving its slot makes stats report every position whose list
  // holds that name, which the by-position table must match row for row.
  everyArgs[3] = ratingName(position, slot);  // by its name: every position that has it
  everyArgs.insert(everyArgs.end(), {"--by-position", "--format", "json"});
  const auto every = test::runCliInProcess(everyArgs);
  QCOMPARE(every.status, 0);

  s.run([&](StatisticsDialog& dialog) {
    choose(dialog, "Position", position);
    choose(dialog, "Rating", slot);
    choose(dialog, "Category", category);
    QCOMPARE(shownFigures(dialog), figures(one.json()));
    // The chart text must equal the CLI's SVG output byte for byte.
    QCOMPARE(dialog.chartSvg().toStdString(), svg.out);

    const auto rows = every.json().at("positions");
    QTableWidget* table = byPosition(dialog);
    QCOMPARE(table->rowCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < table->rowCount(); ++r) {
      const auto& row = rows[static_cast<std::size_t>(r)];
      QStringList shown, expected{QString::fromStdString(row.at("position")), QString::fromStdString(row.at("rating"))};
      // The table shows '-' where stats has no figure.
      for (const QString& f : figures(row)) expected << (f.isEmpty() ? QStringLiteral("-") : f);
      // The expected row has nine cells, position, rating and seven figures, so any other column
      // count makes the lists differ.
      for (int c = 0; c < table->columnCount(); ++c) shown << table->item(r, c)->text();
      QCOMPARE(shown, expected);
    }
  });
}

void StatisticsDialogTest::chartFillsItsBackgroundInQtSvg() {
  // The chart is drawn on screen by Qt Svg: its white ground must cover it all, also in the
  // far corner, or the chart's grey labels stand on the dialog's own colours.
  Session s(fixtures::sampleLeague(200, 2));
  s.run([&](StatisticsDialog& dialog) {
    // Rendering on a black image exposes any area the chart's own background leaves uncovered; the
    // pixel two in from the bottom right corner must be white.
    QSvgRenderer renderer(dialog.chartSvg());
    QVERIFY(renderer.isValid());
    QImage image(renderer.defaultSize(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QCOMPARE(image.pixelColor(image.width() - 2, image.height() - 2), QColor(Qt::white));
  });
}

void StatisticsDialogTest::saveChart_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("format");  // what the file holds afterwards, or "" for none
  QTest::addColumn<QStringList>("messages");
  QTest::newRow("svg") << "wr.svg" << "svg" << QStringList{};
  QTest::newRow("PNG in capitals") << "wr.PNG" << "png" << QStringList{};
  QTest::newRow("another extension")
      << "wr.jpg" << "" << QStringList{QStringLiteral("A chart is saved as an SVG or a PNG picture: end the name in .svg or .png.")};
  QTest::newRow("a league's name") << "player01.lge" << ""
                                   << QStringList{QStringLiteral("A chart is saved as an SVG or a PNG picture: end the name in .svg or .png.")};
  QTest::newRow("cancelled") << QString() << "" << QStringList{};
}

void StatisticsDialogTest::saveChart() {
  QFETCH(QString, name);
  QFETCH(QString, format);
  QFETCH(QStringList, messages);
  Session s(fixtures::sampleLeague(300, 1));
  // A cancelled dialog queues a null name, and `target` then points at a file named none that must
  // never appear.
  const auto target = s.dir / (name.isNull() ? "none" : name.toStdString());
  // The scripted prompter answers the single save request with this path.
  s.prompter.saveFiles.push_back(name.isNull() ? QString() : QString::fromStdString(target.string()));
  s.run([&](StatisticsDialog& dialog) {
    // Position 7 with the opening slot 0 makes the offered name wr-pos-rating.svg.
    choose(dialog, "Position", 7);
    QTest::mouseClick(button(dialog, QStringLiteral("Save Chart...")), Qt::LeftButton);
    // Only a name ending in .svg or .png, in any case, is saved; anything else, a league's file
    // name included, gives one message and writes nothing.
    QCOMPARE(s.prompter.texts(), messages);
    QCOMPARE(s.prompter.saveRequests.size(), std::size_t{1});
    // Offered in the league's folder, named for what it shows.
    QCOMPARE(s.prompter.saveRequests.front().initialName,
             QString::fromStdString((s.dir / "wr-pos-rating.svg").string()));
    if (format.isEmpty()) {
      QVERIFY(!std::filesystem::exists(target));
      return;
    }
    const auto bytes = fixtures::readFile(target);
    const QByteArray saved(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    if (format == QLatin1String("svg")) {
      // The saved SVG is exactly the chart text the dialog holds.
      QCOMPARE(saved, dialog.chartSvg());
    } else {
      const QImage image = QImage::fromData(saved, "PNG");
      // A PNG is rendered at 1120 by 600 pixels.
      QCOMPARE(image.size(), QSize(1120, 600));
    }
  });
}

void StatisticsDialogTest::keyboardAndNames() {
  Session s(fixtures::sampleLeague(300, 1));
  s.run([&](StatisticsDialog& dialog) {
    // The lists' labels reach them with Alt and their letter.
    QTest::keyClick(&dialog, Qt::Key_R, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), list(dialog, "Rating"));
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), list(dialog, "Category"));

    // Tab reaches every control that takes the focus, each named for a screen reader.
    QSet<QWidget*> seen;
    // Stops once focus comes back to a control already seen, closing the Tab cycle, or after 40
    // steps if it never does.
    for (int i = 0; i < 40 && !seen.contains(QApplication::focusWidget()); ++i) {
      QWidget* focus = QApplication::focusWidget();
      seen.insert(focus);
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(focus);
      // Every focused control needs a non-empty accessible name; the class name is printed when
      // one lacks it.
      QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), qPrintable(focus->metaObject()->className()));
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    QVERIFY(seen.contains(button(dialog, QStringLiteral("Save Chart..."))));
    QVERIFY(seen.contains(button(dialog, QStringLiteral("Close"))));
    QVERIFY(seen.contains(list(dialog, "Position")));

    // The by-position view with the keys, then Escape closes.
    auto* views = dialog.findChild<QTabWidget*>();
    views->setFocus(Qt::TabFocusReason);
    // With the tab bar focused, Right switches to the by-position table.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(views->currentWidget(), byPosition(dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Escape rejects the dialog, which either hides it or leaves its result Rejected.
    QVERIFY(!dialog.isVisible() || dialog.result() == QDialog::Rejected);
  });
}

QTEST_MAIN(StatisticsDialogTest)
#include "statistics_dlg_test.moc"
