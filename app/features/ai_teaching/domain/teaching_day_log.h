#pragma once

#include <QString>
#include <QStringList>

// Small per-day counters of AI-taught lessons on this PC, in the "quiz_results" box: playback seconds,
// the chapters opened, the class's concept quiz answers, and the class stars of all time. Every call reads
// the clock afresh, so a lesson that runs past midnight counts on both days. With the box closed the
// writers do nothing and the readers give zeros. Called on the UI thread only.
class TeachingDayLog {
 public:
  TeachingDayLog() = delete;

  // Today's figures.
  struct Today {
    QStringList chapters{};  // titles in order of first opening
    int minutes = 0;         // today's seconds in whole minutes, halves up
    int right = 0;
    int stars = 0;  // every right answer ever
    int total = 0;

    bool operator==(const Today&) const = default;
  };

  // The figures of today and the six days before it.
  struct LastDays {
    QStringList chapters{};  // each title once, today's first
    int minutes = 0;         // each day rounded to minutes on its own, then summed
    int right = 0;
    int total = 0;

    bool operator==(const LastDays&) const = default;
  };

  // Each call stands for 18 seconds of voiced playback.
  static void addTeachingSeconds();
  // Lists `title` for today unless it is already there.
  static void addChapterTouched(const QString& title);
  // One quiz, or the questions marked before it was closed early.
  static void addQuizResult(int right, int total);

  static Today today();
  static LastDays lastDays();

  // The day part of the keys: the local date now, as 2025-03-07.
  static QString dayText();

  static constexpr int kSecondsPerCall = 18;
};
