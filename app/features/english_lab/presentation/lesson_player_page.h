#pragma once

#include "features/english_lab/data/english_progress_service.h"
#include "features/english_lab/domain/english_course.h"
#include "features/english_lab/presentation/english_speech.h"
#include "kit/clock.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <random>
#include <vector>

class AnswerChoice;
class PageColumn;
class PageLeaveWatch;
namespace kit {
class ProviderContainer;
}

// One lesson of the course, pushed over the course page: its cards one by one, each spoken in English
// for the student to repeat aloud (nothing is recorded), then a quiz of up to three cards; the last
// answer marks the lesson done, whatever the score, and counts the day for the streak.
class LessonPlayerPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kSpeechRate = 0.42;
  static constexpr int kAnswerPauseMs = 700;

  enum class View { card, quiz, completed };

  LessonPlayerPage(kit::ProviderContainer& container, int levelNumber, int lessonPosition,
                   EnglishLesson lesson, QWidget* parent = nullptr);
  ~LessonPlayerPage() override;

  View view() const { return m_completed ? View::completed : m_inQuiz ? View::quiz : View::card; }
  int cardPosition() const { return m_cardPosition; }
  int quizPosition() const { return m_quizPosition; }
  int correctCount() const { return m_correctCount; }
  const std::vector<EnglishCourseItem>& quizItems() const { return m_quizItems; }
  const std::vector<EnglishCourseItem>& options() const { return m_options; }
  // The option buttons of the question shown, in display order.
  const QList<AnswerChoice*>& optionButtons() const { return m_optionButtons; }
  PageColumn* body() const { return m_column; }

 private:
  void _answerQuiz(int optionPosition);
  void _render();
  QWidget* _cardView();
  QWidget* _quizView();
  QWidget* _completedView();
  void _goToCard(int position);
  void _speakCard();
  void _speak(const QString& text);
  void _startQuiz();
  void _prepareOptions();
  void _afterAnswer();
  void _markOptions();
  void _close();
  void _stopOnLeaving();

  int m_levelNumber;
  int m_lessonPosition;
  EnglishLesson m_lesson;
  int m_cardPosition = 0;
  bool m_inQuiz = false;
  bool m_completed = false;
  std::vector<EnglishCourseItem> m_quizItems;
  int m_quizPosition = 0;
  int m_correctCount = 0;
  std::vector<EnglishCourseItem> m_options;
  std::optional<int> m_chosen;
  EnglishProgressService m_progress;
  EnglishSpeech m_speech;
  std::mt19937 m_random;
  kit::TimerHandle m_pause;
  PageLeaveWatch* m_leave = nullptr;
  PageColumn* m_column = nullptr;
  QList<AnswerChoice*> m_optionButtons;
};
