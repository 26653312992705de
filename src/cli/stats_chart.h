#pragma once
// A rating's spread as a small SVG bar chart, self-contained (no fonts, styles or images
// from elsewhere), for a league's web page.

#include <ostream>
#include <string>

#include "cli/rating_stats.h"

namespace tav::cli {

// `title` heads the chart ("QUARTERBACK by SPEED, On Team"); the figures go under it.
void writeSvgChart(std::ostream& out, const std::string& title, const RatingStats& stats);

}  // namespace tav::cli
