#pragma once

#include "core/content_distribution/auto_import_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class AppBarIconButton;
class AppDialog;
class DriveCard;
class Notice;
class PageColumn;
class QStackedLayout;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// "/school_mode": the external drives plugged in, what each drive's packages would do to the package
// library, installing a drive's new and updated packages on request, and the decision for every package.
// Scans once it is first shown and on every refresh (the app-bar button, or pulling the list down past its
// top). Keeps nothing beyond what it shows; a scan or install still running when the page closes finishes
// without touching the screen.
class SchoolModePage : public QWidget {
  Q_OBJECT
 public:
  explicit SchoolModePage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~SchoolModePage() override;

  const QList<AutoImportReport>& reports() const { return m_reports; }
  bool isScanning() const { return m_scanning; }
  // Scans that have ended (with a result or an error) while the page was shown.
  int completedScans() const { return m_completedScans; }
  std::optional<QString> errorText() const { return m_error; }
  bool isInstalling(const QString& root) const { return m_installing.contains(root); }
  bool isInstallingAny() const { return !m_installing.isEmpty(); }
  // The results of a drive's last install during this visit, or none.
  std::optional<QList<InstallResult>> lastResults(const QString& root) const;

  // Scans all drives; the list shows the result.
  void scan();
  // Installs the report's new and updated packages; nothing when it has none.
  void installActionable(const AutoImportReport& report);
  AppDialog* showDetails(const AutoImportReport& report);

  // What the page shows, for tests and screenshots.
  AppBarIconButton* refreshButton() const { return m_refresh; }
  PageColumn* list() const { return m_list; }
  Notice* errorCard() const { return m_errorCard; }
  QWidget* emptyMessage() const { return m_empty; }
  QList<DriveCard*> driveCards() const { return m_cards; }
  bool showsProgress() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _build();
  void _render();
  static QCoro::Task<> _scan(QPointer<SchoolModePage> page, kit::ProviderContainer* container);
  static QCoro::Task<> _installActionable(QPointer<SchoolModePage> page, kit::ProviderContainer* container,
                                          DetectedDrive drive, QList<PlannedInstall> plans);

  kit::ProviderContainer& m_container;
  QList<AutoImportReport> m_reports;
  bool m_scanning = false;
  std::optional<QString> m_error;
  QSet<QString> m_installing;
  QHash<QString, QList<InstallResult>> m_lastResults;
  bool m_scannedOnce = false;
  int m_completedScans = 0;

  AppBarIconButton* m_refresh = nullptr;
  QStackedLayout* m_stack = nullptr;
  QWidget* m_loadingView = nullptr;
  PageColumn* m_list = nullptr;
  Notice* m_errorCard = nullptr;
  QWidget* m_empty = nullptr;
  QVBoxLayout* m_cardColumn = nullptr;
  QList<DriveCard*> m_cards;
};
