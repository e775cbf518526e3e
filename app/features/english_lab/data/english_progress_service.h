#pragma once

#include "features/english_lab/domain/english_student_level.h"

#include <QString>

#include <optional>

// The English course's progress on this machine (one set for the machine, not per student): the course
// level, the lessons done and the daily streak, as flat keys of the "settings" box. Holds no state;
// every call reads or writes the box. A write that fails returns a message for the user and changes
// nothing.
class EnglishProgressService {
 public:
  static constexpr const char* kLevelKey = "english_course_level";
  static constexpr const char* kStreakKey = "english_streak_count";
  static constexpr const char* kLastActiveDayKey = "english_last_active_day";
  // Followed by the level number, "_" and the lesson's position in its level.
  static constexpr const char* kLessonDonePrefix = "english_lesson_done_";

  static QString lessonDoneKey(int levelNumber, int lessonPosition);

  // The stored level; none before the level test or when the stored number is not 0 to 5.
  std::optional<EnglishStudentLevel> level() const;
  std::optional<QString> setLevel(EnglishStudentLevel level) const;

  int streakCount() const;
  // Whether the last active day is today's local date.
  bool activeToday() const;
  // Counts today as a day of activity: the same day changes nothing, the day after the last active
  // day adds one, any other day starts again at 1.
  std::optional<QString> touchStreak() const;

  // Marks the lesson done and counts the day, in one write.
  std::optional<QString> markLessonDone(int levelNumber, int lessonPosition) const;
  bool isLessonDone(int levelNumber, int lessonPosition) const;
  // How many of the positions 0 to lessons - 1 are done.
  int doneLessonCount(int levelNumber, int lessons) const;
};
