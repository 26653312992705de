#pragma once
// A rating's spread as a small SVG bar chart, self-contained (no fonts, styles or images from
// elsewhere): for a league's web page, and drawn on screen by the desktop program.

#include <string>

#include "rankings/core/rating_stats.h"

namespace tav {

// `title` heads the chart (statsTitle()); the figures go under it.
std::string statsChartSvg(const std::string& title, const RatingStats& stats);

}  // namespace tav
