#pragma once

#include "core/l10n/bi_text.h"

#include <QString>

#include <optional>

// The six levels of the English course, stored by their position 0 to 5 (the course's level numbers).
enum class EnglishStudentLevel { abc, words, sentences, school, spoken, fluent };

namespace EnglishStudentLevels {

inline constexpr int kCount = 6;

int position(EnglishStudentLevel level);
// The level at `position`; none outside 0 to 5.
std::optional<EnglishStudentLevel> atPosition(qint64 position);
// The short label the course page, the test's result and the lab's course card show ("Level 0 · ABC").
BiText label(EnglishStudentLevel level);

}  // namespace EnglishStudentLevels
