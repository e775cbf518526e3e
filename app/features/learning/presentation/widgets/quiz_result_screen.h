#pragma once

#include "features/learning/domain/quiz_result.h"

#include <QColor>
#include <QWidget>

#include <functional>

class CommonSecondaryButton;
class ScoreRing;
class StatBubble;

// A finished quiz: its symbol and chapter, the percentage in a ring with the grade, the right, wrong and
// total counts, when it was saved, and the button that starts the lesson over.
class QuizResultScreen : public QWidget {
  Q_OBJECT
 public:
  QuizResultScreen(QuizResult result, std::function<void()> onRestart, QWidget* parent = nullptr);

  const QuizResult& result() const { return m_result; }
  // The whole-number percentage (0 without questions).
  static int percentOf(const QuizResult& result);
  // The colour of the share: dark green, green, orange or red.
  static QColor colorOf(const QuizResult& result);

  ScoreRing* ring() const { return m_ring; }
  QString gradeText() const;
  QList<StatBubble*> bubbles() const { return m_bubbles; }
  QString savedNote() const { return m_note; }
  CommonSecondaryButton* restartButton() const { return m_restart; }

 private:
  QuizResult m_result;
  ScoreRing* m_ring = nullptr;
  QList<StatBubble*> m_bubbles;
  QString m_note;
  CommonSecondaryButton* m_restart = nullptr;
};
