#pragma once
// A number with a fixed count of decimals, as every output of the program writes it.

#include <string>

namespace tav {

// `number` with `places` decimals and a decimal point whatever the locale: "56.25".
std::string decimalText(double number, int places);

}  // namespace tav
