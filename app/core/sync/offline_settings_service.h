#pragma once

#include "core/sync/offline_settings.h"
#include "kit/provider.h"

#include <QString>

#include <optional>

// The current offline settings, kept in memory and stored as JSON text under "offline_settings_v1" in
// the "settings" box. Starts with the defaults; the offline bootstrap loads the stored record at start.
class OfflineSettingsService {
 public:
  static constexpr const char* kStorageKey = "offline_settings_v1";

  const OfflineSettings& current() const { return m_current; }

  // Makes the stored record current. A missing key, bad JSON or a value of the wrong type leaves the
  // current settings as they were, unreported.
  void load();

  // The operations below make the new settings current at once, then store them; the answer is the
  // error of a failed write (the new settings stay current), or none when stored.
  [[nodiscard]] std::optional<QString> save(const OfflineSettings& settings);
  // lastOnlineAt becomes now.
  [[nodiscard]] std::optional<QString> markOnline();
  [[nodiscard]] std::optional<QString> setDataSaver(bool on);
  [[nodiscard]] std::optional<QString> setSlowInternet(bool on);
  [[nodiscard]] std::optional<QString> setAutoSync(bool on);
  [[nodiscard]] std::optional<QString> setEmergency(bool on);
  [[nodiscard]] std::optional<QString> setMaxRetries(int retries);
  [[nodiscard]] std::optional<QString> setFailedArchiveAfterDays(int days);
  [[nodiscard]] std::optional<QString> setFailedDeleteAfterDays(int days);

 private:
  OfflineSettings m_current;
};

// Made once; does not load.
extern const kit::Provider<OfflineSettingsService> offlineSettingsServiceProvider;
