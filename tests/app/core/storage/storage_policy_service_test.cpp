/*
 * Checks StoragePolicyService, which decides whether an upload may go to Firebase and keeps a
 * running count of the bytes uploaded. evaluateUpload is run over a table of verdicts, with the
 * approval passed in as an argument. The other tests work on the settings box, where the byte
 * count and the list of approved paths lie under the service's own keys. recordUpload adds to the
 * count, and the budget state and estimated cost follow from it.
 */
#include "core/storage/storage_policy_service.h"

#include "storage_fixture.h"

#include <gtest/gtest.h>

#include <QVariantList>

namespace {

using lumora::test::kMiB;


class StoragePolicyServiceTest : public lumora::test::BoxesFixture {
 protected:
  StoragePolicyService policy;
};

// One row: the arguments of evaluateUpload and the whole verdict expected. Approval turns a 5 MiB
// exam paper from approval needed into allowed, but it lifts no size limit: the branding and
// template rows pass true and are still refused one byte above 3 MiB.
struct PolicyCase {
  qint64 size;
  const char* contentType;
  const char* path;
  bool approved;
  StoragePolicyResult expected;
};

// fromUtf8 keeps the dash in the CCTV snapshot message intact.
StoragePolicyResult refused(const char* message) { return StoragePolicyResult::blocked(QString::fromUtf8(message)); }

TEST_F(StoragePolicyServiceTest, EveryRuleGivesItsVerdictInOrder) {
  const StoragePolicyResult image = StoragePolicyResult::essentialImage();
  const StoragePolicyResult exam = StoragePolicyResult::examDocument();
  // Size limits are inclusive: a student photo of 2'097'152 bytes passes and one of 2'097'153 is
  // refused, and the other limits are probed with the same one-byte step. Rows that break a rule
  // inside a permitted folder fix the order: a video type in student_photos gets the media
  // message, and cctv_clips/student_photos is refused although a permitted folder follows. An exam
  // paper of exactly 2 MiB needs no approval, one of 5 MiB does, and 10 MiB is the limit even with
  // approval.
  const PolicyCase cases[] = {
      {2'097'152, "image/jpeg", "schools/s1/student_photos/a.jpg", false, image},
      {2'097'153, "image/jpeg", "schools/s1/student_photos/a.jpg", false, refused("Student photo max 2 MB.")},
      {1000, "VIDEO/MP4", "schools/s1/student_photos/a.jpg", false,
       refused("Media type video/mp4 blocked. Store locally on NVR/SSD.")},
      {1000, "audio/mpeg", "schools/s1/exams/e1/question_papers/q.pdf", false,
       refused("Media type audio/mpeg blocked. Store locally on NVR/SSD.")},
      // The extension rule comes before the exam rule, and before the content type.
      {1000, "application/pdf", "schools/s1/exams/e1/question_papers/q.mp4", false,
       refused("Video files (.mp4) are not uploaded to Firebase. Use local storage.")},
      {1000, "image/jpeg", "schools/s1/student_photos/A.TS", false,
       refused("Video files (.ts) are not uploaded to Firebase. Use local storage.")},
      {1000, "image/jpeg", "schools/s1/student_photos/a.mpeg", false,
       refused("Video files (.mpeg) are not uploaded to Firebase. Use local storage.")},
      {1000, "image/jpeg", "schools/s1/chapter_videos/a.jpg", false,
       refused("Continuous CCTV/chapter videos must stay on NVR/SSD/local disk.")},
      {1000, "image/jpeg", "schools/s1/cctv_clips/student_photos/a.jpg", false,
       refused("Continuous CCTV/chapter videos must stay on NVR/SSD/local disk.")},
      {1000, "image/jpeg", "schools/s1/cctv_snapshots/a.jpg", false,
       refused("CCTV snapshots stay on local disk/NVR — not uploaded to Firebase.")},
      {102'400, "image/jpeg", "schools/s1/face_thumbs/a.jpg", false, image},
      {102'401, "image/jpeg", "schools/s1/face_thumbs/a.jpg", false, refused("Face backup max 100 KB.")},
      {10, "image/jpeg", "schools/s1/face_samples/a.jpg", false,
       refused("Raw face samples stay local. Use face_thumbs/ for compressed backup only.")},
      {524'288, "image/png", "ngos/n1/payment_qr/q.png", false, image},
      {524'289, "image/png", "schools/s1/payment_qr/q.png", false, refused("QR image too large.")},
      {2'097'152, "image/jpeg", "schools/s1/staff_photos/t1.jpg", false, image},
      {2'097'153, "image/jpeg", "schools/s1/staff_photos/t1.jpg", false, refused("Staff photo max 2 MB.")},
      {3'145'728, "image/jpeg", "schools/s1/branding/logo.jpg", false, image},
      {3'145'729, "image/jpeg", "schools/s1/branding/logo.jpg", true, refused("Image max 3 MB.")},
      {3'145'728, "image/jpeg", "schools/s1/templates/t1/background.jpg", false, image},
      {3'145'729, "image/jpeg", "schools/s1/templates/t1/background.jpg", true, refused("Image max 3 MB.")},
      {2'097'152, "application/pdf", "schools/s1/exams/e1/question_papers/q.pdf", false, exam},
      {5 * kMiB, "application/pdf", "schools/s1/exams/e1/question_papers/q.pdf", false,
       StoragePolicyResult::approvalNeeded()},
      {5 * kMiB, "application/pdf", "schools/s1/exams/e1/question_papers/q.pdf", true, exam},
      {10 * kMiB, "application/pdf", "schools/s1/exams/e1/question_papers/q.pdf", true, exam},
      {10 * kMiB + 1, "application/pdf", "schools/s1/exams/e1/question_papers/q.pdf", true,
       refused("Exam document max 10 MB.")},
      // Folders are matched in any case; only a folder between separators counts.
      {1000, "image/jpeg", "Schools/S1/STUDENT_PHOTOS/A.JPG", false, image},
      {1000, "image/jpeg", "Student_Photos/a.jpg", false,
       refused("Path not in storage policy whitelist: Student_Photos/a.jpg")},
      {1000, "image/jpeg", "schools/s1/logos/a.jpg", true,
       refused("Path not in storage policy whitelist: schools/s1/logos/a.jpg")},
  };
  for (const PolicyCase& c : cases) {
    // Many rows share a path, so the trace adds the type and the size to tell which row failed.
    SCOPED_TRACE(std::string(c.path) + " " + c.contentType + " " + std::to_string(c.size));
    const StoragePolicyResult verdict = policy.evaluateUpload(c.approved, c.size, c.contentType, c.path);
    EXPECT_EQ(verdict.allowed, c.expected.allowed);
    EXPECT_EQ(verdict.tier, c.expected.tier);
    // The reason is optional; a missing one becomes "(none)", so it cannot pass for an empty
    // reason.
    EXPECT_EQ(verdict.reason.value_or("(none)").toStdString(), c.expected.reason.value_or("(none)").toStdString());
    EXPECT_EQ(verdict.requiresApproval, c.expected.requiresApproval);
  }
}

TEST_F(StoragePolicyServiceTest, TheCountStartsAtNothingAndAddsUp) {
  EXPECT_EQ(policy.getTrackedFirebaseBytes(), 0);
  EXPECT_EQ(policy.estimatedMonthlyCostInr(), 0.0);
  EXPECT_FALSE(policy.isOverBudget());

  // Two uploads of 1'073'741'824 bytes make 2'147'483'648, one more than a signed 32-bit integer
  // holds, which is why the stored kind must be LongLong. At 15.0 for each of the two, the cost is
  // 30.0.
  lumora::test::await(policy.recordUpload(1'073'741'824));
  lumora::test::await(policy.recordUpload(1'073'741'824));
  EXPECT_EQ(policy.getTrackedFirebaseBytes(), 2'147'483'648);
  EXPECT_EQ(settings().get(StoragePolicyService::kBytesUploadedKey).typeId(), QMetaType::LongLong);
  EXPECT_DOUBLE_EQ(policy.estimatedMonthlyCostInr(), 30.0);
  EXPECT_TRUE(policy.isOverBudget());
}

TEST_F(StoragePolicyServiceTest, TheBudgetIsExceededOnlyAboveItsLastByte) {
  // This is the budget itself, 500 × 1'048'576 bytes, and does not yet count as over; the single
  // byte recorded next tips it.
  settings().put(StoragePolicyService::kBytesUploadedKey, QVariant::fromValue<qint64>(524'288'000));
  EXPECT_FALSE(policy.isOverBudget());
  lumora::test::await(policy.recordUpload(1));
  EXPECT_TRUE(policy.isOverBudget());
}

TEST_F(StoragePolicyServiceTest, AnUnreadableCountIsNothingAndIsReplacedByTheNextUpload) {
  // A text in place of the number reads as 0, so the next upload gives 0 + 500 and overwrites the
  // text.
  settings().put(StoragePolicyService::kBytesUploadedKey, QStringLiteral("lots"));
  EXPECT_EQ(policy.getTrackedFirebaseBytes(), 0);
  EXPECT_FALSE(policy.isOverBudget());
  lumora::test::await(policy.recordUpload(500));
  EXPECT_EQ(policy.getTrackedFirebaseBytes(), 500);
}

TEST_F(StoragePolicyServiceTest, ApprovalNeedsTheExactPathInAStoredList) {
  const QString path = QStringLiteral("schools/s1/exams/e1/question_papers/q.pdf");
  EXPECT_FALSE(policy.hasAdminApproval(path));
  // The number 7 among the paths must not stop the search before it reaches the last element. The
  // comparison takes the whole path and respects case, unlike the folder rules of evaluateUpload,
  // so neither the upper-case path nor the parent folder is approved.
  settings().put(StoragePolicyService::kApprovedPathsKey, QVariantList{QStringLiteral("other.pdf"), 7, path});
  EXPECT_TRUE(policy.hasAdminApproval(path));
  EXPECT_FALSE(policy.hasAdminApproval(path.toUpper()));
  EXPECT_FALSE(policy.hasAdminApproval(QStringLiteral("schools/s1/exams/e1/question_papers")));
  settings().put(StoragePolicyService::kApprovedPathsKey, path);  // a text, not a list
  EXPECT_FALSE(policy.hasAdminApproval(path));
}

TEST_F(StoragePolicyServiceTest, WithTheSettingsBoxClosedNothingIsCountedOrApproved) {
  // Reading and writing differ once the box is closed: reads give 0 and no approval, while
  // recordUpload throws StoreError, which its callers have to expect.
  kit::BoxStore::instance().closeAll();
  EXPECT_EQ(policy.getTrackedFirebaseBytes(), 0);
  EXPECT_FALSE(policy.hasAdminApproval(QStringLiteral("a")));
  EXPECT_THROW(lumora::test::await(policy.recordUpload(1)), kit::StoreError);
}

}  // namespace
