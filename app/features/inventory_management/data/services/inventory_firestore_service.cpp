/*
 * Reads and writes a school's assets, their transfers and their maintenance jobs in three
 * Firestore collections under the school's document. The watch methods give live lists; the
 * coroutines do single reads and writes, and an id that names an asset to change passes through
 * inventorySegment before it becomes part of a path. New assets without a code get one drawn from
 * the clock, which is also built into their QR text, and scanning goes back from that text to the
 * asset. Filtering, day counting and code making are separate functions that need no database.
 */
#include "features/inventory_management/data/services/inventory_firestore_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/live_list.h"
#include "core/cloud/school_document_path.h"
#include "core/people/student_firestore_service.h"
#include "kit/clock.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

const kit::Provider<InventoryFirestoreService> inventoryFirestoreServiceProvider{
    "inventoryFirestoreServiceProvider",
    [](kit::Ref& ref) { return std::make_shared<InventoryFirestoreService>(ref.read(cloudAppProvider).firestore()); }};

namespace {

// Microseconds in a day, 86,400,000,000. The LL suffix makes the product 64-bit from the start; it
// would not fit in 32 bits.
constexpr qint64 kInventoryDayMicros = 24LL * 60 * 60 * 1'000'000;
// Codes run from 0 to 99999. The same number limits the attempts in _freeAssetCode, so the two
// must stay equal.
constexpr qint64 kInventoryCodeRange = 100000;
// Limits in whole days for needingReminder, both inclusive: warranties get a longer notice than
// services.
constexpr qint64 kInventoryWarrantyDays = 30;
constexpr qint64 kInventoryServiceDays = 7;

QString inventoryAssetsPath(const QString& schoolId) {
  return schoolDocumentPath(schoolId) + QStringLiteral("/inventory_assets");
}

QString inventoryTransfersPath(const QString& schoolId) {
  return schoolDocumentPath(schoolId) + QStringLiteral("/inventory_transfers");
}

QString inventoryMaintenancePath(const QString& schoolId) {
  return schoolDocumentPath(schoolId) + QStringLiteral("/inventory_maintenance");
}

// One segment of a path: an id with a slash, or none, would address other documents.
QString inventorySegment(const QString& id, const char* what) {
  // Checked before use, and the id is handed back so that the call can stand directly inside a
  // doc(...) expression.
  StudentFirestoreService::requireDocumentId(id, what);
  return id;
}

}  // namespace

// Drops disposed assets unless they are asked for and sorts the rest by name without regard to
// case. The lower-case key is made once per asset rather than in each comparison. Assets whose
// keys are equal come in no fixed order.
QList<SchoolAsset> InventoryFirestoreService::listed(QList<SchoolAsset> assets, bool includeDisposed) {
  std::vector<std::pair<QString, SchoolAsset>> keyed;
  keyed.reserve(size_t(assets.size()));
  for (SchoolAsset& a : assets) {
    if (!includeDisposed && a.isDisposed) continue;
    // The key must be taken before the asset is moved into the vector, since the move may leave
    // its name empty.
    QString key = a.name.toLower();
    keyed.emplace_back(std::move(key), std::move(a));
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  QList<SchoolAsset> out;
  out.reserve(qsizetype(keyed.size()));
  for (auto& [key, asset] : keyed) out << std::move(asset);
  return out;
}

// The query fetches the whole collection; leaving out disposed assets and sorting happen here, in
// listed. The query function holds this, so the service must still exist whenever it is called.
kit::BroadcastStream<InventoryFeed<SchoolAsset>> InventoryFirestoreService::watchAssets(const QString& schoolId,
                                                                                        bool includeDisposed) const {
  return watchLiveList<InventoryFeed<SchoolAsset>>(
      [this, schoolId] { return cloud::Query(m_db.collection(inventoryAssetsPath(schoolId))); },
      [includeDisposed](const cloud::QuerySnapshot& snap, InventoryFeed<SchoolAsset>& feed) {
        QList<SchoolAsset> all;
        all.reserve(qsizetype(snap.docs().size()));
        for (const cloud::DocumentSnapshot& doc : snap.docs()) all << SchoolAsset::fromFirestore(doc.id(), doc.data());
        feed.items = listed(std::move(all), includeDisposed);
      });
}

// Takes the last five digits of the time without padding: 1700000123456 gives "AST-23456" and
// 1700000100007 gives "AST-7". Adding the range before the second remainder keeps times before
// 1970 positive, so -1 gives "AST-99999".
QString InventoryFirestoreService::assetCodeAt(qint64 epochMillis) {
  return QStringLiteral("AST-") +
         QString::number(((epochMillis % kInventoryCodeRange) + kInventoryCodeRange) % kInventoryCodeRange);
}

QCoro::Task<QString> InventoryFirestoreService::_freeAssetCode(QString schoolId) {
  // The code recurs every 100 seconds: one another asset of the school holds is drawn again from the
  // next millisecond's value.
  qint64 millis = kit::Clock::instance().nowMicros() / 1000;
  // That many consecutive milliseconds produce each code exactly once, so when the loop ends every
  // code has been tried and the method throws. Each attempt costs one query.
  for (qint64 tries = 0; tries < kInventoryCodeRange; ++tries, ++millis) {
    const QString code = assetCodeAt(millis);
    const std::optional<SchoolAsset> holder = co_await getAssetByCode(schoolId, code);
    if (!holder) co_return code;
  }
  throw std::runtime_error("Every asset code is taken");
}

// Stores a new asset and gives back its id. The reference is made first because doc() without an
// argument picks the id locally, which lets the QR text contain it in the same single write.
QCoro::Task<QString> InventoryFirestoreService::addAsset(SchoolAsset asset) {
  const cloud::DocumentReference ref = m_db.collection(inventoryAssetsPath(asset.schoolId)).doc();
  QString code = asset.assetCode;
  if (code.isEmpty()) code = co_await _freeAssetCode(asset.schoolId);
  cloud::Map data = asset.toFirestore();
  // These fields are inserted after toFirestore, so they replace whatever the asset carried under
  // the same keys.
  data.insert(QStringLiteral("assetCode"), code);
  data.insert(QStringLiteral("qrPayload"), SchoolAsset::buildQrPayload(asset.schoolId, ref.id(), code));
  data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  co_await ref.set(data);
  co_return ref.id();
}

QCoro::Task<> InventoryFirestoreService::updateAsset(SchoolAsset asset) {
  const cloud::DocumentReference ref =
      m_db.collection(inventoryAssetsPath(asset.schoolId)).doc(inventorySegment(asset.id, "asset id"));
  // Merging keeps stored fields that the map does not name; a plain set would replace the whole
  // document.
  co_await ref.set(asset.toFirestore(), cloud::SetOptions::merged());
}

// Notes the move in the transfer collection and then changes the asset. The asset is read first
// because the record needs the old place and person, which the update overwrites. A missing or
// empty document ends the call with nothing written.
QCoro::Task<> InventoryFirestoreService::transferAsset(QString assetId, QString schoolId, QString toLocation,
                                                       QString toPerson) {
  const cloud::DocumentReference ref =
      m_db.collection(inventoryAssetsPath(schoolId)).doc(inventorySegment(assetId, "asset id"));
  const cloud::DocumentSnapshot snap = co_await ref.get();
  if (!snap.exists() || snap.data().isEmpty()) co_return;
  const SchoolAsset asset = SchoolAsset::fromFirestore(snap.id(), snap.data());
  const AssetTransferRecord record{.assetId = assetId,
                                   .fromLocation = asset.assignedLocation,
                                   .toLocation = toLocation,
                                   .fromPerson = asset.assignedPerson,
                                   .toPerson = toPerson,
                                   .transferredAt = kit::LocalDateTime::now(),
                                   .note = std::nullopt};
  const cloud::Map transfer = record.toFirestore();
  co_await m_db.collection(inventoryTransfersPath(schoolId)).add(transfer);
  const cloud::Map moved{{"assignedLocation", toLocation},
                         {"assignedPerson", toPerson},
                         {"updatedAt", cloud::FieldValue::serverTimestamp()}};
  co_await ref.update(moved);
}

// Disposal keeps the document and marks it. The flag and the condition are set in one update so
// that they cannot disagree; listed and needingReminder look at the flag.
QCoro::Task<> InventoryFirestoreService::disposeAsset(QString schoolId, QString assetId) {
  const cloud::DocumentReference ref =
      m_db.collection(inventoryAssetsPath(schoolId)).doc(inventorySegment(assetId, "asset id"));
  const cloud::Map disposed{{"isDisposed", true},
                            {"condition", AssetConditionX::name(AssetCondition::disposed)},
                            {"updatedAt", cloud::FieldValue::serverTimestamp()}};
  co_await ref.update(disposed);
}

// For callers that do not wait: the task is held by m_tasks and runs under the service's name.
void InventoryFirestoreService::startDisposeAsset(QString schoolId, QString assetId) {
  m_tasks.spawn(disposeAsset(std::move(schoolId), std::move(assetId)), QStringLiteral("InventoryFirestoreService"));
}

kit::BroadcastStream<InventoryFeed<AssetMaintenanceRecord>> InventoryFirestoreService::watchMaintenance(
    const QString& schoolId) const {
  return watchLiveList<InventoryFeed<AssetMaintenanceRecord>>(
      [this, schoolId] {
        // Order comes from the query, and items are appended as they arrive. Firestore leaves
        // documents without a performedAt field out of such a query.
        return m_db.collection(inventoryMaintenancePath(schoolId)).orderBy(QStringLiteral("performedAt"), true);
      },
      [](const cloud::QuerySnapshot& snap, InventoryFeed<AssetMaintenanceRecord>& feed) {
        for (const cloud::DocumentSnapshot& doc : snap.docs())
          feed.items << AssetMaintenanceRecord::fromFirestore(doc.data());
      });
}

// Adds the job and, when it names a next service, copies that date to the asset, where
// needingReminder reads it. A job without one leaves the asset's date as it was.
QCoro::Task<> InventoryFirestoreService::addMaintenance(QString schoolId, AssetMaintenanceRecord record) {
  const cloud::CollectionReference jobs = m_db.collection(inventoryMaintenancePath(schoolId));
  // The asset is named before anything is written: an id that is no segment writes nothing.
  std::optional<cloud::DocumentReference> asset;
  if (record.nextDue)
    asset = m_db.collection(inventoryAssetsPath(schoolId)).doc(inventorySegment(record.assetId, "asset id"));
  const cloud::Map job = record.toFirestore();
  co_await jobs.add(job);
  if (!asset) co_return;
  const cloud::Map due{{"nextServiceDue", cloud::Timestamp::fromMicros(record.nextDue->toUtcMicros())}};
  co_await asset->update(due);
}

// Whole days only: 30 days and 23 hours count as 30, and both 5 hours ahead and 5 hours past count
// as 0.
qint64 InventoryFirestoreService::daysUntil(const kit::LocalDateTime& now, const kit::LocalDateTime& at) {
  return (at.toUtcMicros() - now.toUtcMicros()) / kInventoryDayMicros;  // C++ division cuts toward zero
}

QList<SchoolAsset> InventoryFirestoreService::needingReminder(const QList<SchoolAsset>& assets,
                                                              const kit::LocalDateTime& now) {
  QList<SchoolAsset> out;
  for (const SchoolAsset& a : assets) {
    if (a.isDisposed) continue;
    // There is no lower limit, so a date already past still counts: -40 is below 30. An asset
    // without a date is not reminded on that account.
    const bool warranty = a.warrantyExpiry && daysUntil(now, *a.warrantyExpiry) <= kInventoryWarrantyDays;
    const bool service = a.nextServiceDue && daysUntil(now, *a.nextServiceDue) <= kInventoryServiceDays;
    if (warranty || service) out << a;
  }
  return out;
}

QCoro::Task<QList<SchoolAsset>> InventoryFirestoreService::assetsNeedingReminder(QString schoolId) {
  const cloud::QuerySnapshot snap = co_await m_db.collection(inventoryAssetsPath(schoolId)).get();
  // Read once, so all assets are measured against the same moment.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  QList<SchoolAsset> assets;
  for (const cloud::DocumentSnapshot& doc : snap.docs()) assets << SchoolAsset::fromFirestore(doc.id(), doc.data());
  co_return needingReminder(assets, now);
}

// Takes the document id from the fourth part of a scanned text, or nothing when the two leading
// markers do not match. The length is tested first, which makes the indexes valid; parts after the
// fourth are ignored.
std::optional<QString> InventoryFirestoreService::payloadDocumentId(const QString& text) {
  const QStringList parts = text.split(u'|');
  if (parts.size() < 4 || parts[0] != QLatin1String("TESSARO") || parts[1] != QLatin1String("asset"))
    return std::nullopt;
  // The text is outside input: only one plain segment may name a document.
  const QString& id = parts[3];
  if (id.isEmpty() || id.contains(u'/') || id == QLatin1String(".") || id == QLatin1String("..")) return std::nullopt;
  return id;
}

// Tries the text as a QR payload first. If it is none, or its document is missing or empty, the
// whole text is looked up as an asset code, so a typed code works as well. The search stays in the
// caller's school.
QCoro::Task<std::optional<SchoolAsset>> InventoryFirestoreService::getAssetByQrPayload(QString schoolId,
                                                                                       QString text) {
  const cloud::CollectionReference assets = m_db.collection(inventoryAssetsPath(schoolId));
  if (const std::optional<QString> id = payloadDocumentId(text)) {
    const cloud::DocumentSnapshot snap = co_await assets.doc(*id).get();
    if (snap.exists() && !snap.data().isEmpty()) co_return SchoolAsset::fromFirestore(snap.id(), snap.data());
  }
  co_return co_await getAssetByCode(schoolId, text);
}

// Matches the code exactly and reads at most one document; no match gives nullopt, which
// _freeAssetCode takes to mean that the code is free.
QCoro::Task<std::optional<SchoolAsset>> InventoryFirestoreService::getAssetByCode(QString schoolId, QString code) {
  const cloud::QuerySnapshot snap = co_await m_db.collection(inventoryAssetsPath(schoolId))
                                        .whereEqualTo(QStringLiteral("assetCode"), code)
                                        .limit(1)
                                        .get();
  if (snap.docs().empty()) co_return std::nullopt;
  const cloud::DocumentSnapshot& doc = snap.docs().front();
  co_return SchoolAsset::fromFirestore(doc.id(), doc.data());
}
