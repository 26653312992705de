/*
 * Shows statistics for one rating of one position among the players of a chosen category. Three
 * drop-down lists make the choice: a change of position first refills the rating list and then
 * recounts, while a change of rating or category recounts directly. Each recount tallies the
 * league afresh into m_figures, which feeds the seven figure fields, the SVG chart and its spoken
 * description, and the by-position table. Save Chart writes the same chart as SVG, or renders it
 * to PNG, depending on how the chosen name ends.
 */
#include "rankings/statistics_dlg.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSvgRenderer>
#include <QStackedWidget>
#include <QSvgWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "playerfile/player_facts.h"
#include "ui/command_guard.h"
#include "ui/drop_down_name.h"
#include "ui/path_text.h"
#include "ui/prompter.h"
#include "ui/row_list.h"
#include "ui/screen_fit.h"
#include "rankings/core/rankings_state.h"

namespace tav {
namespace {

// Names pass through nameToUtf8 before they become a QString.
QString fromView(std::string_view text) { return QString::fromStdString(nameToUtf8(text)); }

// Entry i labels m_fields[i], which shows figureTexts' i-th text, so this order must match
// figureTexts, as the By position headers after Position and Rating do.
const std::array<const char*, 7> kFigureNames{"Players", "Minimum", "Q1", "Median", "Q3", "Maximum", "Mean"};

// A drop-down list under its label, which Alt and the label's letter reach.
QComboBox* labelledList(QGridLayout* grid, int column, const QString& label, QWidget* parent) {
  auto* box = new QComboBox(parent);
  // The accessible name drops the mnemonic marker: "&Position" is read as "Position".
  ui::nameDropDown(box, QString(label).remove(QLatin1Char('&')));
  // The three share the dialog's width; under a large font they may show fewer letters.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Each box asks for room for at least eight characters rather than its longest item.
  box->setMinimumContentsLength(8);
  auto* text = new QLabel(label, parent);
  // The buddy is what lets Alt and the underlined letter move the focus to the box.
  text->setBuddy(box);
  grid->addWidget(text, 0, column);
  grid->addWidget(box, 1, column);
  return box;
}

// "wr-speed.svg": the position and the rating, as a file name.
QString chartFileName(const PositionStats& p) {
  // The position's check label and the rating name are joined by a hyphen, then lowercased, with
  // spaces and underscores turned into hyphens; a rating named "Top Speed" would end the name in
  // "-top-speed.svg".
  QString name = fromView(positionInfo(p.position).checkLabel) + QLatin1Char('-') +
                 fromView(ratingName(p.position, p.slot));
  return name.toLower().replace(QLatin1Char(' '), QLatin1Char('-')).replace(QLatin1Char('_'), QLatin1Char('-')) +
         QStringLiteral(".svg");
}

// The histogram in words, for a screen reader: "20-24: 0, 25-29: 3, ...".
QString bucketsText(const RatingStats& s) {
  QStringList parts;
  // Each bucket reads as its range and count, in the histogram's order.
  for (const Bucket& b : s.histogram) parts << QStringLiteral("%1-%2: %3").arg(b.from).arg(b.to).arg(b.count);
  return parts.join(QStringLiteral(", "));
}

}  // namespace

StatisticsDialog::StatisticsDialog(const PlayerFile& file, QWidget* owner) : QDialog(owner), m_file(file) {
  setObjectName(QStringLiteral("StatisticsDialog"));
  setWindowTitle(QStringLiteral("Statistics"));
  auto* layout = new QVBoxLayout(this);

  auto* choices = new QGridLayout;
  m_position = labelledList(choices, 0, QStringLiteral("&Position"), this);
  m_rating = labelledList(choices, 1, QStringLiteral("&Rating"), this);
  m_category = labelledList(choices, 2, QStringLiteral("&Category"), this);
  layout->addLayout(choices);
  // Category list indexes run from 0 through kAllPlayersSel inclusive, and recount maps the index
  // back through statsCategoryOf, so an item's position in the list is its selection.
  for (int code = 0; code < kPositionCount; ++code) m_position->addItem(fromView(positionInfo(code).name));
  for (int category = 0; category <= kAllPlayersSel; ++category)
    m_category->addItem(fromView(statsCategoryName(statsCategoryOf(category))));

  m_views = new QTabWidget(this);
  m_views->setAccessibleName(QStringLiteral("Views"));
  // Its pages' stack is listed by screen readers too.
  if (auto* pages = m_views->findChild<QStackedWidget*>()) pages->setAccessibleName(QStringLiteral("View shown"));
  auto* onePosition = new QWidget;
  onePosition->setAccessibleName(QStringLiteral("One position"));
  auto* oneLayout = new QVBoxLayout(onePosition);
  auto* fields = new QGridLayout;
  // In one row, or in two where the screen is too narrow for that (a large font or scale).
  const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8;
  // Seven fields go in one row when there is no screen or when eight field widths fit within 80%
  // of the screen's width; otherwise four per row. For example, a 60-pixel field needs a screen
  // wider than 600 pixels.
  const int perRow = !screen() || 8 * fieldWidth < screen()->availableGeometry().width() * 8 / 10 ? 7 : 4;
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    const QString name = QString::fromLatin1(kFigureNames[i]);
    auto* field = new QLineEdit(onePosition);
    field->setReadOnly(true);
    field->setAccessibleName(name);
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(fieldWidth);
    auto* label = new QLabel(name, onePosition);
    label->setBuddy(field);
    // Each figure takes a label row and a field row, hence the doubling: with four per row,
    // Maximum (i = 5) sits in rows 2 and 3, column 1.
    const int row = static_cast<int>(i) / perRow * 2, column = static_cast<int>(i) % perRow;
    fields->addWidget(label, row, column);
    fields->addWidget(field, row + 1, column);
    m_fields[i] = field;
  }
  oneLayout->addLayout(fields);
  m_chart = new QSvgWidget(onePosition);
  m_chart->setAccessibleName(QStringLiteral("Chart"));
  m_chart->setMinimumSize(280, 150);  // half its own size: it prefers the whole
  // Stretch 1 gives the chart the height left over once the fields are placed.
  oneLayout->addWidget(m_chart, 1);
  m_views->addTab(onePosition, QStringLiteral("Chart"));

  // Nine columns: position, rating, then the seven figures in kFigureNames' order.
  m_byPosition = new QTableWidget(0, 9, this);
  ui::makeRowList(m_byPosition, QStringLiteral("By position"));
  m_byPosition->setHorizontalHeaderLabels({QStringLiteral("Position"), QStringLiteral("Rating"), QStringLiteral("Players"),
                                           QStringLiteral("Minimum"), QStringLiteral("Q1"), QStringLiteral("Median"),
                                           QStringLiteral("Q3"), QStringLiteral("Maximum"), QStringLiteral("Mean")});
  m_views->addTab(m_byPosition, QStringLiteral("By position"));
  layout->addWidget(m_views, 1);

  auto* buttons = new QHBoxLayout;
  m_save = new QPushButton(QStringLiteral("&Save Chart..."), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setDefault(true);
  buttons->addWidget(m_save);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // Fills the rating list and runs the first recount while no handler is yet connected.
  onPositionChange();
  // Connected only now: filling the lists raises no change.
  using ui::CommandOrigin;
  ui::connectGuarded(m_position, &QComboBox::currentIndexChanged, this, CommandOrigin::Other, [this](int) { onPositionChange(); });
  ui::connectGuarded(m_rating, &QComboBox::currentIndexChanged, this, CommandOrigin::Other, [this](int) { recount(); });
  ui::connectGuarded(m_category, &QComboBox::currentIndexChanged, this, CommandOrigin::Other, [this](int) { recount(); });
  ui::connectGuarded(m_save, &QPushButton::clicked, this, CommandOrigin::Other, [this](bool) { saveChart(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  m_position->setFocus();
  ui::fitToScreen(this);
}

void StatisticsDialog::onPositionChange() {
  // When ratingList returns nothing, the rating list and the figures stay as they were; otherwise
  // it gives how many ratings to offer and which one to select.
  const auto list = RankingsState::ratingList(m_position->currentIndex(), m_rating->currentIndex());
  if (!list) return;
  {
    // The blocker releases the list's signals when this brace scope closes, before the single
    // recount below.
    const QSignalBlocker quiet(m_rating);  // one count for the change, not one for each refill
    m_rating->clear();
    for (int slot = 0; slot < list->offered; ++slot)
      m_rating->addItem(fromView(ratingName(m_position->currentIndex(), slot)));
    m_rating->setCurrentIndex(list->selected);
  }
  recount();
}

void StatisticsDialog::recount() {
  // Either list can stand at -1, for example while it is empty, and then there is nothing to
  // count.
  if (m_position->currentIndex() < 0 || m_rating->currentIndex() < 0) return;
  LeagueReader league(m_file);
  // The tally stays in m_figures; showFigures, chartSvg and saveChart all read it from there.
  m_figures = tallyStatistics(league, m_position->currentIndex(), m_rating->currentIndex(),
                              statsCategoryOf(m_category->currentIndex()));
  showFigures();
}

void StatisticsDialog::showFigures() {
  // Expects at least as many texts as there are fields.
  const std::vector<std::string> texts = figureTexts(m_figures.chosen.stats);
  for (std::size_t i = 0; i < m_fields.size(); ++i) m_fields[i]->setText(QString::fromStdString(texts[i]));
  m_chart->load(chartSvg());
  m_chart->renderer()->setAspectRatioMode(Qt::KeepAspectRatio);  // each load forgets it
  m_chart->updateGeometry();  // its preferred size is the chart's own from now on
  // A screen reader hears the chart's title followed by its histogram buckets.
  m_chart->setAccessibleDescription(QString::fromStdString(m_figures.title()) + QStringLiteral(": ") +
                                    bucketsText(m_figures.chosen.stats));

  // Resizing the table keeps only as many rows as there are positions, and setItem then replaces
  // each cell.
  m_byPosition->setRowCount(static_cast<int>(m_figures.byPosition.size()));
  for (int row = 0; row < m_byPosition->rowCount(); ++row) {
    const PositionStats& p = m_figures.byPosition[static_cast<std::size_t>(row)];
    QStringList cells{fromView(positionInfo(p.position).name), fromView(ratingName(p.position, p.slot))};
    for (const std::string& text : figureTexts(p.stats))
      cells << (text.empty() ? QStringLiteral("-") : QString::fromStdString(text));
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // Columns from 2 onward hold numbers and are right-aligned.
      if (column >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      m_byPosition->setItem(row, column, item);
    }
    // Selects the table row whose position is the one chosen in the lists.
    if (p.position == m_figures.chosen.position) m_byPosition->selectRow(row);
  }
}

// The SVG is rebuilt from m_figures on every call, so what is shown and what is saved are the same
// chart.
QByteArray StatisticsDialog::chartSvg() const { return QByteArray::fromStdString(m_figures.chartSvg()); }

void StatisticsDialog::saveChart() {
  // The dialog suggests the player file's own folder and a name made from the chosen position and
  // rating.
  const QString folder = QFileInfo(ui::fromPath(m_file.path())).absolutePath();
  ui::SaveFileRequest request{QStringLiteral("Save Chart"), folder + QLatin1Char('/') + chartFileName(m_figures.chosen),
                              {QStringLiteral("SVG image (*.svg)"), QStringLiteral("PNG image (*.png)")}};
  const auto path = ui::prompter().saveFile(this, request);
  if (!path) return;
  // The format is decided from the chosen name alone; a name that fits neither format writes
  // nothing and only shows the message.
  const auto format = chartFormatOf(ui::toPath(*path));
  if (!format) {
    ui::showMessage(this, QStringLiteral("A chart is saved as an SVG or a PNG picture: end the name in .svg or .png."));
    return;
  }
  QByteArray bytes = chartSvg();
  if (*format == ChartFormat::Png) {
    // Twice the chart's own size, so that it stays sharp on a web page's high-density screens.
    QSvgRenderer renderer(bytes);
    // RGB32 has no alpha, so the white fill becomes the background; render scales the chart to
    // fill the doubled image.
    QImage image(renderer.defaultSize() * 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter must be ended before the image is encoded, and bytes is then reused to hold the
    // PNG instead of the SVG.
    painter.end();
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  // QSaveFile replaces the target only on commit, so a failed open, short write or commit leaves
  // any existing file as it was and reports the path with the error.
  QSaveFile out(*path);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    ui::showMessage(this, QStringLiteral("Cannot save %1: %2").arg(*path, out.errorString()));
}

}  // namespace tav
