#pragma once
// "Preview...": the ratings that "Make Changes" would write now, with the form's ticks and
// amounts, as tavrolin-cli adjust --dry-run lists them. Its "Make Changes" writes exactly
// those, or nothing when the league has changed since (the list is then made anew); "Close"
// writes nothing.

#include <QDialog>
#include <memory>
#include <optional>

#include "adjust/core/pass_preview.h"

class QLabel;
class QPushButton;
class QTableView;

namespace tav {

class PreviewModel;

class PreviewDialog : public QDialog {
  Q_OBJECT
 public:
  // Plans the pass at once (throws FileError when the league cannot be read).
  PreviewDialog(PlayerFile& file, const PositionFlags& flags, const Amounts& amounts, QWidget* owner);
  ~PreviewDialog() override;

  // What the dialog's "Make Changes" wrote; nothing until it wrote.
  const std::optional<PassResult>& written() const { return m_written; }

 private:
  void plan();
  void makeChanges();

  PlayerFile& m_file;
  PositionFlags m_flags;
  Amounts m_amounts;
  std::unique_ptr<PassPreview> m_preview;
  std::optional<PassResult> m_written;

  QLabel* m_summary = nullptr;
  PreviewModel* m_model = nullptr;
  QTableView* m_list = nullptr;
  QPushButton* m_makeChanges = nullptr;
};

}  // namespace tav
