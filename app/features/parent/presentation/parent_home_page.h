#pragma once

#include "features/parent/data/parent_dashboard_data.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The parent's home at "/parent": the linked child's header above six tabs (attendance, homework,
// results, fees, notices, progress), and the ways to the school gallery, the school's WhatsApp group and
// the parent payments. The child's record is read once a run (parentDashboardProvider); the fees are
// read from the cloud each time the page opens. It writes nothing.
class ParentHomePage : public QWidget {
  Q_OBJECT
 public:
  enum Tab { attendanceTab, homeworkTab, resultsTab, feesTab, noticesTab, progressTab };

  explicit ParentHomePage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const ParentDashboardData& data() const { return m_data; }
  // The fees once read; none while they load or when the read failed.
  const std::optional<ParentFeeStatus>& fees() const { return m_fees; }
  bool feesLoading() const { return m_feesLoading; }
  // Null for a parent without a linked child.
  QTabBar* tabs() const { return m_tabs; }
  // The group link once read; none while it loads or without one.
  const std::optional<QString>& groupLink() const { return m_groupLink; }

  // "₹" and the whole rupees.
  static QString money(double rupees);
  // d/M/yyyy, day and month not padded.
  static QString dateText(const kit::LocalDateTime& at);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static QCoro::Task<> _loadFees(QPointer<ParentHomePage> self);
  static QCoro::Task<> _loadGroupLink(QPointer<ParentHomePage> self);
  QWidget* _banner() const;
  QWidget* _attendanceTab() const;
  QWidget* _homeworkTab() const;
  QWidget* _resultsTab() const;
  QWidget* _noticesTab() const;
  void _renderFees();
  void _renderProgress();
  void _openRoute(const QString& route);

  kit::ProviderContainer& m_container;
  ParentDashboardData m_data;
  std::optional<ParentFeeStatus> m_fees;
  bool m_feesLoading = false;
  std::optional<QString> m_groupLink;
  QTabBar* m_tabs = nullptr;
  QStackedWidget* m_views = nullptr;
  QWidget* m_groupHolder = nullptr;
  QVBoxLayout* m_feesLayout = nullptr;
  QVBoxLayout* m_progressLayout = nullptr;
};
