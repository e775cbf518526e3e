/*
 * Answers questions about a flow state without changing it: the score, the current item and its
 * chosen option. Lookups outside the lists give an empty answer instead of failing.
 */
#include "features/learning/presentation/providers/learning_flow_state.h"

const LearningFlowState& LearningFlowState::initial() {
  static const LearningFlowState state;
  return state;
}

int LearningFlowState::score() const {
  int right = 0;
  // Stops at the shorter list, so a state whose slots and items differ in number can still be
  // scored.
  for (qsizetype i = 0; i < quizItems.size() && i < selectedAnswers.size(); ++i) {
    if (selectedAnswers[i] && *selectedAnswers[i] == quizItems[i].correctIndex) ++right;
  }
  return right;
}

bool LearningFlowState::isLastQuestion() const {
  // The empty check is needed: without items the bound is -1, and index 0 would pass as the last
  // question.
  return !quizItems.isEmpty() && currentQuizIndex >= quizItems.size() - 1;
}

const QuizItem* LearningFlowState::currentItem() const {
  if (currentQuizIndex < 0 || currentQuizIndex >= quizItems.size()) return nullptr;
  // Points into this state's own list, so it must not be kept after the state is replaced.
  return &quizItems[currentQuizIndex];
}

std::optional<int> LearningFlowState::currentSelectedAnswer() const {
  if (currentQuizIndex < 0 || currentQuizIndex >= selectedAnswers.size()) return std::nullopt;
  return selectedAnswers[currentQuizIndex];
}
