#pragma once

#include <QString>

#include <optional>

namespace cloud {
class Map;
}

// A newer release offered to this build.
struct UpdateInfo {
  QString version;
  QString url;  // where the release is downloaded
  bool mandatory = false;
  QString notes;  // empty when the release has none

  bool operator==(const UpdateInfo&) const = default;

  // The offer in the fields of the release document: nothing when no newer release with a download
  // address is offered. A field of the wrong kind throws std::invalid_argument.
  static std::optional<UpdateInfo> fromLatestConfig(const cloud::Map& data);
};
