#pragma once

#include <QList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}

class AnalyticsFigureCard;
class AppText;
class SectionCard;

// The AI teaching figures of this PC for the school's staff: today's and all-time teaching, quiz
// accuracy, reading pace, time per subject, and the weak and strong subjects and chapters. Read-only;
// everything is computed anew each time the page is built.
class AiTeachingAnalyticsPage : public QWidget {
  Q_OBJECT
 public:
  explicit AiTeachingAnalyticsPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The figure card named `name` ("todayChapters", "todayMinutes", "totalHours", "quizAccuracy",
  // "averageTime", "chaptersCompleted", "readingPace"), or null.
  AnalyticsFigureCard* figure(const QString& name) const;
  // The empty-log text, shown only while the log is empty; null otherwise.
  AppText* emptyText() const { return m_empty; }
  // The sections under the figures, top to bottom.
  QList<SectionCard*> sections() const { return m_sections; }

 private:
  AppText* m_empty = nullptr;
  QList<SectionCard*> m_sections;
};
