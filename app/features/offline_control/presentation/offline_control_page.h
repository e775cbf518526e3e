#pragma once

#include "core/network/network_quality_snapshot.h"
#include "core/offline/dao/sync_queue_dao.h"
#include "core/offline/models/lesson_package_entry.h"
#include "core/offline/models/sync_event_log_entry.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>

class AppButton;
class AppSwitch;
class AppText;
class CircularProgress;
class QSlider;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// "/offline_control": the sync queue by status, the network, the last day's sync events, a sync on
// demand, the offline and sync settings, the school backups (for school administrators), the school's
// lesson package downloads and the built-in learning packs.
//
// The three slider numbers are taken from the settings once, when the page is made, and then follow
// only the sliders; a drag is saved when it is released, so leaving mid-drag saves nothing. While a
// cached value refreshes, the last one shown stays.
class OfflineControlPage : public QWidget {
  Q_OBJECT
 public:
  enum class BackupKind { excel, zip, pdf };
  explicit OfflineControlPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~OfflineControlPage() override;

  // The school the page works on: the effective school, else the user's own.
  QString schoolId() const;
  bool isSyncing() const { return m_syncing; }
  int maxRetries() const { return m_maxRetries; }
  int archiveAfterDays() const { return m_archiveAfterDays; }
  int deleteAfterDays() const { return m_deleteAfterDays; }
  // Actions whose work nobody awaits, counted for tests: started, and ended (successfully or not).
  int startedActions() const { return m_startedActions; }
  int endedActions() const { return m_endedActions; }

  void syncNow();
  void exportBackup(BackupKind kind);
  void restore();
  void installPack(const QString& packId);

  // What the page shows, for tests and screenshots.
  AppButton* syncButton() const { return m_syncButton; }
  AppSwitch* emergencySwitch() const { return m_switches.value(3); }
  QList<AppSwitch*> switches() const { return m_switches; }
  QList<QSlider*> sliders() const { return m_sliders; }
  QWidget* backupSection() const { return m_backupSection; }
  QWidget* packageSection() const { return m_packageSection; }
  QWidget* reviewBox() const { return m_reviewBox; }
  AppText* lastSyncLine() const { return m_lastSync; }
  AppText* networkLine() const { return m_network; }
  // The rows of the lesson package card: title and "n% · status" texts, and each bar's fraction.
  QStringList packageTitles() const;
  QStringList packagePercents() const;
  QList<qreal> packageFractions() const;
  // The counter chips in order, as "label=count".
  QStringList statusChips() const;
  QStringList analyticsChips() const;

  // "0% · Pending": the row's percentage (0 without a total, limited to 0..100) and status label.
  static QString progressText(const LessonPackageEntry& entry);
  static qreal progressFraction(const LessonPackageEntry& entry);
  static QString networkText(const NetworkQualitySnapshot& snapshot);

 private:
  struct SliderRow {
    QSlider* slider = nullptr;
    AppText* subtitle = nullptr;
    AppText* value = nullptr;
  };

  void _build();
  QWidget* _buildStatusCard();
  QWidget* _buildAnalyticsCard();
  QWidget* _buildSettingsCard();
  QWidget* _buildBackupSection();
  QWidget* _buildPackSection();
  void _pullState();
  void _render();
  void _renderPackages();
  void _renderSliders();
  void _setSwitch(int index, bool on);
  void _commitSlider(int index, int value);
  void _startAction();

  static QCoro::Task<> _syncNow(QPointer<OfflineControlPage> page, kit::ProviderContainer* container);
  static QCoro::Task<> _export(QPointer<OfflineControlPage> page, kit::ProviderContainer* container,
                               BackupKind kind, QString schoolId);
  static QCoro::Task<> _restore(QPointer<OfflineControlPage> page, kit::ProviderContainer* container,
                                QString path, QString schoolId);
  static QCoro::Task<> _installPack(QPointer<OfflineControlPage> page, kit::ProviderContainer* container,
                                    QString packId);

  kit::ProviderContainer& m_container;
  bool m_syncing = false;
  int m_maxRetries = 0;
  int m_archiveAfterDays = 0;
  int m_deleteAfterDays = 0;
  int m_startedActions = 0;
  int m_endedActions = 0;

  // The last values the providers gave; kept while they reload.
  std::optional<SyncCounts> m_counts;
  std::optional<QString> m_countsError;
  std::optional<std::map<SyncEventType, int>> m_summary;
  std::optional<NetworkQualitySnapshot> m_snapshot;
  std::optional<QString> m_packagesSchool;
  std::optional<QList<LessonPackageEntry>> m_packages;
  // A failure is logged once, when it replaces what was there.
  bool m_summaryFailed = false;
  bool m_snapshotFailed = false;
  bool m_packagesFailed = false;

  CircularProgress* m_countsSpinner = nullptr;
  AppText* m_countsErrorText = nullptr;
  QWidget* m_statusChipRow = nullptr;
  QList<QPair<QString, AppText*>> m_statusCounts;
  QWidget* m_reviewBox = nullptr;
  AppText* m_reviewText = nullptr;
  AppText* m_lastSync = nullptr;
  AppText* m_network = nullptr;
  AppButton* m_syncButton = nullptr;
  CircularProgress* m_summarySpinner = nullptr;
  QWidget* m_summaryChipRow = nullptr;
  QList<QPair<QString, AppText*>> m_summaryCounts;
  QList<AppSwitch*> m_switches;
  QList<QSlider*> m_sliders;
  QList<SliderRow> m_sliderRows;
  QWidget* m_backupSection = nullptr;
  QWidget* m_packageSection = nullptr;
  QVBoxLayout* m_packageRows = nullptr;
  QList<QWidget*> m_packageRowWidgets;
};
