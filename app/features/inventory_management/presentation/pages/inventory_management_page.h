#pragma once

#include "features/inventory_management/data/services/inventory_firestore_service.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppDialog;
class QStackedLayout;
class QTabBar;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The four reports of the Reports tab, in the order of their cards.
enum class InventoryReport { totalAssets, assetValue, damagedAssets, maintenance };

// The school's inventory: the assets with their QR codes (add, edit, move, write off), the maintenance
// log with the warranty and service check, and the four reports. It works in the effective school and
// follows it; without any school it shows a notice and queries nothing.
class InventoryManagementPage : public QWidget {
  Q_OBJECT
 public:
  explicit InventoryManagementPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // What the Assets tab shows.
  enum class AssetsView { noSchool, loading, failed, empty, list };

  // The cost a field holds: the trimmed text as a number, none when it is not one ("12,500").
  static std::optional<double> costOf(const QString& text);
  // The cost as the edit dialog fills it: its shortest decimal form, without a ".0" ("999.5", "1200").
  static QString costText(double cost);
  // "7/3/2025".
  static QString dayText(const kit::LocalDateTime& at);

  const QString& schoolId() const { return m_schoolId; }
  QTabBar* tabs() const { return m_tabs; }
  AssetsView assetsView() const { return m_assetsView; }
  // The Assets tab's cards, in order; the Maintenance tab's rows as their texts top to bottom then the
  // cost; the assets the reports run on.
  const QList<SchoolAsset>& shownAssets() const { return m_assets; }
  const QList<QStringList>& maintenanceRows() const { return m_maintenanceRows; }
  const QList<SchoolAsset>& reportAssets() const { return m_reportAssets; }
  // The card of an asset, or null; opening it shows its QR code, its details and its buttons.
  QWidget* assetCard(const QString& assetId) const;
  void openAssetCard(const QString& assetId);

  // The page's actions, as a person starts them.
  AppDialog* openAddAsset();
  AppDialog* openEditAsset(const QString& assetId);
  AppDialog* openTransfer(const QString& assetId);
  void disposeAsset(const QString& assetId);
  void checkReminders();
  void addMaintenanceDone();
  void runReport(InventoryReport report);

 private:
  void _build();
  QWidget* _assetsTab();
  QWidget* _maintenanceTab();
  QWidget* _reportsTab();
  void _watch();
  void _renderAssets();
  void _renderMaintenance();
  QWidget* _card(const SchoolAsset& asset);
  QString _diagnostic() const;
  const SchoolAsset* _asset(const QString& assetId) const;
  void _openMaintenanceDialog(const QList<SchoolAsset>& assets);

  // Marks the dialog's save button busy while `write` runs, then closes the dialog if it is still open;
  // a failed write leaves it open with what was typed.
  template <class T>
  static QCoro::Task<> _runSave(QPointer<AppDialog> dialog, QCoro::Task<T> write);
  static QCoro::Task<> _runReminders(QPointer<InventoryManagementPage> page, QPointer<QWidget> content,
                                     InventoryFirestoreService* service, QString schoolId);
  static QCoro::Task<> _runAddMaintenanceDone(QPointer<InventoryManagementPage> page, QPointer<QWidget> content,
                                              InventoryFirestoreService* service, QString schoolId);
  static QCoro::Task<> _runReport(kit::ProviderContainer* container, InventoryReport report,
                                  QList<SchoolAsset> assets, QString schoolId);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  QWidget* m_content = nullptr;
  QTabBar* m_tabs = nullptr;
  AssetsView m_assetsView = AssetsView::noSchool;

  std::optional<kit::BroadcastStream<InventoryFeed<SchoolAsset>>> m_assetStream;
  std::optional<kit::BroadcastStream<InventoryFeed<SchoolAsset>>> m_reportStream;
  std::optional<kit::BroadcastStream<InventoryFeed<AssetMaintenanceRecord>>> m_maintenanceStream;

  QList<SchoolAsset> m_assets;
  QList<SchoolAsset> m_reportAssets;
  QList<AssetMaintenanceRecord> m_maintenance;
  std::optional<QString> m_assetError;
  QSet<QString> m_openCards;  // kept open across snapshots

  QStackedLayout* m_assetViews = nullptr;
  QWidget* m_assetLoading = nullptr;
  QWidget* m_assetEmpty = nullptr;
  QWidget* m_assetFailed = nullptr;
  QWidget* m_assetListView = nullptr;
  QVBoxLayout* m_assetList = nullptr;
  QVBoxLayout* m_maintenanceList = nullptr;
  class AppText* m_failedError = nullptr;
  class AppText* m_failedDiagnostic = nullptr;
  QList<QStringList> m_maintenanceRows;
  kit::TaskScope m_tasks;  // last: the page's own work, each task checking that the page still shows
};
