#include "rankings/find_player_dlg.h"

#include <QAbstractTableModel>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "history/history.h"
#include "ui/change_history.h"
#include "ui/command_guard.h"
#include "ui/read_only.h"
#include "ui/row_list.h"
#include "ui/screen_fit.h"

namespace tav {

// The matches as rows of the list: record, name, position, number, status.
class FoundPlayersModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void setPlayers(std::vector<FoundPlayer> players) {
    beginResetModel();
    m_players = std::move(players);
    endResetModel();
  }
  const std::vector<FoundPlayer>& players() const { return m_players; }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_players.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const bool number = index.column() == 0 || index.column() == 3;
    if (role == Qt::TextAlignmentRole) return ui::cellAlignment(number);
    if (role != Qt::DisplayRole) return {};
    const FoundPlayer& p = m_players[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
      case 0: return QString::number(p.record);
      case 1: return QString::fromStdString(p.name);
      case 2: return QString::fromStdString(p.position);
      case 3: return QString::number(p.number);
      default: return QString::fromStdString(p.status);
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    return ui::rowListHeader({"Record", "Name", "Position", "Number", "Status"}, section, orientation, role);
  }

 private:
  std::vector<FoundPlayer> m_players;
};

namespace {

QString qtext(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

FindPlayerDialog::FindPlayerDialog(PlayerFile& file, QWidget* owner) : QDialog(owner), m_file(file) {
  setObjectName(QStringLiteral("FindPlayerDialog"));
  setWindowTitle(QStringLiteral("Find Player"));
  auto* layout = new QVBoxLayout(this);

  auto* nameRow = new QHBoxLayout;
  auto* nameLabel = new QLabel(QStringLiteral("&Name"), this);
  m_name = new QLineEdit(this);
  m_name->setAccessibleName(QStringLiteral("Name"));
  m_name->setAccessibleDescription(QStringLiteral("Any part of a name, in any case; a plain letter also finds its accented forms"));
  m_name->setPlaceholderText(QStringLiteral("any part of a name"));
  m_name->installEventFilter(this);
  nameLabel->setBuddy(m_name);
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(m_name, 1);
  layout->addLayout(nameRow);

  m_foundText = new QLabel(this);  // read out by its text, the count
  layout->addWidget(m_foundText);
  m_model = new FoundPlayersModel(this);
  m_matches = new QTableView(this);
  m_matches->setModel(m_model);
  ui::makeRowList(m_matches, QStringLiteral("Players"));
  m_matches->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  m_matches->setMinimumHeight(m_matches->fontMetrics().height() * 6);
  layout->addWidget(m_matches, 1);

  auto* card = new QGroupBox(QStringLiteral("Card"), this);
  auto* cardLayout = new QVBoxLayout(card);
  m_who = new QLabel(card);
  QFont bold = m_who->font();
  bold.setBold(true);
  m_who->setFont(bold);
  m_facts = new QLabel(card);
  m_facts->setWordWrap(true);
  m_facts->setTextInteractionFlags(Qt::TextSelectableByMouse);
  cardLayout->addWidget(m_who);
  cardLayout->addWidget(m_facts);
  // Four ratings to a line, in slot order, as show prints them. They scroll where the screen
  // is too small for them (a large font or scale factor).
  auto* ratings = new QWidget;
  auto* grid = new QGridLayout(ratings);
  grid->setContentsMargins(0, 0, 0, 0);
  const int digits = fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12;
  for (int s = 0; s < kRatingCount; ++s) {
    auto* name = new QLabel(ratings);
    auto* value = new QLineEdit(ratings);
    value->setMaximumWidth(digits);
    value->setAlignment(Qt::AlignRight);
    value->installEventFilter(this);
    name->setBuddy(value);
    grid->addWidget(name, s / 4, (s % 4) * 2);
    grid->addWidget(value, s / 4, (s % 4) * 2 + 1);
    m_ratingNames[static_cast<std::size_t>(s)] = name;
    m_ratings[static_cast<std::size_t>(s)] = value;
    ui::connectGuarded(value, &QLineEdit::returnPressed, this, ui::CommandOrigin::Other, [this, s] { writeBack(s); });
  }
  auto* scroll = new QScrollArea(card);
  scroll->setAccessibleName(QStringLiteral("Ratings"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes to the fields, and shows each
  scroll->setWidgetResizable(true);
  scroll->setWidget(ratings);
  scroll->setMinimumHeight(fontMetrics().height() * 3);
  cardLayout->addWidget(scroll, 1);
  layout->addWidget(card, 1);

  auto* close = new QPushButton(QStringLiteral("Close"), this);
  // Return in a rating field writes it; it never closes the dialog.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(close, 0, Qt::AlignRight);

  search();  // every player, the first on the card
  ui::connectGuarded(m_name, &QLineEdit::textChanged, this, ui::CommandOrigin::Other, [this](const QString&) { search(); });
  ui::connectGuarded(m_matches->selectionModel(), &QItemSelectionModel::currentRowChanged, this, ui::CommandOrigin::Other,
                     [this](const QModelIndex&, const QModelIndex&) { showCard(); });
  m_name->setFocus();
  ui::fitToScreen(this, QSize(m_matches->fontMetrics().averageCharWidth() * 72, 0));
}

FindPlayerDialog::~FindPlayerDialog() = default;

const std::vector<FoundPlayer>& FindPlayerDialog::found() const { return m_model->players(); }

void FindPlayerDialog::search() {
  const std::string text = m_name->text().toStdString();
  const std::optional<NameSearch> key = NameSearch::fromUtf8(text);
  const std::optional<std::uint32_t> chosen =
      m_card.loaded() ? std::optional(static_cast<std::uint32_t>(m_card.facts().record)) : std::nullopt;
  std::vector<FoundPlayer> players;
  if (key) {
    LeagueReader league(m_file);
    players = findPlayers(league, *key);
  }
  const std::size_t count = players.size();
  // The player on the card stays chosen while he matches; otherwise the first match.
  const auto stays = std::ranges::find_if(players, [&](const FoundPlayer& p) { return chosen && p.record == *chosen; });
  const int row = players.empty() ? -1 : static_cast<int>(stays == players.end() ? 0 : stays - players.begin());
  {
    const QSignalBlocker quiet(m_matches->selectionModel());  // one card for the new list
    m_model->setPlayers(std::move(players));
    if (row >= 0) m_matches->setCurrentIndex(m_model->index(row, 0));
  }
  m_foundText->setText(!key ? QStringLiteral("No name holds \"%1\": names are written in Western European letters.").arg(m_name->text())
                       : count == 1 ? QStringLiteral("1 player found")
                                    : QStringLiteral("%1 players found").arg(count));
  showCard();
}

void FindPlayerDialog::showCard() {
  const QModelIndex current = m_matches->currentIndex();
  m_card = PlayerCard();
  if (current.isValid()) {
    LeagueReader league(m_file);
    m_card.load(league, found()[static_cast<std::size_t>(current.row())].record);
  }
  const bool shown = m_card.loaded();
  const PlayerFacts& p = m_card.facts();
  m_who->setText(shown ? qtext(p.name) : QStringLiteral("No player chosen"));
  if (!shown) {
    m_facts->setText(QStringLiteral("Type a part of his name above."));
  } else {
    const QString position =
        p.positionName.empty() ? QStringLiteral("no position (byte %1)").arg(p.positionCode) : qtext(p.positionName);
    m_facts->setText(QStringLiteral("record %1 \u00B7 %2 \u00B7 number %3 \u00B7 status %4 \u00B7 %5")
                         .arg(QString::number(p.record), position, QString::number(p.number),
                              qtext(statusText(p.status)),
                              p.rankable ? QStringLiteral("rankable") : QStringLiteral("not rankable")));
  }
  for (int s = 0; s < kRatingCount; ++s) {
    QLineEdit* value = m_ratings[static_cast<std::size_t>(s)];
    // Without a player, the names that stand for every position.
    const QString name = qtext(shown ? p.ratings[static_cast<std::size_t>(s)].name : ratingName(std::nullopt, s));
    m_ratingNames[static_cast<std::size_t>(s)]->setText(name);
    value->setAccessibleName(name);
    value->setAccessibleDescription(shown ? qtext(p.name) : QString());
    value->setText(shown ? qtext(m_card.drawn(s)) : QString());
    value->setEnabled(shown);
  }
}

bool FindPlayerDialog::writeBack(int slot) {
  // The report of a failed write takes the focus from the field: one failure, one report.
  if (slot < 0 || m_writingBack) return true;
  m_writingBack = true;
  const bool written = ui::runCommand(this, ui::CommandOrigin::Other, [this, slot] {
    QLineEdit* edit = m_ratings[static_cast<std::size_t>(slot)];
    const std::string text = edit->text().toStdString();
    if (!m_card.isTyped(slot, text)) return;
    if (m_file.isReadOnly()) {
      edit->setText(qtext(m_card.drawn(slot)));
      ui::refuseReadOnly(this, m_file);
      return;
    }
    std::optional<std::string> shown;
    try {
      shown = m_card.writeRating(m_file, slot, text, ui::recordChange(m_file, ChangeAction(kTypedRatingKind)));
      if (shown) ui::tellTypedRating(m_card.facts().ratings[static_cast<std::size_t>(slot)].name, m_card.facts().name, *shown);
    } catch (const ui::UserDeclined&) {
      shown = m_card.drawn(slot);  // not written: the rating as it stands
    }
    if (shown) edit->setText(qtext(*shown));
  });
  m_writingBack = false;
  return written;
}

int FindPlayerDialog::slotOf(QObject* widget) const {
  const auto it = std::find(m_ratings.begin(), m_ratings.end(), widget);
  return it == m_ratings.end() ? -1 : static_cast<int>(it - m_ratings.begin());
}

bool FindPlayerDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !m_ending &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    writeBack(slotOf(watched));
  } else if (watched == m_name && event->type() == QEvent::KeyPress) {
    // From the name to the matches: Return, or the arrow down into the list.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) && m_model->rowCount({}) > 0) {
      m_matches->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FindPlayerDialog::done(int result) {
  // However the dialog ends, a rating typed into the field that has the focus is written.
  if (!m_ending) {
    m_ending = true;
    writeBack(slotOf(focusWidget()));
  }
  QDialog::done(result);
}

}  // namespace tav
