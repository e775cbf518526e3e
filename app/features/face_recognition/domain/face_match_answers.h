#pragma once

#include "features/face_recognition/domain/face_match_result.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The pure rules of face matching: scores and the reading of the online model's answers.

inline constexpr double kEmbeddingMatchThreshold = 0.62;
inline constexpr double kPerceptualMatchThreshold = 0.82;
// The confidence of a model answer that states none that reads.
inline constexpr double kDefaultModelConfidence = 0.7;

// Whether a result names a student with a score that counts: an embedding or perceptual match at its own
// threshold (identify falls back to weaker ones), an online answer at `onlineBar`.
inline bool countsAsRecognised(const FaceMatchResult& result, double onlineBar) {
  if (!result.studentId || result.studentId->isEmpty()) return false;
  if (result.method == QLatin1String("embedding")) return result.confidence >= kEmbeddingMatchThreshold;
  if (result.method == QLatin1String("perceptual")) return result.confidence >= kPerceptualMatchThreshold;
  return result.confidence >= onlineBar;
}

// The sum of the products when both have the same length, else 0 (samples of another model never match).
double embeddingDotProduct(const std::vector<double>& stored, const std::vector<float>& probe);

// One roster entry: a student record's id and name.
struct RosterEntry {
  QString id;
  QString name;
};

// The single-photo answer: a "gemini_vision" result when it names a student id other than "null", with
// the name it gives (or none) and its confidence (0.7 when unreadable); none otherwise.
std::optional<FaceMatchResult> parseSingleAnswer(const QString& answer);

// The class-photo answer: the JSON list between the first "[" and the last "]", each object naming a
// roster student once, in order, as "gemini_group" results with the roster's name.
QList<FaceMatchResult> parseGroupAnswer(const QString& answer, const QList<RosterEntry>& roster);
