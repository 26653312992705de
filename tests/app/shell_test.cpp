// The main window as the user meets it: start-up, menus, keys, status bar, the
// framework's New and Open, the About box, the dialog colours and the ini file at exit.

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <csignal>

#include "adjust/preview_dlg.h"
#include "adjust/tavrolin_view.h"
#include "app/about_dlg.h"
#include "changes/change_history_window.h"
#include "rankings/find_player_dlg.h"
#include "rankings/rankings_dlg.h"
#include "rankings/statistics_dlg.h"
#include "ui/dialog_units.h"
#include "app/lock_state.h"
#include "scripted_prompter.h"
#include "shell_fixture.h"

using namespace tav;
using tav::test::menuCommand;
using tav::test::Shell;

namespace {
// The title the main frame shows with no league open; the test compares it exactly, so the double
// space after the name and the trailing space are part of what is expected.
const QString kStartTitle = QStringLiteral("Tavrolin  - global league editor ");

// Contrast ratio of two colours as accessibility guidelines define it (1 to 21).
double contrast(const QColor& a, const QColor& b) {
  // Relative luminance: each channel is linearised, then weighted; the three weights add up to 1,
  // so white gives 1 and black gives 0.
  const auto luminance = [](const QColor& c) {
    // Turns a 0-to-1 sRGB channel value into linear light: a straight segment near black, a power
    // curve above the threshold.
    const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
  };
  // Brighter over darker, each plus 0.05, so argument order does not matter: white on black gives
  // 1.05 / 0.05 = 21, and two equal colours give 1.
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a dark desktop theme gives the application: light text on near-black.
QPalette darkDesktop() {
  // Starts from the default palette and sets, for all three colour groups, each role the colour
  // tests below read.
  QPalette p;
  const QColor window(53, 53, 53), base(25, 25, 25), light(230, 230, 230), dim(110, 110, 110);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // The Disabled group gets the dim grey for text, so greyed controls look different from
    // enabled ones under this theme too.
    const bool off = group == QPalette::Disabled;
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::Button, window);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::AlternateBase, window);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
      p.setColor(group, role, off ? dim : light);
    p.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(group, QPalette::HighlightedText, Qt::black);
    p.setColor(group, QPalette::Light, QColor(80, 80, 80));
    p.setColor(group, QPalette::Midlight, QColor(70, 70, 70));
    p.setColor(group, QPalette::Mid, QColor(40, 40, 40));
    p.setColor(group, QPalette::Dark, QColor(20, 20, 20));
    p.setColor(group, QPalette::Shadow, Qt::black);
    p.setColor(group, QPalette::PlaceholderText, dim);
  }
  return p;
}
}

// Each slot builds its own Shell, so each test starts with a fresh temporary config and state home
// and a newly started application.
class ShellTest : public QObject {
  Q_OBJECT
 private slots:
  // Checks the state right after start-up: exact title, placed at the origin, both panes' texts, a
  // toolbar that is shown and has height but holds no actions, no document, and a view sized
  // exactly to its form.
  void startsWithTitleReadyAndEmptyBars() {
    Shell s;
    CMainFrame* f = s.frame();
    QVERIFY(f->isVisible());
    QCOMPARE(f->windowTitle(), kStartTitle);
    QCOMPARE(f->pos(), QPoint(0, 0));
    QCOMPARE(f->GetMessagePane()->text(), QStringLiteral("Ready"));
    QCOMPARE(f->GetLeaguePane()->text(), QStringLiteral("No league open"));
    QVERIFY(f->GetToolBar()->isVisible());
    QVERIFY(f->GetToolBar()->actions().isEmpty());
    QVERIFY(f->GetToolBar()->height() > 0);
    QVERIFY(!s.doc().IsFileOpen());
    QCOMPARE(f->GetView()->size(), f->GetView()->GetFormSize());
  }

  // A large font (or scale factor) makes the form larger than the screen: the window stays
  // within the screen's free area, status bar and all, and the form scrolls.
  void theWindowNeverOpensLargerThanTheScreen() {
    // The application font is saved here and restored after the Shell's block ends, so the tripled
    // font does not leak into later tests.
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSize(before.pointSize() * 3);
    QApplication::setFont(large);
    {
      Shell s;
      CMainFrame* f = s.frame();
      const QRect free = f->screen()->availableGeometry();
      // A precondition: if the form fitted, the size checks below would prove nothing about
      // shrinking to the screen.
      QVERIFY2(f->GetView()->GetFormSize().height() > free.height(), "the form is to be taller than the screen");
      QVERIFY(f->width() <= free.width());
      QVERIFY(f->height() <= free.height());
      QVERIFY(f->statusBar()->isVisible());
      // The status bar's geometry lying inside the frame's rect shows it was not pushed below the
      // window's edge.
      QVERIFY(f->rect().contains(f->statusBar()->geometry()));
      QVERIFY(f->GetView()->verticalScrollBar()->isVisible());
    }
    // Restored only after the inner block has destroyed the Shell, so the whole window lifetime
    // ran under the large font.
    QApplication::setFont(before);
  }

  // Under a doubled font the dialogs that lay themselves out still open within the screen:
  // their chart and lists give way.
  void theLaidOutDialogsOpenWithinTheScreen() {
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSize(before.pointSize() * 2);
    QApplication::setFont(large);
    {
      Shell s;
      const auto league = s.config / "player01.lge";
      // Three hundred players give the chart and lists enough rows to grow beyond the screen if
      // they did not give way.
      fixtures::writeFile(league, fixtures::leagueBytes(fixtures::sampleLeague(300)));
      QVERIFY(s.doc().OpenPlayerFile(league.string()));
      // Every position ticked, so the preview has the most to show.
      PositionFlags all;
      all.fill(1);
      FindPlayerDialog find(s.doc().GetPlayerFile(), s.frame());
      StatisticsDialog statistics(s.doc().GetPlayerFile(), s.frame());
      PreviewDialog preview(s.doc().GetPlayerFile(), all, Amounts{}, s.frame());
      ChangeHistoryWindow history(s.doc(), s.frame());
      // Each dialog is measured against its own screen's free area; its title names the failure.
      for (QDialog* d : std::initializer_list<QDialog*>{&find, &statistics, &preview, &history}) {
        const QSize free = d->screen()->availableGeometry().size();
        QVERIFY2(d->width() <= free.width() && d->height() <= free.height(), qPrintable(d->windowTitle()));
      }
    }
    QApplication::setFont(before);
  }

  // Collects every visible item of each top menu as its text with ampersands, a separator as "-";
  // any added, hidden or reordered visible item changes the list and fails the comparison.
  void menusHoldTheirItemsInOrder() {
    Shell s;
    QStringList seen;
    for (QAction* top : s.frame()->menuBar()->actions()) {
      QStringList items;
      for (QAction* a : top->menu()->actions())
        if (a->isVisible()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
      seen << top->text() + ": " + items.join(QStringLiteral(", "));
    }
    QCOMPARE(seen, (QStringList{"&File: -, &Open, E&xit",
                                "&Player: Rankings, &Find Player..., &Statistics..., -, &Preview..., -, Change &History..., "
                                "&Undo Last Change...",
                                "&Help: &About Tavrolin..."}));
  }

  // Walks the menus by keyboard and checks the message pane shows each highlighted item's prompt,
  // is empty for an item without one, and returns to Ready once menus close.
  void menuItemsShowTheirPromptsWhileHighlighted() {
    Shell s;
    CMainFrame* f = s.frame();
    QTest::keyClick(f, Qt::Key_F, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("&Open"));  // opened by key: first item lit
    QCOMPARE(f->GetMessagePane()->text(), QStringLiteral("open a file"));
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(f->GetMessagePane()->text(), QStringLiteral("Quit the application; prompts to save documents"));
    // Right arrow moves from File to the next top menu, whose first item is lit as it opens by
    // key.
    QTest::keyClick(menu, Qt::Key_Right);  // on to Player: Rankings has no prompt
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("Rankings"));
    QCOMPARE(f->GetMessagePane()->text(), QString());
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(f->GetMessagePane()->text(),
             QStringLiteral("Find players by any part of their name, and change a rating on a player's card"));
    QTest::keyClick(menu, Qt::Key_Right);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(f->GetMessagePane()->text(), QStringLiteral("Display program information, version number and copyright"));
    QTest::keyClick(menu, Qt::Key_Escape);
    // The first Escape closes the popup; the second leaves the menu bar's keyboard mode, after
    // which the pane may update later, hence the waiting comparison.
    QTest::keyClick(f->menuBar(), Qt::Key_Escape);
    QTRY_COMPARE(f->GetMessagePane()->text(), QStringLiteral("Ready"));
  }

  // Indicators 0, 1 and 2 are Caps, Num and Scroll Lock, as the expected texts show.
  void lockIndicatorsFollowTheKeyboard() {
    Shell s;
    CMainFrame* f = s.frame();
    const auto shown = [f] { return QStringList{f->GetIndicator(0)->text(), f->GetIndicator(1)->text(), f->GetIndicator(2)->text()}; };

    // With word from the window system, the panes show what it says.
    ui::LockState state{true, false, true};
    // The query reports (caps on, num off, scroll on); a key press makes the frame read it, giving
    // CAP, blank, SCRL.
    ui::setLockStateQuery([&state] { return std::optional(state); });
    QTest::keyClick(f->windowHandle(), Qt::Key_CapsLock);
    QCOMPARE(shown(), (QStringList{"CAP", "", "SCRL"}));
    // The query now reports only Num Lock on; a window activation alone is enough to make the
    // panes reread it.
    state = {false, true, false};
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(f, &activate);
    QCOMPARE(shown(), (QStringList{"", "NUM", ""}));

    // Without it, each lock key press toggles its pane.
    ui::setLockStateQuery([] { return std::optional<ui::LockState>(); });
    QTest::keyClick(f->windowHandle(), Qt::Key_NumLock);
    QTest::keyClick(f->windowHandle(), Qt::Key_ScrollLock);
    QTest::keyClick(f->windowHandle(), Qt::Key_CapsLock);
    QCOMPARE(shown(), (QStringList{"CAP", "", "SCRL"}));
    // Clears the installed query so later tests see the default behaviour.
    ui::setLockStateQuery({});
  }

  // The prompter object collects the file request that Alt+F, O produces, so the real chooser
  // never shows.
  void altFThenOAsksForAPlayerFile() {
    Shell s;
    test::ScriptedPrompter p;
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QCOMPARE(p.fileRequests.size(), size_t(1));
    const auto& r = p.fileRequests[0];
    // Every field is compared exactly, spaces inside the filter strings included; these are the
    // values the real chooser test feeds to the real dialog.
    QCOMPARE(r.initialName, QStringLiteral("player*.lge"));
    QCOMPARE(r.filterName, QStringLiteral("player files (*.lge) "));
    QCOMPARE(r.filterPattern, QStringLiteral(" *.lge "));
    QCOMPARE(r.defaultSuffix, QStringLiteral("lea"));
    QVERIFY(!r.mustExist);
    QVERIFY(r.title.isEmpty());
  }

  // The ini at start-up lists two recent files and a Settings section; exit must put the newly
  // opened league first and keep the rest in order.
  void altFThenXEndsAndWritesTheIni() {
    Shell s("[Recent File List]\nFile1=/leagues/a.lge\nFile2=/leagues/b.lge\n[Settings]\nPreviewPages=2\n");
    test::ScriptedPrompter p;
    fixtures::writeFile(s.config / "player01.lge", fixtures::leagueBytes(fixtures::sampleLeague(3)));
    p.files = {QString::fromStdString((s.config / "player01.lge").string())};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QVERIFY(s.doc().IsFileOpen());
    // Deleting the ini proves exit writes the whole file from memory rather than editing the one
    // found at start-up.
    std::filesystem::remove(s.iniPath());

    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_X));
    QVERIFY(!s.frame()->isVisible());
    QVERIFY(!s.doc().IsFileOpen());
    QVERIFY(!s.doc().GetPlayerFile().isOpen());
    // The opened league becomes File1, the old entries shift to File2 and File3, a blank line
    // separates the sections, and PreviewPages survives unchanged.
    QCOMPARE(test::fileText(s.iniPath()), "[Recent File List]\nFile1=" + (s.config / "player01.lge").string() +
                                              "\nFile2=/leagues/a.lge\nFile3=/leagues/b.lge\n\n[Settings]\nPreviewPages=2\n");
  }

  // Logging out sends SIGTERM; the program ends as File/Exit ends it, settings saved.
  void sigtermEndsAsFileExitDoes() {
    // Same check as File/Exit, with a single earlier entry that must end up as File2.
    Shell s("[Recent File List]\nFile1=/leagues/a.lge\n");
    test::ScriptedPrompter p;
    const auto league = s.config / "player01.lge";
    fixtures::writeFile(league, fixtures::leagueBytes(fixtures::sampleLeague(3)));
    p.files = {QString::fromStdString(league.string())};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    ::raise(SIGTERM);
    // The signal is handled through the event loop, so the test waits for the window to hide
    // instead of checking at once.
    QTRY_VERIFY(!s.frame()->isVisible());
    QVERIFY(!s.doc().IsFileOpen());
    QCOMPARE(test::fileText(s.iniPath()), "[Recent File List]\nFile1=" + league.string() + "\nFile2=/leagues/a.lge\n");
  }

  // A dialog in front ends as its close box would end it: a rating typed in Player Ratings
  // is written before the program ends.
  void sigtermWritesARatingTypedInPlayerRatings() {
    // Player Ratings is opened through the menu; the prompter's dialog hook stands in for exec()
    // and drives the dialog itself.
    Shell s;
    test::ScriptedPrompter p;
    const auto league = s.config / "player01.lge";
    fixtures::writeFile(league, fixtures::leagueBytes(fixtures::sampleLeague(40)));
    QVERIFY(s.doc().OpenPlayerFile(league.string()));
    int typedRecord = -1;
    p.onDialog = [&](QDialog& d) {
      d.hide();  // shown again modal, as exec() shows it
      d.setWindowModality(Qt::ApplicationModal);
      d.show();
      // Controls are found by their numeric object names; the button clicked and the field typed
      // into are the ones named in the strings.
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1011")), Qt::LeftButton);
      // The record index of the first served entry is kept so the rating byte can be found in the
      // file afterwards.
      typedRecord = static_cast<int>(static_cast<CRankingsDlg&>(d).GetState().servedEntry(0)->index);
      auto* row = d.findChild<QLineEdit*>(QStringLiteral("1075"));
      QTest::mouseClick(row, Qt::LeftButton);
      row->selectAll();
      QTest::keyClicks(row, QStringLiteral("23"));
      ::raise(SIGTERM);
      // A timeout only warns, so the file check below still runs and reports what was written.
      if (!QTest::qWaitFor([&d] { return !d.isVisible(); })) qWarning("the dialog stayed");
      return d.result();
    };
    // Alt+P then Return activates the first item of the Player menu, Rankings, since a menu opened
    // by key lights its first item.
    QVERIFY(menuCommand(s.frame(), Qt::Key_P, Qt::Key_Return));
    QTRY_VERIFY(!s.frame()->isVisible());
    QVERIFY(typedRecord >= 0);
    // The rating lives at record index times kRecordSize plus kRatingOffset; for record 2 that is
    // 2 * kRecordSize + kRatingOffset, and the byte must read 23.
    QCOMPARE(int(fixtures::readFile(league)[std::size_t(typedRecord) * kRecordSize + kRatingOffset]), 23);
  }

  // With no file opened and no ini found at start-up, closing leaves nothing on disk.
  void closingWithNothingToRememberWritesNoIni() {
    Shell s;
    s.frame()->close();
    QVERIFY(!std::filesystem::exists(s.iniPath()));
  }

  // Ctrl+S has no command behind it: the league's bytes stay the same and no message is shown.
  void ctrlSTouchesNoFile() {
    Shell s;
    test::ScriptedPrompter p;
    const auto league = s.config / "player01.lge";
    const auto bytes = fixtures::leagueBytes(fixtures::sampleLeague(4));
    fixtures::writeFile(league, bytes);
    p.files = {QString::fromStdString(league.string())};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QTest::keyClick(s.frame(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(fixtures::readFile(league), bytes);
    // Exactly one entry in the config directory, the league itself; an ini, backup or temporary
    // copy would raise the count.
    QCOMPARE(std::distance(std::filesystem::directory_iterator(s.config.path()), {}), 1);
    QVERIFY(p.messages.empty());
  }

  // In a field of the main form, the clipboard, undo and pane-switching keys are all swallowed;
  // each must leave text, clipboard and focus as they were.
  void editAndPaneKeysDoNothingInAFieldOfTheForm() {
    Shell s;
    auto* edit = s.frame()->GetView()->findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QApplication::clipboard()->setText(QStringLiteral("zz"));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("45"));
    // The whole text stays selected, so if any key did reach the field as a cut, paste or undo,
    // the text or clipboard would change.
    edit->selectAll();
    struct Key { Qt::Key key; Qt::KeyboardModifiers mods; };
    for (auto k : {Key{Qt::Key_X, Qt::ControlModifier}, Key{Qt::Key_C, Qt::ControlModifier},
                   Key{Qt::Key_V, Qt::ControlModifier}, Key{Qt::Key_Z, Qt::ControlModifier},
                   Key{Qt::Key_Delete, Qt::ShiftModifier}, Key{Qt::Key_Insert, Qt::ShiftModifier},
                   Key{Qt::Key_Insert, Qt::ControlModifier}, Key{Qt::Key_Backspace, Qt::AltModifier},
                   Key{Qt::Key_F6, Qt::NoModifier}, Key{Qt::Key_F6, Qt::ShiftModifier}}) {
      QTest::keyClick(edit, k.key, k.mods);
      QCOMPARE(edit->text(), QStringLiteral("45"));
      QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("zz"));
      QVERIFY(edit->hasFocus());
    }
    // With "45" still fully selected, typing 7 replaces it, giving "7".
    QTest::keyClick(edit, Qt::Key_7);  // other keys still reach the field
    QCOMPARE(edit->text(), QStringLiteral("7"));
  }

  // Ctrl+P from a focused form field still reaches the print command; the prompter counts one
  // print dialog.
  void ctrlPPrintsTheForm() {
    Shell s;
    test::ScriptedPrompter p;
    s.frame()->GetView()->findChild<QLineEdit*>()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(p.printDialogs, 1);
  }

  // The same paste that the form blocks works in a dialog owned by the frame once it is the active
  // window.
  void editKeysWorkInModalDialogs() {
    Shell s;
    QDialog dialog(s.frame());
    auto* edit = new QLineEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("12"));
  }

  // The hook records the About box's caption and position, then closes it with its only button.
  void aboutBoxOpensOverTheMainWindow() {
    Shell s;
    test::ScriptedPrompter p;
    QString caption;
    QPoint at;
    p.onDialog = [&caption, &at](QDialog& d) {
      caption = d.windowTitle();
      at = d.pos();
      auto* ok = d.findChild<QPushButton*>();
      QTest::mouseClick(ok, Qt::LeftButton);
      return d.result();
    };
    QVERIFY(menuCommand(s.frame(), Qt::Key_H, Qt::Key_A));
    QCOMPARE(p.dialogs, 1);
    QCOMPARE(caption, QStringLiteral("About Tavrolin"));
    // The template's place, (34, 22) dialog units from the top left of the client area.
    const QFontMetrics fm(s.frame()->font());
    // Expected top left: the client area's global origin just below the menu bar, plus 34 and 22
    // dialog units converted with the frame font's metrics.
    QCOMPARE(at, s.frame()->mapToGlobal(QPoint(0, s.frame()->menuBar()->height())) +
                     QPoint(tav::ui::dluX(fm, 34), tav::ui::dluY(fm, 22)));
  }

  // Message box, file chooser, About box and print dialog must each be grey with black text, down
  // to their labels and buttons, while the main window and its view keep the application palette
  // exactly.
  void dialogsAreGreyAndTheMainWindowIsNot() {
    Shell s;
    const QColor grey(192, 192, 192);
    QMessageBox box(s.frame());
    box.setText(QStringLiteral("x"));
    QFileDialog files(s.frame());
    files.setOption(QFileDialog::DontUseNativeDialog);
    CAboutDlg about(s.frame());
    QPrinter printer;
    QPrintDialog print(&printer, s.frame());
    for (QWidget* dialog : std::initializer_list<QWidget*>{&box, &files, &about, &print}) {
      // Polishing applies the style and palette a dialog gets when shown, without showing it.
      dialog->ensurePolished();  // as when it is shown
      QCOMPARE(dialog->palette().color(QPalette::Window), grey);
      QCOMPARE(dialog->palette().color(QPalette::WindowText), QColor(Qt::black));
      for (auto* child : dialog->findChildren<QLabel*>()) QCOMPARE(child->palette().color(QPalette::Window), grey);
      for (auto* child : dialog->findChildren<QPushButton*>()) {
        QCOMPARE(child->palette().color(QPalette::Button), grey);
        QCOMPARE(child->palette().color(QPalette::ButtonText), QColor(Qt::black));
      }
    }
    QCOMPARE(s.frame()->palette(), QApplication::palette());
    QCOMPARE(s.frame()->GetView()->palette(), QApplication::palette());
  }

  // Disabled controls of a dialog (the names and numbers of the Player Ratings list) show
  // greyed text that can still be read on the grey and on their own background.
  void greyedDialogTextStaysReadable() {
    // Greyed text must differ from active text yet reach 4.5:1 on a field and 3:1 for a label on
    // the dialog background.
    Shell s;
    QDialog dialog(s.frame());
    auto* edit = new QLineEdit(QStringLiteral("1.ANDRE DAVIS"), &dialog);
    auto* label = new QLabel(QStringLiteral("Average"), &dialog);
    edit->setEnabled(false);
    label->setEnabled(false);
    dialog.ensurePolished();
    const QPalette& p = edit->palette();
    QVERIFY(p.color(QPalette::Disabled, QPalette::Text) != p.color(QPalette::Active, QPalette::Text));
    QVERIFY(contrast(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Disabled, QPalette::Base)) >= 4.5);
    const QPalette& l = label->palette();
    QVERIFY(contrast(l.color(QPalette::Disabled, QPalette::WindowText), l.color(QPalette::Disabled, QPalette::Window)) >=
            3.0);
  }

  // The About box has a fixed size, ignores a resize, and has three labels and buttons in all,
  // each inside the box and no smaller than its size hint, so no text is cut.
  void aboutBoxKeepsItsSizeAndShowsItsTextsWhole() {
    Shell s;
    CAboutDlg about(s.frame());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QSize size = about.size();
    QCOMPARE(about.minimumSize(), about.maximumSize());
    about.resize(size + QSize(200, 100));
    QCOMPARE(about.size(), size);
    QList<QWidget*> parts;
    for (auto* w : about.findChildren<QLabel*>()) parts << w;
    for (auto* w : about.findChildren<QPushButton*>()) parts << w;
    QCOMPARE(parts.size(), 3);
    for (QWidget* w : parts) {
      QVERIFY2(about.rect().contains(w->geometry()), qPrintable(w->objectName()));
      QVERIFY2(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height(), qPrintable(w->objectName()));
    }
  }

  // The grey look sets every colour it depends on, so that a light desktop theme changes
  // nothing in the dialogs: entry fields stay white with black text, the selection and
  // greyed text stay readable. A dark theme's dialogs keep its colours, as the main window
  // always does: Player Ratings, the About box and the file chooser among them.
  void dialogsAreClassicUnderALightThemeAndFollowADarkOne() {
    // What one theme leaves in the test widgets, gathered by the helper below and compared across
    // three themes.
    struct Seen {
      QList<QColor> dialogs;  // every colour role of a dialog and of its kinds of controls
      QPalette edit;
      QPalette mainWindow;
      QList<QColor> windows;  // the background of Player Ratings, the About box, the chooser
      double greyedName = 0;  // contrast of a ranked name, greyed, on its field
    };
    // A theme gives the application its colours, and may give some kinds of controls their
    // own, as the GTK and Windows themes do.
    const auto setTheme = [](const QPalette& theme) {
      // Both the application palette and per-class palettes are set, so the dialogs must override
      // class-specific colours too.
      QApplication::setPalette(theme);
      for (const char* kind : {"QLineEdit", "QPushButton", "QLabel", "QComboBox"}) QApplication::setPalette(theme, kind);
    };
    // The theme is set before the Shell starts, so the application and every widget below are
    // built under it.
    const auto under = [&setTheme](const QPalette& theme) {
      setTheme(theme);
      Shell s;
      QDialog dialog(s.frame());
      auto* edit = new QLineEdit(QStringLiteral("1.ANDRE DAVIS"), &dialog);
      auto* greyed = new QLineEdit(QStringLiteral("2.BO JACKSON"), &dialog);
      greyed->setEnabled(false);
      auto* label = new QLabel(QStringLiteral("Average"), &dialog);
      auto* button = new QPushButton(QStringLiteral("sort"), &dialog);
      // A drop-down list with a style sheet of its own, as Player Ratings has.
      auto* list = new QComboBox(&dialog);
      list->addItem(QStringLiteral("CENTER"));
      list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
      dialog.ensurePolished();
      // The file chooser makes its buttons anew when it is set to open files.
      QFileDialog files(s.frame());
      files.setOption(QFileDialog::DontUseNativeDialog);
      files.setAcceptMode(QFileDialog::AcceptOpen);
      files.ensurePolished();
      CRankingsDlg ratings(s.doc(), s.frame());
      ratings.ensurePolished();
      CAboutDlg about(s.frame());
      about.ensurePolished();
      // The field named 1055 of Player Ratings holds a ranked name; its disabled text-on-base
      // contrast is recorded.
      const QPalette name = ratings.findChild<QLineEdit*>(QStringLiteral("1055"))->palette();
      // Fields in declaration order: dialog colours to be filled, the edit's palette, the view's
      // palette, windows to be filled, then the greyed-name contrast.
      Seen seen{{}, edit->palette(), s.frame()->GetView()->palette(), {},
                contrast(name.color(QPalette::Disabled, QPalette::Text), name.color(QPalette::Disabled, QPalette::Base))};
      for (QWidget* w : std::initializer_list<QWidget*>{&ratings, &about, &files})
        seen.windows << w->palette().color(QPalette::Window);
      QList<QWidget*> controls{&dialog, edit, greyed, label, button, list};
      for (auto* w : files.findChildren<QPushButton*>()) controls << w;
      // Each control gives eleven roles in each of three groups, including the chooser's newly
      // made buttons.
      for (QWidget* w : controls)
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
          for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
                            QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText, QPalette::Light,
                            QPalette::Dark, QPalette::PlaceholderText})
            seen.dialogs << w->palette().color(group, role);
      return seen;
    };
    // The desktop palette is captured first and set back after the three runs, so later tests see
    // the original theme.
    const QPalette desktop = QApplication::palette();
    QPalette paleBlue = desktop;  // another light theme
    paleBlue.setColor(QPalette::Window, QColor(220, 230, 245));
    paleBlue.setColor(QPalette::Base, QColor(240, 245, 255));
    const Seen light = under(desktop);
    const Seen otherLight = under(paleBlue);
    const Seen dark = under(darkDesktop());
    setTheme(desktop);

    // Identical lists show that swapping one light theme for another changes nothing in the
    // dialogs.
    QCOMPARE(otherLight.dialogs, light.dialogs);
    const QColor grey(192, 192, 192);
    QCOMPARE(light.windows, (QList<QColor>{grey, grey, grey}));
    // Only Active and Inactive are checked for white and black; the Disabled group is checked by
    // contrast instead.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
      QCOMPARE(light.edit.color(group, QPalette::Base), QColor(Qt::white));
      QCOMPARE(light.edit.color(group, QPalette::Text), QColor(Qt::black));
      QVERIFY(contrast(light.edit.color(group, QPalette::HighlightedText), light.edit.color(group, QPalette::Highlight)) >= 4.5);
    }
    QVERIFY(contrast(light.edit.color(QPalette::Disabled, QPalette::Text), light.edit.color(QPalette::Disabled, QPalette::Base)) >=
            4.5);

    // Under the dark theme, Player Ratings, the About box and the chooser all take the dark window
    // colour instead of grey.
    const QColor darkWindow = darkDesktop().color(QPalette::Window);
    QCOMPARE(dark.windows, (QList<QColor>{darkWindow, darkWindow, darkWindow}));
    QVERIFY(light.greyedName >= 4.5);
    QVERIFY(dark.greyedName >= 4.5);
    QCOMPARE(dark.edit.color(QPalette::Base), darkDesktop().color(QPalette::Base));
    QCOMPARE(dark.edit.color(QPalette::Text), darkDesktop().color(QPalette::Text));
    // The main window's view follows whichever theme is set, dark or light.
    QCOMPARE(dark.mainWindow.color(QPalette::Base), darkDesktop().color(QPalette::Base));
    QCOMPARE(light.mainWindow.color(QPalette::Base), desktop.color(QPalette::Base));
  }
};

// Creates the application and runs the slots above in declaration order.
QTEST_MAIN(ShellTest)
#include "shell_test.moc"
