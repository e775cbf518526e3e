#pragma once

#include "features/content/domain/chapter_content.h"

#include <QList>
#include <QWidget>

#include <optional>

class AnswerChoice;
class AppButton;
class AppChip;
class AppText;
class QStackedLayout;
class QVBoxLayout;

// The quick test of a period's last minutes: every question of the chapter in its stored order, one
// at a time, each answered once, then the score. The score is shown only, never stored.
class PeriodTestView : public QWidget {
  Q_OBJECT
 public:
  explicit PeriodTestView(ChapterContent chapter, QWidget* parent = nullptr);

  const ChapterContent& chapter() const { return m_chapter; }
  int questionIndex() const { return m_index; }
  int score() const { return m_score; }
  std::optional<int> selected() const { return m_selected; }
  bool isAnswered() const { return m_answered; }
  bool isFinished() const { return m_finished; }

  // A tap on an option: taken only while the question is unanswered.
  void choose(int option);
  // The button under an answered question: the next question, or the end after the last one.
  void advance();

  // What is shown, for whoever looks at the screen.
  QString progressText() const;
  QList<AnswerChoice*> options() const { return m_options; }
  AppButton* advanceButton() const { return m_advance; }
  QWidget* scoreView() const { return m_scoreView; }

 private:
  void _showQuestion();
  void _showScore();

  ChapterContent m_chapter;
  int m_index = 0;
  int m_score = 0;
  std::optional<int> m_selected;
  bool m_answered = false;
  bool m_finished = false;

  QStackedLayout* m_stack = nullptr;
  QWidget* m_questionView = nullptr;
  AppChip* m_progress = nullptr;
  AppText* m_question = nullptr;
  QVBoxLayout* m_optionColumn = nullptr;
  QList<AnswerChoice*> m_options;
  AppButton* m_advance = nullptr;
  QWidget* m_scoreView = nullptr;
};
