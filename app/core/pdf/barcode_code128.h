#pragma once

#include <QString>

#include <vector>

namespace code128 {

// Blank modules a scanner needs on each side of the bars.
inline constexpr int kQuietModules = 10;

// The bar and space widths, in modules, of `text` as Code 128 (start, data, check symbol, stop), starting
// with a bar. Digits-only text of even length uses code set C, anything else code set B. Empty when `text`
// is empty or holds a character outside printable ASCII.
std::vector<int> moduleWidths(const QString& text);

}  // namespace code128
