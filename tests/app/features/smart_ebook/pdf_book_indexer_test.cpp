/*
 * Indexes small textbook PDFs, each written for its test into a fresh folder, with the real
 * Poppler text reader, and checks which pages become chapters and by which method. index() writes
 * a book and waits for its index, and expectChapters() compares the result entry by entry. The
 * cases run from bookmarks through printed headings down to one chapter for the whole book. The
 * later tests cover files that cannot be read, an index made with the settings box closed, and the
 * form of the storage key.
 */
#include "features/smart_ebook/data/pdf_book_indexer.h"

#include "book_pdf_fixture.h"
#include "plugins/study_pdf_viewer/poppler_text_reader.h"
#include "support/app_fixture.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QVariantList>

#include <gtest/gtest.h>

namespace {

using namespace ebook_test;
using lumora::test::await;

// Pages count from 1 and both ends belong to the chapter, so a chapter starting on page 5 before
// one starting on page 17 is written as 5 to 16.
struct ExpectedChapter {
  QString name;
  int start;
  int end;
};

class PdfBookIndexerTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    loadBookFonts();
    dir = lumora::test::freshDir(QStringLiteral("ebook-index"));
  }

  // The book name gives both the file name and the last part of the storage key, so calls that
  // keep the default share one path, Kshitij.pdf, and one key. The temporary indexer lives until
  // the end of the return statement, by which time await has the finished index.
  BookIndex index(const BookSpec& spec, const QString& book = QStringLiteral("Kshitij")) {
    const QString path = writeBook(QDir(dir).filePath(book + QStringLiteral(".pdf")), spec);
    return await(PdfBookIndexer(&reader).buildIndex(book, QStringLiteral("Class 8"), path, QStringLiteral("Hindi")));
  }

  static QList<ExpectedChapter> startsOf(const BookIndex& index) {
    QList<ExpectedChapter> out;
    for (const BookChapter& c : index.chapters) out.append({c.name, c.startPage, c.endPage});
    return out;
  }

  static void expectChapters(const BookIndex& index, const QList<ExpectedChapter>& expected) {
    // A fatal check in a helper leaves only the helper, and the calling test goes on. It is fatal
    // here because the loop below would otherwise read past the end of a shorter chapter list.
    ASSERT_EQ(index.chapters.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      // Chapters are numbered by position from 1, whatever number their own heading carries.
      EXPECT_EQ(index.chapters[i].number, i + 1);
      EXPECT_EQ(index.chapters[i].name, expected[i].name);
      EXPECT_EQ(index.chapters[i].startPage, expected[i].start);
      EXPECT_EQ(index.chapters[i].endPage, expected[i].end);
    }
  }

  QString dir;
  // The indexer is given a plain pointer to this reader, so it is a fixture member and outlives
  // each indexer made in a test.
  plugins::PopplerPdfTextReader reader;
};

TEST_F(PdfBookIndexerTest, TenTopLevelBookmarksGiveTenChaptersAndTheIndexIsStored) {
  const BookIndex result = index(tenChapterBook());

  EXPECT_EQ(result.detectedBy, "bookmarks");
  EXPECT_EQ(result.pageCount, 200);
  // A chapter ends on the page before the next one starts, and the last one runs to the page
  // count: starts at 150 and 176 in 200 pages give 150 to 175 and 176 to 200.
  expectChapters(result, {{"Chapter 1", 5, 16},    {"Chapter 2", 17, 29},   {"Chapter 3", 30, 47},
                          {"Chapter 4", 48, 62},   {"Chapter 5", 63, 80},   {"Chapter 6", 81, 101},
                          {"Chapter 7", 102, 124}, {"Chapter 8", 125, 149}, {"Chapter 9", 150, 175},
                          {"Chapter 10", 176, 200}});
  EXPECT_EQ(result.pdfSize, QFileInfo(result.pdfPath).size());
  EXPECT_TRUE(QFileInfo(result.pdfPath).isAbsolute());

  // Read straight from the box rather than through the indexer, so this pins the stored key and
  // field names as well as the values.
  const QVariant stored = settings().get("book_index::Class 8/Hindi/Kshitij");
  ASSERT_EQ(stored.typeId(), QMetaType::QVariantMap);
  const QVariantMap map = stored.toMap();
  EXPECT_EQ(map.value("detectedBy"), "bookmarks");
  EXPECT_EQ(map.value("pageCount").toInt(), 200);
  EXPECT_EQ(map.value("pdfPath"), result.pdfPath);
  const QVariantList chapters = map.value("chapters").toList();
  ASSERT_EQ(chapters.size(), 10);
  // The whole map is compared, so a field added to, renamed in or dropped from a stored chapter
  // fails here.
  EXPECT_EQ(chapters.last().toMap(),
            (QVariantMap{{"number", 10}, {"name", "Chapter 10"}, {"startPage", 176}, {"endPage", 200}}));
}

TEST_F(PdfBookIndexerTest, FewBookmarksFallBackToHeadingsOrToTheWholeBook) {
  struct Case {
    const char* what;
    BookSpec spec;
    const char* method;
    QList<ExpectedChapter> chapters;
  };
  // Together the cases fix the order of preference. Two headings beat a single bookmark, a single
  // bookmark beats a single heading, and a single heading is not enough by itself. In the cover
  // case both titled entries point to page 1, so the first title wins, and the blank title and the
  // unresolved destination add no start, which leaves one chapter from 1 to 20.
  const QList<Case> cases{
      {"one bookmark and one heading: the bookmark",
       {.pages = 12,
        .text = {{4, {"Chapter 1", "Numbers"}}},
        .bookmarks = {{.title = "Numbers", .page = 3}}},
       "bookmarks",
       {{"Numbers", 3, 12}}},
      {"no bookmark and one heading: the whole book",
       {.pages = 9, .text = {{2, {"Chapter 1", "Numbers"}}}},
       "single",
       {{PdfBookIndexer::kWholeBookTitle, 1, 9}}},
      {"no bookmark and no text: the whole book", {.pages = 3}, "single", {{PdfBookIndexer::kWholeBookTitle, 1, 3}}},
      {"a cover entry and the first chapter on one page, and a bookmark to a missing destination",
       {.pages = 20,
        .bookmarks = {{.title = "Cover", .page = 1},
                      {.title = "Chapter 1", .page = 1},
                      {.title = "   ", .page = 4},
                      {.title = "Lost", .destination = "nowhere"}},
        .destinations = {{"elsewhere", 6}}},
       "bookmarks",
       {{"Cover", 1, 20}}},
      {"one bookmark and two headings: the headings",
       {.pages = 30,
        .text = {{2, {"Unit 1", "Plants"}}, {15, {"Unit 2", "Animals"}}},
        .bookmarks = {{.title = "Contents", .page = 1}}},
       "headings",
       {{"Unit 1  Plants", 2, 14}, {"Unit 2  Animals", 15, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BookIndex result = index(c.spec);
    EXPECT_EQ(result.detectedBy, c.method);
    expectChapters(result, c.chapters);
  }
}

TEST_F(PdfBookIndexerTest, HeadingsAreReadFromTheTopOfEachPage) {
  // The sentence is 47 characters long, so twelve copies make 564 and push the heading after them
  // past the first 400 characters.
  const QString filler = QString(QStringLiteral("Plants make food from sunlight, water and air. ")).repeated(12);
  // Used as the line after a heading, where 61 characters are too many for a title: the chapter on
  // page 70 is then named by its heading alone.
  const QString longLine = QString(61, QLatin1Char('x'));
  const BookSpec spec{
      .pages = 80,
      .text = {
          {2, {"Chapter 1", "Food"}},
          // Comes back as the running head of the next page: one start only.
          {40, {"Chapter 3", "Light"}},
          {41, {"Chapter 3", "Light", "More about mirrors."}},
          // Both a Hindi and an English heading of the same number start one chapter.
          {50, {"अध्याय 2", "Unit 2", "जल"}},
          // Devanagari digits are no chapter number.
          {55, {"अध्याय ३", "वायु"}},
          // Beyond the first 400 characters of the page.
          {58, {filler, "Chapter 9", "Hidden"}},
          {60, {"CHAPTER 5", "Motion"}},
          {70, {"CHAPTER 6", longLine}},
          {75, {"पाठ - 7", "Our Country"}},
      }};
  const BookIndex result = index(spec);

  EXPECT_EQ(result.detectedBy, "headings");
  // A name is the heading and the line after it, joined by two spaces, which is why page 50 takes
  // "Unit 2" and not the word below it. Pages 55 and 58 give no start, so that chapter runs on to
  // 59. The headings read 1, 3, 2, 5, 6 and 7, yet the chapters are numbered 1 to 6 in page order.
  expectChapters(result, {{"Chapter 1  Food", 2, 39},
                          {"Chapter 3  Light", 40, 49},
                          {"अध्याय 2  Unit 2", 50, 59},
                          {"CHAPTER 5  Motion", 60, 69},
                          {"CHAPTER 6", 70, 74},
                          {"पाठ - 7  Our Country", 75, 80}});
}

TEST_F(PdfBookIndexerTest, AnUnreadableFileFailsWithTheReadersErrorAndStoresNothing) {
  const QString damaged = QDir(dir).filePath("damaged.pdf");
  {
    // The inner block closes the file, which flushes it to disk before the reader opens it.
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.5\nnot really\n");
  }
  const QString missing = QDir(dir).filePath("missing.pdf");
  for (const QString& path : {damaged, missing}) {
    SCOPED_TRACE(path.toStdString());
    try {
      await(PdfBookIndexer(&reader).buildIndex("Broken", "Class 8", path, "Hindi"));
      // Reached only if an index came back. An exception of another type is not caught below and
      // fails the test too.
      ADD_FAILURE() << "no error";
    } catch (const PdfBookIndexError& e) {
      EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
    }
  }
  // Without the viewer kind's reader nothing can be read, and the error says so.
  try {
    // The PDF itself is a good one, so the null reader is the only possible cause of the error.
    await(PdfBookIndexer(nullptr).buildIndex("Broken", "Class 8",
                                             writeBook(QDir(dir).filePath("Broken.pdf"), tenChapterBook()), "Hindi"));
    ADD_FAILURE() << "no error";
  } catch (const PdfBookIndexError& e) {
    EXPECT_STREQ(e.what(), "PDF reading is not available");
  }
  // All three attempts used the same class, subject and book, so this one key covers them.
  EXPECT_FALSE(settings().contains("book_index::Class 8/Hindi/Broken"));
}

TEST_F(PdfBookIndexerTest, WithoutTheSettingsBoxTheIndexIsOnlyReturned) {
  // With the boxes closed there is nowhere to store the index, and buildIndex must still return it
  // instead of throwing.
  kit::BoxStore::instance().closeAll();
  const BookIndex result = index(tenChapterBook());
  EXPECT_EQ(result.chapters.size(), 10);
}

TEST(BookIndexKeys, KeysJoinClassSubjectAndBook) {
  // The parts go into the key as they are, with spaces and brackets kept.
  EXPECT_EQ(BookIndex::keyFor("Class 11 (Science)", "Physics", "Part 1"), "book_index::Class 11 (Science)/Physics/Part 1");
  const BookIndex index{.className = "Class 8", .subject = "Hindi", .book = "Vasant"};
  EXPECT_EQ(index.key(), "book_index::Class 8/Hindi/Vasant");
  // The expected names are in alphabetical order, not in the order of the fields, and the full
  // list is compared, so a new field has to be added here.
  EXPECT_EQ(index.toJson().keys(), (QStringList{"book", "chapters", "className", "detectedBy", "pageCount", "pdfPath",
                                                "pdfSize", "subject"}));
}

}  // namespace
