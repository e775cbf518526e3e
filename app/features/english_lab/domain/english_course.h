#pragma once

#include "core/l10n/bi_text.h"

#include <QString>

#include <optional>
#include <vector>

// One flash card: the English shown large and spoken, its Hindi meaning, and (levels 0 to 2) how the
// English sounds, spelt in Devanagari.
struct EnglishCourseItem {
  QString english;
  QString hindi;
  std::optional<QString> hint;
};

struct EnglishLesson {
  QString titleEnglish;
  QString titleHindi;
  std::vector<EnglishCourseItem> cards;

  BiText title() const { return {titleEnglish, titleHindi}; }
};

// A level of the course; `number` is the position of its EnglishStudentLevel.
struct EnglishCourseLevel {
  int number = 0;
  QString titleEnglish;
  QString titleHindi;
  std::vector<EnglishLesson> lessons;
};

// The whole course, built into the program: six levels in the order 0 to 5. A lesson's position in its
// level's list is the one the progress keys use.
const std::vector<EnglishCourseLevel>& englishCourse();
