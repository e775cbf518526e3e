#include "core/ui/kiosk_mode_notifier.h"

#include "kit/async.h"
#include "kit/box_store.h"

#include <QPointer>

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
  if (stored) kit::detached(enableKiosk(), QStringLiteral("KioskModeNotifier"));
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
  QPointer<KioskModeNotifier> self(this);
  setState(on);
  settingsBox().put(kKioskKey, on);
  PlatformScreen& screen = m_screen;
  co_await screen.setImmersive(on);
  if (!self) co_return;
  co_await screen.setKeepAwake(on);
}
