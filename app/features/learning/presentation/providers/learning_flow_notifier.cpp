/*
 * Moves one flow state from video to notebook, quiz and result, and records a quiz when its last
 * question is left. Each public operation first checks the phase or the chapter it was given, then
 * publishes a changed state with update or a whole new one with setState. Answering takes two
 * steps: selectAnswer stores the choice and turns the feedback on, and nextQuestion turns it off
 * again or finishes the quiz. A change of the selected chapter's id throws the progress away,
 * whatever the phase.
 */
#include "features/learning/presentation/providers/learning_flow_notifier.h"

#include "core/logging/app_logger.h"
#include "features/ai_teaching/domain/teaching_day_log.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/learning/domain/content_generator_service.h"
#include "features/learning/domain/display_name.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/date_time.h"

#include <algorithm>
#include <exception>

namespace {

const QString kFlowTag = QStringLiteral("LearningFlowNotifier");

// No chapter maps to no id, so selecting the first chapter or clearing the selection also compares
// as a change.
std::optional<QString> idOf(const std::optional<ChapterContent>& chapter) {
  return chapter ? std::optional<QString>(chapter->id()) : std::nullopt;
}

}  // namespace

LearningFlowNotifier::LearningFlowNotifier(SelectedChapterNotifier* selected)
    : kit::Notifier<LearningFlowState>(LearningFlowState::initial()), m_selected(selected) {
  if (!m_selected) return;
  // The chapter selected now is the flow's own; only a later change of id resets it.
  m_selectedId = idOf(m_selected->state());
  kit::subscribe(this, m_selected, [this] { _onSelectionChanged(); });
}

void LearningFlowNotifier::_onSelectionChanged() {
  std::optional<QString> id = idOf(m_selected->state());
  // The selection can notify without a new id, for example when the same chapter is set again.
  // Resetting then would lose a running quiz.
  if (id == m_selectedId) return;
  m_selectedId = std::move(id);
  reset();
}

void LearningFlowNotifier::reset() {
  setState(LearningFlowState::initial());
}

LearningFlowState LearningFlowNotifier::_freshQuiz(const ChapterContent& chapter, LearningPhase phase,
                                                   int index) {
  // Starts from a default state, so feedback is off and no result is carried over; a caller that
  // wants to keep the result copies it in afterwards.
  LearningFlowState next;
  next.phase = phase;
  next.notebookContent = ContentGeneratorService::generateNotebookContent(chapter);
  next.quizItems = ContentGeneratorService::generateQuizItems(chapter);
  next.currentQuizIndex = index;
  // One empty slot per item. selectAnswer writes by question index and does not grow the list, so
  // its size must match quizItems here.
  next.selectedAnswers = QList<std::optional<int>>(next.quizItems.size());
  return next;
}

void LearningFlowNotifier::videoCompleted(const std::optional<ChapterContent>& chapter) {
  // Only the first call after a reset gets through. A repeated end of the video finds the phase
  // already moved on and cannot wipe answers.
  if (state().phase != LearningPhase::videoPlaying || !chapter) return;
  update([&chapter](LearningFlowState& s) {
    s.phase = LearningPhase::notebookMode;
    s.notebookContent = ContentGeneratorService::generateNotebookContent(*chapter);
    s.quizItems = ContentGeneratorService::generateQuizItems(*chapter);
    s.selectedAnswers = QList<std::optional<int>>(s.quizItems.size());
  });
}

void LearningFlowNotifier::confirmNotebook() {
  if (state().phase != LearningPhase::notebookMode) return;
  update([](LearningFlowState& s) { s.phase = LearningPhase::quizMode; });
}

void LearningFlowNotifier::skipToQuiz(const std::optional<ChapterContent>& chapter) {
  if (!chapter) return;
  LearningFlowState next = _freshQuiz(*chapter, LearningPhase::quizMode, 0);
  // The last result stays in the state during the new quiz. Whoever shows results must therefore
  // look at the phase too, not only at whether a result is present.
  next.result = state().result;
  setState(std::move(next));
}

void LearningFlowNotifier::selectAnswer(int index) {
  // The first tap counts: once feedback shows, further taps are ignored until nextQuestion clears
  // it.
  if (state().phase != LearningPhase::quizMode || state().showFeedback) return;
  update([index](LearningFlowState& s) {
    if (s.currentQuizIndex >= 0 && s.currentQuizIndex < s.selectedAnswers.size()) {
      s.selectedAnswers[s.currentQuizIndex] = index;
    }
    s.showFeedback = true;
  });
}

void LearningFlowNotifier::nextQuestion() {
  // Feedback stays shown on the result: only a quiz moves on, so a second tap on "Finish Quiz" stores
  // nothing twice.
  if (state().phase != LearningPhase::quizMode || !state().showFeedback) return;
  // This must be asked before the index moves. In a quiz of five, leaving index 4 finishes, while
  // leaving index 3 goes on to 4.
  if (state().isLastQuestion()) {
    _finishQuiz();
    return;
  }
  update([](LearningFlowState& s) {
    ++s.currentQuizIndex;
    s.showFeedback = false;
  });
}

void LearningFlowNotifier::restoreFromSession(const ChapterContent& chapter, LearningPhase phase,
                                              int quizIndex) {
  // A saved video phase starts over, and a saved result phase leaves the current state as it is,
  // since no result is passed in to show. Only the notebook and quiz phases rebuild the page and
  // items from the chapter.
  switch (phase) {
    case LearningPhase::videoPlaying: reset(); return;
    case LearningPhase::quizResult: return;
    case LearningPhase::notebookMode:
    case LearningPhase::quizMode: break;
  }
  LearningFlowState next = _freshQuiz(chapter, phase, 0);
  if (phase == LearningPhase::quizMode) {
    next.currentQuizIndex = std::clamp(quizIndex, 0, static_cast<int>(next.quizItems.size()) - 1);
  }
  setState(std::move(next));
}

void LearningFlowNotifier::_finishQuiz() {
  // The names come from the chapter selected at this moment, not from the one handed to
  // videoCompleted or skipToQuiz.
  const std::optional<ChapterContent> chapter =
      m_selected ? m_selected->state() : std::optional<ChapterContent>();
  QuizResult result{
      .className = chapter ? chapter->displayClass() : QStringLiteral("Class"),
      .subject = chapter ? chapter->subject : QStringLiteral("Subject"),
      .chapterName = chapter ? displayChapterName(*chapter) : QStringLiteral("Chapter"),
      .score = state().score(),
      .total = static_cast<int>(state().quizItems.size()),
      .completedAt = kit::LocalDateTime::now(),
  };
  _saveResult(result);
  // The day's quiz answers are one record for the board and the principal's home, whichever quiz
  // the class took.
  TeachingDayLog::addQuizResult(result.score, result.total);
  // Comes last because the lambda moves the result into the state. Saving or logging after it
  // would read moved-from texts.
  update([&result](LearningFlowState& s) {
    s.phase = LearningPhase::quizResult;
    s.result = std::move(result);
  });
}

void LearningFlowNotifier::_saveResult(const QuizResult& result) {
  try {
    kit::Box& box = kit::BoxStore::instance().box(QStringLiteral("quiz_results"));
    // The key is the clock's own reading; two quizzes within one millisecond must not share it.
    qint64 millis = kit::Clock::instance().nowMicros() / 1000;
    while (box.contains(resultKeyPrefix() + QString::number(millis))) ++millis;
    box.put(resultKeyPrefix() + QString::number(millis), result.toStoredText());
  } catch (const std::exception& e) {
    // The screen shows the result either way; only the stored copy is missing.
    AppLogger::warning(QStringLiteral("The quiz result was not saved: ") + QString::fromUtf8(e.what()),
                       kFlowTag);
  }
}

const kit::Provider<LearningFlowNotifier> learningFlowProvider{
    QStringLiteral("learningFlowProvider"),
    [](kit::Ref& ref) { return std::make_shared<LearningFlowNotifier>(&ref.read(selectedChapterProvider)); }};
