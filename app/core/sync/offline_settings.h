#pragma once

#include "kit/date_time.h"

#include <QString>

#include <optional>

// The device's offline and sync choices, and when it was last seen online.
struct OfflineSettings {
  bool dataSaverMode = false;
  bool slowInternetMode = false;  // a sync run sends at most 3 queue entries
  bool emergencyOfflineMode = false;
  bool autoSyncEnabled = true;
  bool wifiOnlySync = false;  // kept as stored; nothing changes it
  std::optional<kit::LocalDateTime> lastOnlineAt;
  int maxRetries = 10;              // the retry limit of queue entries
  int failedArchiveAfterDays = 30;  // from enqueue, not from the failure
  int failedDeleteAfterDays = 90;   // from archiving

  bool operator==(const OfflineSettings&) const = default;

  // The fields a copy may replace; wifiOnlySync always carries over and lastOnlineAt cannot be cleared.
  struct Changes {
    std::optional<bool> dataSaverMode = std::nullopt;
    std::optional<bool> slowInternetMode = std::nullopt;
    std::optional<bool> emergencyOfflineMode = std::nullopt;
    std::optional<bool> autoSyncEnabled = std::nullopt;
    std::optional<kit::LocalDateTime> lastOnlineAt = std::nullopt;
    std::optional<int> maxRetries = std::nullopt;
    std::optional<int> failedArchiveAfterDays = std::nullopt;
    std::optional<int> failedDeleteAfterDays = std::nullopt;
  };
  OfflineSettings copyWith(const Changes& changes) const;

  // Forced on, or nobody saw the network for 30 whole days (by the kit's clock). Decides exact ties of the
  // conflict rules for the local side.
  bool isEmergencyMode() const;

  // Compact JSON text with the nine keys in their fixed order; lastOnlineAt as ISO-8601 local text or null.
  QString toJsonText() const;
  // Missing keys take their defaults (autoSyncEnabled on); an unparsable lastOnlineAt reads as none.
  // nullopt when the text is not a JSON object or a value has the wrong type.
  static std::optional<OfflineSettings> fromJsonText(const QString& text);
};
