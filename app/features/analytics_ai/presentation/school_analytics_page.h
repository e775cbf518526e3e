#pragma once

#include "features/analytics_ai/domain/school_analytics_summary.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class AppBarIconButton;
class PageColumn;
class QStackedLayout;

namespace kit {
class ProviderContainer;
}

// "/analytics": the summary of the effective school (four figures, the insights, the subjects and the
// weak areas). Loads when made, on the refresh action and when the list is pulled down; a load that
// fails or takes longer than 12 seconds keeps what was shown before, or shows that there is no data.
class SchoolAnalyticsPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::seconds kLoadLimit{12};

  // What a subject row and an insight card show, for tests.
  struct SubjectRow {
    QString subject;
    qreal fraction = 0;
    QRgb ink = 0;
    QString figure;
  };
  struct InsightCard {
    QString title;
    QString detail;
    QRgb ink = 0;
  };

  explicit SchoolAnalyticsPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  void load();

  bool isLoading() const { return m_loading; }
  const std::optional<SchoolAnalyticsSummary>& summary() const { return m_summary; }
  int completedLoads() const { return m_completedLoads; }
  AppBarIconButton* refreshButton() const { return m_refreshButton; }
  PageColumn* list() const { return m_list; }
  bool showsProgress() const;
  bool showsNoData() const;
  // The figure over `label` ("Students", "Attendance", "Avg Score", "Subjects"); empty when none.
  QString figure(const QString& label) const;
  const QList<SubjectRow>& subjectRows() const { return m_subjectRows; }
  const QList<InsightCard>& insightCards() const { return m_insightCards; }
  // The weak-area cards' titles, or the line that there are none.
  QStringList weakAreaTexts() const;

 private:
  void _render();
  void _fill(const SchoolAnalyticsSummary& summary);
  QWidget* _figures(const SchoolAnalyticsSummary& summary) const;
  QWidget* _insights(const SchoolAnalyticsSummary& summary);
  QWidget* _subjects(const SchoolAnalyticsSummary& summary);
  QWidget* _weakAreas(const SchoolAnalyticsSummary& summary) const;
  static QCoro::Task<> _load(QPointer<SchoolAnalyticsPage> page, kit::ProviderContainer* container);

  kit::ProviderContainer& m_container;
  bool m_loading = true;
  std::optional<SchoolAnalyticsSummary> m_summary;
  int m_completedLoads = 0;
  QList<SubjectRow> m_subjectRows;
  QList<InsightCard> m_insightCards;

  AppBarIconButton* m_refreshButton = nullptr;
  QStackedLayout* m_stack = nullptr;
  QWidget* m_loadingView = nullptr;
  QWidget* m_messageView = nullptr;
  PageColumn* m_list = nullptr;
  QPointer<QWidget> m_content;
};
