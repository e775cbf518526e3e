/*
 * Takes the student and staff photo services through their three ways in: the bytes of one photo,
 * a zip archive whose file names say whose photo it is, and a list of web addresses by person. A
 * test first stores the people in the test server's Firestore and, for archives, sets the path the
 * fake file picker will answer with. It then checks both ends of the result, the stored file and
 * the "photoUrl" on the record. The bulk calls return a pair of counts, placed and failed, so one
 * bad entry does not stop the others.
 */
#include "core/people/staff_photo_upload_service.h"
#include "core/people/student_photo_upload_service.h"

#include "app/core/storage/storage_fixture.h"
#include "cloud/firestore.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"

#include "support/fake_file_selector.h"
#include "support/raw_zip.h"
#include "support/test_util.h"
#include "support/zip_builder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using lumora::test::await;
using lumora::test::ZipItem;

// The photo services signed in through the session, with a file picker that hands over the archive a
// test writes.
class StudentPhotoUploadTest : public lumora::test::StorageFixture {
 protected:
  // The base SetUp comes first because the sign-in reads from its container. The account belongs
  // to "s1", the school the tests upload to.
  void SetUp() override {
    StorageFixture::SetUp();
    addAccount("photos@school.in", "secret1", "principal", "s1");
    ASSERT_EQ(await(container->read(authSessionProvider).signIn("photos@school.in", "secret1")), std::nullopt);
  }
  std::vector<kit::Override> extraOverrides() override {
    auto owned = std::make_unique<lumora::test::FakeFileSelector>();
    // The plugin registry takes ownership of the selector on the next line, so a plain pointer is
    // kept beforehand to let tests set its answer.
    picker = owned.get();
    registry.registrarForPlugin("file_selector").addPlugin(std::move(owned));
    std::vector<kit::Override> out;
    out.push_back(appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry)));
    return out;
  }
  StudentPhotoUploadService& photos() { return read(studentPhotoUploadServiceProvider); }
  StaffPhotoUploadService& staffPhotos() { return read(staffPhotoUploadServiceProvider); }

  // Roll and admission number are what archive file names are matched against. No "photoUrl" is
  // stored, so photoOf gives an empty string until a service sets one.
  void addStudent(const QString& id, const QString& roll, const QString& admission, const QString& className) {
    const cloud::Map student{{"name", "Student " + id},
                             {"className", className},
                             {"rollNumber", roll},
                             {"admissionNumber", admission},
                             {"studentIdCode", "SCH2026-08-" + id},
                             {"createdAt", cloud::Timestamp::fromMicros(1'700'000'000'000'000)}};
    await(cloudApp->serverFirestore().doc("schools/s1/students/" + id).set(student));
  }
  QString photoOf(const QString& id) {
    return await(cloudApp->serverFirestore().doc("schools/s1/students/" + id).get()).data().value("photoUrl").toString();
  }
  // The next pick hands over an archive of `items`.
  void pickArchive(const QList<ZipItem>& items) {
    const QString path = QDir(lumora::test::freshDir("photo-archive")).filePath("photos.zip");
    lumora::test::writeZip(path, items);
    picker->answer = path;
  }
  // Writes the bytes exactly as given, for an archive whose headers do not agree with its data.
  void pickRawArchive(const QByteArray& bytes) {
    const QString path = QDir(lumora::test::freshDir("photo-archive")).filePath("photos.zip");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    picker->answer = path;
  }

  engine::PluginRegistry registry;
  // Borrowed from the registry, and null until extraOverrides has run.
  lumora::test::FakeFileSelector* picker = nullptr;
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
  // The returned address must lead to the same bytes, not merely look right.
  EXPECT_EQ(fetch(url).body, bytes);
  const cloud::Map after = await(cloudApp->serverFirestore().doc("schools/s1/students/st-1").get()).data();
  EXPECT_EQ(after.value("photoUrl").toString(), url);
  // The photo's address is added to the record; replacing the document would have lost the name
  // and the QR payload.
  EXPECT_EQ(after.value("name").toString(), "Riya");
  EXPECT_EQ(after.value("qrPayload").toString(), "SCH2025-08-0001");
}

TEST_F(StudentPhotoUploadTest, AStudentNotInTheSchoolFailsBeforeAnythingIsStored) {
  const QByteArray bytes = bytesOfSize(10);
  EXPECT_THROW(await(photos().uploadSinglePhoto(bytes, "s1", "ghost")), std::runtime_error);
  EXPECT_EQ(stored("schools/s1/student_photos/ghost.jpg"), std::nullopt);
  // The failed upload must not create a record that holds nothing but a photo address.
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("schools/s1/students/ghost").get()).exists());
  EXPECT_THROW(await(staffPhotos().uploadSinglePhoto(bytes, "s1", "ghost")), std::runtime_error);
  EXPECT_EQ(stored("schools/s1/staff_photos/ghost.jpg"), std::nullopt);
}

TEST_F(StudentPhotoUploadTest, ArchivePhotosGoToTheStudentsTheirNamesMatch) {
  // "a" and "b" share roll 12 in different classes. A file name cannot tell them apart, so the
  // first one gets the photo.
  addStudent("a", "12", "ADM1", "Class_8");
  addStudent("b", "12", "ADM2", "Class_9");
  addStudent("c", "3", "Adm7", "Class_8");
  addStudent("d", "4", "ADM4", "Class_8");
  addStudent("e", "5", "ADM5", "Class_8");
  const QByteArray jpeg = bytesOfSize(400);
  // Folder, extension and case do not count in the match: "sub/12.JPG" is roll 12, and " adm7
  // .PNG" finds admission number "Adm7" once its spaces are trimmed. "4.gif" names a real roll but
  // is passed over for its type, so it neither replaces the WebP nor counts as a failure.
  pickArchive({{"sub/", {}, ZipItem::Kind::Directory},
               {"sub/12.JPG", jpeg},
               {" adm7 .PNG", bytesOfSize(300)},
               {"4.webp", bytesOfSize(200)},
               {"5.jpg", bytesOfSize(3 * lumora::test::kMiB)},
               {"4.gif", bytesOfSize(100)},
               {"notes.txt", "hello"},
               {"99.jpeg", bytesOfSize(100)}});
  const PhotoUploadResult result = await(photos().bulkUploadZip("s1"));
  // 12 and adm7 and 4.webp placed; the 3 MB photo and the one matching nobody failed; the folder, GIF and
  // text file counted nowhere.
  EXPECT_EQ(result, (PhotoUploadResult{3, 2}));
  EXPECT_EQ(stored("schools/s1/student_photos/a.jpg"), jpeg);
  EXPECT_FALSE(photoOf("a").isEmpty());
  EXPECT_TRUE(photoOf("b").isEmpty()) << "the second roll 12 keeps its photo";
  EXPECT_FALSE(photoOf("c").isEmpty());
  EXPECT_EQ(fetch(photoOf("d")).contentType, "image/jpeg") << "a WebP is stored under the .jpg name";
  EXPECT_TRUE(photoOf("e").isEmpty());
  // The photo that is too large is refused before it is stored, not removed afterwards.
  EXPECT_EQ(stored("schools/s1/student_photos/e.jpg"), std::nullopt);

  // No answer stands for a picker closed without a choice, which gives zero counts and no
  // exception.
  picker->answer.reset();
  EXPECT_EQ(await(photos().bulkUploadZip("s1")), (PhotoUploadResult{0, 0}));
}

TEST_F(StudentPhotoUploadTest, AnArchiveDeclaringMoreThanTheLimitIsRefusedUnread) {
  addStudent("a", "12", "ADM1", "Class_8");
  lumora::test::RawZipEntry huge;
  huge.name = "12.jpg";
  huge.data = bytesOfSize(100);
  // The header claims 1 GiB (2 to the power 30) over 100 bytes of data. The refusal can therefore
  // come just from the declared size, before anything is unpacked.
  huge.declaredSize = 1ll << 30;
  pickRawArchive(lumora::test::rawZip({huge}));
  // A plain try block, because the message is checked as well: it has to name the limit.
  // ADD_FAILURE catches the case where nothing is thrown.
  try {
    await(photos().bulkUploadZip("s1"));
    ADD_FAILURE() << "the archive was read";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("512 MB")) << e.what();
  }
  EXPECT_EQ(stored("schools/s1/student_photos/a.jpg"), std::nullopt);
}

TEST_F(StudentPhotoUploadTest, SheetAddressesAreWrittenOnlyWhenTheyAreWebAddresses) {
  addStudent("a", "1", "ADM1", "Class_8");
  addStudent("b", "2", "ADM2", "Class_8");
  addStudent("c", "3", "ADM3", "Class_8");
  // One of four succeeds: the ftp address and the Windows path are not web addresses, and
  // "deleted" has a good address but no record, which must not be created for it.
  const PhotoUploadResult result = await(photos().mapPhotosFromUrls({{"a", "https://photos.example.in/a.jpg"},
                                                                     {"b", "ftp://h/x.jpg"},
                                                                     {"c", "C:\\photo.jpg"},
                                                                     {"deleted", "https://photos.example.in/d.jpg"}},
                                                                    "s1"));
  EXPECT_EQ(result, (PhotoUploadResult{1, 3}));
  EXPECT_EQ(photoOf("a"), "https://photos.example.in/a.jpg");
  EXPECT_TRUE(photoOf("b").isEmpty());
  EXPECT_TRUE(photoOf("c").isEmpty());
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("schools/s1/students/deleted").get()).exists());
}

TEST_F(StudentPhotoUploadTest, StaffPhotosFollowTheMembersTheirNamesOrAddressesGive) {
  // Records written before the school was stored on them: the route still writes them in its school.
  const auto addMember = [this](const QString& id, const QString& employeeId, const QString& mobile) {
    const cloud::Map member{{"name", "Meena " + id}, {"employeeId", employeeId}, {"mobile", mobile}, {"type", "teacher"}};
    await(cloudApp->serverFirestore().doc("schools/s1/staff/" + id).set(member));
  };
  addMember("m1", "T1", "+91 98765-43210");
  addMember("m2", "T2", "9000000002");
  const QByteArray jpeg = bytesOfSize(500);
  // The file name matches m1 although the stored mobile has a country code, a space and a dash.
  // "nobody" fits no member and is the one failure.
  pickArchive({{"9876543210.JPG", jpeg}, {"nobody.jpg", bytesOfSize(10)}});
  EXPECT_EQ(await(staffPhotos().bulkUploadZip("s1")), (StaffPhotoUploadResult{1, 1}));
  EXPECT_EQ(stored("schools/s1/staff_photos/m1.jpg"), jpeg);

  // Two different failures: an address that is not http for a known member, and a good address for
  // an unknown one.
  EXPECT_EQ(await(staffPhotos().mapPhotosFromUrls({{"m2", "ftp://h/x.jpg"}, {"gone", "https://h/g.jpg"}}, "s1")),
            (StaffPhotoUploadResult{0, 2}));
  EXPECT_EQ(await(staffPhotos().mapPhotosFromUrls({{"m2", "https://photos.example.in/m2.jpg"}}, "s1")),
            (StaffPhotoUploadResult{1, 0}));
  EXPECT_EQ(await(cloudApp->serverFirestore().doc("schools/s1/staff/m2").get()).data().value("photoUrl").toString(),
            "https://photos.example.in/m2.jpg");
}

// The match is an index into the staff list. Keys arrive in lower case and still find "T1" and
// "SCHSTF20260001". Part of a mobile is enough if it is the end of it: "43210" fits and "12345"
// does not.
TEST(StaffPhotoMatchTest, AFileNameMatchesByEmployeeIdCodeOrTheEndOfTheMobile) {
  StaffProfile meena;
  meena.employeeId = "T1";
  meena.staffIdCode = "SCHSTF20260001";
  meena.mobile = "+91 98765-43210";
  StaffProfile ravi;
  ravi.employeeId = "T2";
  // An empty mobile must match nothing. Since any text ends with an empty string, a careless
  // comparison would hand "x" and "12345" to this member.
  ravi.mobile = "";
  const QList<StaffProfile> staff{meena, ravi};
  struct Case {
    const char* key;
    std::optional<qsizetype> match;
  };
  const Case cases[] = {{"t1", 0}, {"schstf20260001", 0}, {"t2", 1}, {"9876543210", 0},
                        {"43210", 0}, {"meena", std::nullopt}, {"x", std::nullopt}, {"12345", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(StaffPhotoUploadService::_matchStaff(staff, c.key), c.match) << c.key;
}

}  // namespace
