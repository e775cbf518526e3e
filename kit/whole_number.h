#pragma once

#include <QVariant>

#include <optional>

namespace kit {

// A whole number held in a stored or received value: an integer of any width, or a double without a
// fraction inside the 64-bit range; none for anything else (absent, null, text, 2.5, 1e300).
std::optional<qint64> wholeNumber(const QVariant& value);

}  // namespace kit
