// The adjustment form and the "Players edited" dialog, driven through their real widgets.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "adjust/players_edited_dlg.h"
#include "adjust/tavrolin_view.h"
#include "fixtures.h"
#include "form_fixture.h"
#include "pass_cases.h"
#include "playerfile/system_calls.h"
#include "scripted_prompter.h"

namespace tav {
namespace {

namespace fx = fixtures;
using test::answerPlayersEdited;
using test::Bytes;
using test::Form;

}  // namespace

class AdjustViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Each shared case is pressed twice. expected goes through expectedPass before each press, so
  // the second press is checked against two passes in turn, starting from the first one's result.
  void makeChangesGivesTheIndependentResult() {
    for (const test::PassCase& c : test::passCases()) {
      const Bytes original = fx::leagueBytes(c.records, c.trailing);
      Form form(&original);
      test::ScriptedPrompter p;
      QString shown;
      answerPlayersEdited(p, shown);
      for (int id : c.ticked) form.tick(id);
      // Amounts are typed as decimal text and must read back as the same integers.
      for (const auto& [id, value] : c.typed) form.type(id, QString::number(value));

      Bytes expected = original;
      for (int press = 1; press <= 2; ++press) {
        const std::int64_t count = test::expectedPass(expected, c.ticked, c.typed);
        form.makeChanges();
        const QByteArray what = QByteArray::fromStdString(c.name) + " press " + QByteArray::number(press);
        QVERIFY2(form.file() == expected, what);
        // The file is compared with the original, not with the first press's result, since only
        // rating bytes of whole records may ever move.
        QVERIFY2(test::differenceOutsideRatings(original, form.file()).empty(), what);
        QCOMPARE(p.dialogs, press);
        QCOMPARE(shown, QString::number(count));
        QVERIFY2(p.messages.empty(), what);
        // After the command, the player file's position is back at 0.
        QCOMPARE(form.doc.GetPlayerFile().tell(), 0);
      }
      // The form keeps what was typed and ticked.
      for (int id : c.ticked) QVERIFY(form.box(id)->isChecked());
    }
  }

  void badFieldsAreReportedInReadingOrder() {
    const Bytes original = fx::leagueBytes(fx::sampleLeague(40));
    Form form(&original);
    test::ScriptedPrompter p;
    form.view->m_addRushing = 3;
    form.type(1000, QStringLiteral("5"));
    form.type(1015, QStringLiteral("x1"));  // Rushing, above Pass Block on the form
    form.type(1011, QStringLiteral("1 2"));  // Pass Block, read first
    form.tick(1010);
    // Reading stops at the first bad field in the form's reading order. Field 1000, read earlier,
    // is stored; field 1015, read later, keeps the 3 set on its member.
    form.makeChanges();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Please enter an integer.")});
    QCOMPARE(ui::effectiveIcon(p.messages[0].buttons, p.messages[0].icon), ui::MsgIcon::Exclamation);
    QVERIFY(form.field(1011)->hasFocus());
    // The bad text is left selected in the focused field, ready to be typed over.
    QCOMPARE(form.field(1011)->selectedText(), QStringLiteral("1 2"));
    QCOMPARE(form.view->m_addPositionRating, 5);  // read before the failure
    QCOMPARE(form.view->m_addRushing, 3);         // not read
    QCOMPARE(p.dialogs, 0);
    QCOMPARE(form.file(), original);
  }

  void badAllFieldLeavesTheLaterBoxesUnread() {
    Form form;
    test::ScriptedPrompter p;
    form.tick(1010);
    form.tick(1018);
    form.tick(1033);
    form.type(1009, QStringLiteral("-"));
    // Boxes are read in among the "ALL" fields. Box 1010 is read before field 1009 fails, while
    // boxes 1018 and 1033 come later, so their members stay 0.
    form.makeChanges();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Please enter an integer.")});
    QCOMPARE(form.view->m_posQB, 1);
    QCOMPARE(form.view->m_posRB, 0);
    QCOMPARE(form.view->m_posSS, 0);
    QVERIFY(form.field(1009)->hasFocus());
    QCOMPARE(form.field(1009)->selectedText(), QStringLiteral("-"));
  }

  void tacklingTakesOnlyMinus99To99() {
    Form form;
    test::ScriptedPrompter p;
    form.type(1013, QStringLiteral("100"));
    form.type(1014, QStringLiteral("x"));
    // Field 1014 would also be refused, but 1013 is read first and stops the reading.
    form.makeChanges();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Please enter an integer between -99 and 99.")});
    QCOMPARE(form.view->m_addTackling, 100);  // kept, though refused
    QVERIFY(form.field(1013)->hasFocus());
    QCOMPARE(form.field(1013)->selectedText(), QStringLiteral("100"));

    // Within range, and any 16-bit value elsewhere: the form reads to the end, so only the
    // gate speaks.
    p.messages.clear();
    form.type(1013, QStringLiteral("-99"));
    form.type(1014, QStringLiteral("500"));
    // -32768, the lowest 16-bit value, is taken as it is.
    form.type(1051, QStringLiteral("-32768"));
    form.makeChanges();
    // Every field passes, so the only message is the one about the missing league.
    QCOMPARE(p.texts(), QStringList{QStringLiteral("You have to open a league first")});
    QCOMPARE(form.view->m_addTackling, -99);
    QCOMPARE(form.view->m_addPuntRelease, -32768);
  }

  // A field holds 63 characters; a longer text is refused rather than cut to its start.
  void anOverlongAmountIsRefused() {
    const Bytes original = fx::leagueBytes(fx::sampleLeague(20));
    Form form(&original);
    test::ScriptedPrompter p;
    form.tick(1010);
    // 62 spaces plus "12" make 64 characters, one more than a field holds. Cut to 63, the text
    // would end in a lone 1.
    const QString typed = QString(62, u' ') + QStringLiteral("12");
    form.type(1000, typed);
    form.makeChanges();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Please enter an integer.")});
    QVERIFY(form.field(1000)->hasFocus());
    QCOMPARE(form.field(1000)->selectedText(), typed);
    QCOMPARE(p.dialogs, 0);
    QCOMPARE(form.file(), original);
  }

  // Return presses the focused button as Space does; it is still no default button, so
  // Return in an entry field does nothing.
  void returnPressesTheFocusedButtonOnly() {
    const Bytes original = fx::leagueBytes(fx::sampleLeague(20));
    Form form(&original);
    test::ScriptedPrompter p;
    QString shown;
    answerPlayersEdited(p, shown);
    form.tick(1010);
    form.type(1000, QStringLiteral("1"));
    // In both entry fields, Return and keypad Enter must neither write nor open a dialog.
    for (int id : {1000, 1051}) {
      form.field(id)->setFocus();
      QTRY_VERIFY(form.field(id)->hasFocus());
      QTest::keyClick(form.field(id), Qt::Key_Return);
      QTest::keyClick(form.field(id), Qt::Key_Enter, Qt::KeypadModifier);
    }
    QCOMPARE(p.dialogs, 0);
    QVERIFY(p.messages.empty());
    QCOMPARE(form.file(), original);

    // Tab from the last field, 1051, moves to "Make Changes", as the tab-order test also expects.
    QTest::keyClick(form.field(1051), Qt::Key_Tab);
    QVERIFY(form.button()->hasFocus());
    QTest::keyClick(form.button(), Qt::Key_Return);
    QCOMPARE(p.dialogs, 1);
    QVERIFY(form.file() != original);
    QTest::keyClick(form.button(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(form.button(), Qt::Key_Space);
    // Return, keypad Enter and Space each press the button once, which gives three "Players
    // edited" dialogs.
    QCOMPARE(p.dialogs, 3);
    QVERIFY(!form.button()->isDefault());
  }

  void noLeagueOpenGivesOnlyTheGateMessage() {
    Form form;
    test::ScriptedPrompter p;
    form.tick(1010);
    form.type(1000, QStringLiteral("4"));
    form.makeChanges();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("You have to open a league first")});
    QCOMPARE(p.dialogs, 0);
    // The view holds the fixture's document even when no league is open.
    QCOMPARE(form.view->m_pDoc, &form.doc);
    // The boxes are read before the gate refuses, and box 1010 sets position code 4.
    QCOMPARE(form.view->m_positionFlags[4], 1);
  }

  void fileErrorEndsTheCommandWithoutACount() {
    const Bytes original = fx::leagueBytes(fx::sampleLeague(10));
    Form form(&original);
    test::ScriptedPrompter p;
    // Every write to the league fails in the file layer; its history is kept as always.
    struct FailingWrite : SystemCalls {
      ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at) override {
        struct stat st{};
        // Only a write to the descriptor whose inode matches the league fails, with EIO. Writes to
        // any other file go through the base class.
        if (::fstat(fd, &st) == 0 && st.st_ino == league) {
          errno = EIO;
          return -1;
        }
        return SystemCalls::pwrite(fd, buf, n, at);
      }
      ino_t league = 0;
    } failingWrite;
    struct stat league{};
    QVERIFY(::stat(form.path.c_str(), &league) == 0);
    // The league's inode is read before the override is installed.
    failingWrite.league = league.st_ino;
    SystemCallsOverride installed(failingWrite);
    form.tick(1010);
    form.type(1006, QStringLiteral("1"));  // a rating that changes, so that there is a write to fail
    form.makeChanges();
    // The failure ends the command with one generic message and no "Players edited" count.
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Internal application error.")});
    QCOMPARE(p.dialogs, 0);
  }

  void initialUpdateShowsTheMembers() {
    Form form;
    // On a fresh form every field shows 0 and every box is clear.
    for (int id : test::allEntryFields()) QCOMPARE(form.field(id)->text(), QStringLiteral("0"));
    for (int id : test::allCheckBoxes()) QVERIFY(!form.box(id)->isChecked());
    form.view->m_addSpeed = -5;
    form.view->m_posK = 1;
    form.type(1000, QStringLiteral("junk"));
    // OnInitialUpdate writes the members back into the widgets. Field 1006 shows m_addSpeed's -5,
    // the typed "junk" gives way to m_addPositionRating's 0, and m_posK ticks box 1026.
    form.view->OnInitialUpdate();
    QCOMPARE(form.field(1006)->text(), QStringLiteral("-5"));
    QCOMPARE(form.field(1000)->text(), QStringLiteral("0"));
    QVERIFY(form.box(1026)->isChecked());
  }

  // The fields in template order, the button and Preview beneath it, then the position boxes
  // as one stop.
  void tabVisitsTheFieldsInTemplateOrderThenTheButtonsThenThePositions() {
    Form form;
    const QStringList order = QStringLiteral(
        "1000 1002 1003 1004 1005 1006 1007 1008 1009 1015 1016 1011 1012 1013 1014 1017 1034 1035 1036 1037 "
        "1038 1039 1040 1041 1042 1043 1044 1046 1045 1047 1048 1050 1049 1051 1001 preview 1010 1000").split(' ');
    // Focus starts on field 1000, and each Tab must reach the next name in order. Box 1010 is the
    // group's only stop, and Tab from it wraps back to 1000.
    form.field(1000)->setFocus();
    QTRY_VERIFY(form.field(1000)->hasFocus());
    for (qsizetype i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
    }
  }

  // Within the group the arrow keys move in the form's order, stopping at its ends, and
  // Space ticks; Tab comes back to the box last visited.
  void arrowsMoveWithinThePositionsAndSpaceTicks() {
    Form form;
    const auto focused = [] { return QApplication::focusWidget()->objectName(); };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(QApplication::focusWidget(), k, mods); };
    form.field(1000)->setFocus();
    QTRY_VERIFY(form.field(1000)->hasFocus());
    // Shift+Tab from the first field enters the position group at box 1010.
    key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused(), QStringLiteral("1010"));
    // Up at the group's first box leaves the focus where it is.
    key(Qt::Key_Up);
    QCOMPARE(focused(), QStringLiteral("1010"));
    key(Qt::Key_Down);
    // Down and Right both move forward one box: 1010, then 1018, then 1019.
    key(Qt::Key_Right);
    QCOMPARE(focused(), QStringLiteral("1019"));
    key(Qt::Key_Space);
    QVERIFY(form.box(1019)->isChecked());
    key(Qt::Key_Left);
    QCOMPARE(focused(), QStringLiteral("1018"));
    key(Qt::Key_Down);
    // Down from 1018 lands on 1019 again. Tab then leaves the group and wraps to field 1000, and
    // Shift+Tab returns to 1019, the box last visited.
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("1000"));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused(), QStringLiteral("1019"));
    // Twenty Downs overrun the 17 boxes and stop at the last one, 1033.
    for (int i = 0; i < 20; ++i) key(Qt::Key_Down);
    QCOMPARE(focused(), QStringLiteral("1033"));
    key(Qt::Key_Space);
    // The second Space clears 1033 again, so only 1019 stays ticked.
    key(Qt::Key_Space);
    for (int id : test::allCheckBoxes()) QCOMPARE(form.box(id)->isChecked(), id == 1019);
  }

  void everyControlIsNamedAndNoTextIsCut() {
    Form form;
    QCOMPARE(form.button()->accessibleName(), QStringLiteral("Make Changes"));
    QVERIFY(!form.button()->isDefault() && !form.button()->autoDefault());
    QCOMPARE(form.field(1013)->accessibleName(), QStringLiteral("Tackling"));
    QCOMPARE(form.field(1049)->accessibleName(), QStringLiteral("HangT"));
    QCOMPARE(form.box(1027)->accessibleName(), QStringLiteral("DE"));
    for (int id : test::allEntryFields()) QVERIFY(!form.field(id)->accessibleName().isEmpty());
    for (auto* label : form.view->findChildren<QLabel*>()) {
      // Text is measured at the label's width with room to grow in height for wrapped lines. It
      // counts as cut when the needed box is wider or taller than the label.
      const QRect need = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000),
                                                          label->wordWrap() ? Qt::TextWordWrap : 0, label->text());
      QVERIFY2(need.width() <= label->width() && need.height() <= label->height(), qPrintable(label->text()));
      for (auto* field : form.view->findChildren<QLineEdit*>())
        QVERIFY2(!label->geometry().intersects(field->geometry()), qPrintable(label->text() + " / " + field->objectName()));
    }
    const QFontMetrics fm = form.button()->fontMetrics();
    QVERIFY(fm.horizontalAdvance(form.button()->text()) < form.button()->width());
    // Nothing the user operates lies over anything else he operates.
    QList<QWidget*> controls;
    for (auto* w : form.view->findChildren<QLineEdit*>()) controls << w;
    for (auto* w : form.view->findChildren<QCheckBox*>()) controls << w;
    controls << form.button() << form.view->GetPreviewButton();
    // Each pair of controls is checked once, with j always after i.
    for (qsizetype i = 0; i < controls.size(); ++i)
      for (qsizetype j = i + 1; j < controls.size(); ++j)
        QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                 qPrintable(controls[i]->objectName() + " / " + controls[j]->objectName()));
    // The whole form shows without scrolling.
    QCOMPARE(form.view->widget()->size(), form.view->GetFormSize());
  }

  void playersEditedReadsBackOnOkAndNotOnEscape() {
    test::ScriptedPrompter p;
    CPlayersEditedDlg dialog;
    // 40000 is more than the 32767 of a signed 16-bit integer, so the field must show the full
    // value and read it back.
    dialog.m_playersEdited = 40000;  // more than 16 bits hold
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("1000"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("1"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Players edited"));
    auto* label = dialog.findChild<QLabel*>();
    QVERIFY(label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, label->text()).height() <=
            label->height());
    QCOMPARE(field->text(), QStringLiteral("40000"));
    QVERIFY(ok->isDefault());
    // OK, the default button, takes the focus when the dialog opens; QTRY_VERIFY waits for that.
    QTRY_VERIFY(ok->hasFocus());
    QTest::keyClick(ok, Qt::Key_Tab);
    QVERIFY(field->hasFocus());

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("4x"));
    // "4x" is refused, so the dialog stays open with the text selected in the focused field.
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Please enter an integer.")});
    QVERIFY(dialog.isVisible());
    QVERIFY(field->hasFocus());
    QCOMPARE(field->selectedText(), QStringLiteral("4x"));

    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Escape rejects without reading the field, so no second message appears.
    QCOMPARE(p.messages.size(), size_t(1));

    // The count as shown reads back, wide as it is.
    dialog.show();
    // Return presses the default OK, which reads back 40000 with no message.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(p.messages.size(), size_t(1));
  }

  // The field takes back what the dialog can show (0 up to the most records a file can
  // hold) and the negative numbers the integer rule allows, nothing beyond.
  void playersEditedTakesBackOnlyCountsItCanShow() {
    test::ScriptedPrompter p;
    CPlayersEditedDlg dialog;
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("1000"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("1"));
    struct Case { const char* typed; bool taken; };
    // A file of 4,294,967,295 bytes, the longest there is, holds 26,843,545 records.
    for (auto c : {Case{"0", true}, Case{"26843545", true}, Case{"26843546", false}, Case{"4294967295", false},
                   Case{"-32768", true}, Case{"-32769", false}}) {
      p.messages.clear();
      dialog.show();
      field->setText(QString::fromLatin1(c.typed));
      QTest::mouseClick(ok, Qt::LeftButton);
      // A value that is taken closes the dialog; a refused one keeps it visible with one message.
      QVERIFY2(dialog.isVisible() != c.taken, c.typed);
      QCOMPARE(p.texts(), c.taken ? QStringList() : QStringList{QStringLiteral("Please enter an integer.")});
      dialog.hide();
    }
    // The largest count, set on the member, shows and reads back unchanged.
    dialog.m_playersEdited = 26843545;
    dialog.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
  }

  void printShowsTheDialogThenABlankPage() {
    // Prints into a PDF file rather than to a printer.
    struct PdfPrompter : test::ScriptedPrompter {
      QString pdf;
      // Points the printer at the PDF file before the scripted answer decides whether printing
      // goes ahead.
      bool printDialog(QWidget* owner, QPrinter& printer) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return ScriptedPrompter::printDialog(owner, printer);
      }
    };
    Form form;
    PdfPrompter p;
    p.pdf = QString::fromStdString((form.dir / "page.pdf").string());
    // printAnswer is not yet set to true, so the dialog is declined and no file appears.
    form.view->OnFilePrint();
    QCOMPARE(p.printDialogs, 1);
    QVERIFY(!QFile::exists(p.pdf));
    p.printAnswer = true;
    form.view->OnFilePrint();
    QCOMPARE(p.printDialogs, 2);
    QFile pdf(p.pdf);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // "/Type /Page" followed by a newline, return or space counts page objects but not "/Type
    // /Pages". The blank print must give exactly one.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
    QVERIFY(p.messages.empty());
  }
};

}  // namespace tav

QTEST_MAIN(tav::AdjustViewTest)
#include "view_test.moc"
