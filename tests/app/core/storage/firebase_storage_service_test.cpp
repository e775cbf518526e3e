/*
 * Drives uploads through the storage service into the fixture's cloud store and looks at three
 * results: the stored bytes, what the returned address serves, and the tracked byte count. An
 * upload passes the path check, then the policy, then the store, and is counted only when the
 * store has taken it. The second half replaces the file selector with a fake to test how a picked
 * image is turned into JPEG bytes.
 */
#include "core/storage/firebase_storage_service.h"

#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/file_selector.h"

#include "storage_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QVariantList>

using lumora::test::await;

namespace {

using lumora::test::kMiB;

const QString kExamPath = QStringLiteral("schools/s1/exams/e1/question_papers/q.pdf");

class FirebaseStorageServiceTest : public lumora::test::StorageFixture {};

TEST_F(FirebaseStorageServiceTest, AnAdmittedUploadIsStoredCountedAndServedByItsAddress) {
  // 2 MiB exactly (2 x 1,048,576), admitted here without any approval.
  const QByteArray photo = bytesOfSize(2'097'152);
  // No content type is given, so the image/jpeg seen below is the default.
  const QString url = await(storage().uploadWithPolicy(photo, QStringLiteral("schools/s1/student_photos/a.jpg")));
  const kit::http::Response got = fetch(url);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, photo);
  EXPECT_EQ(got.contentType, "image/jpeg");
  EXPECT_EQ(policy().getTrackedFirebaseBytes(), 2'097'152);
}

TEST_F(FirebaseStorageServiceTest, ALargeExamFileWaitsForApprovalThenGoesUp) {
  const QByteArray pdf = bytesOfSize(5 * kMiB);
  FirebaseStorageService::UploadOptions options;
  options.contentType = QStringLiteral("application/pdf");
  EXPECT_EQ(deniedMessage([&] { return storage().uploadWithPolicy(pdf, kExamPath, options); }),
            "Large exam file requires admin approval before Firebase upload.");
  EXPECT_EQ(stored(kExamPath), std::nullopt);
  EXPECT_EQ(policy().getTrackedFirebaseBytes(), 0);

  // Approval is a list of paths in the settings. Bytes, path and options stay the same as in the
  // refused call, so the list alone makes the difference.
  settings().put(StoragePolicyService::kApprovedPathsKey, QVariantList{kExamPath});
  const QString url = await(storage().uploadWithPolicy(pdf, kExamPath, options));
  const kit::http::Response got = fetch(url);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, pdf);
  EXPECT_EQ(got.contentType, "application/pdf");
  EXPECT_EQ(policy().getTrackedFirebaseBytes(), 5 * kMiB);
}

TEST_F(FirebaseStorageServiceTest, TheCallersApprovalAdmitsALargeExamFile) {
  FirebaseStorageService::UploadOptions options;
  options.contentType = QStringLiteral("application/pdf");
  // This flag takes the place of an entry in the approved list, which stays unset here.
  options.adminApproved = true;
  await(storage().uploadWithPolicy(bytesOfSize(5 * kMiB), kExamPath, options));
  EXPECT_EQ(stored(kExamPath)->size(), 5 * kMiB);
}

TEST_F(FirebaseStorageServiceTest, UploadsGoOnAboveTheBudget) {
  // Sets the tracked total directly instead of uploading that much. Being over budget is a state
  // the policy reports, not a reason to refuse: the next 1000 bytes are stored and added to the
  // total.
  settings().put(StoragePolicyService::kBytesUploadedKey, QVariant::fromValue<qint64>(600 * kMiB));
  ASSERT_TRUE(policy().isOverBudget());
  await(storage().uploadWithPolicy(bytesOfSize(1000), QStringLiteral("schools/s1/student_photos/a.jpg")));
  EXPECT_EQ(policy().getTrackedFirebaseBytes(), 600 * kMiB + 1000);
}

TEST_F(FirebaseStorageServiceTest, APathWithEmptyOrRelativeSegmentsIsRefusedBeforeThePolicy) {
  // Each path breaks into at least one segment that is empty, "." or "..": a leading or trailing
  // slash gives an empty first or last segment, and a null string is one empty segment. The
  // expected message is that of the path check, which shows that it runs before the policy judges
  // the folder.
  for (const QString path : {QStringLiteral("/schools/s1/student_photos/a.jpg"),
                             QStringLiteral("schools//s1/student_photos/a.jpg"),
                             QStringLiteral("schools/s1/student_photos/../payment_qr/a.png"),
                             QStringLiteral("schools/./student_photos/a.jpg"),
                             QStringLiteral("schools/s1/student_photos/a.jpg/"), QString()}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(deniedMessage([&] { return storage().uploadWithPolicy(bytesOfSize(10), path); }),
              "Invalid storage path: " + path);
  }
  EXPECT_EQ(policy().getTrackedFirebaseBytes(), 0);
}

TEST_F(FirebaseStorageServiceTest, ARefusalOrAFailureOfTheStoreCountsNothing) {
  // A backslash passes the policy; the store refuses it.
  try {
    await(storage().uploadWithPolicy(bytesOfSize(10), QStringLiteral("schools/s1/student_photos/a\\b.jpg")));
    ADD_FAILURE() << "stored a path with a backslash";
  } catch (const cloud::CloudException& e) {
    // The code comes from the store, not from the service's own refusal, so callers have to handle
    // both kinds of exception.
    EXPECT_EQ(e.code(), "invalid-argument");
  }
  cloudApp->faults().setOffline(true);
  try {
    await(storage().uploadWithPolicy(bytesOfSize(10), QStringLiteral("schools/s1/student_photos/a.jpg")));
    ADD_FAILURE() << "uploaded while offline";
  } catch (const cloud::CloudException& e) {
    EXPECT_EQ(e.code(), "unavailable");
  }
  cloudApp->faults().setOffline(false);
  // Neither the refused nor the offline upload may leave bytes in the total, so counting has to
  // follow a successful store call.
  EXPECT_EQ(policy().getTrackedFirebaseBytes(), 0);
  EXPECT_EQ(stored(QStringLiteral("schools/s1/student_photos/a.jpg")), std::nullopt);
}

TEST_F(FirebaseStorageServiceTest, TheBuildersPutPhotosAndExamFilesInTheirFolders) {
  const QByteArray bytes = bytesOfSize(100);
  await(storage().uploadStudentPhoto(bytes, QStringLiteral("s1"), QStringLiteral("st7")));
  await(storage().uploadStaffPhoto(bytes, QStringLiteral("s1"), QStringLiteral("t3")));
  EXPECT_EQ(stored(QStringLiteral("schools/s1/student_photos/st7.jpg")), bytes);
  EXPECT_EQ(stored(QStringLiteral("schools/s1/staff_photos/t3.jpg")), bytes);

  const QString pdfUrl = await(storage().uploadExamDocument(bytes, QStringLiteral("e1"), QStringLiteral("Q 1 (final).pdf"),
                                                            QStringLiteral("question_papers"), QStringLiteral("s1")));
  // Each space and bracket becomes one underscore, while the dot stays: the space before "(" and
  // the "(" itself give the double one.
  EXPECT_EQ(stored(QStringLiteral("schools/s1/exams/e1/question_papers/Q_1__final_.pdf")), bytes);
  EXPECT_EQ(fetch(pdfUrl).contentType, "application/pdf");
  // Only a name ending in ".pdf" exactly is sent as a PDF.
  const QString scanUrl = await(storage().uploadExamDocument(bytes, QStringLiteral("e1"), QStringLiteral("st7_SCAN.PDF"),
                                                             QStringLiteral("answer_sheets"), QStringLiteral("s1")));
  EXPECT_EQ(fetch(scanUrl).contentType, "image/jpeg");
  // Four uploads of 100 bytes each, so the photo and exam builders count like a direct upload.
  EXPECT_EQ(policy().getTrackedFirebaseBytes(), 4 * 100);
}

TEST_F(FirebaseStorageServiceTest, AnIdThatIsNoPlainNameIsRefusedAndNothingIsStored) {
  const QByteArray bytes = bytesOfSize(100);
  EXPECT_EQ(deniedMessage([&] { return storage().uploadStudentPhoto(bytes, "s1", "../x"); }),
            "Invalid storage path: schools/s1/student_photos/../x.jpg");
  // The path check alone would miss some of these. An empty student id would give
  // "student_photos/.jpg" and ".." would give "student_photos/...jpg", neither of which has an
  // empty or relative segment, and "a/b" would just add a folder. The ids therefore have to be
  // checked before the path is put together.
  for (const QString bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                            QStringLiteral("a\\b"), QStringLiteral("c:x")}) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_NE(deniedMessage([&] { return storage().uploadStudentPhoto(bytes, "s1", bad); }), "");
    EXPECT_NE(deniedMessage([&] { return storage().uploadStudentPhoto(bytes, bad, "st1"); }), "");
    EXPECT_NE(deniedMessage([&] { return storage().uploadStaffPhoto(bytes, "s1", bad); }), "");
    EXPECT_NE(deniedMessage([&] { return storage().uploadExamDocument(bytes, bad, "q.pdf", "question_papers", "s1"); }),
              "");
    EXPECT_NE(deniedMessage([&] { return storage().uploadExamDocument(bytes, "e1", "q.pdf", bad, "s1"); }), "");
  }
  // A file name is made safe rather than refused.
  await(storage().uploadExamDocument(bytes, "e1", "../../q.pdf", "question_papers", "s1"));
  // Only the slashes are replaced; the dots stay, but ".._.._q.pdf" is now a single segment and
  // cannot climb out of the folder.
  EXPECT_EQ(stored(QStringLiteral("schools/s1/exams/e1/question_papers/.._.._q.pdf")), bytes);
  // Just the last upload is counted; the refused ones added nothing.
  EXPECT_EQ(policy().getTrackedFirebaseBytes(), 100);
}

TEST_F(FirebaseStorageServiceTest, ReadFileBytesGivesTheWholeFileOrNothing) {
  const QString dir = lumora::test::freshDir(QStringLiteral("read-file"));
  const QString file = QDir(dir).filePath(QStringLiteral("photo.jpg"));
  const QByteArray content = bytesOfSize(300'000);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
  f.close();
  EXPECT_EQ(await(FirebaseStorageService::readFileBytes(file)), content);
  EXPECT_EQ(await(FirebaseStorageService::readFileBytes(QDir(dir).filePath(QStringLiteral("missing.jpg")))),
            std::nullopt);
  // A folder exists but cannot be read as a file, and gives the same result as a missing one.
  EXPECT_EQ(await(FirebaseStorageService::readFileBytes(dir)), std::nullopt);
}

// Answers every open-file request with the path a test sets (none: the user cancelled).
class PickerFake : public engine::FileSelector {
 public:
  std::optional<QString> answer;
  // Kept so that a test can check which filters the service asked for.
  engine::OpenFileOptions lastOptions;
  int requests = 0;

  void openFile(const engine::OpenFileOptions& options, std::function<void(std::optional<QString>)> done) override {
    ++requests;
    lastOptions = options;
    // Answers before openFile returns, so the service must already be able to take the result
    // while it is still making the request.
    done(answer);
  }
  void openFiles(const engine::OpenFileOptions&, std::function<void(QStringList)> done) override { done({}); }
  void selectDirectory(const QString&, const QString&, std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
};

// Puts a fake file selector into a plugin registry of its own and hands that registry to the
// storage service through a provider override.
class PickImageBytesTest : public lumora::test::StorageFixture {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<PickerFake>();
    // Taken before the move: the registry owns the fake from the next line on, and the tests go on
    // steering it through this plain pointer.
    picker = fake.get();
    registry.registrarForPlugin("file_selector").addPlugin(std::move(fake));
    // Comes last, so that the registry already holds the fake whenever the base set-up makes use
    // of the overrides.
    StorageFixture::SetUp();
  }
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }

  // Writes the picture into a fresh folder. The format is given on its own, so it does not depend
  // on the ending of the name.
  QString imageFile(const QString& name, QSize size, const char* format) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255, 0));  // see-through
    const QString file = QDir(lumora::test::freshDir(QStringLiteral("pick"))).filePath(name);
    EXPECT_TRUE(image.save(file, format));
    return file;
  }

  engine::PluginRegistry registry;
  PickerFake* picker = nullptr;
};

TEST_F(PickImageBytesTest, APickedImageComesBackAsJpegAtMost800Wide) {
  picker->answer = imageFile(QStringLiteral("wide.png"), QSize(1600, 1200), "PNG");
  const std::optional<QByteArray> bytes = await(storage().pickImageBytes());
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->startsWith("\xFF\xD8\xFF"));  // JPEG
  const QImage picked = QImage::fromData(*bytes);
  // 1600 is cut to 800 and the height follows in proportion: 1200 x 800 / 1600 = 600.
  EXPECT_EQ(picked.size(), QSize(800, 600));
  // The fill has no red at all, so a high red value can only come from a white background put
  // behind it. The limit is 240 and not 255 because JPEG is lossy.
  EXPECT_GT(qRed(picked.pixel(400, 300)), 240);  // transparent parts are white, not black
  ASSERT_EQ(picker->lastOptions.filters.size(), 1);
  EXPECT_EQ(picker->lastOptions.filters[0].extensions, (QStringList{"png", "jpg", "jpeg"}));

  // Only the width is limited, and a small image is not enlarged.
  picker->answer = imageFile(QStringLiteral("tall.jpg"), QSize(400, 2000), "JPEG");
  // 400 is below the limit of 800, so the size stays, however great the height.
  EXPECT_EQ(QImage::fromData(*await(storage().pickImageBytes())).size(), QSize(400, 2000));
}

TEST_F(PickImageBytesTest, ACancelledPickGivesNothingAndABadFileFails) {
  picker->answer = std::nullopt;
  EXPECT_EQ(await(storage().pickImageBytes()), std::nullopt);

  // The name ends in .png, so the failure has to come from decoding the content, not from the
  // ending.
  const QString notImage = QDir(lumora::test::freshDir(QStringLiteral("pick-bad"))).filePath("photo.png");
  QFile f(notImage);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not an image");
  f.close();
  picker->answer = notImage;
  EXPECT_THROW(await(storage().pickImageBytes()), std::runtime_error);
}

TEST_F(PickImageBytesTest, TheCameraIsNotOnThisPlatform) {
  EXPECT_THROW(await(storage().pickImageBytes(ImageSource::camera)), std::runtime_error);
  // The camera request fails before the file selector is asked, so no dialog opens in its place.
  EXPECT_EQ(picker->requests, 0);
}

// Uses the fixture that registers no fake selector. A missing picker is an error, unlike a
// cancelled pick, which gives nothing.
TEST_F(FirebaseStorageServiceTest, WithoutAPickerThePickFails) {
  EXPECT_THROW(await(storage().pickImageBytes()), std::runtime_error);
}

}  // namespace
