#pragma once
// Dialog templates are laid out in dialog units: a quarter of the font's average character
// width across, an eighth of its height down, so that a form keeps its proportions with any font.

#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>

namespace tav::ui {

// The average width of the letters, rounded as dialog templates take it. The font's own
// average runs over every glyph it has and comes out too narrow for the labels' words.
inline int averageCharWidth(const QFontMetrics& fm) {
  const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return (letters / 26 + 1) / 2;
}

inline int dluX(const QFontMetrics& fm, int units) { return units * averageCharWidth(fm) / 4; }
inline int dluY(const QFontMetrics& fm, int units) { return units * fm.height() / 8; }

inline QSize dluSize(const QFontMetrics& fm, int width, int height) { return {dluX(fm, width), dluY(fm, height)}; }

// Left and top edges are converted as positions, so that neighbours meet exactly.
inline QRect dluRect(const QFontMetrics& fm, int x, int y, int width, int height) {
  const int left = dluX(fm, x);
  const int top = dluY(fm, y);
  return QRect(left, top, dluX(fm, x + width) - left, dluY(fm, y + height) - top);
}

}  // namespace tav::ui
