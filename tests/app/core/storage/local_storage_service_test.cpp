/*
 * Checks where the local storage service keeps its folders, how it measures them and how sizes are
 * shown. The tests work on real folders below the documents folder, so the fixture removes them
 * before and after each test and puts the environment back. Folder getters create what they
 * return, except for the content folder, which is only searched for: first in the documents
 * folder, then in the user profile.
 */
#include "core/storage/local_storage_service.h"
#include "core/storage/local_storage_usage.h"
#include "kit/paths.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

using lumora::test::await;

// The documents folder outlives one test: each starts without the program's folders, and with
// USERPROFILE unset unless it sets it.
class LocalStorageServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_profile = qgetenv("USERPROFILE");
    // qgetenv gives an empty array both for an unset and for an empty variable, so whether it was
    // set is kept separately; TearDown needs this to restore the right one of the two.
    m_hadProfile = qEnvironmentVariableIsSet("USERPROFILE");
    qunsetenv("USERPROFILE");
    clearFolders();
  }
  void TearDown() override {
    clearFolders();
    if (m_hadProfile) qputenv("USERPROFILE", m_profile);
    else qunsetenv("USERPROFILE");
  }
  static void clearFolders() {
    for (const char* name : {"TESSARO_CCTV", "TESSARO_FACE", "TESSARO_DOCUMENTS", "TESSARO_CONTENT"})
      QDir(docs(name)).removeRecursively();
  }
  static QString docs(const QString& relative) { return QDir(kit::documentsFolder()).filePath(relative); }
  // Makes the parent folders too. The ASSERT leaves just this helper when the file cannot be
  // opened; the calling test is marked as failed but goes on.
  static void writeFile(const QString& path, qint64 size) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QByteArray(static_cast<qsizetype>(size), 'x'));
  }

  LocalStorageService m_service;
  QByteArray m_profile;
  bool m_hadProfile = false;
};

// The unit is chosen from the byte count before rounding, so values just below a limit keep the
// smaller unit: 1,048,575 / 1024 is 1023.999 and shows as "1024.0 KB", not "1.0 MB". Bytes have no
// decimals, KB and MB have one, GB has two: 5,905,580,032 / 1,073,741,824 is 5.5 and shows as
// "5.50 GB".
TEST(LocalStorageUsageFormat, SizesCountOneKilobyteAs1024Bytes) {
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1'023, "1023 B"},
      {1'024, "1.0 KB"},
      {1'535, "1.5 KB"},
      {1'048'575, "1024.0 KB"},
      {1'048'576, "1.0 MB"},
      {1'073'741'823, "1024.0 MB"},
      {1'073'741'824, "1.00 GB"},
      {5'905'580'032, "5.50 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalStorageUsage::formatBytes(c.bytes), c.text) << c.bytes;
}

TEST_F(LocalStorageServiceTest, FoldersAreMadeWithTheirParentsUnderTheDocumentsFolder) {
  EXPECT_EQ(await(m_service.cctvRoot()), docs("TESSARO_CCTV"));
  // Removes the root that the call above has just made, so that the next call has to create every
  // level by itself.
  QDir(docs("TESSARO_CCTV")).removeRecursively();
  const QString clips = await(m_service.cctvClipsDir("gate-cam"));
  EXPECT_EQ(clips, docs("TESSARO_CCTV/gate-cam/clips"));
  EXPECT_TRUE(QFileInfo(clips).isDir());
  EXPECT_EQ(await(m_service.faceEmbeddingsDir()), docs("TESSARO_FACE/school_001/embeddings"));
  EXPECT_EQ(await(m_service.documentsRoot()), docs("TESSARO_DOCUMENTS/school_001"));
  EXPECT_TRUE(QFileInfo(docs("TESSARO_FACE/school_001/embeddings")).isDir());
  EXPECT_TRUE(QFileInfo(docs("TESSARO_DOCUMENTS/school_001")).isDir());
  // The content folder is found, never made.
  EXPECT_EQ(await(m_service.chapterContentRoot()), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(docs("TESSARO_CONTENT")));
}

TEST_F(LocalStorageServiceTest, ACameraIdThatWouldLeaveTheCameraRootIsRefused) {
  // An empty id or "." would fall together with the root, ".." would leave it, a separator would
  // add levels, and a colon has a special meaning in Windows paths.
  for (const char* id : {"", ".", "..", "../x", "a/b", "a\\b", "C:", "cam:1"}) {
    EXPECT_THROW(await(m_service.cctvClipsDir(QString::fromLatin1(id))), std::invalid_argument) << id;
  }
  // The refusal has to come before any folder is made; "a/b" would otherwise have left an "a"
  // behind.
  EXPECT_FALSE(QFileInfo::exists(docs("TESSARO_CCTV/x")));
  EXPECT_FALSE(QFileInfo::exists(docs("TESSARO_CCTV/a")));
  // Two leading dots are fine when more follows: "..cam" is an ordinary folder name.
  EXPECT_EQ(await(m_service.cctvClipsDir("..cam")), docs("TESSARO_CCTV/..cam/clips"));
}

// Goes through the cases in order: neither folder exists, only the profile's, both (the documents
// folder wins), and neither again with the variable unset.
TEST_F(LocalStorageServiceTest, TheContentFolderIsTheDocumentsOneElseTheProfilesOne) {
  const QString profile = lumora::test::freshDir("profile");
  qputenv("USERPROFILE", profile.toUtf8());
  EXPECT_EQ(await(m_service.chapterContentRoot()), std::nullopt);
  const QString inProfile = profile + "/Documents/TESSARO_CONTENT";
  QDir().mkpath(inProfile);
  // The path found through the profile comes back with native separators, so the expected text has
  // to be converted as well.
  EXPECT_EQ(await(m_service.chapterContentRoot()), QDir::toNativeSeparators(inProfile));
  QDir().mkpath(docs("TESSARO_CONTENT"));
  EXPECT_EQ(await(m_service.chapterContentRoot()), docs("TESSARO_CONTENT"));
  qunsetenv("USERPROFILE");
  QDir(docs("TESSARO_CONTENT")).removeRecursively();
  EXPECT_EQ(await(m_service.chapterContentRoot()), std::nullopt);
}

TEST_F(LocalStorageServiceTest, TheSizeCountsEveryFileBelowAndFollowsNoLink) {
  const QString root = lumora::test::freshDir("size-walk");
  EXPECT_EQ(await(m_service.directorySize(root + "/missing")), 0);
  EXPECT_EQ(await(m_service.directorySize(root)), 0);
  writeFile(root + "/a.bin", 100);
  writeFile(root + "/deep/er/b.bin", 2'000);
  writeFile(root + "/.hidden", 7);
  QDir().mkpath(root + "/empty");
  // The link target lies outside the measured folder and is large, so following either link would
  // add 50,000 bytes to the sum.
  const QString outside = lumora::test::freshDir("size-walk-outside");
  writeFile(outside + "/big.bin", 50'000);
  ASSERT_TRUE(QFile::link(outside, root + "/linked-folder"));
  ASSERT_TRUE(QFile::link(outside + "/big.bin", root + "/linked-file"));
  // A link to nothing must neither stop the walk nor add to it.
  ASSERT_TRUE(QFile::link(root + "/gone", root + "/dangling"));
  // 100 + 2,000 + 7: nested and hidden files count, while links and the empty folder add nothing.
  EXPECT_EQ(await(m_service.directorySize(root)), 2'107);
  // A file given in place of a folder is no folder.
  EXPECT_EQ(await(m_service.directorySize(root + "/a.bin")), 0);
}

TEST_F(LocalStorageServiceTest, TheUsageMeasuresTheFourFoldersAndSaysWhenThereIsNoContentFolder) {
  writeFile(docs("TESSARO_CCTV/cam1/clips/c1.mp4"), 3'000);
  writeFile(docs("TESSARO_FACE/school_001/embeddings/e.bin"), 40);
  writeFile(docs("TESSARO_DOCUMENTS/school_001/r.pdf"), 500);
  LocalStorageUsage usage = await(m_service.measureUsage());
  EXPECT_EQ(usage.cctvBytes, 3'000);
  EXPECT_EQ(usage.chapterContentBytes, 0);
  EXPECT_EQ(usage.faceEmbeddingsBytes, 40);
  EXPECT_EQ(usage.documentsBytes, 500);
  // 3,000 + 40 + 500; the missing content folder counts as 0 instead of making the measurement
  // fail.
  EXPECT_EQ(usage.totalBytes, 3'540);
  // This field holds a text for the user when there is no folder, so it must not be used as a path
  // without checking.
  EXPECT_EQ(usage.chapterContentPath, "(not found — use Pen Drive/SSD)");
  EXPECT_EQ(usage.cctvPath, docs("TESSARO_CCTV"));
  EXPECT_EQ(usage.faceEmbeddingsPath, docs("TESSARO_FACE/school_001/embeddings"));
  EXPECT_EQ(usage.documentsPath, docs("TESSARO_DOCUMENTS/school_001"));

  writeFile(docs("TESSARO_CONTENT/Class_8/Science/v.mp4"), 10'000);
  // Measured anew on each call: the added 10,000 bytes appear at once and raise the total to
  // 13,540.
  usage = await(m_service.measureUsage());
  EXPECT_EQ(usage.chapterContentBytes, 10'000);
  EXPECT_EQ(usage.chapterContentPath, docs("TESSARO_CONTENT"));
  EXPECT_EQ(usage.totalBytes, 13'540);
}

}  // namespace
