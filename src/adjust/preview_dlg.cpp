/*
 * Plans an adjustment pass over the league read from the player file, lists every rating change
 * the plan holds in a six-column table, and can write exactly that plan. The constructor builds
 * the widgets and calls plan(), which makes a PassPreview, gives the model a raw pointer to it and
 * keeps ownership in m_preview, so the model reads it only while the dialog lives. makeChanges
 * writes the held preview; when the write yields nothing, plan() runs again so the list matches
 * the league as it is now.
 */
#include "adjust/preview_dlg.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "history/history.h"
#include "playerfile/player_facts.h"
#include "ui/change_history.h"
#include "ui/command_guard.h"
#include "ui/prompter.h"
#include "ui/read_only.h"
#include "ui/row_list.h"
#include "ui/screen_fit.h"

namespace tav {

// One row a rating that would change: record, name, position, rating, old, new.
class PreviewModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // The reset makes the view drop every row read from the previous preview before the new pointer
  // is read.
  void setPreview(const PassPreview* preview) {
    beginResetModel();
    m_preview = preview;
    endResetModel();
  }

  // A child index has no rows, and neither does the model before a preview is set; otherwise there
  // is one row per planned change.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() || !m_preview ? 0 : static_cast<int>(m_preview->changes().size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 6; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || !m_preview) return {};
    // Column 0 (record) and columns 4 and 5 (old, new) are aligned as numbers; the text columns
    // are not.
    const bool number = index.column() == 0 || index.column() >= 4;
    if (role == Qt::TextAlignmentRole) return ui::cellAlignment(number);
    if (role != Qt::DisplayRole) return {};
    const RatingChange& c = m_preview->changes()[static_cast<std::size_t>(index.row())];
    // The changed record's player supplies the name, the position and, for slot c.slot, the
    // rating's name.
    const PlayerRecord& player = m_preview->playerAt(c.record);
    switch (index.column()) {
      case 0: return QString::number(c.record);
      case 1: return QString::fromStdString(playerName(player));
      case 2: return QString::fromStdString(positionName(player));
      case 3: return QString::fromStdString(ratingNameOf(player, c.slot));
      case 4: return QString::number(c.oldValue);
      // Column 5, the new value; columnCount keeps columns within 0..5.
      default: return QString::number(c.newValue);
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    return ui::rowListHeader({"Record", "Name", "Position", "Rating", "Old", "New"}, section, orientation, role);
  }

 private:
  const PassPreview* m_preview = nullptr;
};

PreviewDialog::PreviewDialog(PlayerFile& file, const PositionFlags& flags, const Amounts& amounts, QWidget* owner)
    : QDialog(owner), m_file(file), m_flags(flags), m_amounts(amounts) {
  setObjectName(QStringLiteral("PreviewDialog"));
  setWindowTitle(QStringLiteral("Preview of Make Changes"));
  auto* layout = new QVBoxLayout(this);

  m_summary = new QLabel(this);  // read out by its text, the counts
  layout->addWidget(m_summary);

  m_model = new PreviewModel(this);
  m_list = new QTableView(this);
  m_list->setModel(m_model);
  ui::makeRowList(m_list, QStringLiteral("Ratings that would change"));
  m_list->setMinimumHeight(m_list->fontMetrics().height() * 6);
  layout->addWidget(m_list, 1);

  auto* buttons = new QHBoxLayout;
  m_makeChanges = new QPushButton(QStringLiteral("&Make Changes"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  buttons->addStretch(1);
  buttons->addWidget(m_makeChanges);
  buttons->addWidget(close);
  // Return writes only from a focused "Make Changes"; elsewhere it presses Close.
  close->setDefault(true);
  layout->addLayout(buttons);

  // Runs after m_summary, m_model and m_makeChanges exist, since plan() writes to all three.
  plan();
  ui::connectGuarded(m_makeChanges, &QPushButton::clicked, this, ui::CommandOrigin::Other, [this](bool) { makeChanges(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  m_list->setFocus();
  ui::fitToScreen(this, QSize(m_list->fontMetrics().averageCharWidth() * 90, m_list->fontMetrics().height() * 20));
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::plan() {
  LeagueReader league(m_file);
  auto preview = std::make_unique<PassPreview>(league, m_flags, m_amounts);
  // The model is switched before the assignment below frees any older preview, so it never holds a
  // freed pointer.
  m_model->setPreview(preview.get());
  m_preview = std::move(preview);
  const std::size_t ratings = m_preview->changes().size();
  // Players, not ratings: three changed ratings of one player give "3 ratings would change; 1
  // player would be edited."
  const std::int64_t players = m_preview->result().edited;
  QString summary = QStringLiteral("%1 %2 would change; %3 %4 would be edited.")
                        .arg(ratings)
                        .arg(ratings == 1 ? QStringLiteral("rating") : QStringLiteral("ratings"))
                        .arg(players)
                        .arg(players == 1 ? QStringLiteral("player") : QStringLiteral("players"));
  // An incomplete preview cannot be written, so its button is disabled below and the text points
  // to the form instead.
  if (!m_preview->complete())
    summary += QStringLiteral(" The change is too large to list whole; use Make Changes on the form.");
  m_summary->setText(summary);
  m_makeChanges->setEnabled(m_preview->complete());
}

void PreviewDialog::makeChanges() {
  // A read-only file stops here, before anything is written or recorded.
  if (ui::refuseReadOnly(this, m_file)) return;
  // The recorded action has the same kind, flags and amounts as the form's Make Changes; an empty
  // result means nothing was written.
  m_written = m_preview->write(m_file, ui::recordChange(m_file, PassAction(kMakeChangesKind, m_flags, m_amounts)));
  if (m_written) {
    accept();
    return;
  }
  ui::showMessage(this, QStringLiteral("The league has changed since this preview: nothing was written. The list now "
                                       "shows what Make Changes would write."));
  // Replans against the league as it is now; the button is enabled again only if the new plan is
  // complete.
  plan();
}

}  // namespace tav
