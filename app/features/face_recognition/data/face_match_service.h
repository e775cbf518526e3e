#pragma once

#include "features/face_recognition/domain/face_match_answers.h"
#include "features/face_recognition/domain/face_match_result.h"
#include "features/face_recognition/domain/face_profile.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <vector>

struct AppUser;
class FaceDetectorService;
class FaceEmbedder;
class FaceEnrollmentService;
class OnlineModelRequests;
class StudentFirestoreService;

// Who is in a photo: the students' stored embeddings first, then perceptual hashes of their local face
// photos, then the online vision model. A step that cannot run (no model, no photos, no key, the school
// has not opted in) gives nothing and the chain goes on. A failing read of the roster or of a profile
// reaches the caller; the online steps fail silently.
class FaceMatchService {
 public:
  // The "settings" box key (followed by the school id) of a school's consent to send children's photos
  // and the enrolled students' ids and names to the online model; off when missing.
  static constexpr const char* kOnlineMatchingKeyPrefix = "face_online_matching_";

  FaceMatchService(FaceEnrollmentService& enrollment, StudentFirestoreService& students,
                   OnlineModelRequests& online, FaceEmbedder& embedder, FaceDetectorService& detector)
      : m_enrollment(enrollment),
        m_students(students),
        m_online(online),
        m_embedder(embedder),
        m_detector(detector) {}

  virtual ~FaceMatchService() = default;

  // Never throws for the photo; "no_match" when nothing matched. Virtual so that screen tests can
  // script who a photo shows.
  virtual QCoro::Task<FaceMatchResult> identify(QByteArray photo, QString schoolId);
  // Each student at most once, possibly none.
  QCoro::Task<QList<FaceMatchResult>> recognizeGroup(QByteArray photo, QString schoolId);

  static bool onlineMatchingEnabled(const QString& schoolId);
  // Only principals and teacher administrators may turn it on; anyone may turn it off. Answers the
  // refusal, or none when stored.
  static std::optional<QString> setOnlineMatching(const AppUser& actor, const QString& schoolId,
                                                  bool enabled);
  // Where the program keeps face photos on this machine: profiles' "localPaths" are opened only inside it.
  static QString facePhotoFolder();

 private:
  struct Roster;
  QCoro::Task<Roster> _roster(const QString& schoolId);
  // The roster's profiles, read on the first call for it.
  QCoro::Task<const std::vector<std::optional<FaceProfile>>*> _profilesOf(Roster& roster);
  QCoro::Task<std::optional<FaceMatchResult>> _embeddingMatch(const QByteArray& probe, Roster& roster);
  QCoro::Task<std::optional<FaceMatchResult>> _offlineMatch(const QByteArray& probe, Roster& roster);
  QCoro::Task<std::optional<FaceMatchResult>> _geminiMatch(const QByteArray& probe, Roster& roster);
  QCoro::Task<QList<FaceMatchResult>> _offlineGroupMatch(const QByteArray& photo, const QString& schoolId);
  // The key when the online model may be asked for this school.
  QCoro::Task<std::optional<QString>> _onlineKey(const QString& schoolId);
  QCoro::Task<QStringList> _enrolledList(Roster& roster);

  FaceEnrollmentService& m_enrollment;
  StudentFirestoreService& m_students;
  OnlineModelRequests& m_online;
  FaceEmbedder& m_embedder;
  FaceDetectorService& m_detector;
};

extern const kit::Provider<FaceMatchService> faceMatchServiceProvider;
