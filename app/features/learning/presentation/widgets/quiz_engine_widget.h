#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/learning/presentation/providers/learning_flow_state.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AnswerChoice;
class AppChip;
class CommonPrimaryButton;
class LearningFlowNotifier;
class PageColumn;
class QProgressBar;
class QVBoxLayout;
class QuizResultScreen;
class SectionCard;

// The learning flow's quiz on the board: the current question with its answers and, once answered, the
// marking, the explanation and the way on; after the last question the result screen. It follows the
// flow's state and calls the flow's operations. A new answer on the same question updates the page in
// place, so the marking blends from the old look to the new.
class QuizEngineWidget : public QWidget {
  Q_OBJECT
 public:
  QuizEngineWidget(kit::ProviderContainer& container, std::optional<ChapterContent> chapter,
                   QWidget* parent = nullptr);

  enum class Shown { nothing, question, result };
  Shown shown() const { return m_shown; }

  // The parts of the question page (empty or none while another part shows).
  QString progressLabel() const;  // "Q 1 of 5"
  QString percentLabel() const;   // "20% complete"
  QString scoreLabel() const;     // "Score: 0"
  QString typeLabel() const;      // "MCQ" or "True / False"
  QString questionText() const;
  QList<AnswerChoice*> answers() const { return m_answers; }
  // Shown only with the feedback.
  CommonPrimaryButton* nextButton() const { return m_next; }
  SectionCard* explanationBox() const { return m_explanation; }
  QuizResultScreen* resultScreen() const { return m_result; }

  // "Q 2 of 5", "40% complete": the whole-number part, counted in whole numbers.
  static QString progressText(int index, int count);
  static QString percentText(int index, int count);

 private:
  void _render();
  void _clear();
  void _buildQuestion(const LearningFlowState& state);
  void _updateQuestion(const LearningFlowState& state);
  QWidget* _header(const LearningFlowState& state);

  LearningFlowNotifier& m_flow;
  std::optional<ChapterContent> m_chapter;
  Shown m_shown = Shown::nothing;
  QVBoxLayout* m_layout = nullptr;
  QWidget* m_page = nullptr;
  PageColumn* m_questionPage = nullptr;  // m_page while a question shows
  // What the question page shows, to tell an update in place from a new page.
  QList<QuizItem> m_pageItems;
  int m_pageIndex = -1;

  AppChip* m_score = nullptr;
  QProgressBar* m_progress = nullptr;
  QString m_progressText;
  QString m_percentText;
  AppChip* m_type = nullptr;
  QString m_question;
  QList<AnswerChoice*> m_answers;
  QVBoxLayout* m_feedback = nullptr;
  SectionCard* m_explanation = nullptr;
  CommonPrimaryButton* m_next = nullptr;
  QuizResultScreen* m_result = nullptr;
};
