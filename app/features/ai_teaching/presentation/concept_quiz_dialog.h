#pragma once

#include "features/ai_teaching/domain/quiz_qa.h"
#include "kit/clock.h"
#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class ActionButton;
class AppBarIconButton;
class AppCard;
class AppChip;
class AppText;

// The class's score in one concept quiz.
struct ConceptQuizScore {
  int right = 0;
  int total = 0;
  bool operator==(const ConceptQuizScore&) const = default;
};

// The running quiz.
struct QuizDialogState {
  int index = 0;  // the question on screen; also the questions marked so far
  bool revealed = false;
  int right = 0;
  bool reported = false;  // the result is in the teaching day log
  int thinkSecondsLeft = 10;
};

// Up to three oral questions on one concept for the whole class: ten seconds to think, then the teacher
// reveals the answer and marks whether the class got it. Closes itself after 60 seconds without use.
// Whatever way it goes, the questions marked reach the teaching day log once.
class QuizDialog : public AppDialog {
  Q_OBJECT
 public:
  static constexpr int kThinkSeconds = 10;
  static constexpr std::chrono::seconds kIdleLimit{60};

  // `questions` must not be empty.
  QuizDialog(QString conceptTitle, QList<QuizQA> questions, QWidget* parent = nullptr);
  ~QuizDialog() override;

  const QuizDialogState& state() const { return m_state; }
  // (right, number of questions) once the last question is marked; none otherwise.
  std::optional<ConceptQuizScore> score() const { return m_score; }

  AppChip* headerChip() const { return m_header; }
  AppBarIconButton* skipButton() const { return m_skip; }
  AppText* questionText() const { return m_question; }
  AppText* thinkText() const { return m_think; }
  ActionButton* showAnswerButton() const { return m_showAnswer; }
  AppCard* answerBox() const { return m_answerBox; }
  AppText* answerText() const { return m_answer; }
  ActionButton* rightButton() const { return m_markRight; }
  ActionButton* revisionButton() const { return m_markRevision; }

  // The header's level label of `level` ("easy" -> Easy / आसान).
  static BiText levelLabel(const QString& level);

  void done(int result) override;

 private:
  void _startThinking();
  void _restartIdle();
  void _reveal();
  void _mark(bool correct);
  void _render();
  void _finish();

  QString m_concept;
  QList<QuizQA> m_questions;
  QuizDialogState m_state;
  std::optional<ConceptQuizScore> m_score;
  bool m_finished = false;

  AppChip* m_header = nullptr;
  AppBarIconButton* m_skip = nullptr;
  AppText* m_question = nullptr;
  AppText* m_think = nullptr;
  ActionButton* m_showAnswer = nullptr;
  AppCard* m_answerBox = nullptr;
  AppText* m_answer = nullptr;
  QWidget* m_marks = nullptr;
  ActionButton* m_markRight = nullptr;
  ActionButton* m_markRevision = nullptr;

  // Last: they stop before the widgets their callbacks touch go away.
  kit::TimerHandle m_thinkTimer;
  kit::TimerHandle m_idleTimer;
};

// Opens the quiz over `context`'s window (a tap outside does not close it) and completes with the score
// when the last question is marked, or none when it is skipped, goes idle or goes away with its window.
// An empty list opens nothing and gives none.
QCoro::Task<std::optional<ConceptQuizScore>> showConceptQuiz(QWidget* context, QString conceptTitle,
                                                             QList<QuizQA> questions);
