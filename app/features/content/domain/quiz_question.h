#pragma once

#include "kit/json.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// One question of a chapter's "questions.json".
struct QuizQuestion {
  QString question{};
  QStringList options{};                 // in display order
  int correctIndex = 0;                  // index into options
  QString type = QStringLiteral("mcq");  // "mcq", "truefalse" or "fillblank"
  QString difficulty = QStringLiteral("medium");

  // Reads one element of the questions array. Throws std::invalid_argument for a missing or
  // mistyped member; a "correct_index" must be a JSON integer (not 1.0, not "1").
  static QuizQuestion fromJson(const QVariantMap& json);
  // All five members, always, in the file's order.
  kit::OrderedMap toJson() const;

  bool operator==(const QuizQuestion& other) const {
    return question == other.question && correctIndex == other.correctIndex;
  }
};
