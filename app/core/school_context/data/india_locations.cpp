/*
 * Adapts the registry's answers for pickers: it sorts a copy of the state list and derives a
 * single block entry from the chosen tehsil or district.
 */
#include "core/school_context/data/india_locations.h"

#include "core/school_context/data/india_location_registry.h"

#include <algorithm>

QStringList IndiaLocations::states() {
  QStringList sorted = IndiaLocationRegistry::states();
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

QStringList IndiaLocations::blocks(const QString& state, const QString& district, const QString& tehsil) {
  if (IndiaLocationRegistry::tehsils(state, district).contains(tehsil)) return {tehsil};
  return {tehsil.isEmpty() ? district : tehsil};
}
