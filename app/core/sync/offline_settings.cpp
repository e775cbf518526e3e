/*
 * Turns the settings record into JSON text and back, makes changed copies of it and decides
 * whether emergency mode holds. Reading is all or nothing: each value passes a type check first,
 * and one refused value rejects the whole record, so a caller never gets a half-read one. Writing
 * and reading use the same key names, which must stay in step.
 */
#include "core/sync/offline_settings.h"

#include "kit/json.h"

#include <chrono>
#include <limits>

namespace {

using namespace std::chrono_literals;

constexpr auto kEmergencyAfter = 30 * 24h;

// A key that is absent gives an invalid variant and a JSON null gives a Nullptr one; both mean
// that no value was stored.
bool isNullOrMissing(const QVariant& v) {
  return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

// A stored boolean: missing or null gives the default, anything but a boolean is refused.
std::optional<bool> readBool(const QVariantMap& json, const char* key, bool fallback) {
  const QVariant v = json.value(QLatin1String(key));
  if (isNullOrMissing(v)) return fallback;
  if (v.typeId() != QMetaType::Bool) return std::nullopt;
  return v.toBool();
}

// A stored whole number within int; a real (3.5, also 3.0) or text is refused.
std::optional<int> readInt(const QVariantMap& json, const char* key, int fallback) {
  const QVariant v = json.value(QLatin1String(key));
  if (isNullOrMissing(v)) return fallback;
  // Only the LongLong variant type passes, so a variant holding a plain int would be refused too.
  if (v.typeId() != QMetaType::LongLong) return std::nullopt;
  const qint64 n = v.toLongLong();
  // Checked before the cast, which would otherwise change the number: 3000000000 is above
  // 2147483647 and is refused.
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(n);
}

}  // namespace

// Each test asks whether a change was given, not whether it is true, so a given false does switch
// a setting off.
OfflineSettings OfflineSettings::copyWith(const Changes& c) const {
  OfflineSettings s = *this;
  if (c.dataSaverMode) s.dataSaverMode = *c.dataSaverMode;
  if (c.slowInternetMode) s.slowInternetMode = *c.slowInternetMode;
  if (c.emergencyOfflineMode) s.emergencyOfflineMode = *c.emergencyOfflineMode;
  if (c.autoSyncEnabled) s.autoSyncEnabled = *c.autoSyncEnabled;
  if (c.lastOnlineAt) s.lastOnlineAt = *c.lastOnlineAt;
  if (c.maxRetries) s.maxRetries = *c.maxRetries;
  if (c.failedArchiveAfterDays) s.failedArchiveAfterDays = *c.failedArchiveAfterDays;
  if (c.failedDeleteAfterDays) s.failedDeleteAfterDays = *c.failedDeleteAfterDays;
  return s;
}

bool OfflineSettings::isEmergencyMode() const {
  if (emergencyOfflineMode) return true;
  // A device that was never marked online has no start to count from and is not in emergency mode.
  if (!lastOnlineAt) return false;
  // The limit itself counts: exactly 720 hours since the last contact gives true, 719 hours give
  // false.
  return kit::LocalDateTime::now() - *lastOnlineAt >= kEmergencyAfter;
}

QString OfflineSettings::toJsonText() const {
  const kit::OrderedMap json{
      {QStringLiteral("dataSaverMode"), dataSaverMode},
      {QStringLiteral("slowInternetMode"), slowInternetMode},
      {QStringLiteral("emergencyOfflineMode"), emergencyOfflineMode},
      {QStringLiteral("autoSyncEnabled"), autoSyncEnabled},
      {QStringLiteral("wifiOnlySync"), wifiOnlySync},
      {QStringLiteral("lastOnlineAt"),
       lastOnlineAt ? QVariant(lastOnlineAt->toIso8601()) : QVariant::fromValue(nullptr)},
      {QStringLiteral("maxRetries"), maxRetries},
      {QStringLiteral("failedArchiveAfterDays"), failedArchiveAfterDays},
      {QStringLiteral("failedDeleteAfterDays"), failedDeleteAfterDays},
  };
  // The ordered map keeps the keys as listed above; a QVariantMap would sort them by name.
  return kit::encodeJson(QVariant::fromValue(json));
}

std::optional<OfflineSettings> OfflineSettings::fromJsonText(const QString& text) {
  const std::optional<QVariant> decoded = kit::decodeJson(text);
  if (!decoded || decoded->typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap json = decoded->toMap();
  const OfflineSettings defaults;

  OfflineSettings s;
  const auto dataSaver = readBool(json, "dataSaverMode", defaults.dataSaverMode);
  const auto slow = readBool(json, "slowInternetMode", defaults.slowInternetMode);
  const auto emergency = readBool(json, "emergencyOfflineMode", defaults.emergencyOfflineMode);
  const auto autoSync = readBool(json, "autoSyncEnabled", defaults.autoSyncEnabled);
  const auto wifiOnly = readBool(json, "wifiOnlySync", defaults.wifiOnlySync);
  const auto retries = readInt(json, "maxRetries", defaults.maxRetries);
  const auto archive = readInt(json, "failedArchiveAfterDays", defaults.failedArchiveAfterDays);
  const auto purge = readInt(json, "failedDeleteAfterDays", defaults.failedDeleteAfterDays);
  // These tests ask whether each value could be read, so a stored false passes and only a refused
  // value rejects the record.
  if (!dataSaver || !slow || !emergency || !autoSync || !wifiOnly || !retries || !archive || !purge) {
    return std::nullopt;
  }
  s.dataSaverMode = *dataSaver;
  s.slowInternetMode = *slow;
  s.emergencyOfflineMode = *emergency;
  s.autoSyncEnabled = *autoSync;
  s.wifiOnlySync = *wifiOnly;
  s.maxRetries = *retries;
  s.failedArchiveAfterDays = *archive;
  s.failedDeleteAfterDays = *purge;

  const QVariant online = json.value(QStringLiteral("lastOnlineAt"));
  if (!isNullOrMissing(online)) {
    // A value that is not text rejects the whole record, while text that is no date only leaves
    // lastOnlineAt empty.
    if (online.typeId() != QMetaType::QString) return std::nullopt;
    s.lastOnlineAt = kit::LocalDateTime::parseLenient(online.toString());
  }
  return s;
}
