#pragma once
// A started Tavrolin whose ini file and change histories live in temporary directories, and
// the keys that reach its menus.

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>

#include "adjust/core/adjustment.h"
#include "app/main_frame.h"
#include "app/tavrolin_app.h"
#include "fixtures.h"
#include "playerfile/tavrolin_doc.h"

namespace tav::test {

struct Shell {
  fixtures::TempDir config;
  fixtures::StateHome state;  // the histories of the changes made
  std::unique_ptr<CTavrolinApp> app;

  // `iniText`, when given, is the ini file found at start-up.
  explicit Shell(const std::string& iniText = {}) {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
    if (!iniText.empty()) fixtures::writeFile(iniPath(), {iniText.begin(), iniText.end()});
    QApplication::setQuitOnLastWindowClosed(false);
    app = std::make_unique<CTavrolinApp>();
    app->InitInstance();
    frame()->activateWindow();
    (void)QTest::qWaitForWindowActive(frame());
  }
  std::filesystem::path iniPath() const { return config / "Tavrolin.ini"; }
  CMainFrame* frame() const { return app->GetMainFrame(); }
  CTavrolinDoc& doc() const { return app->GetDocument(); }
  QString title() const { return frame()->windowTitle(); }
};

// Alt+<menuKey>, then <itemKey> in the menu that opened. False when no menu opened.
inline bool menuCommand(QWidget* target, Qt::Key menuKey, Qt::Key itemKey) {
  QTest::keyClick(target, menuKey, Qt::AltModifier);
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!popup) return false;
  QTest::keyClick(popup, itemKey);
  return true;
}

// What "Make Changes" with `ticked` and `amounts` makes of `league`, done by the pass alone
// on a copy in `dir`, without a window or a history.
inline std::vector<std::uint8_t> passedCopy(const std::filesystem::path& dir, const std::vector<std::uint8_t>& league,
                                            const PositionFlags& ticked, const Amounts& amounts) {
  const auto copy = dir / "copy.lge";
  fixtures::writeFile(copy, league);
  PlayerFile plain;
  if (plain.open(copy.string())) RunAdjustmentPass(plain, ticked, amounts);
  return fixtures::readFile(copy);
}

inline std::string fileText(const std::filesystem::path& p) {
  if (!std::filesystem::exists(p)) return {};
  auto bytes = fixtures::readFile(p);
  return {bytes.begin(), bytes.end()};
}

}  // namespace tav::test
