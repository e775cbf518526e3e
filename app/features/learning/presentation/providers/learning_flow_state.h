#pragma once

#include "features/learning/domain/learning_phase.h"
#include "features/learning/domain/notebook_content.h"
#include "features/learning/domain/quiz_item.h"
#include "features/learning/domain/quiz_result.h"

#include <QList>

#include <optional>

// Where the selected chapter stands in the flow video, notebook, quiz, result. A value: the notifier
// replaces it whole.
struct LearningFlowState {
  LearningPhase phase = LearningPhase::videoPlaying;
  std::optional<NotebookContent> notebookContent{};
  QList<QuizItem> quizItems{};
  int currentQuizIndex = 0;
  QList<std::optional<int>> selectedAnswers{};  // one slot per item: the chosen option, or none
  bool showFeedback = false;                    // the current question's answer is shown
  std::optional<QuizResult> result{};

  // The state a flow starts in and every reset returns to.
  static const LearningFlowState& initial();

  // Answers equal to their item's right index; an unanswered item counts as wrong.
  int score() const;
  bool isLastQuestion() const;
  // The item at the current index; none outside the list.
  const QuizItem* currentItem() const;
  std::optional<int> currentSelectedAnswer() const;

  bool operator==(const LearningFlowState& other) const = default;
};
