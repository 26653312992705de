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

#include "ui/client_origin.h"
#include "ui/command_guard.h"
#include "ui/dialog_units.h"
#include "playerfile/tavrolin_doc.h"

namespace tav {
namespace {

constexpr int kLabelEditId = 1055;
constexpr int kRatingEditId = 1075;
constexpr int kPageRows = 10;  // half the rows shown

QString fromView(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

int toScrollRange(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

CRankingsDlg::CRankingsDlg(CTavrolinDoc& doc, QWidget* owner) : QDialog(owner), m_pDoc(&doc) {
  setObjectName(QStringLiteral("CRankingsDlg"));
  setWindowTitle(QStringLiteral("Player Ratings"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(units(0, 0, 347, 193).size());
  if (owner) move(ui::clientOrigin(owner));

  // Created in the order Tab visits them.
  const auto named = [](QWidget* w, const QString& id, const QString& accessible) {
    w->setObjectName(id);
    w->setAccessibleName(accessible);
  };
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  named(m_ok, QStringLiteral("1"), QStringLiteral("OK"));
  m_ok->setGeometry(units(292, 10, 50, 14));
  m_ok->setDefault(true);

  m_sort = new QPushButton(QStringLiteral("sort"), this);
  named(m_sort, QStringLiteral("1011"), QStringLiteral("sort"));
  m_sort->setGeometry(units(294, 42, 52, 31));

  for (int k = 0; k < kVisibleRows; ++k) {
    auto* label = new QLineEdit(this);
    named(label, QString::number(kLabelEditId + k), QStringLiteral("Player row %1").arg(k + 1));
    label->setFrame(false);
    label->setEnabled(false);
    label->setFocusPolicy(Qt::NoFocus);
    label->setGeometry(units(108, 4 + 9 * k, 84, 12));
    m_labelEdits[static_cast<std::size_t>(k)] = label;
  }
  for (int k = 0; k < kVisibleRows; ++k) {
    auto* rating = new QLineEdit(this);
    named(rating, QString::number(kRatingEditId + k), QStringLiteral("Rating row %1").arg(k + 1));
    rating->setFrame(false);
    rating->setGeometry(k == kVisibleRows - 1 ? units(192, 174, 22, 13) : units(192, 4 + 9 * k, 22, 11));
    rating->installEventFilter(this);
    m_ratingEdits[static_cast<std::size_t>(k)] = rating;
  }

  m_scroll = new QScrollBar(Qt::Vertical, this);
  named(m_scroll, QStringLiteral("1099"), QStringLiteral("Rows"));
  m_scroll->setGeometry(units(215, 2, 6, 189));
  m_scroll->setFocusPolicy(Qt::NoFocus);
  m_scroll->setContextMenuPolicy(Qt::NoContextMenu);
  m_scroll->setSingleStep(1);
  m_scroll->setPageStep(kPageRows);
  m_scroll->setTracking(false);  // while the thumb is dragged the rows stay; they follow on release
  m_scroll->installEventFilter(this);

  const auto dropDown = [this, &named](const QString& id, const QString& name, QRect at, int droppedHeight) {
    auto* box = new QComboBox(this);
    named(box, id, name);
    box->setGeometry(at.x(), at.y(), at.width(), box->sizeHint().height());
    // A list of the template's dropped height that scrolls, rather than the style's menu of
    // every item, which ignores the number of visible items.
    box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    box->setMaxVisibleItems(std::max(2, (droppedHeight - 12) / 8));
    return box;
  };
  m_positionList = dropDown(QStringLiteral("1101"), QStringLiteral("Position"), units(0, 14, 80, 60), 60);
  m_ratingList = dropDown(QStringLiteral("1102"), QStringLiteral("Rating"), units(0, 86, 80, 56), 56);
  const auto staticText = [this](const QString& text, QRect at) {
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Our font may be wider than the one the sizes were made for: never cut a label short.
    at.setWidth(std::max(at.width(), label->sizeHint().width()));
    label->setGeometry(at);
  };
  staticText(QStringLiteral("Position"), units(0, 2, 47, 10));
  staticText(QStringLiteral("Rating"), units(0, 72, 47, 14));
  staticText(QStringLiteral("Category"), units(0, 143, 47, 12));
  m_categoryList = dropDown(QStringLiteral("1103"), QStringLiteral("Category"), units(0, 156, 80, 35), 35);
  m_categoryList->addItems({QStringLiteral("On Team"), QStringLiteral("Free Agent")});
  staticText(QStringLiteral("Average"), units(223, 9, 29, 12));
  staticText(QStringLiteral("Median"), units(223, 44, 26, 12));
  const auto numberBox = [this, &named](const QString& id, const QString& name, QRect at) {
    auto* box = new QLineEdit(QStringLiteral("0"), this);
    named(box, id, name);
    box->setEnabled(false);
    box->setGeometry(at);
    return box;
  };
  m_averageEdit = numberBox(QStringLiteral("1104"), QStringLiteral("Average"), units(262, 9, 26, 16));
  m_medianEdit = numberBox(QStringLiteral("1001"), QStringLiteral("Median"), units(262, 44, 26, 16));

  // The initial state: no list, the thumb free within 1..100.
  s_listReady = 0;
  m_maxTop = 100;
  m_scroll->setRange(1, static_cast<int>(m_maxTop));
  m_scroll->setValue(1);
  for (int code = 0; code < kPositionCount; ++code) m_positionNames[static_cast<std::size_t>(code)] = fromView(positionInfo(code).name);
  for (int slot = 0; slot <= 16; ++slot)
    m_ratingNames[static_cast<std::size_t>(slot)] = fromView(ratingSlotName(PositionGroup::Line, slot));
  for (int code = 0; code < kPositionCount; ++code) m_positionList->addItem(m_positionNames[static_cast<std::size_t>(code)]);
  for (int slot = 0; slot <= 16; ++slot) m_ratingList->addItem(m_ratingNames[static_cast<std::size_t>(slot)]);
  m_positionList->setCurrentIndex(0);
  m_ratingList->setCurrentIndex(0);
  m_categoryList->setCurrentIndex(0);
  m_ok->setFocus();

  // Connected only now: the program's own selections above raise no change.
  using ui::CommandOrigin;
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  ui::connectGuarded(m_sort, &QPushButton::clicked, this, CommandOrigin::Other, [this](bool) { OnSort(); });
  ui::connectGuarded(m_positionList, &QComboBox::currentIndexChanged, this, CommandOrigin::Other,
                     [this](int) { OnPositionChange(); });
  ui::connectGuarded(m_scroll, &QScrollBar::actionTriggered, this, CommandOrigin::Other,
                     [this](int action) { OnScrollAction(action); });
  ui::connectGuarded(m_scroll, &QScrollBar::sliderReleased, this, CommandOrigin::Other, [this] { OnThumbReleased(); });
}

QRect CRankingsDlg::units(int x, int y, int w, int h) const { return ui::dluRect(QFontMetrics(font()), x, y, w, h); }

void CRankingsDlg::OnSort() {
  m_positionSel = m_positionList->currentIndex();
  m_ratingSel = m_ratingList->currentIndex();
  m_categorySel = m_categoryList->currentIndex();
  // Replaced only once the whole pass has succeeded: a failed pass leaves the last list, and
  // m_topRow with it, so that every row still writes to the player it shows.
  m_ranking = BuildRanking(m_pDoc->GetPlayerFile(), m_positionSel, m_ratingSel, m_categorySel);
  m_scroll->setValue(1);
  ShowRows(1);
  m_topRow = 1;
  m_maxTop = entryCount() - (kVisibleRows - 1);
  m_scroll->setRange(1, toScrollRange(m_maxTop));
  s_listReady = 1;
}

void CRankingsDlg::ShowRows(std::int64_t top) {
  const auto& entries = m_ranking.entries;
  for (int k = 0; k < kVisibleRows; ++k) {
    const std::int64_t number = top + k;
    const bool ranked = number >= 1 && number <= entryCount();
    const RankEntry* entry = ranked ? &entries[static_cast<std::size_t>(number - 1)] : nullptr;
    QLineEdit* label = m_labelEdits[static_cast<std::size_t>(k)];
    QLineEdit* rating = m_ratingEdits[static_cast<std::size_t>(k)];
    // Rows past the last ranked player show a blank name and 0.
    label->setText(entry ? fromView(entry->label) : QStringLiteral(" "));
    rating->setText(QString::number(entry ? entry->rating : 0));
    label->setCursorPosition(0);
    rating->setCursorPosition(0);
  }
  m_medianEdit->setText(QString::number(m_ranking.median));
  m_averageEdit->setText(QString::number(m_ranking.average));
}

void CRankingsDlg::WriteRating(std::uint32_t index, unsigned typed) {
  tav::WriteRating(m_pDoc->GetPlayerFile(), index, m_ratingSel, typed);
}

void CRankingsDlg::OnPositionChange() {
  m_positionSel = m_positionList->currentIndex();
  m_ratingSel = m_ratingList->currentIndex();
  if (!isPositionCode(m_positionSel)) return;
  const PositionGroup group = positionInfo(m_positionSel).group;
  for (int slot = 16; slot < kRatingCount; ++slot)
    m_ratingNames[static_cast<std::size_t>(slot)] = fromView(ratingSlotName(group, slot));
  const int offered = offeredSlotCount(group);
  m_ratingList->clear();
  for (int slot = 0; slot < offered; ++slot) m_ratingList->addItem(m_ratingNames[static_cast<std::size_t>(slot)]);
  // A slot the new list lacks leaves it without selection; m_ratingSel keeps what was read.
  m_ratingList->setCurrentIndex(m_ratingSel >= 0 && m_ratingSel < offered ? m_ratingSel : -1);
}

void CRankingsDlg::OnScrollAction(int action) {
  // The scroll bar has already moved its slider by the action; decide from its value.
  const std::int64_t current = m_scroll->value();
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: scrollTo(toScrollRange(std::max<std::int64_t>(current - 1, 1))); break;
    case QAbstractSlider::SliderSingleStepAdd: scrollTo(toScrollRange(std::min(current + 1, m_maxTop))); break;
    case QAbstractSlider::SliderPageStepSub: scrollTo(toScrollRange(std::max<std::int64_t>(current - kPageRows, 1))); break;
    case QAbstractSlider::SliderPageStepAdd: scrollTo(toScrollRange(std::min(current + kPageRows, m_maxTop))); break;
    case QAbstractSlider::SliderMove: break;  // the thumb being dragged: the release decides
    default: m_scroll->setSliderPosition(m_scroll->value()); break;  // top, bottom: nothing
  }
}

void CRankingsDlg::OnThumbReleased() { scrollTo(m_scroll->sliderPosition()); }

void CRankingsDlg::scrollTo(int position) {
  m_scroll->setValue(position);
  if (s_listReady == 1 && entryCount() >= kVisibleRows) {
    const int top = m_scroll->value();
    ShowRows(top);
    m_topRow = top;
  }
}

void CRankingsDlg::OnRowKillFocus(int row) {
  if (s_listReady != 1 || row >= entryCount()) return;
  // No Rating selection (a change of position dropped it): there is no slot to write.
  if (m_ratingSel < 0 || m_ratingSel >= kRatingCount) return;
  const std::int64_t number = m_topRow + row;
  if (number < 1 || number > entryCount()) return;
  const QByteArray text = m_ratingEdits[static_cast<std::size_t>(row)]->text().toLatin1();
  const unsigned typed = ReadTypedNumber(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  RankEntry& entry = m_ranking.entries[static_cast<std::size_t>(number - 1)];
  entry.rating = static_cast<std::uint8_t>(typed % 256);
  WriteRating(entry.index, typed);
}

int CRankingsDlg::ratingRowOf(QObject* widget) const {
  const auto it = std::find(m_ratingEdits.begin(), m_ratingEdits.end(), widget);
  return it == m_ratingEdits.end() ? -1 : static_cast<int>(it - m_ratingEdits.begin());
}

bool CRankingsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !m_ending) {
    const int row = ratingRowOf(watched);
    // A context menu over the edit leaves the focus where it is.
    if (row >= 0 && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
      ui::runCommand(this, ui::CommandOrigin::Other, [this, row] { OnRowKillFocus(row); });
  } else if (watched == m_scroll && event->type() == QEvent::Wheel) {
    wheelLine(*static_cast<QWheelEvent*>(event));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CRankingsDlg::wheelEvent(QWheelEvent* event) {
  // Over the rows too (the name edits are disabled, so their wheel ends up here).
  const QRect rows = m_labelEdits.front()->geometry().united(m_ratingEdits.back()->geometry());
  if (rows.contains(event->position().toPoint()))
    wheelLine(*event);
  else
    QDialog::wheelEvent(event);
}

void CRankingsDlg::wheelLine(QWheelEvent& event) {
  // One notch moves a line, like the scroll bar's arrows.
  const int dy = event.angleDelta().y();
  if (dy != 0)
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
    const int row = ratingRowOf(focusWidget());
    if (row >= 0) ui::runCommand(this, ui::CommandOrigin::Other, [this, row] { OnRowKillFocus(row); });
  }
  QDialog::done(result);
}

}  // namespace tav
