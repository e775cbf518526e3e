#pragma once

#include <QString>
#include <QWidget>

class FeeCollectTab;
class FeeReportsTab;
class FeeStructureTab;
class QStackedWidget;
class QTabBar;

namespace kit {
class ProviderContainer;
}

// The school office's fee desk ("/fees"): structures, collection with its receipt, and reports with
// the due reminders. It works on the effective school (else the user's own); a change of user or
// school builds the tabs anew. Under the signed-out demo profile it has no school and writes nothing.
class FeesManagementPage : public QWidget {
  Q_OBJECT
 public:
  explicit FeesManagementPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const QString& schoolId() const { return m_schoolId; }
  QTabBar* tabs() const { return m_tabs; }
  FeeStructureTab* structureTab() const { return m_structure; }
  FeeCollectTab* collectTab() const { return m_collect; }
  FeeReportsTab* reportsTab() const { return m_reports; }

 private:
  void _refresh();
  void _buildTabs();

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  QString m_collectorName;
  QTabBar* m_tabs = nullptr;
  QStackedWidget* m_views = nullptr;
  FeeStructureTab* m_structure = nullptr;
  FeeCollectTab* m_collect = nullptr;
  FeeReportsTab* m_reports = nullptr;
};
