#pragma once

#include "core/ui/platform_screen.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>

// The kiosk flag of a board that must stay full screen and awake; remembered under "kiosk_mode_enabled".
class KioskModeNotifier : public kit::Notifier<bool> {
  Q_OBJECT
 public:
  // Starts off; when the stored flag is on, turns kiosk mode on again (not awaited).
  explicit KioskModeNotifier(PlatformScreen& screen);

  bool isEnabled() const { return state(); }

  // Each step waits for the one before; a failing step stops the rest and is rethrown.
  QCoro::Task<> enableKiosk();
  QCoro::Task<> disableKiosk();
  QCoro::Task<> toggle();
  // Turns kiosk mode on or off, not awaited: the notifier owns the steps, and a failing one is logged.
  void startSetEnabled(bool on);

 private:
  QCoro::Task<> _apply(bool on);

  PlatformScreen& m_screen;
  kit::TaskScope m_tasks;
};

inline const kit::Provider<KioskModeNotifier> kioskModeProvider{
    QStringLiteral("kioskModeProvider"),
    [](kit::Ref& ref) { return std::make_shared<KioskModeNotifier>(ref.read(platformScreenProvider)); }};
