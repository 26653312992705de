/*
 * Formats a number with fixed decimals through snprintf, turning a locale's decimal comma into a
 * point.
 */
#include "common/decimal_text.h"

#include <algorithm>
#include <cstdio>

namespace tav {

std::string decimalText(double number, int places) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", places, number);
  std::string text = buf;
  std::replace(text.begin(), text.end(), ',', '.');  // a locale's decimal comma
  return text;
}

}  // namespace tav
