#pragma once
// A league open in a document under a shown main window, and a Player menu command whose
// dialog a test drives while it is up: for the tests of Find Player and Statistics.

#include <QMainWindow>
#include <QTest>
#include <functional>
#include <optional>

#include "fixtures.h"
#include "playerfile/tavrolin_doc.h"
#include "refused_open.h"
#include "scripted_prompter.h"

namespace tav::test {

template <class Dialog>
struct LeagueSession {
  using Command = void (*)(QWidget*, CTavrolinDoc&);

  fixtures::StateHome state;  // the histories of the ratings written
  fixtures::TempDir dir;
  std::filesystem::path path = dir / "player02.lge";
  CTavrolinDoc doc;
  ScriptedPrompter prompter;
  QMainWindow owner;
  Command command;

  // `readOnly`: the system lets the league be opened for reading only.
  LeagueSession(Command c, const std::vector<PlayerRecord>& league, bool readOnly = false) : command(c) {
    fixtures::writeFile(path, fixtures::leagueBytes(league));
    fixtures::RefusedOpen refused;
    std::optional<SystemCallsOverride> installed;
    if (readOnly) installed.emplace(refused);
    doc.OpenPlayerFile(path.string());
    owner.resize(600, 400);
    owner.show();
  }

  // The command; `script` drives its dialog while it is up and active.
  void run(const std::function<void(Dialog&)>& script) {
    prompter.onDialog = [&](QDialog& d) {
      auto& dialog = dynamic_cast<Dialog&>(d);
      dialog.activateWindow();
      if (!QTest::qWaitForWindowActive(&dialog)) qWarning("the dialog never became active");
      script(dialog);
      return dialog.result();
    };
    command(&owner, doc);
  }
};

}  // namespace tav::test
