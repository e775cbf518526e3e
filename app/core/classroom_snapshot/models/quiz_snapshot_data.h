#pragma once

#include "kit/json.h"

#include <QString>

#include <optional>

// A quiz in progress. No capture fills it yet; a stored one is read and written back unchanged.
struct QuizSnapshotData {
  std::optional<QString> quizId{};
  int currentQuestionIndex = 0;  // 0-based
  int totalQuestions = 0;
  // Answers by question key, in the order read or inserted; every value is a text.
  kit::OrderedMap answersGiven{};
  int score = 0;

  kit::OrderedJson toJson() const;
  // A member of another JSON type, or an answer that is not a text, throws
  // snapshot_json::SnapshotFormatError.
  static QuizSnapshotData fromJson(const kit::OrderedJson& json);

  bool operator==(const QuizSnapshotData&) const = default;
};
