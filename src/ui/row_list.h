#pragma once
// The program's read-only lists of rows (players found, ratings that would change, figures by
// position): a table whose rows are chosen whole, one at a time, that Tab leaves rather than
// walks through, one line of text a row, and no row numbers beside them.

#include <QVariant>
#include <initializer_list>

class QString;
class QTableView;

namespace tav::ui {

// Sets `view` up as such a list, named `name` for screen readers.
void makeRowList(QTableView* view, const QString& name);

// For the model of such a list: the header `names` of the columns and, for the rows'
// headers, hidden but read by screen readers, the row's number.
QVariant rowListHeader(std::initializer_list<const char*> names, int section, Qt::Orientation orientation, int role);
// A cell's alignment: numbers to the right, text to the left.
QVariant cellAlignment(bool number);

}  // namespace tav::ui
