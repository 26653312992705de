#pragma once
// The bulk adjustment form: the main window's client area. The user ticks positions, types
// amounts and presses "Make Changes"; the members hold what was last read from the controls.

#include <QScrollArea>
#include <map>
#include <vector>

#include "adjust/core/adjustment.h"
#include "playerfile/tavrolin_doc.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tav {

// The check-box members (m_posQB ...) and the amounts (m_addPositionRating ...) come from
// the two bases, so that the pass takes the view's amounts as they are.
class CTavrolinView : public QScrollArea, public PositionChecks, public Amounts {
  Q_OBJECT
 public:
  explicit CTavrolinView(CTavrolinDoc& doc, QWidget* parent = nullptr);

  CTavrolinDoc& GetDocument() { return *m_pDoc; }
  // Puts the members back into the controls; the frame then fits itself to GetFormSize().
  void OnInitialUpdate();
  // The whole form in pixels.
  QSize GetFormSize() const;

  // Button 1001 "Make Changes": read the form, then the pass over the open player file.
  void OnMakeChanges();
  // "Preview...": reads the form without keeping what it read, and lists what "Make
  // Changes" would write; the preview's own "Make Changes" writes it.
  void OnPreview();
  // Ctrl+P: the print dialog, then a blank page.
  void OnFilePrint();

  // Reads the controls into the members in the form's reading order, storing each value as
  // it is read; at the first bad field tells the user, selects that field and returns false.
  bool ReadForm() { return ReadFormInto(*this, *this); }
  // Puts every member into its control; never validates.
  void ShowForm();
  // m_positionFlags from the check-box members.
  void ComputePositionFlags();

  PositionFlags m_positionFlags{};
  CTavrolinDoc* m_pDoc;  // the document the form shows, whose player file the pass works on

  QPushButton* GetMakeChangesButton() const { return m_makeChanges; }
  QPushButton* GetPreviewButton() const { return m_preview; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // ReadForm, into `checks` and `amounts` rather than the members.
  bool ReadFormInto(PositionChecks& checks, Amounts& amounts);
  // `stop` is the position box that the Tab key reaches.
  void MakePositionStop(QCheckBox* stop);

  // The pass's end: the count of players edited in "Players edited", and in the status bar
  // with the change that undoes it.
  void ShowPlayersEdited(std::int64_t edited);

  QPushButton* m_makeChanges = nullptr;
  QPushButton* m_preview = nullptr;
  std::map<int, QLineEdit*> m_edits;
  std::map<int, QCheckBox*> m_boxes;
  std::vector<QCheckBox*> m_positionBoxes;  // in the form's order, top to bottom
};

}  // namespace tav
