/*
 * Holds the settings in memory and writes them through to the box. Every setter copies the current
 * record with one field replaced and hands it to save(), which stores the whole record again. So
 * load() has to come before the first setter: otherwise the write would replace the stored choices
 * with defaults plus that one change.
 */
#include "core/sync/offline_settings_service.h"

#include "kit/box_store.h"

const kit::Provider<OfflineSettingsService> offlineSettingsServiceProvider{
    "offlineSettingsServiceProvider", [](kit::Ref&) { return std::make_shared<OfflineSettingsService>(); }};

namespace {

// Looked up at each use rather than kept, so a call made after the store has opened can succeed
// where an earlier one failed.
kit::Box& offlineSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

}  // namespace

void OfflineSettingsService::load() {
  try {
    const QVariant stored = offlineSettingsBox().get(QString::fromLatin1(kStorageKey));
    if (stored.typeId() != QMetaType::QString) return;
    // Assigned only when the whole record was read, so bad text changes nothing.
    if (const auto settings = OfflineSettings::fromJsonText(stored.toString())) m_current = *settings;
  } catch (const kit::StoreError&) {
    // Not open yet: the defaults stay.
  }
}

std::optional<QString> OfflineSettingsService::save(const OfflineSettings& settings) {
  // Set before the write, so current() has the new values even when put() throws.
  m_current = settings;
  try {
    offlineSettingsBox().put(QString::fromLatin1(kStorageKey), m_current.toJsonText());
  } catch (const kit::StoreError& e) {
    return e.message();
  }
  return std::nullopt;
}

std::optional<QString> OfflineSettingsService::markOnline() {
  return save(m_current.copyWith({.lastOnlineAt = kit::LocalDateTime::now()}));
}

std::optional<QString> OfflineSettingsService::setDataSaver(bool on) {
  return save(m_current.copyWith({.dataSaverMode = on}));
}

std::optional<QString> OfflineSettingsService::setSlowInternet(bool on) {
  return save(m_current.copyWith({.slowInternetMode = on}));
}

std::optional<QString> OfflineSettingsService::setAutoSync(bool on) {
  return save(m_current.copyWith({.autoSyncEnabled = on}));
}

std::optional<QString> OfflineSettingsService::setEmergency(bool on) {
  return save(m_current.copyWith({.emergencyOfflineMode = on}));
}

std::optional<QString> OfflineSettingsService::setMaxRetries(int retries) {
  return save(m_current.copyWith({.maxRetries = retries}));
}

std::optional<QString> OfflineSettingsService::setFailedArchiveAfterDays(int days) {
  return save(m_current.copyWith({.failedArchiveAfterDays = days}));
}

std::optional<QString> OfflineSettingsService::setFailedDeleteAfterDays(int days) {
  return save(m_current.copyWith({.failedDeleteAfterDays = days}));
}
