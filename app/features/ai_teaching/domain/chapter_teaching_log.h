#pragma once

#include "kit/date_time.h"
#include "kit/json.h"

#include <QDate>
#include <QString>

#include <optional>

// One AI-taught chapter of the teaching log.
struct ChapterTeachingLog {
  QString className{};
  QString subject{};
  QString chapterTitle{};
  kit::LocalDateTime completedAt{};
  // The time was written with a zone ("Z" or an offset): its calendar day is the UTC one.
  bool completedAtUtc = false;
  int minutesSpent = 0;
  int quizCorrect = 0;
  int quizTotal = 0;
  std::optional<int> pagesRead{};

  // subject + " · " + chapterTitle: one chapter in the accuracy lists and the completed count.
  QString chapterKey() const;
  // quizCorrect / quizTotal; none without questions.
  std::optional<double> accuracy() const;
  // The calendar day of completedAt as written.
  QDate completedDay() const;

  // The eight members in their fixed order; "pagesRead" null when there is none.
  kit::OrderedJson toJson() const;
  // Names must be texts and counts numbers (fractions cut off); missing or null members take their
  // defaults, and a missing, null or unreadable "completedAt" is `now`. Throws std::invalid_argument for
  // a value of another type.
  static ChapterTeachingLog fromJson(const kit::OrderedJson& json, const kit::LocalDateTime& now);

  bool operator==(const ChapterTeachingLog&) const = default;
};
