#include "features/content/data/content_scanner_service.h"
#include "features/content/presentation/providers/content_scan_notifier.h"

#include "support/app_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QStringList names(const QStringList& paths) {
  QStringList out;
  for (const QString& p : paths) out << QFileInfo(p).fileName();
  return out;
}

class ContentScanTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    m_root = lumora::test::freshDir("content-root");
    settings().put("content_root_override", m_root);
  }
  QString m_root;
  ContentScannerService m_scanner;
};

TEST_F(ContentScanTest, WalksClassSubjectAndChapterFoldersInNaturalOrder) {
  touch(m_root + "/Class_8/Science/Ch 1/Part 2.mp4");
  touch(m_root + "/Class_8/Science/Ch 1/Part 1.mp4");
  touch(m_root + "/Class_8/Science/Ch 1/notes.pdf");
  touch(m_root + "/Class 8 Books/Maths/Ch2.pdf");
  touch(m_root + "/Class 8 Books/Maths/Ch1.pdf");
  touch(m_root + "/class9/Hindi/Chapter 10/summary.txt", "सार");
  touch(m_root + "/class9/Hindi/Chapter 2/transcript.txt", "\xff\xfe bad");
  touch(m_root + "/class9/Hindi/Chapter 2/clip.MKV");
  touch(m_root + "/Grade 5/Art/Empty/readme.md");
  touch(m_root + "/.hidden/Art/Ch/1.mp4");

  const QList<ChapterContent> chapters = lumora::test::await(m_scanner.scan());
  QStringList ids;
  for (const auto& c : chapters) ids << c.id();
  EXPECT_EQ(ids, QStringList({"Class 8/Maths/Ch1", "Class 8/Maths/Ch2", "Class 8/Science/Ch 1",
                              "Class 9/Hindi/Chapter 2", "Class 9/Hindi/Chapter 10"}));
  ASSERT_EQ(chapters.size(), 5);
  EXPECT_EQ(names(chapters[2].videoParts), QStringList({"Part 1.mp4", "Part 2.mp4"}));
  EXPECT_TRUE(chapters[2].hasPdf());
  EXPECT_FALSE(chapters[3].transcript) << "a text that is not UTF-8 is left out";
  EXPECT_EQ(chapters[4].summary, QString("सार"));
}

TEST_F(ContentScanTest, ClassLabelsAreNormalisedOnlyForClassAndANumber) {
  for (const char* folder : {"Class_8", "CLASS 8", "Class-8", "Grade 5", "Class_9_Books"}) {
    touch(m_root + "/" + folder + "/S/C/1.mp4");
  }
  QStringList labels;
  for (const auto& c : lumora::test::await(m_scanner.scan())) {
    if (!labels.contains(c.className)) labels << c.className;
  }
  labels.sort();
  EXPECT_EQ(labels, QStringList({"Class 8", "Class 9", "Class-8", "Grade 5"}));
}

TEST(ContentScannerNaturalOrder, ComparesFirstNumbersThenNamesWithoutCase) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"Chapter 2", "Chapter 10"},
      {"part 1.MKV", "Part 2.mp4"},
      {"Part 2.mp4", "Part 10.mp4"},
      {"Part 1a.mp4", "Part 1b.mp4"},  // equal numbers: the names decide
      {"Intro", "Part 1"},             // only one number: the names decide
      {"/x/Class 8 Books", "/a/Class_8"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(ContentScannerService::natLess(c.before, c.after)) << c.before << " < " << c.after;
    EXPECT_FALSE(ContentScannerService::natLess(c.after, c.before)) << c.after << " < " << c.before;
  }
}

TEST_F(ContentScanTest, ScanWithoutRootWritesTheDemoChapterAndRecordsTheResult) {
  settings().remove("content_root_override");
  QDir(QDir::homePath() + "/Documents/TESSARO_CONTENT").removeRecursively();
  ContentScanNotifier notifier(m_scanner);
  lumora::test::await(notifier.scanContent());
  const ScanState& state = notifier.state();
  EXPECT_EQ(state.status, ScanStatus::done);
  ASSERT_EQ(state.chapters.size(), 1);
  EXPECT_EQ(state.chapters[0].id(), "Class 8/Science/Chapter3_Force_and_Pressure");
  EXPECT_TRUE(state.chapters[0].transcript->startsWith("In this chapter, we study Force and Pressure."));
  EXPECT_FALSE(state.errorMessage);
  EXPECT_EQ(settings().get("last_scan_count").toInt(), 1);
  EXPECT_EQ(settings().get("last_scan_path").toString(), state.scannedPath.value_or("?"));
}

TEST_F(ContentScanTest, AnEmptyRootEndsDoneWithTheNoChaptersMessage) {
  ContentScanNotifier notifier(m_scanner);
  lumora::test::await(notifier.scanContent());
  EXPECT_EQ(notifier.state().status, ScanStatus::done);
  EXPECT_EQ(notifier.state().errorMessage, QString("No chapters found in TESSARO_CONTENT"));
  EXPECT_EQ(notifier.state().scannedPath, m_root);
}

}  // namespace
