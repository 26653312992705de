#include "adjust/players_edited_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <limits>

#include "app/dialog_units.h"
#include "adjust/integer_field.h"
#include "app/prompter.h"

namespace tav {
namespace {

// The field may be typed over; what it shows must always read back, whatever the count.
constexpr std::int64_t kLowest = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::uint32_t>::max();

}  // namespace

CPlayersEditedDlg::CPlayersEditedDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Players edited"));
  const QFontMetrics fm(font());
  setFixedSize(ui::dluSize(fm, 185, 92));

  // Template order, which is also the Tab order: OK, then the field.
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setAccessibleName(QStringLiteral("OK"));
  ok_->setGeometry(ui::dluRect(fm, 126, 23, 50, 14));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("1000"));
  field_->setAccessibleName(QStringLiteral("number of players edited"));
  field_->setGeometry(ui::dluRect(fm, 63, 23, 26, 16));

  auto* label = new QLabel(QStringLiteral("number of players edited"), this);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Meant to wrap onto two lines; a wider font may need a third, which gets room below.
  QRect box = ui::dluRect(fm, 7, 22, 47, 22);
  box.setHeight(std::max(box.height(), fm.boundingRect(QRect(0, 0, box.width(), 1000), Qt::TextWordWrap,
                                                       label->text()).height()));
  label->setGeometry(box);

  setTabOrder(ok_, field_);
}

void CPlayersEditedDlg::ShowForm() { field_->setText(QString::number(m_playersEdited)); }

bool CPlayersEditedDlg::ReadForm() {
  const auto value = parseIntegerField(field_->text().toStdString(), kLowest, kHighest);
  if (!value) {
    ui::showMessage(this, QString::fromLatin1(kNotAnIntegerText));
    field_->setFocus();
    field_->selectAll();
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
  ok_->setFocus();
  QDialog::showEvent(event);
}

}  // namespace tav
