/*
 * Checks how a face sample is stored in a student's profile and read back. A photo given to
 * addSample is cropped to its main face if one is detected, embedded by a scripted model, and kept
 * as a text of numbers in the embeddingRefs list. The tests then look at the raw document, at
 * getProfile and at the vectors parsed by embeddingsOf, and also cover refusals, simultaneous
 * samples and the live watch. An embedder has to be given first, as enrolment is refused without
 * one.
 */
#include "features/face_recognition/data/face_enrollment_service.h"

#include "core/admin/domain/state_error.h"

#include "support/started_task.h"

#include "face_match_device.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace face_match_test;

class FaceEnrollmentServiceTest : public FaceMatchDevice {
 protected:
  // The message of addSample's refusal, or none when it stored the sample.
  std::optional<QString> refusalOf(const QByteArray& photo, const QString& studentId) {
    // Just StateError counts as a refusal; another exception passes through and fails the test.
    try {
      await(enrollment().addSample(photo, "s1", studentId));
    } catch (const StateError& e) {
      return e.message();
    }
    return std::nullopt;
  }
};

}  // namespace

TEST_F(FaceEnrollmentServiceTest, TheFirstSampleCreatesTheProfileWithOneEmbeddingAndNoPhoto) {
  giveEmbedder({row(3, 4)});
  const FaceProfile profile = await(enrollment().addSample(patternPhoto(), "s1", "st1"));

  const cloud::DocumentSnapshot doc = profileDoc("st1");
  ASSERT_TRUE(doc.exists());
  const DocumentReader stored(doc.data());
  EXPECT_EQ(stored.text("studentId"), "st1");
  EXPECT_EQ(stored.text("schoolId"), "s1");
  EXPECT_EQ(stored.text("storagePolicy"), "embedding_only_no_image");
  EXPECT_TRUE(stored.timestamp("updatedAt").has_value());  // the server's time, resolved
  const QStringList refs = stored.textList("embeddingRefs");
  ASSERT_EQ(refs.size(), 1);
  EXPECT_TRUE(refs[0].startsWith("[0.6,0.8,0,0,")) << refs[0].left(40).toStdString();
  EXPECT_EQ(profile.embeddingRefs, refs);
  EXPECT_EQ(await(enrollment().getProfile("s1", "st1")), profile);

  // Read back at the stored length: 256 numbers of unit length.
  const auto vectors = FaceEnrollmentService::embeddingsOf(profile);
  ASSERT_EQ(vectors.size(), 1u);
  ASSERT_EQ(vectors[0].size(), 256u);
  EXPECT_FLOAT_EQ(static_cast<float>(vectors[0][0]), 0.6f);
  EXPECT_FLOAT_EQ(static_cast<float>(vectors[0][1]), 0.8f);
}

TEST_F(FaceEnrollmentServiceTest, ASampleJoinsWhatEarlierDataKeptAndTheSixthIsRefused) {
  giveEmbedder({row(1)});
  // Four texts plus the new one make five, the limit. The localPaths key has to survive the added
  // sample unchanged.
  storeProfile("st1", {{"localPaths", cloud::Array{"old.jpg"}},
                       {"embeddingRefs", cloud::Array{"[1]", "[1]", "[1]", "[1]"}}});
  EXPECT_EQ(await(enrollment().addSample(patternPhoto(), "s1", "st1")).embeddingRefs.size(), 5);
  EXPECT_EQ(DocumentReader(profileDoc("st1").data()).textList("localPaths"), QStringList{"old.jpg"});

  // An unchanged update time shows that the refusal came without a write, even one that put back
  // the same list.
  const auto before = profileDoc("st1").updateTime();
  EXPECT_EQ(refusalOf(patternPhoto(), "st1"), "Maximum 5 face samples reached.");
  EXPECT_EQ(profileDoc("st1").updateTime(), before);
  EXPECT_EQ(DocumentReader(profileDoc("st1").data()).textList("embeddingRefs").size(), 5);
}

TEST_F(FaceEnrollmentServiceTest, WithoutTheEmbeddingModelEnrolmentIsRefusedAndNothingWritten) {
  EXPECT_EQ(refusalOf(patternPhoto(), "st1"),
            "Face model not installed — cannot enroll. Add assets/models/mobilefacenet.onnx to enable "
            "embedding-only enrollment.");
  EXPECT_FALSE(profileDoc("st1").exists());
}

TEST_F(FaceEnrollmentServiceTest, TwoSamplesStoredAtOnceAreBothKept) {
  giveEmbedder({row(1), row(0, 1)});
  await(enrollment().addSample(patternPhoto(), "s1", "st0"));  // the model is loaded once, before
  // Every call to the database waits a little, so both read the profile before either writes.
  cloudApp->faults().setDelay(std::chrono::milliseconds(5));
  StartedTask<FaceProfile> one(enrollment().addSample(patternPhoto(), "s1", "st1"));
  StartedTask<FaceProfile> two(enrollment().addSample(patternPhoto(1), "s1", "st1"));
  ASSERT_TRUE(one.finish());
  ASSERT_TRUE(two.finish());
  cloudApp->faults().setDelay(std::chrono::milliseconds(0));
  EXPECT_NO_THROW(one.result());
  EXPECT_NO_THROW(two.result());
  // Both samples start from an absent profile, so a write that simply replaced the list would
  // leave one entry here.
  EXPECT_EQ(DocumentReader(profileDoc("st1").data()).textList("embeddingRefs").size(), 2);
}

TEST_F(FaceEnrollmentServiceTest, TheDominantFaceIsEmbeddedAndTheWholePhotoOnlyWithoutOne) {
  const std::shared_ptr<RowsModel> embedderModel = giveEmbedder({row(1)});
  // A white square on black: the face box covers it, so its crop is mostly white.
  const QByteArray photo = encodedPhoto(paintedImage(256, 256, [](int x, int y) {
    return x >= 64 && x < 192 && y >= 64 && y < 192 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
  }));
  giveDetector(ScriptedFaces().face(2 * (8 * 16 + 8), 3.0f, 40));
  await(enrollment().addSample(photo, "s1", "st1"));
  ASSERT_EQ(embedderModel->received.size(), 1u);
  const std::vector<float>& input = embedderModel->received[0].values;
  // Starting from 0.0 keeps the sum in double; an integer start would truncate at each step. A
  // quarter of the photo is white (128 x 128 of 256 x 256), so all of it would average about (0.25
  // - 0.75) x 0.996 = -0.5, and a mean above 0 needs a crop more than half white.
  const double mean = std::accumulate(input.begin(), input.end(), 0.0) / static_cast<double>(input.size());
  // The whole photo would average well below 0 (mostly black, (0 - 127.5) / 128).
  EXPECT_GT(mean, 0.0);
}

TEST(FaceProfileTest, EmbeddingTextsThatAreNotListsOfNumbersAreSkipped) {
  const FaceProfile profile{.studentId = "st1",
                            .schoolId = "s1",
                            .imageUrls = {"https://x/y.jpg"},
                            .embeddingRefs = {"[]", "not json", "[1, \"a\"]", "{\"a\":1}", "[0.5,-2]"}};
  // Of the five texts just the last gives a vector; the empty list is dropped as well, so it adds
  // no vector without numbers.
  EXPECT_EQ(FaceEnrollmentService::embeddingsOf(profile), (std::vector<std::vector<double>>{{0.5, -2}}));
  // Only what a JSON reader takes as a list of numbers counts, however it is spaced.
  const QStringList refs{
      " [ 1 , -0.5e-1 ]\n", "[1E2]", "[01]", "[1,]", "[NaN]", "[inf]", "[+1]", "[1.]", "[1] x", "[[1]]",
      "[1,null]",           "[ ]"};
  // Two of the twelve pass: the first, where -0.5e-1 is -0.05, and 1E2, which is 100. Forms such
  // as 01, 1., +1, NaN and inf are not JSON numbers, though C's strtod accepts them.
  EXPECT_EQ(embeddingsOfRefs(refs), (std::vector<std::vector<double>>{{1, -0.05}, {100}}));
  EXPECT_FALSE(profile.canAddMore());  // the limit counts the texts, readable or not

  const FaceProfile photosOnly{.studentId = "st2", .schoolId = "s1", .imageUrls = {"https://x/y.jpg"}};
  // Photo addresses alone count as enrolment, yet they give no vector to match against.
  EXPECT_TRUE(photosOnly.isEnrolled());
  EXPECT_TRUE(FaceEnrollmentService::embeddingsOf(photosOnly).empty());
  EXPECT_FALSE(FaceProfile{}.isEnrolled());
}

TEST_F(FaceEnrollmentServiceTest, AListKeyOfAnotherKindFailsTheReadAndTheWatchSaysSo) {
  storeProfile("st1", {{"localPaths", "one.jpg"}});
  EXPECT_THROW(await(enrollment().getProfile("s1", "st1")), std::exception);
  // A missing profile is an ordinary empty result, unlike the malformed one above, which throws.
  EXPECT_EQ(await(enrollment().getProfile("s1", "nobody")), std::nullopt);
  EXPECT_THROW(await(enrollment().getProfile("s1", "../st1")), std::invalid_argument);

  // Declared before the subscription so that it outlives it, as the listener adds to this list by
  // reference.
  std::vector<FaceProfileFeed> feeds;
  kit::BroadcastStream<FaceProfileFeed> stream = enrollment().watchProfile("s1", "st2");
  kit::Subscription sub = stream.listen([&](const FaceProfileFeed& f) { feeds.push_back(f); });
  ASSERT_TRUE(spinUntil([&] { return !feeds.empty(); }));
  EXPECT_FALSE(feeds[0].profile.has_value());
  EXPECT_FALSE(feeds[0].error.has_value());
  storeProfile("st2", {{"embeddingRefs", cloud::Array{"[1]"}}});
  ASSERT_TRUE(spinUntil([&] { return feeds.size() >= 2; }));
  ASSERT_TRUE(feeds.back().profile.has_value());
  EXPECT_EQ(feeds.back().profile->embeddingRefs, QStringList{"[1]"});
  // A number where a list belongs reaches the listener as a feed with its error set, so a watcher
  // has to look at that field.
  storeProfile("st2", {{"embeddingRefs", 3}});
  ASSERT_TRUE(spinUntil([&] { return feeds.back().error.has_value(); }));
}
