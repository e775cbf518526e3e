/*
 * Registers and carries out the "triggerSchoolBackup" callable. A call identifies the caller,
 * checks the school id, loads the school, checks the caller's rights, writes one JSON snapshot
 * under the app's data folder and then adds a record to "school_backups". The record comes last,
 * so a failure while collecting or writing the snapshot throws before any record says "completed".
 */
#include "core/school_context/server/embedded_school_backup.h"

#include "core/admin/domain/admin_access.h"
#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/domain/app_user.h"
#include "core/cloud/document_reader.h"
#include "core/school_context/data/school_firestore_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "cloud/value_codec.h"

#include <QDir>
#include <QSaveFile>

namespace {

using cloud::CloudException;
using cloud::Map;
using cloud::Value;

// The backups are run from the disaster-recovery screen, which only the administrators above schools
// open; each reaches the schools of its own NGO.
bool mayBackUp(const AppUser& caller) {
  return caller.role == UserRole::superAdmin || caller.role == UserRole::ngoAdmin;
}

// The school's document and every document below it, in the lossless stored form, as one JSON file
// written whole or not at all. Gives how many documents it holds.
QCoro::Task<qint64> writeSchoolSnapshot(cloud::Firestore& db, const cloud::DocumentSnapshot& school,
                                        const QString& file) {
  // Asks for the documents at any depth below the school, not just those of one collection. The
  // school's own document is not below itself, so it is added separately.
  cloud::QuerySpec belowSchool;
  belowSchool.parentPath = school.path();
  belowSchool.allDescendants = true;
  const cloud::QuerySnapshot below = co_await cloud::Query(&db, belowSchool).get();
  cloud::codec::Json documents = cloud::codec::Json::array();
  const auto addDocument = [&documents](const cloud::DocumentSnapshot& doc) {
    // encodeStored gives JSON as text; parsing it again nests the fields as an object instead of
    // one quoted string.
    documents.push_back({{"path", doc.path().toStdString()},
                         {"fields", cloud::codec::Json::parse(cloud::codec::encodeStored(doc.data()))}});
  };
  addDocument(school);
  for (const cloud::DocumentSnapshot& doc : below.docs()) addDocument(doc);
  const cloud::codec::Json snapshot{{"schoolId", school.id().toStdString()}, {"documents", documents}};

  // mkpath makes the missing parent folders too and also succeeds when the folder is already
  // there.
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
    throw CloudException(QStringLiteral("internal"), QStringLiteral("The backup folder cannot be made"), 500);
  }
  QSaveFile out(file);
  const QByteArray text = cloud::codec::dump(snapshot);
  // QSaveFile writes to a temporary file that takes the final name only on commit. The conditions
  // run from left to right, so a failed open or a short write never reaches commit, and the
  // temporary file is discarded.
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
    throw CloudException(QStringLiteral("internal"), QStringLiteral("The backup file cannot be written"),
                         500);
  }
  // The count includes the school itself: three documents below it give 4.
  co_return static_cast<qint64>(documents.size());
}

QCoro::Task<Map> triggerSchoolBackup(const cloud::CallContext& ctx, const Value& data) {
  const AppUser caller = co_await embeddedCaller(ctx);
  const Value given = data.toMap().value(QStringLiteral("schoolId"));
  // An id that is not text becomes "", and surrounding spaces are dropped: " s1 " is read as "s1".
  const QString schoolId = given.isString() ? given.toString().trimmed() : QString();
  // The id serves both as a document id and as a folder name, so it has to be a single segment;
  // "a/b" would point to a different place in either.
  if (!SchoolFirestoreService::isSchoolId(schoolId)) {
    throw CloudException(QStringLiteral("invalid-argument"),
                         QStringLiteral("schoolId must be one path segment"), 400);
  }
  cloud::Firestore& db = ctx.app->serverFirestore();
  const cloud::DocumentSnapshot school =
      co_await db.collection(QStringLiteral("schools")).doc(schoolId).get();
  if (!school.exists()) {
    throw CloudException(QStringLiteral("not-found"), QStringLiteral("School not found"), 404);
  }
  // The right to back up depends on the school's NGO, which is known only from the document, so
  // the school is read before the caller's rights are checked.
  const std::optional<QString> schoolNgo = DocumentReader(school.data()).text("ngoId");
  // Both conditions must hold: a role that allows backups, and reach to this particular school.
  if (!mayBackUp(caller) || !AdminAccess::reaches(caller, schoolId, schoolNgo)) {
    throw CloudException(QStringLiteral("permission-denied"),
                         QStringLiteral("Not authorized to back up school ") + schoolId, 403);
  }

  // doc() without an argument makes a new id locally and writes nothing yet. The id is needed now
  // because it names the file: school "s1" and record "r1" give "school_backups/s1/r1.json".
  const cloud::DocumentReference record = db.collection(QStringLiteral("school_backups")).doc();
  const QString file = QDir(ctx.app->dataFolder())
                           .filePath(QStringLiteral("school_backups/%1/%2.json").arg(schoolId, record.id()));
  const qint64 count = co_await writeSchoolSnapshot(db, school, file);
  const Map fields{{"schoolId", schoolId},
                   {"type", QStringLiteral("full")},
                   {"status", QStringLiteral("completed")},
                   {"recordCount", count},
                   {"completedAt", cloud::FieldValue::serverTimestamp()},
                   {"canRestore", true},
                   {"triggeredBy", caller.uid}};
  co_await record.set(fields);
  co_return Map{{"success", true}, {"backupId", record.id()}, {"recordCount", count}};
}

}  // namespace

void registerEmbeddedSchoolBackup(cloud::CloudApp& app) {
  // An app without an identity admin gets no handler for this callable.
  if (!app.identityAdmin()) return;
  app.functions().registerHandler(QStringLiteral("triggerSchoolBackup"), triggerSchoolBackup);
}
