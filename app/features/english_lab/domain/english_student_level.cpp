/*
 * Turns a course level into its number and back and looks up its label in both languages. All
 * three rest on the enum's declaration order, which the rows of the label table must follow.
 */
#include "features/english_lab/domain/english_student_level.h"

#include <array>

namespace {

struct LevelLabel {
  const char* english;
  const char* hindi;
};

constexpr std::array<LevelLabel, EnglishStudentLevels::kCount> kLevelLabels{{
    {"Level 0 · ABC", "लेवल 0 · अक्षर ज्ञान"},
    {"Level 1 · Words", "लेवल 1 · शब्द"},
    {"Level 2 · Sentences", "लेवल 2 · वाक्य"},
    {"Level 3 · School English", "लेवल 3 · स्कूल English"},
    {"Level 4 · Spoken", "लेवल 4 · बोलचाल"},
    {"Level 5 · Fluent", "लेवल 5 · फ़र्राटेदार"},
}};

}  // namespace

namespace EnglishStudentLevels {

int position(EnglishStudentLevel level) {
  return static_cast<int>(level);
}

std::optional<EnglishStudentLevel> atPosition(qint64 position) {
  // The check comes before the cast, while the value is still 64 bits wide, so 6 or -1 gives no
  // level.
  if (position < 0 || position >= kCount) return std::nullopt;
  return static_cast<EnglishStudentLevel>(position);
}

BiText label(EnglishStudentLevel level) {
  const LevelLabel& l = kLevelLabels.at(static_cast<size_t>(position(level)));
  return {QString::fromUtf8(l.english), QString::fromUtf8(l.hindi)};
}

}  // namespace EnglishStudentLevels
