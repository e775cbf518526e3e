#pragma once

#include <QString>
#include <QVariant>

#include <utility>

namespace kit {
class Box;
}

// A student's progress on this device, worked out from the "settings" and "quiz_results" boxes.
struct StudentProgress {
  int streakDays = 0;
  int chaptersDone = 0;
  int chaptersInProgress = 0;
  int quizzesTaken = 0;
  int doneToday = 0;
  int dailyGoal = 1;

  // doneToday / dailyGoal within 0..1; 0 for a goal below 1.
  double goalFraction() const;
};

// Reads and keeps the study streak, the chapter counts, today's snapshot and the daily goal in the
// "settings" box ("study_streak_days", "study_streak_last", "study_daily_goal", "study_snap_date",
// "study_snap_done"). Nothing fails: a missing box reads as 0 (the goal as 1) and writes nothing;
// failed writes are logged and not reported.
class StudentProgressService {
 public:
  // With `touch` the reading also counts today in the streak.
  static StudentProgress read(bool touch = true);
  // The figures as stored, writing nothing: the streak as last counted and the chapters done since
  // today's snapshot (0 when none was taken today). For a viewer whose progress this is not.
  static StudentProgress look();
  // The streak after counting today.
  static int touchStreak();
  static int chaptersDone();
  static int chaptersInProgress();
  static int quizzesTaken();
  static int dailyGoal();
  // Chapters done since the day's first reading (which takes the snapshot and gives 0).
  static int doneToday(int chaptersDone);
  // Stores a goal above 0; anything else changes nothing.
  static void setDailyGoal(int goal);

  // A whole number held as one, or as its decimal text; anything else is 0 ("3" is 3, 3.0 is 0).
  static int _asInt(const QVariant& value);
  static kit::Box* _box();
};

// The thought of the day: one of seven bilingual lines, the first on 1 January.
struct DailyThought {
  // (English, Hindi) of today.
  static std::pair<QString, QString> today();
  static std::pair<QString, QString> at(int row);
};
