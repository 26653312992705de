#include "adjust/players_edited_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <limits>

#include "playerfile/player_file.h"
#include "ui/dialog_units.h"
#include "common/integer_field.h"
#include "ui/prompter.h"

namespace tav {
namespace {

// The field may be typed over. It takes back every count it can show, up to the most
// records a file holds, and the negative numbers of the integer rule; nothing beyond.
constexpr std::int64_t kLowest = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kHighest = kMaxRecordCount;

}  // namespace

CPlayersEditedDlg::CPlayersEditedDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Players edited"));
  const QFontMetrics fm(font());
  setFixedSize(ui::dluSize(fm, 185, 92));

  // Template order, which is also the Tab order: OK, then the field.
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_ok->setObjectName(QStringLiteral("1"));
  m_ok->setAccessibleName(QStringLiteral("OK"));
  m_ok->setGeometry(ui::dluRect(fm, 126, 23, 50, 14));
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

  m_field = new QLineEdit(this);
  m_field->setObjectName(QStringLiteral("1000"));
  m_field->setAccessibleName(QStringLiteral("number of players edited"));
  m_field->setGeometry(ui::dluRect(fm, 63, 23, 26, 16));

  auto* label = new QLabel(QStringLiteral("number of players edited"), this);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Meant to wrap onto two lines; a wider font may need a third, which gets room below.
  QRect box = ui::dluRect(fm, 7, 22, 47, 22);
  box.setHeight(std::max(box.height(), fm.boundingRect(QRect(0, 0, box.width(), 1000), Qt::TextWordWrap,
                                                       label->text()).height()));
  label->setGeometry(box);

  setTabOrder(m_ok, m_field);
}

void CPlayersEditedDlg::ShowForm() { m_field->setText(QString::number(m_playersEdited)); }

bool CPlayersEditedDlg::ReadForm() {
  const auto value = parseIntegerField(m_field->text().toStdString(), kLowest, kHighest);
  if (!value) {
    ui::showMessage(this, QString::fromLatin1(kNotAnIntegerText));
    m_field->setFocus();
    m_field->selectAll();
    return false;
  }
  m_playersEdited = *value;
  return true;
}

void CPlayersEditedDlg::accept() {
  if (ReadForm()) QDialog::accept();
}

void CPlayersEditedDlg::showEvent(QShowEvent* event) {
  ShowForm();
  m_ok->setFocus();
  QDialog::showEvent(event);
}

}  // namespace tav
