#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/learning/presentation/providers/learning_flow_state.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QPointer>
#include <QString>

#include <optional>

class SelectedChapterNotifier;

// Takes the selected chapter through video, notebook, quiz and result on the board. Every operation
// is synchronous and does nothing when its phase does not allow it; a finished quiz is stored in the
// "quiz_results" box. A change of the selected chapter's id (none counting as one) starts the flow
// over.
class LearningFlowNotifier : public kit::Notifier<LearningFlowState> {
 public:
  // Without `selected` the flow follows no selection and its results carry the fallback names.
  explicit LearningFlowNotifier(SelectedChapterNotifier* selected = nullptr);

  void reset();
  void restartLesson() { reset(); }
  // The chapter's video has played to its end (or the teacher moved on): the notebook page.
  void videoCompleted(const std::optional<ChapterContent>& chapter);
  void confirmNotebook();
  // A new quiz at its first question from any phase.
  void skipToQuiz(const std::optional<ChapterContent>& chapter);
  void selectAnswer(int index);
  void nextQuestion();
  // The board session's saved phase and question; answers are not kept across a restart.
  void restoreFromSession(const ChapterContent& chapter, LearningPhase phase, int quizIndex);

  static QString resultKeyPrefix() { return QStringLiteral("quiz_"); }

 private:
  void _onSelectionChanged();
  void _finishQuiz();
  // The phase with the chapter's page and items made anew, every answer empty.
  static LearningFlowState _freshQuiz(const ChapterContent& chapter, LearningPhase phase, int index);
  static void _saveResult(const QuizResult& result);

  QPointer<SelectedChapterNotifier> m_selected;
  std::optional<QString> m_selectedId;
};

extern const kit::Provider<LearningFlowNotifier> learningFlowProvider;
