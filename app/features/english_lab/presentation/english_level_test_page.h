#pragma once

#include "features/english_lab/data/english_progress_service.h"
#include "features/english_lab/presentation/english_speech.h"
#include "kit/clock.h"

#include <QList>
#include <QWidget>

#include <array>
#include <optional>
#include <random>

class AnswerChoice;
class IconButton;
class PageColumn;
class PageLeaveWatch;
class ProgressLine;
namespace kit {
class ProviderContainer;
}

// The placement test: five stages of three questions asked in Hindi, four English answers each (every
// answer can be heard first). The test stops at the first stage with fewer than two right; the number
// of stages passed is the course level, stored only when the test ends.
class EnglishLevelTestPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kSpeechRate = 0.45;
  static constexpr int kAnswerPauseMs = 700;

  explicit EnglishLevelTestPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~EnglishLevelTestPage() override;

  int stage() const { return m_stage; }
  int question() const { return m_question; }
  bool finished() const { return m_finished; }
  EnglishStudentLevel resultLevel() const { return m_result; }
  // The display order of the current question's options: positions 0 to 3 of the question.
  const std::array<int, 4>& optionOrder() const { return m_optionOrder; }
  // The option rows shown, in display order, and their speaker buttons.
  const QList<AnswerChoice*>& optionButtons() const { return m_optionButtons; }
  const QList<IconButton*>& speakerButtons() const { return m_speakerButtons; }
  ProgressLine* progressBar() const { return m_bar; }
  PageColumn* body() const { return m_column; }

 private:
  void _render();
  QWidget* _questionView();
  QWidget* _resultView();
  void _shuffleOptions();
  void _answer(int optionPosition);
  void _afterAnswer();
  void _finish();
  void _speak(const QString& text);
  void _markOptions();
  void _startLearning();

  int m_stage = 0;
  int m_question = 0;
  int m_stageScore = 0;
  std::optional<int> m_chosen;
  bool m_finished = false;
  EnglishStudentLevel m_result = EnglishStudentLevel::abc;
  std::array<int, 4> m_optionOrder{0, 1, 2, 3};
  EnglishProgressService m_progress;
  EnglishSpeech m_speech;
  std::mt19937 m_random;
  kit::TimerHandle m_pause;
  PageLeaveWatch* m_leave = nullptr;
  PageColumn* m_column = nullptr;
  ProgressLine* m_bar = nullptr;
  QList<AnswerChoice*> m_optionButtons;
  QList<IconButton*> m_speakerButtons;
};
