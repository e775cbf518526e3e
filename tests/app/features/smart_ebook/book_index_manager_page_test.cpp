#include "features/smart_ebook/presentation/book_chapter_card.h"

#include "core/l10n/app_locale.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include "ebook_page_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace ebook_test;
using lumora::test::drainEvents;
using lumora::test::spinUntil;

class BookIndexManagerPageTest : public EbookPageTest {
 protected:
  void choose(const QString& cls, const QString& subject) {
    if (!cls.isEmpty()) ASSERT_TRUE(manager->classBox()->choose(cls));
    if (!subject.isEmpty()) ASSERT_TRUE(manager->subjectBox()->choose(subject));
  }
  void pick(const std::optional<QString>& path) {
    files->answer = path;
    click(manager->pdfButton());
    drainEvents();
  }
  void detectAndWait() {
    click(manager->detectButton());
    ASSERT_TRUE(spinUntil([&] { return !manager->isDetecting(); }, 20000));
    drainEvents();
  }
};

TEST_F(BookIndexManagerPageTest, ChapterCardsShowPagesAndReadingTime) {
  struct Case {
    int start;
    int end;
    const char* english;
    const char* hindi;
  };
  const QList<Case> cases{
      {41, 60, "Page 41–60  ·  20 pages  ·  ~30 min", "पेज 41–60  ·  20 पेज  ·  ~30 मिनट"},
      {7, 7, "Page 7–7  ·  1 pages  ·  ~2 min", "पेज 7–7  ·  1 पेज  ·  ~2 मिनट"},
      {10, 12, "Page 10–12  ·  3 pages  ·  ~5 min", "पेज 10–12  ·  3 पेज  ·  ~5 मिनट"},
      {1, 200000, "Page 1–200000  ·  100000 pages  ·  ~150000 min", "पेज 1–200000  ·  100000 पेज  ·  ~150000 मिनट"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    const BiText line = BookChapterCard::pagesLine({.number = 1, .name = "x", .startPage = c.start, .endPage = c.end});
    AppLocale::setHindi(false);
    EXPECT_EQ(line.text(), c.english);
    AppLocale::setHindi(true);
    EXPECT_EQ(line.text(), c.hindi);
  }
}

TEST_F(BookIndexManagerPageTest, DetectionWaitsForAllFourInputs) {
  AppLocale::setHindi(false);
  openManager();
  const QString book = bookPath("vasant.pdf", tenChapterBook());
  // Only a class; then everything but the book name.
  choose("Class 8", "");
  click(manager->detectButton());
  EXPECT_FALSE(manager->isDetecting());
  EXPECT_EQ(manager->statusText(), "Choose all four — Class, Subject, Book name and PDF.");
  EXPECT_FALSE(manager->index());

  choose("", "Hindi");
  pick(book);
  manager->bookField()->setText("   ");
  click(manager->detectButton());
  EXPECT_FALSE(manager->isDetecting());
  EXPECT_FALSE(manager->index());
  EXPECT_FALSE(settings().contains("book_index::Class 8/Hindi/"));
}

TEST_F(BookIndexManagerPageTest, PickingAPdfNamesTheBookOnlyWhenNoNameIsGiven) {
  openManager();
  EXPECT_EQ(manager->pdfButton()->button()->label(), "PDF चुनें");
  const QString upper = QDir(dir).filePath("BOOK.PDF");
  pick(upper);
  EXPECT_EQ(manager->chosenPdf(), upper);
  EXPECT_EQ(manager->bookName(), "BOOK");
  EXPECT_EQ(manager->pdfButton()->button()->label(), "BOOK.PDF");
  EXPECT_EQ(files->lastOptions.filters.value(0).extensions, QStringList{"pdf"});

  // A name typed stays; cancelling keeps the file chosen before.
  manager->bookField()->setText("Kshitij");
  pick(QDir(dir).filePath("other.pdf"));
  EXPECT_EQ(manager->bookName(), "Kshitij");
  pick(std::nullopt);
  EXPECT_EQ(manager->chosenPdf(), QDir(dir).filePath("other.pdf"));

  manager->bookField()->setText("");
  pick(QDir(dir).filePath("vasant.pdf.pdf"));
  EXPECT_EQ(manager->bookName(), "vasant");
}

TEST_F(BookIndexManagerPageTest, ADetectedBookListsItsChaptersAndADamagedOneKeepsThem) {
  AppLocale::setHindi(false);
  openManager();
  choose("Class 8", "Hindi");
  pick(bookPath("Vasant.pdf", tenChapterBook()));

  click(manager->detectButton());
  EXPECT_TRUE(manager->isDetecting());
  EXPECT_EQ(manager->statusText(), "Detecting chapters…");
  EXPECT_FALSE(manager->pdfButton()->button()->isEnabled());
  EXPECT_FALSE(manager->detectButton()->button()->isEnabled());
  ASSERT_TRUE(spinUntil([&] { return !manager->isDetecting(); }, 20000));
  drainEvents();

  EXPECT_EQ(manager->statusText(), "10 chapters found · 200 pages · from PDF bookmarks");
  ASSERT_EQ(manager->chapterCards().size(), 10);
  EXPECT_EQ(manager->listHeading()->text(), "Vasant — Chapter list (10)");
  EXPECT_EQ(manager->chapterCards()[9]->lineText(), "Page 176–200  ·  25 pages  ·  ~38 min");
  EXPECT_TRUE(manager->detectButton()->button()->isEnabled());
  EXPECT_TRUE(settings().contains("book_index::Class 8/Hindi/Vasant"));

  const QString damaged = QDir(dir).filePath("broken.pdf");
  {
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a pdf at all");
  }
  manager->bookField()->setText("Broken");
  pick(damaged);
  AppLocale::setHindi(true);
  detectAndWait();
  ASSERT_TRUE(manager->statusText());
  EXPECT_TRUE(manager->statusText()->startsWith("PDF पढ़ने में समस्या: ")) << manager->statusText()->toStdString();
  EXPECT_GT(manager->statusText()->size(), QString("PDF पढ़ने में समस्या: ").size());
  ASSERT_TRUE(manager->index());
  EXPECT_EQ(manager->index()->book, "Vasant");
  EXPECT_EQ(manager->chapterCards().size(), 10);
  EXPECT_FALSE(settings().contains("book_index::Class 8/Hindi/Broken"));
}

TEST_F(BookIndexManagerPageTest, AResultAfterThePageClosedIsDropped) {
  openManager();
  choose("Class 9", "Science");
  pick(bookPath("science.pdf", tenChapterBook()));
  click(manager->detectButton());
  ASSERT_TRUE(manager->isDetecting());
  window.reset();
  EXPECT_FALSE(manager);
  // The index is still stored by the service; nothing touches the closed page.
  ASSERT_TRUE(spinUntil([&] { return settings().contains("book_index::Class 9/Science/science"); }, 20000));
}

TEST_F(BookIndexManagerPageTest, ACardOpensTheReaderAtItsChapter) {
  openManager();
  choose("Class 8", "Hindi");
  pick(bookPath("Vasant.pdf", tenChapterBook()));
  detectAndWait();
  ASSERT_EQ(manager->chapterCards().size(), 10);

  QTest::mouseClick(manager->chapterCards()[3], Qt::LeftButton);
  drainEvents();
  auto* opened = window->findChild<BookReaderPage*>();
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->isVisible());
  EXPECT_EQ(opened->chapterNo(), 4);
  EXPECT_EQ(opened->bookIndex().pdfPath, manager->index()->pdfPath);
  ASSERT_TRUE(view());
  EXPECT_EQ(view()->opened, QStringList{manager->index()->pdfPath});
}

}  // namespace
