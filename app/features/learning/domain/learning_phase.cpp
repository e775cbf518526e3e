/*
 * Converts learning phases to their stored names and back through one table, so both directions
 * agree. A new phase needs a row there.
 */
#include "features/learning/domain/learning_phase.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<LearningPhase, const char*>, 4> kPhaseNames{{
    {LearningPhase::videoPlaying, "videoPlaying"},
    {LearningPhase::notebookMode, "notebookMode"},
    {LearningPhase::quizMode, "quizMode"},
    {LearningPhase::quizResult, "quizResult"},
}};

}  // namespace

QString learningPhaseName(LearningPhase phase) {
  for (const auto& [p, name] : kPhaseNames) {
    if (p == phase) return QString::fromLatin1(name);
  }
  // Reached for a value without a row, which then reads as "videoPlaying".
  return QString::fromLatin1(kPhaseNames.front().second);
}

std::optional<LearningPhase> learningPhaseFromName(const QString& name) {
  for (const auto& [p, phaseName] : kPhaseNames) {
    // The match is exact, including case: "QuizMode" gives none.
    if (name == QLatin1String(phaseName)) return p;
  }
  return std::nullopt;
}
