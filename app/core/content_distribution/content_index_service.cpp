/*
 * Keeps the package index as one JSON text under a single settings key. loadAll() parses and
 * checks the whole text, put() changes one entry in that result, and _write() encodes the full map
 * again. The counts are also worked out from a fresh loadAll(), so each call costs a full parse
 * and no cached copy can go stale.
 */
#include "core/content_distribution/content_index_service.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/json.h"

namespace {

const QString kIndexTag = QStringLiteral("ContentIndexService");
const QString kIndexKey = QStringLiteral("content_dist_index");

}  // namespace

const kit::Provider<ContentIndexService> contentIndexServiceProvider{
    QStringLiteral("contentIndexServiceProvider"), [](kit::Ref&) { return std::make_shared<ContentIndexService>(); }};

QMap<QString, IndexedPackage> ContentIndexService::loadAll() const {
  QMap<QString, IndexedPackage> index;
  try {
    const QVariant stored = kit::BoxStore::instance().box(QStringLiteral("settings")).get(kIndexKey);
    // Nothing stored yet is the normal first start, so it returns an empty index without logging
    // an error.
    if (!stored.isValid() || stored.isNull() || (stored.typeId() == QMetaType::QString && stored.toString().isEmpty())) {
      return index;
    }
    if (stored.typeId() != QMetaType::QString) throw DistributionRecordError(QStringLiteral("the index is not a text"));
    const std::optional<QVariant> json = kit::decodeJson(stored.toString());
    if (!json || json->typeId() != QMetaType::QVariantMap) {
      throw DistributionRecordError(QStringLiteral("the index is not a JSON object"));
    }
    const QVariantMap members = json->toMap();
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
      // One bad entry rejects the whole index: the throw leads to the catch below, which returns a
      // new empty map and not the entries read so far.
      if (it->typeId() != QMetaType::QVariantMap) {
        throw DistributionRecordError(QStringLiteral("the entry %1 is not a JSON object").arg(it.key()));
      }
      index.insert(it.key(), IndexedPackage::fromJson(it->toMap()));
    }
    return index;
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Index unreadable — starting empty"), kIndexTag, QString::fromUtf8(e.what()));
    return {};
  }
}

// Replaces an entry that has the same content key, so an update leaves one entry per key. The
// coroutine finishes normally even when the write fails; the log alone tells.
QCoro::Task<> ContentIndexService::put(IndexedPackage package) {
  const QString key = package.contentKey;
  try {
    QMap<QString, IndexedPackage> index = loadAll();
    index.insert(key, package);
    _write(index);
    AppLogger::info(QStringLiteral("Indexed ") + key + QStringLiteral(" v") + package.version, kIndexTag);
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Index write failed for ") + key, kIndexTag, QString::fromUtf8(e.what()));
  }
  co_return;
}

// Replaces the whole index with the given one. Unlike put() it catches nothing, so a failed write
// reaches whoever awaits it.
QCoro::Task<> ContentIndexService::_save(QMap<QString, IndexedPackage> index) {
  _write(index);
  co_return;
}

// Stores the complete map, so an entry absent from `index` is gone afterwards.
void ContentIndexService::_write(const QMap<QString, IndexedPackage>& index) {
  kit::OrderedMap json;
  for (auto it = index.cbegin(); it != index.cend(); ++it) json.insert(it.key(), QVariant::fromValue(it->toJson()));
  kit::BoxStore::instance().box(QStringLiteral("settings")).put(kIndexKey, kit::encodeJson(QVariant::fromValue(json)));
}

int ContentIndexService::count() const {
  return static_cast<int>(loadAll().size());
}

// Summed in 64 bits, as a few large packages can pass the 2,147,483,647 bytes an int holds. An
// empty or unreadable index gives 0.
qint64 ContentIndexService::totalContentBytes() const {
  qint64 total = 0;
  for (const IndexedPackage& p : loadAll()) total += p.sizeBytes;
  return total;
}
