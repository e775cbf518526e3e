#include "core/people/student_photo_upload_service.h"

#include "app/core/storage/storage_fixture.h"
#include "cloud/firestore.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

class StudentPhotoUploadTest : public lumora::test::StorageFixture {
 protected:
  StudentPhotoUploadService& photos() { return read(studentPhotoUploadServiceProvider); }
};

TEST_F(StudentPhotoUploadTest, ThePhotoIsStoredUnderTheStudentAndNamedOnTheRecord) {
  const cloud::Map student{{"name", "Riya"},
                           {"className", "Class_8"},
                           {"qrPayload", "SCH2025-08-0001"},
                           {"createdAt", cloud::Timestamp::fromMicros(1'700'000'000'000'000)}};
  await(cloudApp->serverFirestore().doc("schools/s1/students/st-1").set(student));
  const QByteArray bytes = bytesOfSize(300);
  const QString url = await(photos().uploadSinglePhoto(bytes, "s1", "st-1"));
  EXPECT_EQ(stored("schools/s1/student_photos/st-1.jpg"), bytes);
  EXPECT_EQ(fetch(url).body, bytes);
  const cloud::Map after = await(cloudApp->serverFirestore().doc("schools/s1/students/st-1").get()).data();
  EXPECT_EQ(after.value("photoUrl").toString(), url);
  EXPECT_EQ(after.value("name").toString(), "Riya");
  EXPECT_EQ(after.value("qrPayload").toString(), "SCH2025-08-0001");
}

TEST_F(StudentPhotoUploadTest, AStudentNotInTheSchoolFailsAfterTheUpload) {
  const QByteArray bytes = bytesOfSize(10);
  EXPECT_THROW(await(photos().uploadSinglePhoto(bytes, "s1", "ghost")), std::runtime_error);
  EXPECT_EQ(stored("schools/s1/student_photos/ghost.jpg"), bytes);
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("schools/s1/students/ghost").get()).exists());
  // A refused upload reaches the caller and writes nothing.
  EXPECT_THROW(await(photos().uploadSinglePhoto(bytes, "s1", "../x")), StorageUploadDenied);
}

}  // namespace
