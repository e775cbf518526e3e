// The clip record of a security event: one file per alert under its camera's clips folder, replaced
// by a later registration, and refused for ids that would leave the folder.
#include "app/core/storage/storage_fixture.h"

#include "features/campus_management/data/services/cctv_local_storage_service.h"
#include "kit/clock.h"
#include "kit/paths.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using namespace lumora::test;

class CctvClipRecords : public StorageFixture {
 protected:
  CctvLocalStorageService& clips() { return read(cctvLocalStorageServiceProvider); }
  // A file that cannot be opened reads as empty bytes, so a missing record shows up as a failed
  // comparison.
  static QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(CctvClipRecords, OneFilePerAlertHoldingTheLatestRegistration) {
  // The name takes the real time in microseconds, before the clock is faked, so the folder is new
  // even if an earlier run left its own behind.
  const QString camera = "cam-" + QString::number(kit::Clock::instance().nowMicros());
  const QString folder = QDir(kit::documentsFolder()).filePath("TESSARO_CCTV/" + camera + "/clips");
  ASSERT_FALSE(QDir(folder).exists());
  // From here time moves only when the test advances it, which makes the stamp in the record
  // predictable.
  kit::ScopedFakeClock fake;
  const QString path = await(clips().registerLocalClipPath("a1", camera));
  EXPECT_EQ(path, folder + "/a1.clip.json");
  const QByteArray firstTime = contents(path);
  // The second registration gets a later stamp, so a record that was kept instead of replaced
  // would show.
  fake.clock.advance(std::chrono::milliseconds(1500));
  EXPECT_EQ(await(clips().registerLocalClipPath("a1", camera)), path);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"a1.clip.json"}));
  // The clock has not moved since the second registration, so reading it now gives exactly the
  // stamp that was written.
  const QString at = kit::LocalDateTime::now().toIso8601();
  // The whole text is compared, which fixes the order of the keys and the absence of spaces as
  // well as the values.
  EXPECT_EQ(contents(path), "{\"alertId\":\"a1\",\"note\":\"Clip stored on NVR/local recorder. Not uploaded to "
                            "Firebase.\",\"expectedDurationSec\":15,\"registeredAt\":\"" +
                                at.toUtf8() + "\"}");
  EXPECT_NE(contents(path), firstTime);
}

TEST_F(CctvClipRecords, IdsThatLeaveTheFolderAreRefused) {
  // A camera id must be a single folder name: one climbs out, one is empty and one would add a
  // level.
  for (const char* camera : {"../x", "", "a/b"})
    EXPECT_THROW(await(clips().registerLocalClipPath("a1", camera)), std::invalid_argument) << camera;
  // The backslash and the colon are refused too, as Windows gives both a meaning in paths.
  for (const char* alert : {"", ".", "..", "../a", "a\\b", "c:d"})
    EXPECT_THROW(await(clips().registerLocalClipPath(alert, "gate")), std::invalid_argument) << alert;
  EXPECT_FALSE(QDir(QDir(kit::documentsFolder()).filePath("TESSARO_CCTV/x")).exists());
}

}  // namespace
