#pragma once

#include "core/content_distribution/auto_import_service.h"
#include "shared/widgets/app_card.h"

#include <QList>

#include <functional>
#include <optional>

class AppButton;
class AppChip;
class AppText;
class CountBadge;

// One drive of School Mode: its label and root, a "New Device" chip for a drive this PC had not seen, the
// counts of what its packages would do, the line of its last install during this visit, and the install
// and details buttons. Updated in place as the drive's state changes.
class DriveCard : public AppCard {
  Q_OBJECT
 public:
  struct State {
    AutoImportReport report;
    bool installing = false;
    // The results of the drive's last install during this visit; none before it.
    std::optional<QList<InstallResult>> lastResults;
  };

  DriveCard(std::function<void()> onInstall, std::function<void()> onDetails, QWidget* parent = nullptr);

  void setState(State state);
  const State& state() const { return m_state; }

  AppText* labelText() const { return m_label; }
  AppText* rootText() const { return m_root; }
  AppChip* newDeviceChip() const { return m_newDevice; }
  // "New", "Updates", "Already Installed", "Corrupted", "Older (Ignored)", in this order.
  QList<CountBadge*> badges() const { return m_badges; }
  AppText* lastInstallText() const { return m_lastInstall; }
  AppButton* installButton() const { return m_install; }
  AppButton* detailsButton() const { return m_details; }

  // "Last install: 3 succeeded, 0 failed": installed and updated succeed, failed and rolled back fail.
  static BiText lastInstallLine(const QList<InstallResult>& results);

 private:
  std::function<void()> m_onInstall;
  State m_state;
  AppText* m_label = nullptr;
  AppText* m_root = nullptr;
  AppChip* m_newDevice = nullptr;
  QList<CountBadge*> m_badges;
  AppText* m_lastInstall = nullptr;
  AppButton* m_install = nullptr;
  AppButton* m_details = nullptr;
};
