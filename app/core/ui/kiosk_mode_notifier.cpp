/*
 * Keeps one on/off flag, stores it and drives the screen from it. Each change, the restore at
 * start-up included, goes through _apply(), which updates the state, then the store, then full
 * screen, then the wake lock.
 */
#include "core/ui/kiosk_mode_notifier.h"

#include "kit/box_store.h"

namespace {
const QString kKioskKey = QStringLiteral("kiosk_mode_enabled");

kit::Box& settingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}
}  // namespace

KioskModeNotifier::KioskModeNotifier(PlatformScreen& screen) : kit::Notifier<bool>(false), m_screen(screen) {
  bool stored = false;
  try {
    stored = settingsBox().get(kKioskKey, false).toBool();
  } catch (const std::exception&) {
    // An unreadable flag leaves kiosk mode off.
  }
  if (stored) startSetEnabled(true);
}

void KioskModeNotifier::startSetEnabled(bool on) {
  m_tasks.spawn(_apply(on), QStringLiteral("KioskModeNotifier"));
}

QCoro::Task<> KioskModeNotifier::enableKiosk() {
  return _apply(true);
}

QCoro::Task<> KioskModeNotifier::disableKiosk() {
  return _apply(false);
}

QCoro::Task<> KioskModeNotifier::toggle() {
  return state() ? disableKiosk() : enableKiosk();
}

QCoro::Task<> KioskModeNotifier::_apply(bool on) {
  // The notifier may be destroyed while the first screen call is pending, so the token is taken
  // beforehand and checked before the next step.
  const kit::Alive alive = m_tasks.alive();
  // QCoro tasks start eagerly, so state() already has the new value when the call returns.
  setState(on);
  settingsBox().put(kKioskKey, on);
  PlatformScreen& screen = m_screen;
  co_await screen.setImmersive(on);
  if (!alive) co_return;
  co_await screen.setKeepAwake(on);
}
