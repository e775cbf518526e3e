#pragma once

#include "kit/date_time.h"
#include "kit/json.h"

#include <QString>
#include <QVariantMap>

// One finished chapter quiz of the learning flow, as the "quiz_results" box keeps it.
struct QuizResult {
  QString className{};  // "_" shown as blanks
  QString subject{};
  QString chapterName{};  // "_" shown as blanks
  int score = 0;
  int total = 0;
  kit::LocalDateTime completedAt{};

  // score / total, 0 without questions.
  double share() const;
  // "A+", "A", "B", "C", "D" or "F".
  QString grade() const;
  // 🏆, ⭐, 👍 or 💪.
  QString gradeEmoji() const;

  // The six members, always, in this order; completedAt as local ISO text with microseconds when set.
  kit::OrderedMap toJson() const;
  // Every member required with its JSON type (a whole-number score, a text subject, a date that parses);
  // throws std::invalid_argument otherwise, and no record is made.
  static QuizResult fromJson(const QVariantMap& json);

  // The value a result has in the box: the compact JSON text of toJson. Every reader of the box decodes
  // this one form.
  QString toStoredText() const;
  // Throws std::invalid_argument for a value that is not such a text.
  static QuizResult fromStoredValue(const QVariant& value);

  bool operator==(const QuizResult& other) const = default;
};
