/*
 * Builds small content drives from real files and checks how a scan turns their folders into
 * chapters, and how the notifier publishes the outcome. A scan finds its roots, walks them into
 * plain records, reads the texts, and makes `ChapterContent` values, which the notifier keeps
 * together with a status, an error message and the scanned path. Tests call the layer they need:
 * `content_walk` directly for order and permissions, `ContentScannerService` for chapters,
 * `ContentScanNotifier` for state. They share the settings box and a documents folder on disk, so
 * the fixture resets both roots around each test.
 */
#include "features/content/data/content_scanner_service.h"
#include "features/content/data/content_tree_walk.h"
#include "features/content/presentation/providers/content_scan_notifier.h"

#include "support/app_fixture.h"
#include "support/log_capture.h"

#include "core/logging/app_logger.h"

#include <QDir>
#include <QFile>
#include <QFutureInterface>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <cstring>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using lumora::test::await;

// Creates the missing parent folders and replaces the content of a file that exists. The ASSERT
// returns from this helper only, so a failed open is reported while the calling test goes on.
void touch(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList names(const QStringList& paths) {
  QStringList out;
  for (const QString& p : paths) out << QFileInfo(p).fileName();
  return out;
}

// The id is "class/subject/chapter" as the scan cleaned it, so comparing ids checks both the
// naming and the order of the chapters.
QStringList idsOf(const QList<ChapterContent>& chapters) {
  QStringList ids;
  for (const auto& c : chapters) ids << c.id();
  return ids;
}

// While it lives, the calling thread obeys file permissions even as root (the test machines run as
// root, which may read any folder): the effective set loses the two overriding capabilities.
class FilePermissionsObeyed {
 public:
  // Saves the thread's capabilities, then clears two bits in a copy. Version 3 of the interface
  // splits the set over two 32-bit structs; both bits, numbers 1 and 2, lie in the first, so the
  // mask clears the value 6 there. The permitted set is left as it was, which is what lets the
  // destructor raise the effective set again.
  FilePermissionsObeyed() {
    syscall(SYS_capget, &m_header, m_saved);
    __user_cap_data_struct reduced[2];
    std::memcpy(reduced, m_saved, sizeof reduced);
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &m_header, reduced);
  }
  // Capabilities belong to a thread, so the object must be destroyed on the thread that created
  // it; elsewhere the saved set would go to the wrong thread.
  ~FilePermissionsObeyed() { syscall(SYS_capset, &m_header, m_saved); }
  FilePermissionsObeyed(const FilePermissionsObeyed&) = delete;
  FilePermissionsObeyed& operator=(const FilePermissionsObeyed&) = delete;

 private:
  // A pid of 0 means the calling thread in both system calls.
  __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct m_saved[2]{};
};

// Runs the walk on the calling thread, so that it sees the permissions that thread obeys.
QFuture<ContentScannerService::WalkOutcome> onThisThread(ContentScannerService::WalkJob job) {
  // The job runs before the function returns, so the caller receives a future that is already
  // finished and holds its result.
  QFutureInterface<ContentScannerService::WalkOutcome> promise;
  promise.reportStarted();
  promise.reportResult(job());
  promise.reportFinished();
  return promise.future();
}

class ContentScanTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    // Each test gets an empty drive and is pointed at it through the setting. The base SetUp has
    // to run first, since the settings are written here.
    m_root = lumora::test::freshDir("content-root");
    settings().put("content_root_override", m_root);
    // The documents folder is also searched as a root, so files left there by another run would
    // add chapters to the results.
    QDir(documentsRoot()).removeRecursively();
  }
  void TearDown() override {
    QFile::remove(documentsRoot());  // a test may have left a file in the folder's place
    QDir(documentsRoot()).removeRecursively();
    BoxesFixture::TearDown();
  }
  static QString documentsRoot() { return QDir::homePath() + "/Documents/TESSARO_CONTENT"; }
  QList<ChapterContent> scan() { return await(m_scanner.scan()); }

  QString m_root;
  ContentScannerService m_scanner;
};

TEST_F(ContentScanTest, TheSchoolDriveFixtureGivesItsThreeChaptersInOrder) {
  // Part 2 is created before Part 1, so the expected order must come from sorting and not from the
  // order of creation.
  touch(m_root + "/Class_8/Science/Ch 1/Part 2.mp4");
  touch(m_root + "/Class_8/Science/Ch 1/Part 1.mp4");
  touch(m_root + "/Class_8/Science/Ch 1/notes.pdf");
  touch(m_root + "/Class 8 Books/Maths/Ch1.pdf");
  touch(m_root + "/Class 8 Books/Maths/Ch2.pdf");

  const QList<ChapterContent> chapters = scan();
  // "Class_8" and "Class 8 Books" both become class "Class 8", so their chapters are listed
  // together with Maths before Science. In a books folder each PDF is a chapter named after its
  // file; in an ordinary class each folder under a subject is one.
  EXPECT_EQ(idsOf(chapters), QStringList({"Class 8/Maths/Ch1", "Class 8/Maths/Ch2", "Class 8/Science/Ch 1"}));
  ASSERT_EQ(chapters.size(), 3);
  // For a chapter that is a single book, the chapter's path is the PDF itself and not the folder
  // that holds it.
  EXPECT_EQ(chapters[0].chapterPath, m_root + "/Class 8 Books/Maths/Ch1.pdf");
  EXPECT_EQ(chapters[0].pdf, chapters[0].chapterPath);
  EXPECT_FALSE(chapters[0].hasVideo());
  EXPECT_FALSE(chapters[0].transcript || chapters[0].summary || chapters[0].hasQuestions());
  EXPECT_EQ(names(chapters[2].videoParts), QStringList({"Part 1.mp4", "Part 2.mp4"}));
  EXPECT_TRUE(chapters[2].isMultiPartVideo());
  EXPECT_EQ(chapters[2].pdf, m_root + "/Class_8/Science/Ch 1/notes.pdf");
}

// Each row is a content drive of its own: the files on it and the chapters it gives, with the
// names of the first chapter's parts where they matter.
TEST_F(ContentScanTest, FolderAndFileNamesGiveTheseChapters) {
  // An empty `firstParts` means the video parts are not checked for that row. An empty `ids` means
  // the drive must give no chapters at all, as with the hidden and system folders.
  const struct {
    const char* what;
    QStringList files;
    QStringList ids;
    QStringList firstParts;
  } rows[] = {
      {"underscore", {"Class_8/S/C/1.mp4"}, {"Class 8/S/C"}, {}},
      {"no blank", {"class8/S/C/1.mp4"}, {"Class 8/S/C"}, {}},
      {"capitals", {"CLASS 8/S/C/1.mp4"}, {"Class 8/S/C"}, {}},
      {"digits as written", {"Class 08/S/C/1.mp4"}, {"Class 08/S/C"}, {}},
      {"a hyphen is no class label", {"Class-8/S/C/1.mp4"}, {"Class-8/S/C"}, {}},
      {"another word", {"Grade 5/S/C/1.mp4"}, {"Grade 5/S/C"}, {}},
      {"e-book class", {"Class 9 Books/Maths/Algebra.pdf"}, {"Class 9/Maths/Algebra"}, {}},
      {"underscore books: ordinary class", {"Class_9_Books/Maths/Ch/1.mp4"}, {"Class 9/Maths/Ch"}, {}},
      {"e-book subject cleaned",
       {"Class 9 Books/Class 9 All E Book Science/Light.pdf"},
       {"Class 9/Science/Light"},
       {}},
      {"e-book subject that cleans to nothing",
       {"Class 9 Books/Class 9/Light.pdf"},
       {"Class 9/Class 9/Light"},
       {}},
      {"e-book subject in an ordinary class",
       {"Class_8/Class 8 Books/Hindi/Ch1.pdf"},
       {"Class 8/Hindi/Ch1"},
       {}},
      {"e-books one folder down", {"Class 9 Books/Maths/Part A/Ch1.pdf"}, {"Class 9/Maths/Ch1"}, {}},
      {"e-book notes folders after the books",
       {"Class 9 Books/Maths/Unit 1/notes.pdf", "Class 9 Books/Maths/Book.pdf",
        "Class 9 Books/Maths/Unit 2/a.txt"},
       {"Class 9/Maths/Book", "Class 9/Maths/Unit 1"},
       {}},
      {"parts in natural order",
       {"Class 8/S/C/Part 10.mp4", "Class 8/S/C/Part 2.mp4", "Class 8/S/C/part 1.MKV",
        "Class 8/S/C/.Part 0.mp4"},
       {"Class 8/S/C"},
       {"part 1.MKV", "Part 2.mp4", "Part 10.mp4"}},
      {"an intro before the numbered parts",
       {"Class 8/S/C/Part 1.mp4", "Class 8/S/C/Intro.mp4"},
       {"Class 8/S/C"},
       {"Intro.mp4", "Part 1.mp4"}},
      {"chapters in natural order",
       {"Class 8/S/Chapter 10/a.mp4", "Class 8/S/Chapter 2/a.mp4"},
       {"Class 8/S/Chapter 2", "Class 8/S/Chapter 10"},
       {}},
      {"notes beside a second PDF", {"Class 8/S/C/notes.pdf", "Class 8/S/C/Book.pdf"}, {"Class 8/S/C"}, {}},
      {"two books in one chapter folder",
       {"Class 8/S/C/B.pdf", "Class 8/S/C/A.pdf", "Class 8/S/C/summary.txt"},
       {"Class 8/S/C — A", "Class 8/S/C — B"},
       {}},
      {"one book alone", {"Class 8/S/C/Book.pdf"}, {"Class 8/S/C"}, {}},
      {"an empty text file counts", {"Class 8/S/C/summary.txt"}, {"Class 8/S/C"}, {}},
      {"nothing of a chapter", {"Class 8/S/C/readme.md", "Class 8/S/C/sub/1.mp4"}, {}, {}},
      {"junk folders",
       {".hidden/S/C/1.mp4", "$RECYCLE.BIN/S/C/1.mp4", "Class 8/S/System Volume Information/1.mp4"},
       {},
       {}},
  };
  for (const auto& row : rows) {
    // A new root for each row keeps the files of earlier rows out of its result.
    const QString root = lumora::test::freshDir("content-row");
    settings().put("content_root_override", root);
    // Files named "summary.txt" are written empty, because one row expects an empty text file to
    // be enough to make a folder a chapter.
    for (const QString& file : row.files) touch(root + "/" + file, file.endsWith("summary.txt") ? "" : "x");
    const QList<ChapterContent> chapters = scan();
    EXPECT_EQ(idsOf(chapters), row.ids) << row.what;
    // The id check above does not stop the test when it fails, so the list may be empty here and
    // `chapters[0]` needs this guard.
    if (!row.firstParts.isEmpty() && !chapters.isEmpty()) {
      EXPECT_EQ(names(chapters[0].videoParts), row.firstParts) << row.what;
    }
  }
}

TEST_F(ContentScanTest, ChapterFilesAreFoundWithoutCaseAndBadTextsAreDropped) {
  touch(m_root + "/Class 8/Hindi/Ch 1/NOTES.PDF");
  // The text is Hindi in UTF-8 and must come back unchanged, while the file name's capitals must
  // not hide the file.
  touch(m_root + "/Class 8/Hindi/Ch 1/Transcript.TXT", "पाठ");
  touch(m_root + "/Class 8/Hindi/Ch 1/summary.txt", "");
  touch(m_root + "/Class 8/Hindi/Ch 1/Questions.json",
        R"([{"question":"Q?","options":["a","b"],"correct_index":1}])");
  // A legacy 8-bit transcript and questions that do not decode: the chapter stays for its video.
  touch(m_root + "/Class 8/Hindi/Ch 2/1.mp4");
  // The byte 0xE9 at the end is an accented letter in Latin-1 but an incomplete sequence in UTF-8,
  // so the text cannot be decoded.
  touch(m_root + "/Class 8/Hindi/Ch 2/transcript.txt", "caf\xe9");
  touch(m_root + "/Class 8/Hindi/Ch 2/questions.json",
        R"([{"question":"Q?","options":["a"],"correct_index":"0"}])");
  // The capture has to exist before the scan, as the errors checked at the end are logged while it
  // runs.
  lumora::test::LogCapture log(AppLogger::instance());

  const QList<ChapterContent> chapters = scan();
  ASSERT_EQ(idsOf(chapters), QStringList({"Class 8/Hindi/Ch 1", "Class 8/Hindi/Ch 2"}));
  EXPECT_EQ(chapters[0].pdf, m_root + "/Class 8/Hindi/Ch 1/NOTES.PDF");
  EXPECT_EQ(chapters[0].transcript, QString("पाठ"));
  // The two checks differ on purpose: the file was found, so the value is set, but its text is
  // empty, so `hasSummary()` says no.
  EXPECT_TRUE(chapters[0].summary.has_value());
  EXPECT_FALSE(chapters[0].hasSummary()) << "an empty summary is no summary";
  ASSERT_EQ(chapters[0].questions.size(), 1);
  // The file gives neither type nor difficulty; these are the values filled in for them.
  EXPECT_EQ(chapters[0].questions[0].type, "mcq");
  EXPECT_EQ(chapters[0].questions[0].difficulty, "medium");
  // Both texts of the second chapter are dropped, one for its encoding and one for its
  // "correct_index" given as a string. Each failure is logged, and neither removes the chapter.
  EXPECT_FALSE(chapters[1].transcript);
  EXPECT_FALSE(chapters[1].hasQuestions());
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[ContentScanner] Failed to read text file "));
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[ContentScanner] Failed to decode quiz questions JSON"));
}

// Decoding is all or nothing: one good question followed by one with a number among its options
// gives 0 questions, not 1. Null or absent type and difficulty are allowed, and so is an empty
// options list. The index must be written as an integer, so both `1.0` and `"1"` are refused.
TEST(ContentQuestions, OneBadQuestionLeavesTheChapterWithoutAny) {
  const QString good = R"({"question":"Q?","options":["a","b"],"correct_index":1})";
  const struct {
    QString text;
    int count;
  } rows[] = {
      {"[" + good + "," + good + "]", 2},
      {R"([{"question":"Q?","options":[],"correct_index":0,"type":null,"difficulty":null}])", 1},
      {"[]", 0},
      {"", 0},
      {R"([{"question":"Q?","options":["a","b"],"correct_index":1.0}])", 0},
      {R"([{"question":"Q?","options":["a","b"],"correct_index":"1"}])", 0},
      {"[" + good + R"(,{"question":"Q?","options":["a",2],"correct_index":0}])", 0},
      {R"([{"options":["a"],"correct_index":0}])", 0},
      {R"([{"question":"Q?","correct_index":0}])", 0},
      {R"([{"question":"Q?","options":["a"],"correct_index":0,"type":3}])", 0},
      {good, 0},  // an object, not an array
      {"[" + good, 0},
      {"[1]", 0},
  };
  // `[]`, an empty text and broken JSON all give an empty list, so a caller cannot tell them apart
  // by the count.
  for (const auto& row : rows) {
    EXPECT_EQ(ContentScannerService::decodeQuestions(row.text).size(), row.count) << row.text.toStdString();
  }
  const QList<QuizQuestion> read = ContentScannerService::decodeQuestions(
      QString(R"([{"question":"Q?","options":["x"],"correct_index":0}])"));
  ASSERT_EQ(read.size(), 1);
  // Writing a question back includes the defaults that were filled in on reading, and the keys
  // keep this fixed order.
  EXPECT_EQ(kit::encodeJson(QVariant::fromValue(read[0].toJson())),
            R"({"question":"Q?","options":["x"],"correct_index":0,"type":"mcq","difficulty":"medium"})");
  // The options differ, `["x"]` against `["other","options"]`, and the questions are still equal;
  // changing the index from 0 to 1 makes them unequal.
  EXPECT_EQ(read[0], (QuizQuestion{"Q?", {"other", "options"}, 0})) << "the text and the right index decide";
  EXPECT_FALSE(read[0] == (QuizQuestion{"Q?", {"x"}, 1}));
}

TEST(ContentNaturalOrder, FirstNumbersOfTheNamesThenTheNamesWithoutCase) {
  // Each pair is listed in its expected order. The first number in each name is compared when both
  // names have one, so 2 comes before 10; otherwise the names decide without regard to case. Just
  // the last part of the path counts: "/x/Class 8 Books" sorts before "/a/Class_8" although x
  // follows a. The number with 21 digits does not fit in 64 bits, so that pair is compared as
  // text, where "1" precedes "2".
  const struct {
    const char* before;
    const char* after;
  } rows[] = {
      {"Chapter 2", "Chapter 10"},
      {"part 1.MKV", "Part 2.mp4"},
      {"Part 2.mp4", "Part 10.mp4"},
      {"Part 1a.mp4", "Part 1b.mp4"},            // equal numbers: the names decide
      {"Intro.mp4", "Part 1.mp4"},               // the extension holds no number: only one name has one
      {"/x/Class 8 Books", "/a/Class_8"},        // equal numbers; a blank sorts before "_"
      {"Part 100000000000000000000", "Part 2"},  // too long for a number: the names decide
  };
  const QString sep = "/";
  for (const auto& row : rows) {
    // Both directions are checked because a sort needs a comparison that reverses its sign when
    // its arguments are swapped. The size of the result carries no meaning.
    EXPECT_LT(content_walk::natCompare(row.before, row.after, sep), 0) << row.before << " < " << row.after;
    EXPECT_GT(content_walk::natCompare(row.after, row.before, sep), 0) << row.after << " > " << row.before;
  }
  // A result of 0 does not mean the same file: these two paths differ in folder and in case.
  EXPECT_EQ(content_walk::natCompare("/a/Part 1.MP4", "/b/part 1.mp4", sep), 0);
  // A leading dot does not start an extension, and a name with several dots loses only its last
  // part.
  EXPECT_EQ(content_walk::baseNameNoExt("/a/.hidden", sep), ".hidden");
  EXPECT_EQ(content_walk::baseNameNoExt("/a/book.v2.pdf", sep), "book.v2");
}

TEST_F(ContentScanTest, EveryChapterKeepsItsOwnTextsInWalkOrderWhileTheyAreReadOnWorkers) {
  // More chapters than one worker's share, with texts that tell the chapters apart.
  QStringList expected;
  // `expected`, `tags` and `numbers` are filled together, so one index gives the path, the text
  // tag and the chapter number of the same chapter.
  QStringList tags;
  QList<int> numbers;
  // Three classes of 40 chapters make 120 records. Counting upwards also gives the expected walk
  // order, since natural order puts Chapter 2 before Chapter 10.
  for (int c = 1; c <= 3; ++c) {
    for (int ch = 1; ch <= 40; ++ch) {
      const QString folder = QStringLiteral("%1/Class %2/Science/Chapter %3").arg(m_root).arg(c).arg(ch);
      const QString tag = QStringLiteral("%1-%2").arg(c).arg(ch);
      // Every seventh chapter gets a transcript with the byte 0xFF, which never occurs in UTF-8,
      // so its text must be missing from the record without shifting the texts of its neighbours.
      touch(folder + "/transcript.txt", ch % 7 == 0 ? QByteArray("\xff legacy") : ("t" + tag).toUtf8());
      // Chapters divisible by three have no summary file. Chapter 21 is therefore missing both its
      // summary and a readable transcript, while chapter 20 has both.
      if (ch % 3) touch(folder + "/Summary.TXT", ("s" + tag).toUtf8());
      // This is not valid JSON, and it still has to arrive: the walk hands over the raw text, and
      // decoding is a later step.
      touch(folder + "/questions.json", ("q" + tag).toUtf8());
      expected << folder;
      tags << tag;
      numbers << ch;
    }
  }
  const QVariantList records = content_walk::scanRoots({m_root}, "/");
  // This must be an ASSERT, as the loop uses the same index for the records and for the lists
  // built above.
  ASSERT_EQ(records.size(), expected.size());
  for (qsizetype i = 0; i < records.size(); ++i) {
    const QVariantMap r = records[i].toMap();
    ASSERT_EQ(r["chapterPath"].toString(), expected[i]);
    const QString& tag = tags[i];
    const int ch = numbers[i];
    // An absent text is an invalid QVariant and not an empty string. The tag, such as "t2-13",
    // shows at once whose text ended up in the record.
    EXPECT_EQ(r["transcript"], ch % 7 == 0 ? QVariant() : QVariant("t" + tag)) << tag.toStdString();
    EXPECT_EQ(r["summary"], ch % 3 ? QVariant("s" + tag) : QVariant()) << tag.toStdString();
    EXPECT_EQ(r["questions"], QVariant("q" + tag)) << tag.toStdString();
  }
}

TEST_F(ContentScanTest, RootsComeFromThePickedFolderItsParentAndTheDocumentsFolder) {
  // A class folder was picked: its parent, which holds class folders, is searched after it.
  touch(m_root + "/Class 8/Science/Ch 1/1.mp4");
  settings().put("content_root_override", m_root + "/Class 8");
  // The picked folder stays first in the list, and its parent follows.
  EXPECT_EQ(m_scanner.findContentRoots(), QStringList({m_root + "/Class 8", m_root}));
  // Taken as a root, "Class 8" has Science where a class belongs and Ch 1 where a subject belongs,
  // with no chapter folder below. The chapter is therefore found through the parent, and it is
  // listed once.
  EXPECT_EQ(idsOf(scan()), QStringList({"Class 8/Science/Ch 1"}));

  // The picked drive is away: the documents folder's content is used meanwhile.
  touch(documentsRoot() + "/Class 7/Maths/Ch 1/1.mp4");
  // Neither this folder nor its parent exists, so neither becomes a root. The setting itself is
  // kept, and the drive is used again once it is back.
  m_scanner.setOverrideRoot(m_root + "/gone/drive");
  EXPECT_EQ(m_scanner.overrideRoot(), m_root + "/gone/drive");
  EXPECT_EQ(m_scanner.findContentRoots(), QStringList({documentsRoot()}));
  // An empty path removes the setting instead of storing an empty one.
  m_scanner.setOverrideRoot("");
  EXPECT_FALSE(settings().contains("content_root_override"));
  EXPECT_EQ(m_scanner.findContentRoot(), documentsRoot());

  QDir(documentsRoot()).removeRecursively();
  // With no root at all the service returns nothing and an empty scan. It does not write the demo
  // chapter by itself; the notifier's scan does that.
  EXPECT_EQ(m_scanner.findContentRoot(), std::nullopt);
  EXPECT_TRUE(scan().isEmpty());
}

TEST_F(ContentScanTest, AChapterFolderReachedTwiceIsListedOnceFromTheFirstRoot) {
  const QString other = lumora::test::freshDir("content-other");
  touch(m_root + "/Class 8/Science/Ch 1/1.mp4");
  touch(other + "/Class 8/Science/Ch 1/2.mp4");
  // The first root is given twice and adds its chapter once. Duplicates are recognised by the
  // folder's path, so the third root's chapter stays although its class, subject and name are the
  // same.
  const QVariantList records = content_walk::scanRoots({m_root, m_root, other}, "/");
  ASSERT_EQ(records.size(), 2) << "the same folder once; another folder of the same names too";
  EXPECT_EQ(records[0].toMap()["chapterPath"].toString(), m_root + "/Class 8/Science/Ch 1");
  EXPECT_EQ(records[1].toMap()["chapterPath"].toString(), other + "/Class 8/Science/Ch 1");
  // Chapters compare by id and not by path, so these two are equal even though they lie on
  // different drives and have different videos.
  EXPECT_EQ(ContentScannerService::chapterFromRecord(records[0].toMap()),
            ContentScannerService::chapterFromRecord(records[1].toMap()))
      << "two chapters with one id";
}

TEST_F(ContentScanTest, AnUnlistableChapterFolderEndsTheScanWhileAnUnlistableClassOnlyDropsItself) {
  touch(m_root + "/Class 7/Science/Ch 1/1.mp4");
  touch(m_root + "/Class 8/Science/Ch 1/1.mp4");
  const QString lockedClass = m_root + "/Class 7";
  // Write permission alone leaves the owner unable to list the folder or enter it.
  ASSERT_TRUE(QFile::setPermissions(lockedClass, QFileDevice::WriteOwner));
  {
    // The walk is called directly here because the reduced capabilities apply to this thread
    // alone. The block ends before the permissions are restored, so the rest of the test runs with
    // the usual rights.
    FilePermissionsObeyed obeyed;
    lumora::test::LogCapture log(AppLogger::instance());
    const QVariantList records = content_walk::scanRoots({m_root}, "/");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toMap()["className"].toString(), "Class 8");
    EXPECT_TRUE(
        log.has(kit::LogLevel::Error, "[ContentScanner] Failed to list child directories of " + lockedClass));
  }
  // The folder must be readable again for the next scan to find two chapters, and for the later
  // clean-up to remove it.
  QFile::setPermissions(lockedClass,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  // The teacher's earlier chapters stay when a later scan meets a chapter folder it cannot read.
  ContentScanNotifier notifier(m_scanner);
  await(notifier.scanContent());
  ASSERT_EQ(notifier.state().chapters.size(), 2);
  const QString lockedChapter = m_root + "/Class 8/Science/Ch 1";
  ASSERT_TRUE(QFile::setPermissions(lockedChapter, QFileDevice::WriteOwner));
  // The walk has to run on this thread to meet the lock; a worker thread started earlier would
  // keep the capabilities that let root read any folder.
  ContentScannerService sameThread(&onThisThread);
  ContentScanNotifier strict(sameThread);
  // The second notifier takes over the state of the first, so there are two earlier chapters for
  // the failing scan to keep.
  strict.setState(notifier.state());
  {
    FilePermissionsObeyed obeyed;
    // Class 7 is readable now, so this scan could have returned one chapter. The locked chapter
    // folder ends it with an error instead, and a partial list does not replace the two known
    // chapters.
    await(strict.scanContent());
  }
  QFile::setPermissions(lockedChapter,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(strict.state().status, ScanStatus::error);
  EXPECT_TRUE(
      strict.state().errorMessage.value_or("").startsWith("Scan failed: Cannot list folder " + lockedChapter))
      << strict.state().errorMessage.value_or("").toStdString();
  EXPECT_EQ(strict.state().chapters.size(), 2);
  EXPECT_EQ(strict.state().scannedPath, m_root);
}

TEST_F(ContentScanTest, AWorkerThatCannotRunLeavesTheWalkToTheCallingThread) {
  touch(m_root + "/Class 8/Science/Ch 1/1.mp4");
  // The job is ignored and the worker throws; QtConcurrent carries the exception to whoever takes
  // the result. The service must catch it, log its text and run the walk itself, so the chapter is
  // still found.
  ContentScannerService noWorker([](ContentScannerService::WalkJob) {
    return QtConcurrent::run(
        []() -> ContentScannerService::WalkOutcome { throw std::runtime_error("no thread"); });
  });
  lumora::test::LogCapture log(AppLogger::instance());
  EXPECT_EQ(idsOf(await(noWorker.scan())), QStringList({"Class 8/Science/Ch 1"}));
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[ContentScanner] Background scan failed (no thread)"));
}

TEST_F(ContentScanTest, WithoutAnyRootTheDemoChapterIsWrittenScannedAndRecorded) {
  // The documents folder was removed in SetUp, so without this setting there is no root left and
  // the notifier falls back to the demo chapter.
  settings().remove("content_root_override");
  ContentScanNotifier notifier(m_scanner);
  QList<ScanStatus> seen;
  // The callback records the status at each change, which shows that writing the demo and scanning
  // it count as a single scan with one start and one end.
  kit::subscribe(&notifier, &notifier, [&] { seen << notifier.state().status; });
  await(notifier.scanContent());

  EXPECT_EQ(seen, QList<ScanStatus>({ScanStatus::scanning, ScanStatus::done}));
  const ScanState& state = notifier.state();
  ASSERT_EQ(state.chapters.size(), 1);
  const ChapterContent& demo = state.chapters[0];
  EXPECT_EQ(demo.id(), "Class 8/Science/Chapter3_Force_and_Pressure");
  EXPECT_FALSE(demo.hasVideo() || demo.pdf);
  EXPECT_TRUE(demo.hasTranscript() && demo.hasSummary());
  ASSERT_EQ(demo.questions.size(), 4);
  EXPECT_EQ(demo.questions[3].type, "fillblank");
  EXPECT_FALSE(state.errorMessage);
  EXPECT_EQ(state.scannedPath, documentsRoot());
  // Stored as a 64-bit integer; the comparison is between QVariants, so the expected value is
  // given the same type.
  EXPECT_EQ(settings().get("last_scan_count"), QVariant(qint64(1)));
  EXPECT_EQ(settings().get("last_scan_path").toString(), documentsRoot());
  EXPECT_EQ(settings().get("chapter_storage_policy").toString(), "local_only_never_firebase");

  const QString folder = documentsRoot() + "/Class_8/Science/Chapter3_Force_and_Pressure/";
  // The files are compared byte by byte, so line breaks matter: the last line has none after it.
  EXPECT_EQ(bytesOf(folder + "transcript.txt"),
            "In this chapter, we study Force and Pressure.\n"
            "A force is any push or pull that changes the state of motion of an object.\n"
            "Pressure is defined as the force per unit area. P = F/A.\n"
            "The SI unit of pressure is Pascal (Pa).\n"
            "Examples: hydraulic press, blood pressure, atmospheric pressure.");
  EXPECT_EQ(bytesOf(folder + "summary.txt"),
            "• Force: Push or pull acting on an object\n"
            "• Types: Contact force, Non-contact force\n"
            "• Pressure = Force ÷ Area | Unit: Pascal (Pa)\n"
            "• Atmospheric pressure ≈ 101,325 Pa\n"
            "• Liquids transmit pressure equally in all directions");
  // The questions are written without a difficulty, which reading then fills in with its default.
  EXPECT_EQ(
      bytesOf(folder + "questions.json"),
      R"([{"question":"What is the SI unit of pressure?","options":["Newton","Pascal","Joule","Watt"],"correct_index":1,"type":"mcq"},)"
      R"({"question":"Pressure = Force ÷ ?","options":["Volume","Mass","Area","Length"],"correct_index":2,"type":"mcq"},)"
      R"({"question":"A push or pull is called Force.","options":["True","False"],"correct_index":0,"type":"truefalse"},)"
      R"({"question":"The formula for pressure is P = F / ___.","options":["A","V","M","D"],"correct_index":0,"type":"fillblank"}])");

  // A teacher's edit stays: only missing files are written again.
  touch(folder + "Summary.TXT", "mine");
  QFile::remove(folder + "summary.txt");
  QFile::remove(folder + "questions.json");
  // The returned path has no slash at its end, so one is added before comparing it with `folder`.
  EXPECT_EQ(m_scanner.createDemoContent() + "/", folder);
  EXPECT_EQ(bytesOf(folder + "Summary.TXT"), "mine");
  EXPECT_FALSE(QFile::exists(folder + "summary.txt"));
  EXPECT_TRUE(QFile::exists(folder + "questions.json"));
}

TEST_F(ContentScanTest, AFailingScanKeepsTheChaptersAndALaterScanClearsTheError) {
  touch(m_root + "/Class 8/Science/Ch 1/1.mp4");
  ContentScanNotifier notifier(m_scanner);
  await(notifier.scanContent());
  ASSERT_EQ(notifier.state().chapters.size(), 1);

  // The picked drive is gone and the demo chapter cannot be written where it belongs.
  QDir(m_root).removeRecursively();
  // A plain file at this path keeps the demo's folders from being created, which makes the
  // fallback fail too.
  touch(documentsRoot(), "a file in the folder's place");
  await(notifier.scanContent());
  EXPECT_EQ(notifier.state().status, ScanStatus::error);
  EXPECT_TRUE(notifier.state().errorMessage.value_or("").startsWith("Scan failed: "));
  // The failed scan changes the status and the message but leaves the chapters and the scanned
  // path of the last good scan.
  EXPECT_EQ(idsOf(notifier.state().chapters), QStringList({"Class 8/Science/Ch 1"}));
  EXPECT_EQ(notifier.state().scannedPath, m_root);
  EXPECT_EQ(settings().get("last_scan_count"), QVariant(qint64(1))) << "a failed scan records nothing";

  // The blocking file goes, and the next line creates the picked drive again with a different
  // class.
  QFile::remove(documentsRoot());
  touch(m_root + "/Class 9/Maths/Ch 1/1.mp4");
  await(notifier.scanContent());
  EXPECT_EQ(notifier.state().status, ScanStatus::done);
  EXPECT_FALSE(notifier.state().errorMessage);
  // A scan that succeeds replaces the list instead of adding to it: the Class 8 chapter from
  // before is gone.
  EXPECT_EQ(idsOf(notifier.state().chapters), QStringList({"Class 9/Maths/Ch 1"}));
}

TEST_F(ContentScanTest, AScanAskedForWhileOneRunsJoinsItAndEveryScanEnds) {
  touch(m_root + "/Class 8/Science/Ch 1/1.mp4");
  // The first walk is held until the test lets it end; later ones run at once.
  int walks = 0;
  bool hold = true;
  QFutureInterface<ContentScannerService::WalkOutcome> held;
  ContentScannerService::WalkJob heldJob;
  // Stands in for the step that starts a walk and counts each start. While `hold` is set it keeps
  // the job and returns an unfinished future, so the scan stays running for as long as the test
  // needs.
  ContentScannerService scanner([&](ContentScannerService::WalkJob job) {
    ++walks;
    if (!hold) return onThisThread(std::move(job));
    heldJob = std::move(job);
    held.reportStarted();
    return held.future();
  });
  ContentScanNotifier notifier(scanner);
  QList<ScanStatus> seen;
  kit::subscribe(&notifier, &notifier, [&] { seen << notifier.state().status; });

  // The board and the quick-teach launcher both start one as the teacher's first screen opens.
  notifier.startScan();
  // The task is kept so that it can be awaited later; awaiting it here would never end, because
  // the first walk is still held.
  QCoro::Task<> second = notifier.scanContent();
  notifier.startScan();
  // A second walk might have been queued rather than started at once, so the events are drained
  // before the walks are counted.
  lumora::test::drainEvents();
  EXPECT_EQ(walks, 1);

  // Cleared before the held walk ends: if another one were started by mistake, it would finish and
  // be counted instead of hanging the test.
  hold = false;
  // The result is set before the future is marked finished, since finishing is what wakes the
  // waiting scan.
  held.reportResult(heldJob());
  held.reportFinished();
  await(std::move(second));
  lumora::test::drainEvents();
  EXPECT_EQ(walks, 1);
  // Three requests give one change to scanning and one to done, so a request that joins does not
  // announce a scan of its own.
  EXPECT_EQ(seen, QList<ScanStatus>({ScanStatus::scanning, ScanStatus::done}));
  EXPECT_EQ(idsOf(notifier.state().chapters), QStringList({"Class 8/Science/Ch 1"}));

  // Once it ended, the next scan walks again.
  touch(m_root + "/Class 9/Maths/Ch 1/1.mp4");
  // A finished scan must no longer be joined, or the chapter just added would not be seen.
  await(notifier.scanContent());
  EXPECT_EQ(walks, 2);
  EXPECT_EQ(idsOf(notifier.state().chapters), QStringList({"Class 8/Science/Ch 1", "Class 9/Maths/Ch 1"}));
}

TEST_F(ContentScanTest, AnEmptyRootEndsDoneWithTheNoChaptersMessage) {
  ContentScanNotifier notifier(m_scanner);
  // The root exists but is empty, so no demo chapter is written. This counts as a completed scan:
  // the status is done although a message is set, and a count of 0 is recorded.
  await(notifier.scanContent());
  EXPECT_EQ(notifier.state().status, ScanStatus::done);
  EXPECT_EQ(notifier.state().errorMessage, QString("No chapters found in TESSARO_CONTENT"));
  EXPECT_EQ(notifier.state().scannedPath, m_root);
  EXPECT_EQ(settings().get("last_scan_count"), QVariant(qint64(0)));
}

TEST_F(ContentScanTest, ChapterValuesFollowTheDiskAndTheIdAlone) {
  const QString folder = m_root + "/Class_8/Science/Ch 1";
  touch(folder + "/book.pdf");
  // The video path in the list was never created on disk, while the PDF exists. The checks below
  // depend on that difference.
  ChapterContent chapter{"Grade_5", "Science", "Ch 1", folder, {folder + "/1.mp4"}, folder + "/book.pdf"};
  EXPECT_EQ(chapter.displayClass(), "Grade 5");
  EXPECT_TRUE(chapter.hasPdf());
  EXPECT_TRUE(chapter.hasVideo()) << "the part's file is gone, but the chapter still has a video";
  EXPECT_FALSE(chapter.isMultiPartVideo());
  EXPECT_FALSE(chapter.hasAiPack());
  // The pack is recognised although its file name has mixed capitals. The same object answered no
  // a moment ago, so the disk is looked at on each call.
  touch(folder + "/AI_Pack/Teacher_Script.JSON", "{}");
  EXPECT_TRUE(chapter.hasAiPack());
  QFile::remove(folder + "/book.pdf");
  // The path is still set in the chapter, but `hasPdf()` also asks for the file. `hasVideo()` goes
  // by the list of parts alone.
  EXPECT_FALSE(chapter.hasPdf());
  EXPECT_FALSE((ChapterContent{"C", "S", "N", folder}).hasAiPack()) << "no PDF, no pack";

  ChapterContent elsewhere{"Grade_5", "Science", "Ch 1", "/elsewhere"};
  EXPECT_EQ(chapter, elsewhere);
  // Equal values must have equal hashes, or a QSet or QHash could hold the same chapter twice.
  EXPECT_EQ(qHash(chapter), qHash(elsewhere));
  // The class is compared as stored: "Grade_5" and "Grade 5" are displayed alike but are different
  // chapters.
  EXPECT_FALSE(chapter == (ChapterContent{"Grade 5", "Science", "Ch 1", folder}));
}

}  // namespace
