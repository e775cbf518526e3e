/*
 * Turns the transport and tier enums into text made of the type name, a dot and the member name;
 * the switches have no default, so a compiler can warn about an unhandled member, and the final
 * return serves none or offline as well as a value outside the enum.
 */
#include "core/network/network_quality_snapshot.h"

QString toString(NetworkTransport transport) {
  switch (transport) {
    case NetworkTransport::wifi: return QStringLiteral("NetworkTransport.wifi");
    case NetworkTransport::ethernet: return QStringLiteral("NetworkTransport.ethernet");
    case NetworkTransport::mobile: return QStringLiteral("NetworkTransport.mobile");
    case NetworkTransport::none: break;
  }
  return QStringLiteral("NetworkTransport.none");
}

QString toString(NetworkQualityTier tier) {
  switch (tier) {
    case NetworkQualityTier::offline: break;
    case NetworkQualityTier::veryPoor: return QStringLiteral("NetworkQualityTier.veryPoor");
    case NetworkQualityTier::poor: return QStringLiteral("NetworkQualityTier.poor");
    case NetworkQualityTier::good: return QStringLiteral("NetworkQualityTier.good");
    case NetworkQualityTier::excellent: return QStringLiteral("NetworkQualityTier.excellent");
  }
  return QStringLiteral("NetworkQualityTier.offline");
}
