#pragma once
// The program's read-only lists of rows (players found, ratings that would change, figures by
// position): a table whose rows are chosen whole, one at a time, that Tab leaves rather than
// walks through, one line of text a row, and no row numbers beside them.

class QString;
class QTableView;

namespace tav::ui {

// Sets `view` up as such a list, named `name` for screen readers.
void makeRowList(QTableView* view, const QString& name);

}  // namespace tav::ui
