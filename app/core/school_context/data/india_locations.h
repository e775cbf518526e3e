#pragma once

#include <QString>
#include <QStringList>

// What the location pickers offer, over the registry.
class IndiaLocations {
 public:
  IndiaLocations() = delete;

  // The registry's states sorted by name.
  static QStringList states();
  // The block choice: the registry knows no blocks, so a block is the chosen tehsil, or the district
  // when no tehsil is given. Always exactly one item.
  static QStringList blocks(const QString& state, const QString& district, const QString& tehsil);
};
