/*
 * Sets up the program's row lists and answers their models' header and alignment questions:
 * makeRowList configures the view, while rowListHeader and cellAlignment return values in the form
 * a model's headerData and data give back.
 */
#include "ui/row_list.h"

#include <QHeaderView>
#include <QTableView>

namespace tav::ui {

void makeRowList(QTableView* view, const QString& name) {
  view->setAccessibleName(name);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setTabKeyNavigation(false);
  view->setWordWrap(false);
  view->verticalHeader()->hide();
  // With word wrap off a row holds one line of text, so its height is one font line plus 6 pixels.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

QVariant rowListHeader(std::initializer_list<const char*> names, int section, Qt::Orientation orientation, int role) {
  if (role != Qt::DisplayRole || section < 0) return {};
  // Rows are numbered from 1, so section 0 reads 1.
  if (orientation == Qt::Vertical) return section + 1;
  return static_cast<std::size_t>(section) < names.size() ? QVariant(QString::fromLatin1(names.begin()[section])) : QVariant();
}

QVariant cellAlignment(bool number) {
  return QVariant::fromValue(Qt::Alignment(number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

}  // namespace tav::ui
