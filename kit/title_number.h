#pragma once

#include <QStringView>

#include <optional>

namespace kit {

// The number in a title: its first run of the digits 0-9 read as a whole number ("Chapter_3 Part 2"
// gives 3, "Class 10" gives 10); none when the title has no such run or the run does not fit 64 bits.
// Callers choose what a title without a number counts as.
std::optional<qint64> titleNumber(QStringView title);

}  // namespace kit
