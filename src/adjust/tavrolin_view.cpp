#include "adjust/tavrolin_view.h"

namespace tav {

// Placeholder until the form lands: an empty area of the form's size.
CTavrolinView::CTavrolinView(CTavrolinDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc) {}

void CTavrolinView::OnInitialUpdate() {}

void CTavrolinView::OnMakeChanges() {}

void CTavrolinView::OnFilePrint() {}

QSize CTavrolinView::formSize() const {
  const QFontMetrics fm(font());
  return {351 * fm.averageCharWidth() / 4, 248 * fm.height() / 8};
}

}  // namespace tav
