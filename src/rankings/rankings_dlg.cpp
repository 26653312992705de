#include "rankings/rankings_dlg.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

#include "ui/change_history.h"
#include "ui/client_origin.h"
#include "ui/command_guard.h"
#include "ui/dialog_units.h"
#include "ui/drop_down_name.h"
#include "ui/read_only.h"
#include "playerfile/player_facts.h"
#include "playerfile/tavrolin_doc.h"

namespace tav {
namespace {

constexpr int kLabelEditId = 1055;
constexpr int kRatingEditId = 1075;

QString fromView(std::string_view text) { return QString::fromStdString(nameToUtf8(text)); }

// The name of a rating edit whose row shows no player.
QString rowName(int k) { return QStringLiteral("Rating row %1").arg(k + 1); }

int toScrollRange(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void named(QWidget* w, const QString& id, const QString& accessible) {
  w->setObjectName(id);
  w->setAccessibleName(accessible);
}

QComboBox* dropDown(QWidget* parent, const QString& id, const QString& name, QRect at, int droppedHeight) {
  auto* box = new QComboBox(parent);
  box->setObjectName(id);
  ui::nameDropDown(box, name);
  box->setGeometry(at.x(), at.y(), at.width(), box->sizeHint().height());
  // A list of the template's dropped height that scrolls, rather than the style's menu of
  // every item, which ignores the number of visible items.
  box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  box->setMaxVisibleItems(std::max(2, (droppedHeight - 12) / 8));
  return box;
}

void staticText(QWidget* parent, const QString& text, QRect at) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Our font may be wider than the one the sizes were made for: never cut a label short.
  at.setWidth(std::max(at.width(), label->sizeHint().width()));
  label->setGeometry(at);
}

QLineEdit* numberBox(QWidget* parent, const QString& id, const QString& name, QRect at) {
  auto* box = new QLineEdit(QStringLiteral("0"), parent);
  named(box, id, name);
  box->setEnabled(false);
  box->setGeometry(at);
  return box;
}

}  // namespace

CRankingsDlg::CRankingsDlg(CTavrolinDoc& doc, QWidget* owner) : QDialog(owner), m_pDoc(&doc) {
  setObjectName(QStringLiteral("CRankingsDlg"));
  setWindowTitle(QStringLiteral("Player Ratings"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(Units(0, 0, 347, 193).size());
  if (owner) move(ui::clientOrigin(owner));

  CreateButtons();
  CreateRows();
  CreateScrollBar();
  CreateLists();
  CreateNumberBoxes();
  OnInitDialog();
  // Connected only now: the program's own selections raise no change.
  ConnectHandlers();
}

void CRankingsDlg::CreateButtons() {
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  named(m_ok, QStringLiteral("1"), QStringLiteral("OK"));
  m_ok->setGeometry(Units(292, 10, 50, 14));
  m_ok->setDefault(true);

  m_sort = new QPushButton(QStringLiteral("sort"), this);
  named(m_sort, QStringLiteral("1011"), QStringLiteral("sort"));
  m_sort->setGeometry(Units(294, 42, 52, 31));
}

void CRankingsDlg::CreateRows() {
  // The rows are 9 units apart but 11 to 13 high, so each row's edit covers the top of the
  // one above it. Each row's text stands at the top of its edit, where the next row cannot
  // paint over it: the bottom of J, Q, g, p, y stays whole.
  const auto atTop = [](QLineEdit* edit) { edit->setAlignment(Qt::AlignLeft | Qt::AlignTop); };
  for (int k = 0; k < kVisibleRows; ++k) {
    auto* label = new QLineEdit(this);
    named(label, QString::number(kLabelEditId + k), QStringLiteral("Player row %1").arg(k + 1));
    label->setFrame(false);
    label->setEnabled(false);
    label->setFocusPolicy(Qt::NoFocus);
    label->setGeometry(Units(108, 4 + 9 * k, 84, 12));
    atTop(label);
    m_labelEdits[static_cast<std::size_t>(k)] = label;
  }
  for (int k = 0; k < kVisibleRows; ++k) {
    auto* rating = new QLineEdit(this);
    named(rating, QString::number(kRatingEditId + k), rowName(k));
    rating->setFrame(false);
    rating->setGeometry(k == kVisibleRows - 1 ? Units(192, 174, 22, 13) : Units(192, 4 + 9 * k, 22, 11));
    atTop(rating);
    // The last rating edit starts a unit above its name: its text stays level with the name's.
    rating->setTextMargins(0, m_labelEdits[static_cast<std::size_t>(k)]->y() - rating->y(), 0, 0);
    rating->installEventFilter(this);
    m_ratingEdits[static_cast<std::size_t>(k)] = rating;
  }
}

void CRankingsDlg::CreateScrollBar() {
  m_scroll = new QScrollBar(Qt::Vertical, this);
  named(m_scroll, QStringLiteral("1099"), QStringLiteral("Rows"));
  m_scroll->setGeometry(Units(215, 2, 6, 189));
  m_scroll->setFocusPolicy(Qt::NoFocus);
  m_scroll->setContextMenuPolicy(Qt::NoContextMenu);
  m_scroll->setSingleStep(1);
  m_scroll->setPageStep(kPageRows);
  m_scroll->setTracking(false);  // while the thumb is dragged the rows stay; they follow on release
  m_scroll->installEventFilter(this);
}

void CRankingsDlg::CreateLists() {
  m_positionList = dropDown(this, QStringLiteral("1101"), QStringLiteral("Position"), Units(0, 14, 80, 60), 60);
  m_ratingList = dropDown(this, QStringLiteral("1102"), QStringLiteral("Rating"), Units(0, 86, 80, 56), 56);
  staticText(this, QStringLiteral("Position"), Units(0, 2, 47, 10));
  staticText(this, QStringLiteral("Rating"), Units(0, 72, 47, 14));
  staticText(this, QStringLiteral("Category"), Units(0, 143, 47, 12));
  m_categoryList = dropDown(this, QStringLiteral("1103"), QStringLiteral("Category"), Units(0, 156, 80, 35), 35);
  for (int category = 0; category < kCategoryCount; ++category) m_categoryList->addItem(fromView(categoryName(category)));
}

void CRankingsDlg::CreateNumberBoxes() {
  staticText(this, QStringLiteral("Average"), Units(223, 9, 29, 12));
  staticText(this, QStringLiteral("Median"), Units(223, 44, 26, 12));
  m_averageEdit = numberBox(this, QStringLiteral("1104"), QStringLiteral("Average"), Units(262, 9, 26, 16));
  m_medianEdit = numberBox(this, QStringLiteral("1001"), QStringLiteral("Median"), Units(262, 44, 26, 16));
}

void CRankingsDlg::OnInitDialog() {
  // No list; the thumb free within 1..100.
  s_listReady = 0;
  m_scroll->setRange(1, toScrollRange(m_state.maxTop()));
  m_scroll->setValue(1);
  for (int code = 0; code < kPositionCount; ++code) m_positionNames[static_cast<std::size_t>(code)] = fromView(positionInfo(code).name);
  for (int slot = 0; slot <= 16; ++slot)  // the list opens on CENTER
    m_ratingNames[static_cast<std::size_t>(slot)] = fromView(ratingName(0, slot));
  for (int code = 0; code < kPositionCount; ++code) m_positionList->addItem(m_positionNames[static_cast<std::size_t>(code)]);
  for (int slot = 0; slot <= 16; ++slot) m_ratingList->addItem(m_ratingNames[static_cast<std::size_t>(slot)]);
  m_positionList->setCurrentIndex(0);
  m_ratingList->setCurrentIndex(0);
  m_categoryList->setCurrentIndex(0);
  m_ok->setFocus();
}

void CRankingsDlg::ConnectHandlers() {
  using ui::CommandOrigin;
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  ui::connectGuarded(m_sort, &QPushButton::clicked, this, CommandOrigin::Other, [this](bool) { OnSort(); });
  ui::connectGuarded(m_positionList, &QComboBox::currentIndexChanged, this, CommandOrigin::Other,
                     [this](int) { OnPositionChange(); });
  ui::connectGuarded(m_scroll, &QScrollBar::actionTriggered, this, CommandOrigin::Other,
                     [this](int action) { OnScrollAction(action); });
  ui::connectGuarded(m_scroll, &QScrollBar::sliderReleased, this, CommandOrigin::Other, [this] { OnThumbReleased(); });
}

QRect CRankingsDlg::Units(int x, int y, int w, int h) const { return ui::dluRect(QFontMetrics(font()), x, y, w, h); }

void CRankingsDlg::OnSort() {
  m_state.sort(m_pDoc->GetPlayerFile(), m_positionList->currentIndex(), m_ratingList->currentIndex(),
               m_categoryList->currentIndex());
  m_scroll->setValue(1);
  ShowRows(m_state.topRow());
  m_scroll->setRange(1, toScrollRange(m_state.maxTop()));
  s_listReady = 1;
}

void CRankingsDlg::ShowRows(std::int64_t top) {
  for (int k = 0; k < kVisibleRows; ++k) {
    const RankingsState::Row row = m_state.drawRow(top, k);
    QLineEdit* label = m_labelEdits[static_cast<std::size_t>(k)];
    QLineEdit* rating = m_ratingEdits[static_cast<std::size_t>(k)];
    const QString name = fromView(row.label);
    label->setText(name);
    // A label cut at the column's edge (the edit keeps 2 pixels each side) is read whole
    // from its tooltip or by a screen reader.
    const bool cut = label->fontMetrics().horizontalAdvance(name) > label->contentsRect().width() - 4;
    label->setToolTip(cut ? name : QString());
    label->setAccessibleDescription(cut ? name : QString());
    // A screen reader names a rating by the player it belongs to.
    const bool blank = row.label.find_first_not_of(' ') == std::string::npos;
    rating->setAccessibleName(blank ? rowName(k) : name);
    rating->setText(QString::fromStdString(row.rating));
    label->setCursorPosition(0);
    rating->setCursorPosition(0);
  }
  m_medianEdit->setText(QString::number(m_state.ranking().median));
  m_averageEdit->setText(QString::number(m_state.ranking().average));
}

void CRankingsDlg::OnPositionChange() {
  const auto ratings = m_state.changePosition(m_positionList->currentIndex(), m_ratingList->currentIndex());
  if (!ratings) return;
  for (int slot = 16; slot < kRatingCount; ++slot)
    m_ratingNames[static_cast<std::size_t>(slot)] = fromView(ratingName(m_state.positionSel(), slot));
  m_ratingList->clear();
  for (int slot = 0; slot < ratings->offered; ++slot) m_ratingList->addItem(m_ratingNames[static_cast<std::size_t>(slot)]);
  m_ratingList->setCurrentIndex(ratings->selected);
}

void CRankingsDlg::OnScrollAction(int action) {
  // The scroll bar has already moved its slider by the action; decide from its value.
  using Scroll = RankingsState::Scroll;
  const std::int64_t current = m_scroll->value();
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: ScrollTo(m_state.scrollTarget(Scroll::LineUp, current)); break;
    case QAbstractSlider::SliderSingleStepAdd: ScrollTo(m_state.scrollTarget(Scroll::LineDown, current)); break;
    case QAbstractSlider::SliderPageStepSub: ScrollTo(m_state.scrollTarget(Scroll::PageUp, current)); break;
    case QAbstractSlider::SliderPageStepAdd: ScrollTo(m_state.scrollTarget(Scroll::PageDown, current)); break;
    case QAbstractSlider::SliderMove: break;  // the thumb being dragged: the release decides
    default: m_scroll->setSliderPosition(m_scroll->value()); break;  // top, bottom: nothing
  }
}

void CRankingsDlg::OnThumbReleased() { ScrollTo(m_scroll->sliderPosition()); }

void CRankingsDlg::ScrollTo(std::int64_t position) {
  m_scroll->setValue(toScrollRange(position));
  if (m_state.scrollTo(m_scroll->value())) ShowRows(m_state.topRow());
}

bool CRankingsDlg::WriteBackRow(int row) {
  // The report of a failed write-back takes the focus from the row that has it: one failure,
  // one report, and no write-back for a row the user never left.
  if (row < 0 || m_writingBack) return true;
  m_writingBack = true;
  const bool written = ui::runCommand(this, ui::CommandOrigin::Other, [this, row] {
    QLineEdit* edit = m_ratingEdits[static_cast<std::size_t>(row)];
    const QByteArray text = edit->text().toLatin1();
    PlayerFile& file = m_pDoc->GetPlayerFile();
    if (file.isReadOnly() && m_state.isTyped(row, std::string_view(text.constData(), static_cast<std::size_t>(text.size())))) {
      edit->setText(QString::fromStdString(m_state.drawRow(m_state.topRow(), row).rating));
      ui::refuseReadOnly(this, file);
      return;
    }
    std::optional<std::string> shown;
    try {
      shown = m_state.writeRow(file, row, std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                               ui::recordChange(file, ChangeAction(kTypedRatingKind)));
      PlayerRecord player;
      if (const RankEntry* entry = m_state.servedEntry(row); shown && entry && LeagueReader(file).readAt(entry->index, player))
        ui::tellTypedRating(ratingNameOf(player, m_state.ratingSel()), playerName(player), *shown);
    } catch (const ui::UserDeclined&) {
      shown = m_state.drawRow(m_state.topRow(), row).rating;  // not written: the rating as it stands
    }
    if (shown) edit->setText(QString::fromStdString(*shown));
  });
  m_writingBack = false;
  return written;
}

int CRankingsDlg::RatingRowOf(QObject* widget) const {
  const auto it = std::find(m_ratingEdits.begin(), m_ratingEdits.end(), widget);
  return it == m_ratingEdits.end() ? -1 : static_cast<int>(it - m_ratingEdits.begin());
}

bool CRankingsDlg::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::FocusOut && !m_ending) {
    // A context menu over the edit leaves the focus where it is.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) WriteBackRow(RatingRowOf(watched));
  } else if (watched == m_scroll && type == QEvent::Wheel) {
    OnWheel(*static_cast<QWheelEvent*>(event));
    return true;
  } else if (watched == m_scroll && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
    // The scroll bar takes no focus, so the rows would move over a typed rating: write it
    // first, and when that fails, leave the rows where they are.
    if (!WriteBackRow(RatingRowOf(focusWidget()))) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CRankingsDlg::wheelEvent(QWheelEvent* event) {
  // Over the rows too (the name edits are disabled, so their wheel ends up here).
  const QRect rows = m_labelEdits.front()->geometry().united(m_ratingEdits.back()->geometry());
  if (rows.contains(event->position().toPoint()))
    OnWheel(*event);
  else
    QDialog::wheelEvent(event);
}

void CRankingsDlg::OnWheel(QWheelEvent& event) {
  // One notch moves a line, like the scroll bar's arrows, once a typed rating is written.
  const int dy = event.angleDelta().y();
  if (dy != 0 && WriteBackRow(RatingRowOf(focusWidget())))
    m_scroll->triggerAction(dy > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
  event.accept();
}

void CRankingsDlg::showEvent(QShowEvent* event) {
  m_ending = false;
  QDialog::showEvent(event);
}

void CRankingsDlg::done(int result) {
  // However the dialog ends, a rating typed into the row that holds the focus is written
  // before the dialog goes away.
  if (!m_ending) {
    m_ending = true;
    WriteBackRow(RatingRowOf(focusWidget()));
  }
  QDialog::done(result);
}

}  // namespace tav
