/*
 * Keeps one document per student under the school's face_profiles and grows its list of embedding
 * texts. Reading once, watching and adding share one path builder, which checks the ids, and one
 * conversion from document to profile. Adding a sample does the slow work first (crop, embed,
 * encode) and opens the transaction only when the text to append is ready. The limit is tested
 * both before that work and inside the transaction.
 */
#include "features/face_recognition/data/face_enrollment_service.h"

#include "core/admin/domain/state_error.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/people/student_firestore_service.h"
#include "features/face_recognition/data/face_detector_service.h"
#include "features/face_recognition/data/face_embedder.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "cloud/value.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

std::optional<FaceProfile> profileOf(const cloud::DocumentSnapshot& doc, const QString& schoolId,
                                     const QString& studentId) {
  // An existing document without fields counts as no profile, so callers treat both cases alike.
  if (!doc.exists() || doc.data().isEmpty()) return std::nullopt;
  return FaceProfile::fromFirestore(schoolId, studentId, doc.data());
}

}  // namespace

cloud::DocumentReference FaceEnrollmentService::_profileDoc(const QString& schoolId,
                                                            const QString& studentId) const {
  // Both ids are checked before they are put into the path, since a slash inside one would address
  // a different document.
  StudentFirestoreService::requireDocumentId(schoolId, "school id");
  StudentFirestoreService::requireDocumentId(studentId, "student id");
  return m_db.doc(QStringLiteral("schools/%1/face_profiles/%2").arg(schoolId, studentId));
}

QCoro::Task<std::optional<FaceProfile>> FaceEnrollmentService::getProfile(QString schoolId,
                                                                          QString studentId) const {
  const cloud::DocumentReference ref = _profileDoc(schoolId, studentId);
  const cloud::DocumentSnapshot doc = co_await ref.get();
  co_return profileOf(doc, schoolId, studentId);
}

kit::BroadcastStream<FaceProfileFeed> FaceEnrollmentService::watchProfile(QString schoolId,
                                                                          QString studentId) const {
  kit::BroadcastStream<FaceProfileFeed> stream;
  auto publish = stream.sink();
  std::optional<cloud::DocumentReference> ref;
  try {
    ref = _profileDoc(schoolId, studentId);
  } catch (const std::exception& e) {
    const QString error = QString::fromUtf8(e.what());
    // A refused id is reported through the stream instead of being thrown. It is published from
    // the hook, not here, because nobody can be listening before the stream has been returned.
    stream.setHooks([publish, error] { publish(FaceProfileFeed{std::nullopt, error}); }, {});
    return stream;
  }
  // Shared by the two hooks: the first stores the running listener in it and the second removes
  // that same listener.
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  stream.setHooks(
      [ref = *ref, schoolId, studentId, registration, publish] {
        *registration = ref.snapshots(
            [publish, schoolId, studentId](const cloud::DocumentSnapshot& doc) {
              FaceProfileFeed feed;
              // A document that does not convert becomes an error event, so the exception stays
              // inside the listener callback and a later, readable snapshot can still be
              // published.
              try {
                feed.profile = profileOf(doc, schoolId, studentId);
              } catch (const std::exception& e) {
                feed.error = QString::fromUtf8(e.what());
              }
              publish(feed);
            },
            [publish](const cloud::CloudException& e) {
              publish(FaceProfileFeed{std::nullopt, e.message()});
            });
      },
      [registration] { registration->remove(); });
  return stream;
}

QCoro::Task<std::optional<QByteArray>> cropDominantFace(FaceDetectorService& detector, QByteArray photo) {
  return detector.cropLargestFace(std::move(photo));
}

QCoro::Task<FaceProfile> FaceEnrollmentService::addSample(QByteArray photo, QString schoolId,
                                                          QString studentId) {
  const cloud::DocumentReference ref = _profileDoc(schoolId, studentId);
  // Refused early without embedding; the transaction checks again against what it reads.
  const std::optional<FaceProfile> before = co_await getProfile(schoolId, studentId);
  if (before && !before->canAddMore()) throw StateError(QString::fromUtf8(kLimitReached));

  const std::optional<QByteArray> face = co_await cropDominantFace(m_detector, photo);
  // With no face cut out, the whole photo is embedded, so a missing face alone does not refuse the
  // sample.
  const QByteArray embedded = face ? *face : photo;
  const std::optional<FaceEmbedding> embedding = co_await m_embedder.embed(embedded);
  if (!embedding) throw StateError(QString::fromUtf8(kNoModel));
  // Encoded outside the transaction: its body may run again when the document changes underneath,
  // and a repeat then costs only the read and the append, not another inference.
  const QString sample = embeddingRefText(*embedding);

  // The lambda captures by reference. That holds because this coroutine awaits the transaction, so
  // `ref`, `sample` and the ids stay in its frame until the last attempt has ended.
  co_return co_await m_db.runTransaction<FaceProfile>(
      [&](cloud::Transaction& tx) -> QCoro::Task<FaceProfile> {
        const cloud::DocumentSnapshot doc = co_await tx.get(ref);
        // A student without a profile starts from a blank one, so the first sample creates the
        // document.
        const FaceProfile current = profileOf(doc, schoolId, studentId)
                                        .value_or(FaceProfile{.studentId = studentId, .schoolId = schoolId});
        // Two calls may both have seen four samples above. Once one has stored the fifth, the
        // other reads five here and is refused instead of writing a sixth.
        if (!current.canAddMore()) throw StateError(QString::fromUtf8(kLimitReached));
        QStringList refs = current.embeddingRefs;
        refs.append(sample);
        cloud::Map data;
        data.insert(QStringLiteral("studentId"), studentId);
        data.insert(QStringLiteral("schoolId"), schoolId);
        data.insert(QStringLiteral("embeddingRefs"), textArray(refs));
        data.insert(QStringLiteral("storagePolicy"), QString::fromLatin1(FaceProfile::kStoragePolicy));
        data.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
        // Merged, so stored fields that are not in `data`, such as localPaths, survive the write.
        tx.set(ref, data, cloud::SetOptions::merged());
        // Built from the profile just read plus the new list; the server's timestamp is not read
        // back into it.
        co_return current.copyWith(refs);
      });
}

const kit::Provider<FaceEnrollmentService> faceEnrollmentServiceProvider{
    QStringLiteral("faceEnrollmentServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<FaceEnrollmentService>(ref.read(cloudAppProvider).firestore(),
                                                     ref.read(faceEmbedderProvider),
                                                     ref.read(faceDetectorServiceProvider));
    }};
