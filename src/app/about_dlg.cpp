#include "app/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/client_origin.h"
#include "ui/dialog_units.h"

namespace tav {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CAboutDlg"));
  setWindowTitle(QStringLiteral("About Tavrolin"));

  auto* icon = new QLabel(this);
  icon->setPixmap(windowIcon().pixmap(32, 32));
  icon->setAccessibleName(QStringLiteral("Tavrolin"));
  auto* text = new QLabel(QStringLiteral("Tavrolin Version " TAVROLIN_VERSION "\nGlobal league player file editor\n"
                                         "Copyright (C) the Tavrolin authors"), this);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(text, 1);
  row->addWidget(ok, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  // The template's 217 x 55 dialog units at 8 points, at (34, 22) in the owner's client area;
  // a fixed frame, grown only where a wider font needs room for the texts.
  const QFontMetrics fm(font());
  setFixedSize(ui::dluSize(fm, 217, 55).expandedTo(layout->totalMinimumSize()));
  if (parent) move(ui::clientOrigin(parent) + QPoint(ui::dluX(fm, 34), ui::dluY(fm, 22)));
}

}  // namespace tav
