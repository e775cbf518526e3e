#pragma once

#include <QString>

#include <optional>

enum class NetworkTransport { wifi, ethernet, mobile, none };

// From worst to best.
enum class NetworkQualityTier { offline, veryPoor, poor, good, excellent };

// "NetworkTransport.wifi", "NetworkQualityTier.good", ...
QString toString(NetworkTransport transport);
QString toString(NetworkQualityTier tier);

struct NetworkQualitySnapshot {
  NetworkTransport transport = NetworkTransport::none;
  NetworkQualityTier qualityTier = NetworkQualityTier::offline;
  // The measured round trip; absent when no probe was made or it failed.
  std::optional<int> latencyMs;

  bool operator==(const NetworkQualitySnapshot&) const = default;
};
