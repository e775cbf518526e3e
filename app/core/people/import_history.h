#pragma once

#include "cloud/firestore.h"
#include "kit/date_time.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class DocumentReader;

// One event of an import history: the newest batches, or why the list could not be read (the query
// failed, or a batch document holds a key of the wrong type).
template <class Batch>
struct ImportHistoryFeed {
  QList<Batch> batches;
  std::optional<QString> error;
};

// What the student, staff and parent import histories share: one collection of batch documents below
// the school, written by the import and listed newest first.
namespace ImportHistory {

inline constexpr int kListLimit = 50;

// schools/{schoolId}/{name}; std::invalid_argument unless the school id is one path segment.
cloud::CollectionReference collection(cloud::Firestore& db, const QString& schoolId, const QString& name);

// The first keys of every creation document, in their stored order: "schoolId", the import type when there
// is one, the uploader's id and name, the file name, zero total, success and failure counts and an empty
// list of created ids. Each variant appends the rest.
cloud::Map creation(const QString& schoolId, const std::optional<QString>& importType,
                    const QString& uploadedByUid, const QString& uploadedByName, const QString& fileName,
                    const QString& totalKey, const QString& idsKey);

// The new document's id once `data` is written under a fresh id.
QCoro::Task<QString> create(cloud::CollectionReference imports, cloud::Map data);
// An update of the batch's document, which fails when the document does not exist.
QCoro::Task<> update(cloud::CollectionReference imports, QString batchId, cloud::Map fields);
// The completion keys in the order every variant writes them: the total, success and failure counts, the
// created ids and the errors.
cloud::Map completion(const QString& totalKey, int total, int successCount, int failedCount,
                      const QString& idsKey, const QStringList& createdIds, const QStringList& errors);

// The keys every batch record keeps, read with their types; the keys read only for their type
// ("schoolId", "uploadedByUid", "errors") are checked here too. A wrong type throws.
struct Common {
  QString uploadedByName;
  std::optional<kit::LocalDateTime> uploadedAt;
  std::optional<QString> fileName;
  bool rolledBack = false;
};
Common readCommon(const DocumentReader& in);

// The collection ordered by "uploadedAt", newest first, at most kListLimit documents, while someone
// listens. Every snapshot becomes the whole list again; a document that does not read fails the list.
template <class Batch>
kit::BroadcastStream<ImportHistoryFeed<Batch>> watch(
    const std::function<cloud::CollectionReference()>& imports,
    std::function<Batch(const QString& id, const cloud::Map& data)> read) {
  using Feed = ImportHistoryFeed<Batch>;
  kit::BroadcastStream<Feed> stream;
  auto publish = stream.sink();
  std::optional<cloud::Query> query;
  try {
    query = imports().orderBy(QStringLiteral("uploadedAt"), /*descending=*/true).limit(kListLimit);
  } catch (const std::exception& e) {
    const Feed failed{{}, QString::fromUtf8(e.what())};
    stream.setHooks([publish, failed] { publish(failed); }, {});
    return stream;
  }
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  stream.setHooks(
      [query = *query, registration, publish, read] {
        *registration = query.snapshots(
            [publish, read](const cloud::QuerySnapshot& snapshot) {
              Feed feed;
              try {
                for (const cloud::DocumentSnapshot& doc : snapshot.docs())
                  feed.batches << read(doc.id(), doc.data());
              } catch (const std::exception& e) {
                feed = Feed{{}, QString::fromUtf8(e.what())};
              }
              publish(feed);
            },
            [publish](const cloud::CloudException& e) {
              publish(Feed{{}, e.message()});
            });
      },
      [registration] { registration->remove(); });
  return stream;
}

}  // namespace ImportHistory

// What the three history services share: their collection below each school, the rollback mark and
// the live list of `Batch` records. A failed write reaches the caller.
template <class Batch>
class ImportHistoryStore {
 public:
  // Sets "rolledBack" and nothing else; fails when the batch does not exist.
  QCoro::Task<> markRolledBack(QString schoolId, QString batchId) {
    const cloud::Map fields{{"rolledBack", true}};
    co_await _update(std::move(schoolId), std::move(batchId), fields);
  }
  // The 50 newest batches, again on every change.
  kit::BroadcastStream<ImportHistoryFeed<Batch>> watchHistory(QString schoolId) const {
    return ImportHistory::watch<Batch>([this, schoolId] { return _imports(schoolId); },
                                       &Batch::fromFirestore);
  }

 protected:
  ImportHistoryStore(cloud::Firestore& db, QString collection)
      : m_db(db), m_collection(std::move(collection)) {}

  cloud::CollectionReference _imports(const QString& schoolId) const {
    return ImportHistory::collection(m_db, schoolId, m_collection);
  }
  // The new batch's id once its creation document is written.
  QCoro::Task<QString> _create(QString schoolId, cloud::Map data) {
    const cloud::CollectionReference imports = _imports(schoolId);
    QString id = co_await ImportHistory::create(imports, std::move(data));
    co_return id;
  }
  QCoro::Task<> _update(QString schoolId, QString batchId, cloud::Map fields) {
    const cloud::CollectionReference imports = _imports(schoolId);
    co_await ImportHistory::update(imports, std::move(batchId), std::move(fields));
  }

 private:
  cloud::Firestore& m_db;
  QString m_collection;
};
