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

  // Button 1001 "Make Changes".
  void OnMakeChanges();
  // Ctrl+P: the print dialog, then a blank page.
  void OnFilePrint();

 private:
  CTavrolinDoc& doc_;
};

}  // namespace tav
