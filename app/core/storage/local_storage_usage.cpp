/*
 * Picks the unit by comparing the byte count with each binary limit in turn, then divides by that
 * unit, so 1,536 bytes divided by 1,024 read "1.5 KB".
 */
#include "core/storage/local_storage_usage.h"

#include "kit/format.h"

QString LocalStorageUsage::formatBytes(qint64 bytes) {
  constexpr qint64 kKib = 1'024;
  constexpr qint64 kMib = 1'048'576;
  constexpr qint64 kGib = 1'073'741'824;
  if (bytes < kKib) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < kMib) return kit::fixed(static_cast<double>(bytes) / kKib, 1) + QStringLiteral(" KB");
  if (bytes < kGib) return kit::fixed(static_cast<double>(bytes) / kMib, 1) + QStringLiteral(" MB");
  return kit::fixed(static_cast<double>(bytes) / kGib, 2) + QStringLiteral(" GB");
}
