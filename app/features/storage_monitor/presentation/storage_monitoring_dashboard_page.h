#pragma once

#include "core/storage/storage_monitor_snapshot.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppBarIconButton;
class Notice;
class PageColumn;
class PieChart;
class QStackedLayout;

namespace kit {
class ProviderContainer;
}

// "/storage_monitor": the storage snapshot (alerts, the cloud cost, a chart and table of the local
// folder sizes, their paths, and what goes to the cloud and what stays local). Loads when it opens and
// again when the list is pulled down past its top; the app-bar action sends the waiting uploads, runs a
// sync and loads again. A failed load shows its message in place of the list.
class StorageMonitoringDashboardPage : public QWidget {
  Q_OBJECT
 public:
  explicit StorageMonitoringDashboardPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~StorageMonitoringDashboardPage() override;

  const std::optional<StorageMonitorSnapshot>& snapshot() const { return m_snapshot; }
  bool isLoading() const { return m_loading; }
  std::optional<QString> errorText() const { return m_error; }
  // Loads that ended (with a snapshot or a failure) and sync actions that ended, for tests.
  int completedLoads() const { return m_completedLoads; }
  int completedSyncs() const { return m_completedSyncs; }

  void load();
  void syncNow();

  // What the page shows, for tests and screenshots.
  AppBarIconButton* syncButton() const { return m_syncButton; }
  PageColumn* list() const { return m_list; }
  PieChart* chart() const { return m_chart; }
  bool showsProgress() const;
  // The value shown beside `label` in the tables ("Tracked Uploads", "Total Local", ...); empty when none.
  QString rowValue(const QString& label) const;
  // The path shown under `label` in "Local Paths" ("CCTV", "Chapters", "Face", "Documents").
  QString pathText(const QString& label) const;

  // The page's size text: above 1,048,575 bytes "1.00 MB", else "0.0 KB".
  static QString formatSize(qint64 bytes);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _build();
  void _render();
  void _fillList(const StorageMonitorSnapshot& snapshot);
  static QCoro::Task<> _load(QPointer<StorageMonitoringDashboardPage> page, kit::ProviderContainer* container);
  static QCoro::Task<> _syncNow(QPointer<StorageMonitoringDashboardPage> page, kit::ProviderContainer* container);

  kit::ProviderContainer& m_container;
  std::optional<StorageMonitorSnapshot> m_snapshot;
  bool m_loading = true;
  std::optional<QString> m_error;
  bool m_loadedOnce = false;
  int m_completedLoads = 0;
  int m_completedSyncs = 0;

  AppBarIconButton* m_syncButton = nullptr;
  QStackedLayout* m_stack = nullptr;
  QWidget* m_loadingView = nullptr;
  PageColumn* m_list = nullptr;
  PageColumn* m_failure = nullptr;
  Notice* m_failureText = nullptr;
  PieChart* m_chart = nullptr;
  QWidget* m_content = nullptr;
};
