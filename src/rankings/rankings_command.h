#pragma once
// The Player menu's commands on the league: each opens its dialog over `owner` when a player
// file is open.

class QWidget;

namespace tav {
class CTavrolinDoc;

// Player/Rankings: the Player Ratings dialog.
void OnPlayerRankings(QWidget* owner, CTavrolinDoc& doc);
// Player/Find Player... (Ctrl+F): the Find Player dialog.
void OnPlayerFind(QWidget* owner, CTavrolinDoc& doc);
// Player/Statistics...: the Statistics dialog.
void OnPlayerStatistics(QWidget* owner, CTavrolinDoc& doc);

}  // namespace tav
