#pragma once
// The bulk adjustment form: the main window's client area.

#include <QWidget>

#include "playerfile/tavrolin_doc.h"

namespace tav {

class CTavrolinView : public QWidget {
  Q_OBJECT
 public:
  explicit CTavrolinView(CTavrolinDoc& doc, QWidget* parent = nullptr);

  CTavrolinDoc& GetDocument() { return doc_; }
  // Puts the members back into the controls; the frame then fits itself to formSize().
  void OnInitialUpdate();
  // The whole form in pixels.
  QSize formSize() const;

 private:
  CTavrolinDoc& doc_;
};

}  // namespace tav
