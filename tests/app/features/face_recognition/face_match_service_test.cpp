/*
 * Checks how a photo is matched to a school's enrolled students, from stored face profiles through
 * offline scoring to the online model. A test stores profiles in the embedded cloud, scripts the
 * detector and embedder or the loopback model's reply, then runs identify or group and compares
 * the results, including the method that names the deciding step. Online matching needs both a key
 * and the school's opt-in, so tests that expect a request call useKey and optIn first. The
 * remaining tests cover who may change that opt-in and how the model's free-text answers are
 * parsed.
 */
#include "features/face_recognition/data/face_match_service.h"

#include "core/auth/domain/app_user.h"
#include "features/face_recognition/domain/face_match_answers.h"
#include "kit/json.h"

#include "face_match_device.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using namespace face_match_test;

// The stored text of one sample.
QString sample(float first, float second = 0) {
  return embeddingRefText(row(first, second));
}

// Returns void because ASSERT_TRUE can only be used in a void function. A failed open ends this
// helper alone, not the calling test.
void writePhoto(const QString& path, const QByteArray& bytes) {
  // QFile does not create missing parent folders, so they are made first.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class FaceMatchServiceTest : public FaceMatchDevice {
 protected:
  void SetUp() override {
    // The base set-up has to come first: it starts the device whose cloud addStudent writes to.
    FaceMatchDevice::SetUp();
    addStudent("s01", "Asha");
    addStudent("s02", "Ravi");
    addStudent("s03", "Mohan");
  }

  FaceMatchResult identify(const QByteArray& photo) { return await(matching().identify(photo, "s1")); }
  QList<FaceMatchResult> group(const QByteArray& photo) {
    return await(matching().recognizeGroup(photo, "s1"));
  }

  // A photo inside the program's face-photo folder.
  QString localPhoto(const QString& name, const QByteArray& bytes) {
    // `name` may include a subfolder. The full path returned is what a test stores in a profile's
    // localPaths.
    const QString path = QDir(FaceMatchService::facePhotoFolder()).filePath(name);
    writePhoto(path, bytes);
    return path;
  }

  // Two faces, the first detected (higher score) at the top left, the second at the bottom right.
  void giveTwoFaces() {
    // The first 512 BlazeFace anchors come two per cell of a 16 by 16 grid, so row 4, column 4 is
    // index 2 * 68 = 136 and row 12, column 12 is 2 * 204 = 408. The cell centres lie near pixels
    // 36 and 100 of 128, so boxes 24 wide do not overlap and both faces are kept.
    giveDetector(ScriptedFaces().face(2 * (4 * 16 + 4), 4.0f, 24).face(2 * (12 * 16 + 12), 2.0f, 24));
  }

  // An empty `name` stands for an online answer that gave no student name.
  static FaceMatchResult result(const char* id, std::optional<QString> name, double confidence,
                                const char* method) {
    return {QString::fromLatin1(id), std::move(name), confidence, QString::fromLatin1(method)};
  }
};

}  // namespace

TEST_F(FaceMatchServiceTest, WithoutModelsPhotosKeyOrConsentNothingMatchesAndNothingIsSent) {
  // The student is enrolled in two ways, so the missing match below comes from the missing models
  // and not from an empty list.
  storeProfile("s01",
               {{"embeddingRefs", cloud::Array{sample(1)}}, {"imageUrls", cloud::Array{"https://x/a.jpg"}}});
  EXPECT_EQ(identify(patternPhoto()), FaceMatchResult::noMatch());
  EXPECT_TRUE(group(patternPhoto()).isEmpty());

  useKey();  // a key, but the school has not opted in
  EXPECT_EQ(identify(patternPhoto()), FaceMatchResult::noMatch());
  EXPECT_TRUE(group(patternPhoto()).isEmpty());
  EXPECT_TRUE(model.requests().isEmpty());

  // The placeholder text counts as no key: even with the school opted in, no request goes out.
  useKey("YOUR_GEMINI_API_KEY");
  optIn();
  EXPECT_EQ(identify(patternPhoto()), FaceMatchResult::noMatch());
  EXPECT_TRUE(model.requests().isEmpty());
}

TEST_F(FaceMatchServiceTest, EachStepOfTheChainAnswersOnlyWhenTheStepBeforeFellShort) {
  const QByteArray photo = patternPhoto();
  // With the embedder giving row(1), a sample scores its first value, so s01 gets 0.58 from the
  // better of its two. The empty "[]" sample and the 192-value one of s02 must not count: over the
  // shared length the latter would otherwise score 1.
  storeProfile("s01", {{"embeddingRefs", cloud::Array{sample(0.3f), sample(0.58f), "[]"}}});
  storeProfile("s02", {{"embeddingRefs", cloud::Array{embeddingRefText(std::vector<float>(192, 1.0f))}}});
  giveEmbedder({row(1)});
  // The best sample below its threshold, with no local photos and no online answer.
  EXPECT_EQ(identify(photo), result("s01", "Asha", 0.58, "embedding")) << identify(photo).confidence;

  // A local photo of s03 that looks the same wins over an embedding below its threshold...
  storeProfile("s03", {{"localPaths", cloud::Array{localPhoto("s03/a.jpg", photo)}}});
  EXPECT_EQ(identify(photo), result("s03", "Mohan", 1.0, "perceptual"));
  // ...but not over one at or above it.
  storeProfile("s02", {{"embeddingRefs", cloud::Array{sample(0.7f)}}});
  // The embedding wins with 0.7 although the local photo scores 1.0: the order of the steps
  // decides, not the higher confidence.
  EXPECT_EQ(identify(photo), result("s02", "Ravi", 0.7, "embedding"));
  // A perceptual score below its own threshold is kept as the last resort after the embedding.
  storeProfile("s02", {{"embeddingRefs", cloud::Array{}}});
  // Storing replaces the whole profile, so this removes the 0.58 sample, which would otherwise
  // still be a weak embedding result.
  storeProfile("s01", {});
  // Seed 1 swaps the light and dark squares, so the stored photo no longer looks like the one
  // being identified.
  storeProfile("s03", {{"localPaths", cloud::Array{localPhoto("s03/a.jpg", patternPhoto(1))}}});
  const FaceMatchResult weak = identify(photo);
  EXPECT_EQ(weak.method, "perceptual");
  EXPECT_LT(weak.confidence, 0.82);
}

TEST_F(FaceMatchServiceTest, LocalPhotoPathsOutsideTheFacePhotoFolderAreNeverOpened) {
  const QByteArray photo = patternPhoto();
  const QString folder = FaceMatchService::facePhotoFolder();
  // Each of the three files reached from outside the folder holds the very photo being identified,
  // so opening any of them would show up as a perceptual match.
  writePhoto(QDir(folder).filePath("../../x.jpg"), photo);
  const QString outside = QDir(folder).filePath("../elsewhere/y.jpg");
  writePhoto(outside, photo);
  // The link's own path lies inside the folder and only its target is outside, so a check of the
  // path text alone would let it through.
  ASSERT_TRUE(QFile::link(QDir::cleanPath(outside), QDir(folder).filePath("link.jpg")));
  storeProfile("s01", {{"localPaths", cloud::Array{"../../x.jpg", QDir::cleanPath(outside), "link.jpg"}}});
  EXPECT_EQ(identify(photo), FaceMatchResult::noMatch());

  // The same photo inside the folder, by a relative or a full path, matches.
  localPhoto("s01.jpg", photo);
  storeProfile("s01", {{"localPaths", cloud::Array{"s01.jpg"}}});
  EXPECT_EQ(identify(photo).method, "perceptual");
}

TEST_F(FaceMatchServiceTest, TheOnlineRequestCarriesTheEnrolledListAndThePhotoAndTheKeyOnlyInItsHeader) {
  // A stored embedding or an image URL makes a student enrolled, while hashes alone do not. The
  // instruction checked below therefore lists s01 and s02 but not s03.
  storeProfile("s01", {{"embeddingRefs", cloud::Array{sample(0.1f)}}});
  storeProfile("s02", {{"imageUrls", cloud::Array{"https://x/r.jpg"}}});
  storeProfile("s03", {{"imageHashes", cloud::Array{"ab"}}});  // not enrolled
  useKey();
  optIn();
  model.setHandler([](const HttpRequestRecord&) {
    return modelAnswer("Sure! {\"studentId\": \"s02\", \"confidence\": 0.91} done");
  });
  const QByteArray photo = patternPhoto();
  // The JSON is picked out of the surrounding words. The name stays empty because the answer held
  // none; it is not filled in from the roster.
  EXPECT_EQ(identify(photo), result("s02", std::nullopt, 0.91, "gemini_vision"));

  ASSERT_EQ(model.requests().size(), 1);
  const HttpRequestRecord& request = model.requests().first();
  EXPECT_EQ(request.path, "/v1beta/models/gemini-2.5-flash:generateContent");
  EXPECT_EQ(request.headers.value("x-goog-api-key"), "k-secret-123");
  EXPECT_FALSE(request.query.toString().contains("k-secret-123"));
  const kit::OrderedJson body = *kit::parseJson(request.body);
  EXPECT_EQ(
      body["systemInstruction"]["parts"][0]["text"],
      "Identify which enrolled student best matches the face photo. Reply ONLY as JSON: "
      "{\"studentId\":\"...\",\"studentName\":\"...\",\"confidence\":0.0-1.0} or {\"studentId\":null} if "
      "unsure. Enrolled: s01:Asha, s02:Ravi");
  ASSERT_EQ(body["contents"].size(), 1u);
  EXPECT_EQ(body["contents"][0]["role"], "user");
  EXPECT_EQ(body["contents"][0]["parts"][0]["text"], "Who is this student?");
  EXPECT_EQ(body["contents"][0]["parts"][1]["inlineData"]["mimeType"], "image/jpeg");
  // The photo is sent byte for byte as given, not scaled or encoded again.
  EXPECT_EQ(body["contents"][0]["parts"][1]["inlineData"]["data"], photo.toBase64().toStdString());
  EXPECT_FALSE(body.contains("generationConfig"));

  // An id that is not on the school's roster, a null id and a refused request give no online result: the
  // best offline result (none without models) stands.
  for (const HttpReply& reply :
       {modelAnswer("{\"studentId\":\"s99\",\"studentName\":\"X\"}"), modelAnswer("{\"studentId\":null}"),
        HttpReply{.status = 403, .body = "{\"error\":{\"code\":403}}"}}) {
    // The reply is captured by value because the handler stays installed after the loop, when the
    // list of replies is gone.
    model.setHandler([reply](const HttpRequestRecord&) { return reply; });
    EXPECT_EQ(identify(photo), FaceMatchResult::noMatch());
  }
}

TEST_F(FaceMatchServiceTest, OnlyPrincipalsAndTeacherAdministratorsMayAllowOnlineMatching) {
  const auto actor = [](UserRole role) { return AppUser{.role = role, .schoolId = "s1"}; };
  // A returned value means the change was refused, and nullopt means it was stored.
  EXPECT_TRUE(FaceMatchService::setOnlineMatching(actor(UserRole::teacher), "s1", true).has_value());
  EXPECT_FALSE(FaceMatchService::onlineMatchingEnabled("s1"));
  EXPECT_EQ(FaceMatchService::setOnlineMatching(actor(UserRole::teacherAdmin), "s1", true), std::nullopt);
  EXPECT_TRUE(FaceMatchService::onlineMatchingEnabled("s1"));
  // The setting is kept per school, so opting in s1 leaves s2 off.
  EXPECT_FALSE(FaceMatchService::onlineMatchingEnabled("s2"));
  // Only switching on needs an administrator: the teacher refused above may switch it off.
  EXPECT_EQ(FaceMatchService::setOnlineMatching(actor(UserRole::teacher), "s1", false), std::nullopt);
  EXPECT_FALSE(FaceMatchService::onlineMatchingEnabled("s1"));
  EXPECT_EQ(FaceMatchService::setOnlineMatching(actor(UserRole::principal), "s1", true), std::nullopt);
  EXPECT_TRUE(FaceMatchService::onlineMatchingEnabled("s1"));
}

// The role alone is not enough: a principal of another school, or one placed in no school, is refused.
TEST_F(FaceMatchServiceTest, OnlineMatchingIsAllowedOnlyForTheAdministratorsOwnSchool) {
  const AppUser elsewhere{.role = UserRole::principal, .schoolId = "s2"};
  // The school id matches s1, but it was only filled in by default, so it does not count as
  // belonging to that school.
  const AppUser unplaced{.role = UserRole::teacherAdmin, .schoolId = "s1", .schoolIdDefaulted = true};
  for (const AppUser& actor : {elsewhere, unplaced}) {
    SCOPED_TRACE(actor.schoolId.toStdString());
    EXPECT_TRUE(FaceMatchService::setOnlineMatching(actor, "s1", true).has_value());
    EXPECT_FALSE(FaceMatchService::onlineMatchingEnabled("s1"));
  }
  // The same principal succeeds for s2, which shows that the refusal above came from the school
  // and not the role.
  EXPECT_EQ(FaceMatchService::setOnlineMatching(elsewhere, "s2", true), std::nullopt);
  EXPECT_TRUE(FaceMatchService::onlineMatchingEnabled("s2"));
}

TEST_F(FaceMatchServiceTest, TwoFacesOfOneStudentGiveOneResultFromTheFaceDetectedFirst) {
  storeProfile("s01", {{"embeddingRefs", cloud::Array{sample(1)}}});
  storeProfile("s02", {{"embeddingRefs", cloud::Array{sample(0, 1)}}});
  giveTwoFaces();
  // The first face scores 0.8 for s01 and 0.6 for s02, the second 1.0 for s01. The result keeps
  // 0.8, so the earlier face wins even over a better later score.
  giveEmbedder({row(0.8f, 0.6f), row(1)});
  EXPECT_EQ(group(patternPhoto()), (QList<FaceMatchResult>{result("s01", "Asha", 0.8f, "offline_group")}));
}

TEST_F(FaceMatchServiceTest, AGroupFaceThatCannotBeEmbeddedDropsTheOfflineMatchesAndAsksOnline) {
  storeProfile("s01", {{"embeddingRefs", cloud::Array{sample(1)}}});
  // A local path is enough to be enrolled, even though no such file is written here, so s02
  // appears in the online list.
  storeProfile("s02", {{"localPaths", cloud::Array{"old.jpg"}}});
  useKey();
  optIn();
  giveTwoFaces();
  // The first face alone would match s01 at 1.0. The second run fails, and s01 must then be absent
  // from the result, since a partly read photo is handed over to the online model as a whole.
  giveEmbedder({row(1), std::nullopt});
  model.setHandler([](const HttpRequestRecord&) {
    return modelAnswer("Here: [{\"studentId\":\"s02\",\"studentName\":\"R\"},{\"studentId\":\"s77\"}] ok");
  });
  const QByteArray photo = patternPhoto();
  // The roster's "Ravi" replaces the answer's "R", a missing confidence becomes 0.7, and s77 is
  // dropped because it is not on the roster.
  EXPECT_EQ(group(photo), (QList<FaceMatchResult>{result("s02", "Ravi", 0.7, "gemini_group")}));
  ASSERT_EQ(model.requests().size(), 1);
  const kit::OrderedJson body = *kit::parseJson(model.requests().first().body);
  const std::string instruction = body["systemInstruction"]["parts"][0]["text"];
  EXPECT_TRUE(instruction.starts_with("You are taking class attendance from a single group photo."));
  EXPECT_TRUE(instruction.ends_with("Use [] if you recognise nobody. Enrolled: s01:Asha, s02:Ravi"));
  EXPECT_EQ(body["contents"][0]["parts"][0]["text"],
            "Which enrolled students are present in this class photo?");
  EXPECT_EQ(body["contents"][0]["parts"][1]["inlineData"]["data"], photo.toBase64().toStdString());
}

// The text need not be valid JSON, as the 1.2.3 case shows. A confidence that is not a number
// falls back to 0.7, later objects are ignored, and a null, "null" or empty id gives no result.
TEST(FaceMatchAnswersTest, TheSingleAnswerIsReadByItsFirstMatches) {
  const struct {
    const char* answer;
    std::optional<FaceMatchResult> expected;
  } cases[] = {
      {R"({"studentId":"s07","confidence":"high"})",
       FaceMatchResult{"s07", std::nullopt, 0.7, "gemini_vision"}},
      {R"(x {"studentId" : "s01", "studentName": "Asha", "confidence": 0.93} {"studentId":"s02"})",
       FaceMatchResult{"s01", "Asha", 0.93, "gemini_vision"}},
      {R"({"studentId":"s01","confidence":1.2.3})",
       FaceMatchResult{"s01", std::nullopt, 0.7, "gemini_vision"}},
      {R"({"studentId":null})", std::nullopt},
      {R"({"studentId":"null"})", std::nullopt},
      {R"({"studentId":""})", std::nullopt},
      {"no json at all", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseSingleAnswer(QString::fromUtf8(c.answer)), c.expected) << c.answer;
}

// The first entry for s01 wins, so its confidence is 0.9 and not 0.4. The answer's name is used
// only where the roster's is empty, as for s02. A confidence given as text and a numeric id are
// both accepted, but a bare string in the list is not an entry.
TEST(FaceMatchAnswersTest, TheGroupAnswerTakesEachRosterStudentOnceWithTheRostersName) {
  const QList<RosterEntry> roster{{"s01", "Asha"}, {"s02", ""}, {"7", "Seven"}};
  const auto read = [&](const char* answer) { return parseGroupAnswer(QString::fromUtf8(answer), roster); };
  EXPECT_EQ(read(R"(Present: [{"studentId":"s01","studentName":"A","confidence":0.9},
                  {"studentId":"s01","confidence":0.4}, {"studentId":"s99"}, "s02",
                  {"studentId":"s02","studentName":"Ravi","confidence":"0.55"}, {"studentId":7}] Thanks.)"),
            (QList<FaceMatchResult>{{"s01", "Asha", 0.9, "gemini_group"},
                                    {"s02", "Ravi", 0.55, "gemini_group"},
                                    {"7", "Seven", 0.7, "gemini_group"}}));
  // Reversed brackets, broken JSON and an object outside a list all give an empty result instead
  // of an error.
  for (const char* empty :
       {"[]", "none", "] [", "[{\"studentId\": }]", "{\"studentId\":\"s01\"}", "[{\"studentId\":null}]"})
    EXPECT_TRUE(read(empty).isEmpty()) << empty;
}
