#pragma once

#include <QString>

#include <optional>

// The four phases of a chapter on the board, in order. Their names are stored (the board session keeps
// the phase by name), so they never change.
enum class LearningPhase { videoPlaying, notebookMode, quizMode, quizResult };

QString learningPhaseName(LearningPhase phase);
// The phase of a stored name; none for a name that is no phase.
std::optional<LearningPhase> learningPhaseFromName(const QString& name);
