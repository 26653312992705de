#include "adjust/tavrolin_view.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <array>

#include "ui/dialog_units.h"
#include "common/integer_field.h"
#include "adjust/players_edited_dlg.h"
#include "adjust/preview_dlg.h"
#include "ui/change_history.h"
#include "ui/command_guard.h"
#include "ui/prompter.h"
#include "ui/read_only.h"

namespace tav {
namespace {

constexpr int kFormWidth = 351;
constexpr int kFormHeight = 248;
constexpr int kMakeChangesId = 1001;

struct Place {
  int id, x, y, width;
};
// The entry fields in the order of the form's template, which is the order of the Tab key.
constexpr std::array<Place, kAmountCount> kEntryFields{{
    {1000, 239, 17, 14},  {1002, 239, 33, 14},  {1003, 239, 49, 14},  {1004, 239, 65, 14},
    {1005, 239, 81, 14},  {1006, 239, 97, 14},  {1007, 239, 113, 14}, {1008, 239, 129, 14},
    {1009, 239, 145, 14}, {1015, 306, 17, 15},  {1016, 306, 32, 15},  {1011, 306, 47, 15},
    {1012, 306, 62, 15},  {1013, 306, 77, 15},  {1014, 306, 92, 15},  {1017, 306, 107, 15},
    {1034, 99, 17, 14},   {1035, 99, 38, 14},   {1036, 138, 17, 14},  {1037, 138, 38, 14},
    {1038, 99, 70, 14},   {1039, 138, 70, 14},  {1040, 138, 97, 14},  {1041, 138, 123, 14},
    {1042, 138, 137, 14}, {1043, 138, 150, 14}, {1044, 168, 177, 14}, {1046, 168, 194, 14},
    {1045, 208, 177, 14}, {1047, 208, 194, 14}, {1048, 279, 177, 14}, {1050, 279, 194, 14},
    {1049, 323, 177, 14}, {1051, 323, 192, 14},
}};
constexpr int kEntryHeight = 12;

struct Text {
  const char* text;
  int x, y, width, height;
};
constexpr std::array<Text, 34> kLabels{{
    {"Position rating", 180, 17, 49, 10}, {"Athletic", 180, 33, 42, 10},   {"Fitness", 180, 49, 42, 10},
    {"Injury", 180, 65, 42, 10},          {"Experience", 180, 81, 42, 10}, {"Speed", 180, 97, 42, 10},
    {"Quickness", 180, 113, 42, 10},      {"Hands", 180, 129, 42, 10},     {"Fumble", 180, 145, 42, 10},
    {"Rushing", 258, 18, 42, 10},         {"Passing", 258, 33, 42, 10},    {"Pass Block", 258, 48, 42, 10},
    {"Run Block", 258, 63, 42, 10},       {"Tackling", 258, 78, 42, 10},   {"Pass Rush", 258, 93, 42, 10},
    {"Fight Block", 258, 108, 42, 10},    {"Pressure", 66, 17, 30, 13},    {"Roll R", 66, 39, 23, 13},
    {"Read Cvrg", 114, 17, 23, 18},       {"Roll L", 114, 38, 23, 13},     {"Routes", 72, 70, 23, 13},
    {"Tough Yds", 114, 70, 23, 19},       {"Snap", 114, 97, 23, 13},       {"Man Cover", 90, 123, 47, 13},
    {"Zone Cover", 91, 137, 46, 13},      {"Intercept", 91, 151, 46, 13},  {"Kick Length", 114, 177, 50, 13},
    {"Kick Accuracy", 114, 194, 50, 13},  {"HangT", 183, 177, 23, 13},     {"Onside", 183, 194, 23, 13},
    {"Distance", 246, 179, 31, 13},       {"Accuracy", 246, 194, 31, 13},  {"HangT", 294, 177, 23, 13},
    {"Release", 295, 194, 28, 13},
}};

constexpr std::array<std::pair<int, int>, kCheckBoxCount> kCheckBoxRows{{
    {1010, 11},  {1018, 23},  {1019, 35},  {1020, 47},  {1021, 59},  {1022, 71},
    {1023, 83},  {1024, 95},  {1025, 107}, {1026, 119}, {1027, 131}, {1028, 143},
    {1029, 155}, {1030, 167}, {1031, 179}, {1032, 191}, {1033, 202},
}};

constexpr std::array<Text, 8> kGroupBoxes{{
    {"Positions to edit", 1, 0, 49, 217},
    {"ALL", 167, 1, 167, 161},
    {"QB", 60, 1, 104, 56},
    {"WR, RB, FB", 60, 57, 104, 33},
    {"OL", 60, 91, 104, 21},
    {"All Defensive Players", 60, 113, 104, 52},
    {"Kicker", 109, 166, 120, 45},
    {"Punter", 233, 167, 105, 46},
}};

QString idName(int id) { return QString::number(id); }
QString qtext(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A plain push button that Return presses while it has the focus, as Space does, the way a
// focused button takes Return in a dialog. It never becomes a default button, so Return in
// an entry field still does nothing.
class PlainButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat() &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      click();
      return;
    }
    QPushButton::keyPressEvent(e);
  }
};

// A group box as dialog templates draw it: an etched frame whose top line runs through the
// middle of the title. It only paints; clicks go through to the controls it surrounds. A title
// longer than the frame is wide runs on past its right edge rather than being cut off.
class GroupFrame : public QWidget {
 public:
  GroupFrame(const QString& title, const QRect& frame, QWidget* parent) : QWidget(parent), title_(title) {
    setAccessibleName(title);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    frameWidth_ = frame.width();
    setGeometry(frame.adjusted(0, 0, std::max(0, titleRect().right() + 1 - frame.width()), 0));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int top = fontMetrics().height() / 2;
    const QRect frame(0, top, frameWidth_ - 2, height() - top - 2);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(frame);
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(frame.translated(1, 1));
    const QRect text = titleRect();
    p.fillRect(text, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(text, Qt::AlignCenter, title_);
  }

 private:
  QRect titleRect() const {
    const QFontMetrics fm = fontMetrics();
    return QRect(fm.averageCharWidth() / 2 + 2, 0, fm.horizontalAdvance(title_) + 4, fm.height());
  }

  QString title_;
  int frameWidth_ = 0;
};

}  // namespace

CTavrolinView::CTavrolinView(CTavrolinDoc& doc, QWidget* parent) : QScrollArea(parent), m_pDoc(&doc) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setWidgetResizable(false);

  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("form101"));
  const QFontMetrics fm(font());
  form->setFixedSize(GetFormSize());

  // Created in the template's order, which makes the Tab order: the fields, then the button.
  QWidget* previous = nullptr;
  for (const Place& p : kEntryFields) {
    const FormField& field = *findFormField(p.id);
    auto* edit = new QLineEdit(form);
    edit->setObjectName(idName(p.id));
    edit->setAccessibleName(qtext(field.label));
    edit->setAccessibleDescription(qtext(field.groupBox));
    edit->setGeometry(ui::dluRect(fm, p.x, p.y, p.width, kEntryHeight));
    if (previous) setTabOrder(previous, edit);
    previous = edit;
    m_edits[p.id] = edit;
  }

  m_makeChanges = new PlainButton(QStringLiteral("Make Changes"), form);
  m_makeChanges->setObjectName(idName(kMakeChangesId));
  m_makeChanges->setAccessibleName(QStringLiteral("Make Changes"));
  m_makeChanges->setGeometry(ui::dluRect(fm, 55, 174, 52, 37));
  m_makeChanges->setAutoDefault(false);
  m_makeChanges->setDefault(false);
  setTabOrder(previous, m_makeChanges);
  ui::connectGuarded(m_makeChanges, &QPushButton::clicked, this, ui::CommandOrigin::Other,
                     [this](bool) { OnMakeChanges(); });
  // Beneath "Make Changes", where the form has room, and next to it for the Tab key.
  m_preview = new PlainButton(QStringLiteral("Preview..."), form);
  m_preview->setObjectName(QStringLiteral("preview"));
  m_preview->setAccessibleName(QStringLiteral("Preview"));
  m_preview->setGeometry(ui::dluRect(fm, 55, 214, 52, 14));
  m_preview->setAutoDefault(false);
  setTabOrder(m_makeChanges, m_preview);
  ui::connectGuarded(m_preview, &QPushButton::clicked, this, ui::CommandOrigin::Other, [this](bool) { OnPreview(); });

  for (const Text& t : kLabels) {
    auto* label = new QLabel(QString::fromLatin1(t.text), form);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Static text wraps at word breaks, but "Position rating" is kept on one line. A word the
    // font makes longer than its box runs on into the gap before the field beside it.
    const bool oneLine = t.height <= 10 || t.width >= 45;
    label->setWordWrap(!oneLine);
    int need = 0;
    for (const QString& word : oneLine ? QStringList{label->text()} : label->text().split(u' '))
      need = std::max(need, fm.horizontalAdvance(word) + 1);
    QRect box = ui::dluRect(fm, t.x, t.y, t.width, t.height);
    box.setWidth(std::max(box.width(), need));
    label->setGeometry(box);
  }

  for (std::size_t row = 0; row < kCheckBoxRows.size(); ++row) {
    const auto [id, y] = kCheckBoxRows[row];
    // The boxes are 14 units tall but stand 11 or 12 apart: each one ends where the next
    // begins, so that a click on the overlap cannot tick the wrong one.
    const int height = row + 1 < kCheckBoxRows.size() ? std::min(14, kCheckBoxRows[row + 1].second - y) : 14;
    const FormField& field = *findFormField(id);
    auto* box = new QCheckBox(qtext(field.label), form);
    box->setObjectName(idName(id));
    box->setAccessibleName(box->text());
    box->setAccessibleDescription(QStringLiteral("Positions to edit"));
    box->setGeometry(ui::dluRect(fm, 9, y, 28, height));
    box->installEventFilter(this);
    m_boxes[id] = box;
    m_positionBoxes.push_back(box);
  }
  // The boxes are one stop of the Tab key, after the button: the box last visited takes
  // the focus, the arrow keys move it within the group, and Space ticks.
  MakePositionStop(m_positionBoxes.front());

  for (const Text& t : kGroupBoxes) {
    auto* group = new GroupFrame(QString::fromLatin1(t.text), ui::dluRect(fm, t.x, t.y, t.width, t.height), form);
    group->lower();
  }

  setWidget(form);
  setAccessibleName(QStringLiteral("Adjustment form"));
  horizontalScrollBar()->setAccessibleName(QStringLiteral("Form, across"));
  verticalScrollBar()->setAccessibleName(QStringLiteral("Form, up and down"));
  ShowForm();
}

void CTavrolinView::MakePositionStop(QCheckBox* stop) {
  for (QCheckBox* box : m_positionBoxes) box->setFocusPolicy(box == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool CTavrolinView::eventFilter(QObject* watched, QEvent* e) {
  const auto it = std::ranges::find(m_positionBoxes, watched);
  if (it == m_positionBoxes.end()) return QScrollArea::eventFilter(watched, e);
  if (e->type() == QEvent::FocusIn) MakePositionStop(*it);
  if (e->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(e);
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto next = it;
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
      if (next == m_positionBoxes.begin()) return true;
      --next;
      break;
    case Qt::Key_Down:
    case Qt::Key_Right:
      if (++next == m_positionBoxes.end()) return true;
      break;
    default:
      return false;
  }
  (*next)->setFocus(Qt::OtherFocusReason);
  ensureWidgetVisible(*next);
  return true;
}

QSize CTavrolinView::GetFormSize() const { return ui::dluSize(QFontMetrics(font()), kFormWidth, kFormHeight); }

void CTavrolinView::OnInitialUpdate() { ShowForm(); }

void CTavrolinView::ShowForm() {
  for (const FormField& f : formFields()) {
    if (f.kind == FieldKind::Check)
      m_boxes.at(f.id)->setChecked(this->*f.check == 1);
    else
      m_edits.at(f.id)->setText(QString::number(this->*f.amount));
  }
}

bool CTavrolinView::ReadFormInto(PositionChecks& checks, Amounts& amounts) {
  for (const FormField& f : formFields()) {
    if (f.kind == FieldKind::Check) {
      checks.*f.check = m_boxes.at(f.id)->isChecked() ? 1 : 0;
      continue;
    }
    QLineEdit* edit = m_edits.at(f.id);
    const std::string text = edit->text().toStdString();
    const IntegerRead read = f.tacklingRange ? readIntegerField(text, kTacklingMin, kTacklingMax) : readIntegerField(text);
    if (read.value) amounts.*f.amount = *read.value;
    if (!read.ok()) {
      ui::showMessage(this, QString::fromStdString(read.message));
      ensureWidgetVisible(edit);
      edit->setFocus();
      edit->selectAll();
      return false;
    }
  }
  return true;
}

void CTavrolinView::ComputePositionFlags() { m_positionFlags = tav::ComputePositionFlags(*this); }

void CTavrolinView::OnMakeChanges() {
  if (!ReadForm()) return;
  ComputePositionFlags();
  if (!m_pDoc->IsFileOpen()) {
    ui::showMessage(this, QStringLiteral("You have to open a league first"));
    return;
  }
  PlayerFile& file = m_pDoc->GetPlayerFile();
  if (ui::refuseReadOnly(this, file)) return;
  const std::int64_t edited =
      RunAdjustmentPass(file, m_positionFlags, *this, ui::recordChange(file, PassAction(kMakeChangesKind, m_positionFlags, *this)))
          .edited;
  ShowPlayersEdited(edited);
}

void CTavrolinView::ShowPlayersEdited(std::int64_t edited) {
  ui::tellWritten(edited == 1 ? QStringLiteral("1 player edited") : QStringLiteral("%1 players edited").arg(edited));
  CPlayersEditedDlg dialog(window());
  dialog.m_playersEdited = edited;
  ui::prompter().exec(dialog);
}

void CTavrolinView::OnPreview() {
  // The form is read as "Make Changes" reads it, with the same messages, but the members
  // keep what "Make Changes" last read (Ctrl+N shows them) until the preview writes.
  PositionChecks checks = *this;
  Amounts amounts = *this;
  if (!ReadFormInto(checks, amounts)) return;
  if (!m_pDoc->IsFileOpen()) {
    ui::showMessage(this, QStringLiteral("You have to open a league first"));
    return;
  }
  const PositionFlags flags = tav::ComputePositionFlags(checks);
  PreviewDialog preview(m_pDoc->GetPlayerFile(), flags, amounts, window());
  ui::prompter().exec(preview);
  if (!preview.written()) return;
  // Written as "Make Changes" writes: the form's members are what it read.
  static_cast<PositionChecks&>(*this) = checks;
  static_cast<Amounts&>(*this) = amounts;
  m_positionFlags = flags;
  ShowPlayersEdited(preview.written()->edited);
}

void CTavrolinView::OnFilePrint() {
  QPrinter printer;
  if (!ui::prompter().printDialog(this, printer)) return;
  // The form prints nothing of its own: one blank page.
  QPainter painter;
  if (painter.begin(&printer)) painter.end();
}

}  // namespace tav
