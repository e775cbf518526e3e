#pragma once

#include "features/face_recognition/domain/face_profile.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <vector>

namespace cloud {
class DocumentReference;
class Firestore;
}  // namespace cloud

class FaceDetectorService;
class FaceEmbedder;

// One event of watchProfile: the profile, none while the document does not exist, or why it did not read.
struct FaceProfileFeed {
  std::optional<FaceProfile> profile;
  std::optional<QString> error;
};

// The students' face profiles: enrolment adds embeddings of face photos (the photos themselves are never
// stored), matching reads them. Ids must each be one path segment; another fails the call before
// anything is read. Failures of the database reach the caller.
class FaceEnrollmentService {
 public:
  static constexpr const char* kLimitReached = "Maximum 5 face samples reached.";
  static constexpr const char* kNoModel =
      "Face model not installed — cannot enroll. Add assets/models/mobilefacenet.onnx to enable "
      "embedding-only enrollment.";

  FaceEnrollmentService(cloud::Firestore& db, FaceEmbedder& embedder, FaceDetectorService& detector)
      : m_db(db), m_embedder(embedder), m_detector(detector) {}

  // None when the document does not exist or holds nothing; a list key of another kind throws.
  QCoro::Task<std::optional<FaceProfile>> getProfile(QString schoolId, QString studentId) const;
  kit::BroadcastStream<FaceProfileFeed> watchProfile(QString schoolId, QString studentId) const;
  static std::vector<std::vector<double>> embeddingsOf(const FaceProfile& profile) {
    return embeddingsOfRefs(profile.embeddingRefs);
  }
  // Embeds the photo's dominant face (the whole photo when none is found) and appends it to the profile
  // in one transaction, so samples stored at once are all kept. Refusals (five samples already, no
  // embedding) throw StateError and write nothing.
  QCoro::Task<FaceProfile> addSample(QByteArray photo, QString schoolId, QString studentId);

 private:
  cloud::DocumentReference _profileDoc(const QString& schoolId, const QString& studentId) const;

  cloud::Firestore& m_db;
  FaceEmbedder& m_embedder;
  FaceDetectorService& m_detector;
};

// The photo's largest detected face, cut out; none without a face or when the cut fails.
QCoro::Task<std::optional<QByteArray>> cropDominantFace(FaceDetectorService& detector, QByteArray photo);

extern const kit::Provider<FaceEnrollmentService> faceEnrollmentServiceProvider;
