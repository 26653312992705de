#pragma once
// Player/Rankings: opens the Player Ratings dialog over `owner` when a player file is open.

class QWidget;

namespace tav {
class CTavrolinDoc;

void OnPlayerRankings(QWidget* owner, CTavrolinDoc& doc);

}  // namespace tav
