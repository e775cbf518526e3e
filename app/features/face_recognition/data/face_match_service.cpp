/*
 * Names the students in a photo by trying on-machine methods before the online model. For one
 * person, identify carries a single Roster by reference through embedding, perceptual hash and
 * online steps, so the profiles are read at most once; a weak local result is kept as a fallback
 * for the end. For a group, each detected face is cropped, embedded and compared with the stored
 * vectors, and the online model is asked only if that pass names nobody. Both online paths obtain
 * the school's consent and a key before they build a prompt with students' ids and names.
 */
#include "features/face_recognition/data/face_match_service.h"

#include "core/ai/online_model_request.h"
#include "core/auth/domain/app_user.h"
#include "core/people/student_firestore_service.h"
#include "features/face_recognition/data/face_detector_service.h"
#include "features/face_recognition/data/face_embedder.h"
#include "features/face_recognition/data/face_enrollment_service.h"
#include "features/face_recognition/domain/perceptual_hash.h"
#include "kit/box_store.h"
#include "kit/paths.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrent>

#include <exception>

namespace {

// The id:name list is appended straight after the closing "Enrolled: ". The reply asked for here
// is one object, which is what parseSingleAnswer is given, so the wording and that parser have to
// change together.
constexpr char kSingleInstruction[] =
    "Identify which enrolled student best matches the face photo. Reply ONLY as JSON: "
    "{\"studentId\":\"...\",\"studentName\":\"...\",\"confidence\":0.0-1.0} or {\"studentId\":null} if "
    "unsure. "
    "Enrolled: ";
constexpr char kSingleText[] = "Who is this student?";
// Asks for an array, unlike the single-face instruction, because the answer goes to
// parseGroupAnswer and may name several students or none.
constexpr char kGroupInstruction[] =
    "You are taking class attendance from a single group photo. The enrolled students are given as id:name "
    "pairs. Examine EVERY face in the photo and return ONLY students you can confidently recognise. Reply "
    "ONLY as a JSON array: [{\"studentId\":\"...\",\"studentName\":\"...\",\"confidence\":0.0-1.0}]. Use [] "
    "if you recognise nobody. Enrolled: ";
constexpr char kGroupText[] = "Which enrolled students are present in this class photo?";

kit::Box& faceSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

QString onlineMatchingKey(const QString& schoolId) {
  return QString::fromLatin1(FaceMatchService::kOnlineMatchingKeyPrefix) + schoolId;
}

// The file a stored path names when it lies inside the face-photo folder once links are followed
// (relative paths count from that folder); none for anything else, so a profile cannot make the program
// read other files.
std::optional<QString> insideFacePhotoFolder(const QString& stored) {
  // canonicalFilePath follows links and gives an empty text for a path that does not exist, so a
  // missing folder yields none for every stored path.
  const QString folder = QFileInfo(FaceMatchService::facePhotoFolder()).canonicalFilePath();
  if (folder.isEmpty() || stored.isEmpty()) return std::nullopt;
  // An absolute stored path is taken as it is, and one with ".." may leave the folder; both are
  // therefore judged by the resolved path below, not by this text.
  const QFileInfo file(QDir(folder).absoluteFilePath(stored));
  const QString resolved = file.canonicalFilePath();
  // The added slash makes the prefix end at a folder boundary: with the folder /data/face_photos,
  // the file /data/face_photos/a.jpg passes and /data/face_photos_old/a.jpg does not.
  if (resolved.isEmpty() || !resolved.startsWith(folder + QLatin1Char('/'))) return std::nullopt;
  if (!QFileInfo(resolved).isFile()) return std::nullopt;
  return resolved;
}

// The hashes of the local photos, on a worker; a file that cannot be read hashes as empty.
QList<PerceptualHash> hashFiles(QStringList paths) {
  QList<PerceptualHash> out;
  for (const QString& path : paths) {
    QFile file(path);
    // Every path adds one entry, so the result has the length and order of `paths` even when a
    // file does not open.
    out.append(file.open(QIODevice::ReadOnly) ? PerceptualHash::compute(file.readAll()) : PerceptualHash());
  }
  return out;
}

}  // namespace

struct FaceMatchService::Roster {
  QString schoolId;
  QList<RosterEntry> students;
  // The students' face profiles in roster order (none for a student without one), read once, when a
  // step first needs them: each step of the chain looks at the same profiles.
  std::optional<std::vector<std::optional<FaceProfile>>> profiles;
};

QString FaceMatchService::facePhotoFolder() {
  return kit::dataPath(QStringLiteral("face_photos"));
}

bool FaceMatchService::onlineMatchingEnabled(const QString& schoolId) {
  const QVariant stored = faceSettingsBox().get(onlineMatchingKey(schoolId));
  // Only a stored boolean counts as consent. QVariant would also convert the text "true" or the
  // number 1 to true, so the type is tested first.
  return stored.typeId() == QMetaType::Bool && stored.toBool();
}

std::optional<QString> FaceMatchService::setOnlineMatching(const AppUser& actor, const QString& schoolId,
                                                           bool enabled) {
  // The role and own-school tests apply only to turning the setting on; turning it off needs
  // nothing but a school id, so consent can be withdrawn by anyone.
  if (enabled && actor.role != UserRole::principal && actor.role != UserRole::teacherAdmin)
    return QStringLiteral("Only a principal or a teacher administrator can allow online face matching.");
  if (schoolId.isEmpty()) return QStringLiteral("No school selected.");
  // The photos sent are the school's pupils: only the school's own administrators may send them.
  if (enabled && actor.storedSchoolId() != schoolId)
    return QStringLiteral("Online face matching can be allowed only for your own school.");
  faceSettingsBox().put(onlineMatchingKey(schoolId), enabled);
  return std::nullopt;
}

QCoro::Task<FaceMatchService::Roster> FaceMatchService::_roster(const QString& schoolId) {
  const QList<StudentProfile> students = co_await m_students.fetchStudents(schoolId);
  Roster roster{.schoolId = schoolId, .students = {}};
  for (const StudentProfile& s : students) roster.students.append(RosterEntry{s.id, s.name});
  co_return roster;
}

// The pointer given back leads into `roster`, so it is valid only while the caller's Roster lives
// and its profiles are not replaced. The index of a profile is the index of its student.
QCoro::Task<const std::vector<std::optional<FaceProfile>>*> FaceMatchService::_profilesOf(Roster& roster) {
  if (!roster.profiles) {
    // Filled in a local list and moved into the roster only when complete. If one read throws, the
    // roster still has no profiles, and a later call starts again instead of using a partial list.
    std::vector<std::optional<FaceProfile>> profiles;
    profiles.reserve(static_cast<std::size_t>(roster.students.size()));
    for (const RosterEntry& student : roster.students) {
      std::optional<FaceProfile> profile = co_await m_enrollment.getProfile(roster.schoolId, student.id);
      // Students without a profile get an empty entry too; skipping them would shift every later
      // profile onto the wrong student.
      profiles.push_back(std::move(profile));
    }
    roster.profiles = std::move(profiles);
  }
  co_return &*roster.profiles;
}

QCoro::Task<std::optional<QString>> FaceMatchService::_onlineKey(const QString& schoolId) {
  // Consent is tested before the key is looked up, so for a school that has not opted in both
  // online paths end here.
  if (!onlineMatchingEnabled(schoolId)) co_return std::nullopt;
  co_return co_await m_online.usableKey();
}

QCoro::Task<QStringList> FaceMatchService::_enrolledList(Roster& roster) {
  const std::vector<std::optional<FaceProfile>>* profiles = co_await _profilesOf(roster);
  QStringList enrolled;
  for (qsizetype i = 0; i < roster.students.size(); ++i) {
    const RosterEntry& student = roster.students[i];
    const std::optional<FaceProfile>& profile = (*profiles)[static_cast<std::size_t>(i)];
    // Written as id:name, the form the group instruction describes; students who are not enrolled
    // are left out of the prompt.
    if (profile && profile->isEnrolled()) enrolled.append(student.id + QLatin1Char(':') + student.name);
  }
  co_return enrolled;
}

QCoro::Task<std::optional<FaceMatchResult>> FaceMatchService::_embeddingMatch(const QByteArray& probe,
                                                                              Roster& roster) {
  // The probe is embedded before any profile is read, so without a model this step costs no
  // database reads.
  const std::optional<FaceEmbedding> embedding = co_await m_embedder.embed(probe);
  if (!embedding) co_return std::nullopt;
  const std::vector<std::optional<FaceProfile>>* profiles = co_await _profilesOf(roster);
  std::optional<FaceMatchResult> best;
  for (qsizetype i = 0; i < roster.students.size(); ++i) {
    const RosterEntry& student = roster.students[i];
    const std::optional<FaceProfile>& profile = (*profiles)[static_cast<std::size_t>(i)];
    if (!profile) continue;
    for (const std::vector<double>& stored : FaceEnrollmentService::embeddingsOf(*profile)) {
      const double score = embeddingDotProduct(stored, *embedding);
      // The first score is taken whatever its sign, and after that only a strictly higher one
      // replaces it. Scores of 0.41, 0.78 and 0.78 leave the second, so the earlier student in the
      // roster wins a tie.
      if (!best || score > best->confidence)
        best = FaceMatchResult{student.id, student.name, score, QStringLiteral("embedding")};
    }
  }
  // The best score is returned however low it is; identify applies the threshold and may still use
  // a weak result at the end.
  co_return best;
}

QCoro::Task<std::optional<FaceMatchResult>> FaceMatchService::_offlineMatch(const QByteArray& probe,
                                                                            Roster& roster) {
  // Hashing runs on a worker so that the calling thread is not held up by it.
  QFuture<PerceptualHash> hashing = QtConcurrent::run(&PerceptualHash::compute, probe);
  const PerceptualHash probeHash = co_await hashing;
  if (probeHash.isEmpty()) co_return std::nullopt;
  const std::vector<std::optional<FaceProfile>>* profiles = co_await _profilesOf(roster);
  std::optional<FaceMatchResult> best;
  for (qsizetype i = 0; i < roster.students.size(); ++i) {
    const RosterEntry& student = roster.students[i];
    const std::optional<FaceProfile>& profile = (*profiles)[static_cast<std::size_t>(i)];
    if (!profile || profile->localPaths.isEmpty()) continue;
    QStringList files;
    for (const QString& path : profile->localPaths) {
      // Paths that lead outside the photo folder or to no file are dropped one by one; the
      // student's remaining photos still count.
      if (const std::optional<QString> file = insideFacePhotoFolder(path)) files.append(*file);
    }
    if (files.isEmpty()) continue;
    // One worker run per student, and the next student's files are read only after this one has
    // finished. The paths were resolved beforehand, so the worker gets plain file names.
    QFuture<QList<PerceptualHash>> reading = QtConcurrent::run(hashFiles, files);
    const QList<PerceptualHash> hashes = co_await reading;
    for (const PerceptualHash& hash : hashes) {
      const double similarity = probeHash.similarityTo(hash);
      if (!best || similarity > best->confidence)
        best = FaceMatchResult{student.id, student.name, similarity, QStringLiteral("perceptual")};
    }
  }
  co_return best;
}

QCoro::Task<std::optional<FaceMatchResult>> FaceMatchService::_geminiMatch(const QByteArray& probe,
                                                                           Roster& roster) {
  const std::optional<QString> key = co_await _onlineKey(roster.schoolId);
  if (!key) co_return std::nullopt;
  const QStringList enrolled = co_await _enrolledList(roster);
  // With nobody enrolled there is nobody to choose from, so no photo is sent.
  if (enrolled.isEmpty()) co_return std::nullopt;
  OnlineModelRequests::Ask question{
      .systemInstruction = QString::fromUtf8(kSingleInstruction) + enrolled.join(QStringLiteral(", ")),
      .text = QString::fromUtf8(kSingleText),
      .jpeg = probe};
  const std::optional<QString> answer = co_await m_online.ask(*key, std::move(question));
  if (!answer) co_return std::nullopt;
  std::optional<FaceMatchResult> result = parseSingleAnswer(*answer);
  // Only a student of this school counts: the model may name anyone.
  if (result && std::none_of(roster.students.begin(), roster.students.end(),
                             [&](const RosterEntry& s) { return s.id == *result->studentId; }))
    co_return std::nullopt;
  co_return result;
}

// The photo and school id are taken by value so that they live in this coroutine's frame across
// its suspensions; the steps below receive references into that frame and are awaited before it
// ends.
QCoro::Task<FaceMatchResult> FaceMatchService::identify(QByteArray photo, QString schoolId) {
  Roster roster = co_await _roster(schoolId);
  const std::optional<QByteArray> face = co_await cropDominantFace(m_detector, photo);
  // All three steps look at the same picture: the cut-out face, or the whole photo when there is
  // none.
  const QByteArray probe = face ? *face : photo;

  const std::optional<FaceMatchResult> embedding = co_await _embeddingMatch(probe, roster);
  // A score at the threshold is enough and ends the chain before any hash is computed or photo
  // sent. A lower one is remembered while the next steps try.
  if (embedding && embedding->confidence >= kEmbeddingMatchThreshold) co_return *embedding;
  const std::optional<FaceMatchResult> perceptual = co_await _offlineMatch(probe, roster);
  if (perceptual && perceptual->confidence >= kPerceptualMatchThreshold) co_return *perceptual;
  const std::optional<FaceMatchResult> online = co_await _geminiMatch(probe, roster);
  // An online answer is accepted without a threshold here, and it outranks both weak local
  // results.
  if (online) co_return *online;
  // These results are below their thresholds, so a caller has to look at the confidence before
  // treating one as an identification. The embedding goes first even if the perceptual score is
  // higher, since the two scales are not compared.
  if (embedding) co_return *embedding;
  if (perceptual) co_return *perceptual;
  // The detector looked and saw no face: the photo, not the roster, is what to change.
  if (!face && m_detector.isAvailable()) co_return FaceMatchResult::noFace();
  co_return FaceMatchResult::noMatch();
}

QCoro::Task<QList<FaceMatchResult>> FaceMatchService::_offlineGroupMatch(const QByteArray& photo,
                                                                         const QString& schoolId) {
  const QList<FaceBox> faces = co_await m_detector.detect(photo);
  // Without a detected face the pass ends before the roster and the profiles are read.
  if (faces.isEmpty()) co_return {};
  const Roster roster = co_await _roster(schoolId);
  struct Kept {
    RosterEntry student;
    std::vector<std::vector<double>> vectors;
  };
  // Collected once before the loop over faces, so the number of profile reads depends on the size
  // of the roster and not on the number of faces. Students without stored vectors are left out.
  std::vector<Kept> kept;
  for (const RosterEntry& student : roster.students) {
    const std::optional<FaceProfile> profile = co_await m_enrollment.getProfile(schoolId, student.id);
    if (!profile) continue;
    std::vector<std::vector<double>> vectors = FaceEnrollmentService::embeddingsOf(*profile);
    if (!vectors.empty()) kept.push_back(Kept{student, std::move(vectors)});
  }
  if (kept.empty()) co_return {};
  QList<FaceMatchResult> matches;
  QSet<QString> matched;
  for (const FaceBox& face : faces) {
    const std::optional<QByteArray> crop = co_await m_detector.cropFace(photo, face);
    // A face that cannot be cut out is skipped and the others are still tried, whereas a failed
    // embedding below ends the whole pass.
    if (!crop) continue;
    const std::optional<FaceEmbedding> embedding = co_await m_embedder.embed(*crop);
    // Without the embedder no face can be told, so none is: the online step then sees the whole class.
    if (!embedding) co_return {};
    // Points into `kept`, which no longer changes once the loop over faces begins, so the address
    // stays valid.
    const Kept* best = nullptr;
    // Zero is a placeholder and not a lower limit: while `best` is null the first score is taken,
    // even a negative one.
    double bestScore = 0;
    for (const Kept& candidate : kept) {
      for (const std::vector<double>& stored : candidate.vectors) {
        const double score = embeddingDotProduct(stored, *embedding);
        if (!best || score > bestScore) {
          best = &candidate;
          bestScore = score;
        }
      }
    }
    // A student is reported for the first face that matches. If faces one and two both fit the
    // same student best, at 0.80 and 0.90, the result keeps 0.80, and face two is not given to its
    // second-best candidate.
    if (best && bestScore >= kEmbeddingMatchThreshold && !matched.contains(best->student.id)) {
      matched.insert(best->student.id);
      matches.append(
          FaceMatchResult{best->student.id, best->student.name, bestScore, QStringLiteral("offline_group")});
    }
  }
  co_return matches;
}

QCoro::Task<QList<FaceMatchResult>> FaceMatchService::recognizeGroup(QByteArray photo, QString schoolId) {
  QList<FaceMatchResult> offline = co_await _offlineGroupMatch(photo, schoolId);
  // A single local match is enough to end here: with twelve faces and one recognised, the list
  // holds that one student and the online model is not asked about the other eleven.
  if (!offline.isEmpty()) co_return offline;
  Roster roster = co_await _roster(schoolId);
  const std::optional<QString> key = co_await _onlineKey(schoolId);
  if (!key) co_return {};
  const QStringList enrolled = co_await _enrolledList(roster);
  if (enrolled.isEmpty()) co_return {};
  // The whole photo is sent here, not a cropped face, because the model is asked to examine every
  // face in it.
  OnlineModelRequests::Ask question{
      .systemInstruction = QString::fromUtf8(kGroupInstruction) + enrolled.join(QStringLiteral(", ")),
      .text = QString::fromUtf8(kGroupText),
      .jpeg = photo};
  const std::optional<QString> answer = co_await m_online.ask(*key, std::move(question));
  if (!answer) co_return {};
  co_return parseGroupAnswer(*answer, roster.students);
}

const kit::Provider<FaceMatchService> faceMatchServiceProvider{
    QStringLiteral("faceMatchServiceProvider"), [](kit::Ref& ref) {
      // The service stores references to these five services and does not own them, so they have
      // to outlive it.
      return std::make_shared<FaceMatchService>(
          ref.read(faceEnrollmentServiceProvider), ref.read(studentFirestoreServiceProvider),
          ref.read(onlineModelRequestsProvider), ref.read(faceEmbedderProvider),
          ref.read(faceDetectorServiceProvider));
    }};
