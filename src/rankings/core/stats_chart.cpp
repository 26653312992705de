#include "rankings/core/stats_chart.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <sstream>

#include "common/decimal_text.h"

namespace tav {
namespace {

constexpr double kWidth = 560, kHeight = 300;
constexpr double kLeft = 48, kRight = 16, kTop = 64, kBottom = 40;

std::string xmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string num(double v) { return decimalText(v, 1); }

// A step of 1, 2 or 5 times a power of ten that gives at most five grid lines.
std::uint64_t gridStep(std::uint64_t top) {
  for (std::uint64_t power = 1;; power *= 10)
    for (std::uint64_t m : {1, 2, 5})
      if (top <= 5 * m * power) return m * power;
}

}  // namespace

std::string statsChartSvg(const std::string& title, const RatingStats& s) {
  std::ostringstream out;
  out.imbue(std::locale::classic());  // counts without a locale's thousands separators
  const std::string figures =
      s.count == 0 ? "no players"
                   : std::to_string(s.count) + (s.count == 1 ? " player" : " players") + " \u00B7 min " +
                         std::to_string(s.min) + " \u00B7 q1 " + std::to_string(s.q1) + " \u00B7 median " +
                         std::to_string(s.median) + " \u00B7 q3 " + std::to_string(s.q3) + " \u00B7 max " +
                         std::to_string(s.max) + " \u00B7 mean " + decimalText(s.mean, 2);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(kWidth) << "\" height=\"" << num(kHeight)
      << "\" viewBox=\"0 0 " << num(kWidth) << ' ' << num(kHeight) << "\" font-family=\"sans-serif\">\n"
      << "  <title>" << xmlText(title + ": " + figures) << "</title>\n"
      // Sized in numbers: Qt Svg, which draws the chart on screen, takes 100% as 100 units.
      << "  <rect width=\"" << num(kWidth) << "\" height=\"" << num(kHeight) << "\" fill=\"#ffffff\"/>\n"
      << "  <text x=\"" << num(kLeft) << "\" y=\"24\" font-size=\"15\" font-weight=\"bold\" fill=\"#222222\">"
      << xmlText(title) << "</text>\n"
      << "  <text x=\"" << num(kLeft) << "\" y=\"44\" font-size=\"12\" fill=\"#444444\">" << xmlText(figures)
      << "</text>\n";

  const double plotWidth = kWidth - kLeft - kRight, plotHeight = kHeight - kTop - kBottom;
  const double baseline = kTop + plotHeight;
  std::uint64_t most = 0;
  for (const Bucket& b : s.histogram) most = std::max(most, b.count);
  const std::uint64_t step = gridStep(std::max<std::uint64_t>(most, 1));
  const std::uint64_t top = (most / step + 1) * step;  // room above the highest bar for its count
  for (std::uint64_t v = 0; v <= top; v += step) {
    const double y = baseline - plotHeight * static_cast<double>(v) / static_cast<double>(top);
    out << "  <line x1=\"" << num(kLeft) << "\" y1=\"" << num(y) << "\" x2=\"" << num(kWidth - kRight) << "\" y2=\""
        << num(y) << "\" stroke=\"" << (v == 0 ? "#666666" : "#e4e4e4") << "\" stroke-width=\"1\"/>\n"
        << "  <text x=\"" << num(kLeft - 6) << "\" y=\"" << num(y + 4) << "\" font-size=\"10\" fill=\"#666666\" "
        << "text-anchor=\"end\">" << v << "</text>\n";
  }

  out << "  <text transform=\"translate(14 " << num(kTop + plotHeight / 2) << ") rotate(-90)\" font-size=\"10\" "
      << "fill=\"#666666\" text-anchor=\"middle\">players</text>\n";

  const double slot = plotWidth / static_cast<double>(s.histogram.size());
  for (std::size_t i = 0; i < s.histogram.size(); ++i) {
    const Bucket& b = s.histogram[i];
    const bool outside = b.from < 20 || b.to > 99;  // stored values no command writes
    const double x = kLeft + slot * static_cast<double>(i);
    const double height = plotHeight * static_cast<double>(b.count) / static_cast<double>(top);
    if (b.count > 0) {
      out << "  <rect x=\"" << num(x + slot * 0.1) << "\" y=\"" << num(baseline - height) << "\" width=\""
          << num(slot * 0.8) << "\" height=\"" << num(height) << "\" fill=\"" << (outside ? "#e15759" : "#4e79a7")
          << "\"><title>" << b.from << "\u2013" << b.to << ": " << b.count << "</title></rect>\n"
          << "  <text x=\"" << num(x + slot / 2) << "\" y=\"" << num(baseline - height - 4)
          << "\" font-size=\"10\" fill=\"#222222\" text-anchor=\"middle\">" << b.count << "</text>\n";
    }
    out << "  <text x=\"" << num(x + slot / 2) << "\" y=\"" << num(baseline + 16)
        << "\" font-size=\"9\" fill=\"#444444\" text-anchor=\"middle\">" << b.from << "\u2013" << b.to << "</text>\n";
  }
  out << "</svg>\n";
  return out.str();
}

}  // namespace tav
