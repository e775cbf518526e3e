/*
 * Reads the two archive bounds from the settings box, falling back to built-in values.
 */
#include "core/content_distribution/package_archive_limits.h"

#include "kit/box_store.h"

#include <QVariant>

qint64 chapterPackageSetting(const QString& key, qint64 fallback) {
  try {
    const QVariant value = kit::BoxStore::instance().box(QStringLiteral("settings")).get(key);
    switch (value.typeId()) {
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Int:
        return value.toLongLong();
      case QMetaType::Double:
        // The fraction is cut off toward zero: 5.9 reads as 5.
        return static_cast<qint64>(value.toDouble());
      default:
        // A number stored as text lands here too.
        return fallback;
    }
  } catch (const kit::StoreError&) {
    return fallback;
  }
}

kit::ZipLimits chapterPackageZipLimits() {
  // 2ll << 30 is 2,147,483,648; the ll matters, as a 32-bit int cannot hold it.
  return {.maxEntries = chapterPackageSetting(QStringLiteral("chapterpkg_max_entries"), 20'000),
          .maxTotalBytes = chapterPackageSetting(QStringLiteral("chapterpkg_max_unpacked_bytes"), 2ll << 30)};
}
