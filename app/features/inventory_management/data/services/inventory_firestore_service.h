#pragma once

#include "features/inventory_management/domain/models/inventory_models.h"
#include "kit/provider.h"
#include "kit/stream.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace cloud {
class Firestore;
}

// One delivery of a watched list, whole, or the error that ended it (a document of the wrong shape
// fails the whole list of its snapshot).
template <class T>
struct InventoryFeed {
  QList<T> items;
  std::optional<QString> error;
};

// The one reader and writer of a school's inventory: assets, their moves and maintenance jobs, the
// lookup from a QR text or a code, and the assets whose warranty or service needs attention. Database
// failures reach the caller; a school id that is no path segment raises std::invalid_argument.
class InventoryFirestoreService {
 public:
  explicit InventoryFirestoreService(cloud::Firestore& db) : m_db(db) {}

  // Every snapshot of the school's assets, sorted by lower-cased name; disposed ones left out unless
  // asked for.
  kit::BroadcastStream<InventoryFeed<SchoolAsset>> watchAssets(const QString& schoolId,
                                                               bool includeDisposed = false) const;
  // Stores the asset in a new document with its code (an "AST-" code no other asset of the school holds
  // when it has none) and its QR payload; gives the new document's id.
  QCoro::Task<QString> addAsset(SchoolAsset asset);
  // Merges the asset's map into its document (createdAt and keys outside the map stay).
  QCoro::Task<> updateAsset(SchoolAsset asset);
  // Records the move and updates the asset's place and person; a missing asset writes nothing.
  QCoro::Task<> transferAsset(QString assetId, QString schoolId, QString toLocation, QString toPerson);
  // Writes the asset off; its document must exist.
  QCoro::Task<> disposeAsset(QString schoolId, QString assetId);
  // The same, started and not awaited (the card's button): on the service's own task scope, a failure
  // logged.
  void startDisposeAsset(QString schoolId, QString assetId);
  // Newest job first.
  kit::BroadcastStream<InventoryFeed<AssetMaintenanceRecord>> watchMaintenance(const QString& schoolId) const;
  // Adds the job; a next due date also becomes the asset's next service date.
  QCoro::Task<> addMaintenance(QString schoolId, AssetMaintenanceRecord record);
  // Assets not disposed whose warranty ends within 30 whole days or whose service is due within 7
  // (past dates included), in the order the documents came.
  QCoro::Task<QList<SchoolAsset>> assetsNeedingReminder(QString schoolId);
  // The asset a QR payload names by its document id in this school, else the asset whose code is the
  // whole text. Reads nothing but the school's assets.
  QCoro::Task<std::optional<SchoolAsset>> getAssetByQrPayload(QString schoolId, QString text);
  QCoro::Task<std::optional<SchoolAsset>> getAssetByCode(QString schoolId, QString code);

  // The list a snapshot gives: disposed assets dropped unless included, sorted by lower-cased name.
  static QList<SchoolAsset> listed(QList<SchoolAsset> assets, bool includeDisposed);
  // The reminder rule over assets read at `now`.
  static QList<SchoolAsset> needingReminder(const QList<SchoolAsset>& assets, const kit::LocalDateTime& now);
  // Whole days from `now` to `at`, cut toward zero.
  static qint64 daysUntil(const kit::LocalDateTime& now, const kit::LocalDateTime& at);
  // "AST-" and the milliseconds since the epoch modulo 100000, without leading zeros.
  static QString assetCodeAt(qint64 epochMillis);
  // The document id a payload names: its fourth part when the text is a payload and that part is one
  // path segment; else none (the text is then looked up as a code).
  static std::optional<QString> payloadDocumentId(const QString& text);

 private:
  QCoro::Task<QString> _freeAssetCode(QString schoolId);

  cloud::Firestore& m_db;
  kit::TaskScope m_tasks;  // last: its tasks find the service gone before any other member ends
};

extern const kit::Provider<InventoryFirestoreService> inventoryFirestoreServiceProvider;
