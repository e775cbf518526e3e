#pragma once

#include "features/erp_dashboard/data/services/erp_dashboard_service.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/series_chart.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppBarIconButton;
class PageColumn;
class QStackedLayout;

namespace kit {
class ProviderContainer;
}

// "/erp": the office summary of the effective school (seven figures, the fee and expense trends of the
// last six months, and chips to the office pages). Loads when made, on the refresh action and when the
// list is pulled down; a failed load shows its error until a refresh succeeds.
class ErpDashboardPage : public QWidget {
  Q_OBJECT
 public:
  explicit ErpDashboardPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  void load();

  bool isLoading() const { return m_loading; }
  const std::optional<ErpDashboardMetrics>& metrics() const { return m_metrics; }
  const std::optional<QString>& error() const { return m_error; }
  AppBarIconButton* refreshButton() const { return m_refreshButton; }
  PageColumn* list() const { return m_list; }
  bool showsProgress() const;
  // The message shown instead of the figures ("Error: ..."); empty while the figures show.
  QString message() const;
  // The value over a tile's label ("Students", "Fees Collected", ...); empty when none.
  QString figure(const QString& label) const;
  // The chart points as drawn (thousands of rupees); empty before the first load.
  QList<double> feeTrendPoints() const;
  QList<double> expenseTrendPoints() const;
  LineChart* feeChart() const { return m_feeChart; }
  BarChart* expenseChart() const { return m_expenseChart; }
  // The labels of the chips shown, in order.
  QStringList chipLabels() const;

  // "₹" and the paise as whole rupees, the fraction dropped ("₹1234" for 1234.90).
  static QString rupeeText(qint64 paise);
  // The trend as chart points, in thousands of rupees.
  static QList<double> thousands(const QList<qint64>& paise);

 private:
  void _render();
  void _fill(const ErpDashboardMetrics& metrics);
  QWidget* _chips();
  static QCoro::Task<> _load(QPointer<ErpDashboardPage> page, kit::ProviderContainer* container, quint64 run);

  kit::ProviderContainer& m_container;
  bool m_loading = true;
  quint64 m_run = 0;
  std::optional<ErpDashboardMetrics> m_metrics;
  std::optional<QString> m_error;

  AppBarIconButton* m_refreshButton = nullptr;
  QStackedLayout* m_stack = nullptr;
  PageStates m_states;
  PageColumn* m_list = nullptr;
  QPointer<QWidget> m_content;
  QPointer<LineChart> m_feeChart;
  QPointer<BarChart> m_expenseChart;
};
