#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Keeps the desktop from blanking the screen through the session bus's org.freedesktop.ScreenSaver
// service. Where no session bus or no such service exists, every call does nothing.
class ScreenSaverInhibitor {
 public:
  ScreenSaverInhibitor() = default;
  ~ScreenSaverInhibitor();
  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  // True when the service answers on the session bus.
  static bool available();

  // Takes the inhibition (once; repeated calls keep the first). Throws std::runtime_error when the service
  // exists but refuses.
  QCoro::Task<> inhibit(const QString& reason);
  // Releases it; nothing when none is held.
  QCoro::Task<> release();
  bool isInhibiting() const { return m_cookie.has_value(); }

 private:
  std::optional<uint> m_cookie;
};
