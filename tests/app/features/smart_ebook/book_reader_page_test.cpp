#include "core/l10n/app_locale.h"
#include "core/lesson_sync/unified_lesson_notifier.h"
#include "core/remote/remote_controller.h"
#include "features/smart_ebook/presentation/chapter_list_sheet.h"
#include "shared/widgets/brand_text.h"

#include "ebook_page_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

using namespace ebook_test;
using lumora::test::drainEvents;

class BookReaderPageTest : public EbookPageTest {
 protected:
  static QString pageKey() { return "book_page::book_index::Class_8/Hindi/Vasant"; }
  // Opens the reader and lets the viewer finish loading the 100-page book.
  BookReaderPage* openLoaded(int chapterNo) {
    BookReaderPage* page = openReader(fiveChapters(), chapterNo);
    EXPECT_TRUE(page && view());
    if (!page || !view()) return nullptr;
    view()->finishLoading(100);
    drainEvents();
    return page;
  }
  std::optional<UnifiedLesson> lesson() { return read(unifiedLessonProvider).state(); }
};

TEST_F(BookReaderPageTest, OpensAtTheSavedPageOnlyInsideTheChapter) {
  struct Case {
    const char* what;
    QVariant saved;
    int chapter;
    int expected;
  };
  const QList<Case> cases{
      {"saved page past the chapter", 75, 3, 41},
      {"saved page inside the chapter", 50, 3, 50},
      {"saved page on the chapter's last page", 60, 3, 60},
      {"nothing saved", QVariant(), 3, 41},
      {"a text, not a page number", "50", 3, 41},
      {"a number not in the index: the first chapter", 12, 9, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.saved.isValid()) {
      settings().put(pageKey(), c.saved);
    } else {
      settings().remove(pageKey());
    }
    BookReaderPage* page = openLoaded(c.chapter);
    ASSERT_TRUE(page);
    EXPECT_EQ(view()->jumps, QList<int>{c.expected});
    EXPECT_EQ(view()->currentPage(), c.expected);
    page->leave();
    drainEvents();
  }
}

TEST_F(BookReaderPageTest, ChapterStepsJumpToTheChapterStartAndRecordTheLesson) {
  AppLocale::setHindi(false);
  settings().put(pageKey(), 75);
  BookReaderPage* page = openLoaded(3);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->titleLabel()->text(), "Class 8 · Hindi · Ch 3");
  EXPECT_EQ(page->banner()->text(), "बस की यात्रा");
  EXPECT_EQ(page->counterButton()->button()->label(), "Ch 3/5");
  ASSERT_TRUE(lesson());
  EXPECT_EQ(lesson()->chapterNo, 3);
  EXPECT_EQ(lesson()->classLabel, "Class_8");
  EXPECT_EQ(lesson()->subject, "Hindi");
  EXPECT_EQ(lesson()->mode, "ebook");

  view()->turnTo(50);
  EXPECT_EQ(settings().get(pageKey()), 50);
  // The saved page belongs to the book: Next opens chapter 4 at its start, not at a page read before.
  settings().put(pageKey(), 70);
  click(page->nextButton());
  EXPECT_EQ(page->chapterNo(), 4);
  EXPECT_EQ(view()->currentPage(), 61);
  EXPECT_EQ(settings().get(pageKey()), 61);
  EXPECT_EQ(page->titleLabel()->text(), "Class 8 · Hindi · Ch 4");
  EXPECT_EQ(page->banner()->text(), "दीवानों की हस्ती");
  EXPECT_EQ(lesson()->chapterNo, 4);

  click(page->previousButton());
  click(page->previousButton());
  EXPECT_EQ(page->chapterNo(), 2);
  EXPECT_EQ(view()->currentPage(), 21);
}

TEST_F(BookReaderPageTest, TheFirstAndLastChaptersStopTheSteps) {
  const int before = RemoteController::instance().size();
  BookReaderPage* page = openLoaded(1);
  ASSERT_TRUE(page);
  EXPECT_EQ(RemoteController::instance().size(), before + 1);
  EXPECT_FALSE(page->previousButton()->button()->isEnabled());
  EXPECT_TRUE(page->nextButton()->button()->isEnabled());
  EXPECT_TRUE(RemoteController::instance().dispatch(RemoteAction::previousChapter));
  EXPECT_EQ(page->chapterNo(), 1);
  EXPECT_EQ(view()->currentPage(), 1);

  page->_openChapter(5);
  EXPECT_FALSE(page->nextButton()->button()->isEnabled());
  EXPECT_TRUE(page->previousButton()->button()->isEnabled());
  EXPECT_TRUE(RemoteController::instance().dispatch(RemoteAction::nextChapter));
  EXPECT_EQ(page->chapterNo(), 5);
  EXPECT_TRUE(RemoteController::instance().dispatch(RemoteAction::previousChapter));
  EXPECT_EQ(page->chapterNo(), 4);
}

TEST_F(BookReaderPageTest, TheRemoteTurnsPagesAndLeavesOtherActionsToOlderHandlers) {
  int older = 0;
  const int marker = 0;
  const RemoteHandler olderHandler = RemoteHandler::named(&marker, "older", [&](RemoteAction a) {
    if (a == RemoteAction::home || a == RemoteAction::playPause) ++older;
    return true;
  });
  RemoteController::instance().push(olderHandler);
  const int before = RemoteController::instance().size();

  BookReaderPage* page = openLoaded(3);
  ASSERT_TRUE(page);
  EXPECT_EQ(view()->currentPage(), 41);
  RemoteController::instance().dispatch(RemoteAction::next);
  RemoteController::instance().dispatch(RemoteAction::next);
  EXPECT_EQ(view()->currentPage(), 43);
  RemoteController::instance().dispatch(RemoteAction::previous);
  EXPECT_EQ(view()->currentPage(), 42);
  RemoteController::instance().dispatch(RemoteAction::home);
  RemoteController::instance().dispatch(RemoteAction::playPause);
  EXPECT_EQ(older, 2);

  QPointer<BookReaderPage> alive(page);
  EXPECT_TRUE(RemoteController::instance().dispatch(RemoteAction::back));
  EXPECT_EQ(RemoteController::instance().size(), before);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive);
  RemoteController::instance().pop(olderHandler);
}

TEST_F(BookReaderPageTest, ClosingRemovesExactlyItsOwnHandler) {
  const int before = RemoteController::instance().size();
  {
    BookReaderPage first(*container, fiveChapters(), 1, nullptr);
    BookReaderPage second(*container, fiveChapters(), 2, nullptr);
    EXPECT_EQ(RemoteController::instance().size(), before + 2);
  }
  EXPECT_EQ(RemoteController::instance().size(), before);
}

TEST_F(BookReaderPageTest, ZoomStaysBetweenOneAndThree) {
  BookReaderPage* page = openLoaded(2);
  ASSERT_TRUE(page);
  page->zoomOut();
  EXPECT_DOUBLE_EQ(page->zoom(), 1.0);
  for (int i = 0; i < 12; ++i) page->zoomIn();
  EXPECT_DOUBLE_EQ(page->zoom(), 3.0);
  page->zoomOut();
  EXPECT_DOUBLE_EQ(page->zoom(), 2.75);
}

TEST_F(BookReaderPageTest, TheChapterListMarksTheCurrentChapterAndOpensTheChosenOne) {
  AppLocale::setHindi(false);
  BookReaderPage* page = openLoaded(3);
  ASSERT_TRUE(page);
  ChapterListSheet* sheet = page->_showChapterList();
  ASSERT_TRUE(sheet);
  drainEvents();
  ASSERT_EQ(sheet->rows().size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sheet->rows()[i]->isChecked(), i == 2);
  EXPECT_TRUE(sheet->panel()->geometry().bottom() >= page->rect().bottom());

  QPointer<ChapterListSheet> shown(sheet);
  QTest::mouseClick(sheet->rows()[4], Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(shown);
  EXPECT_EQ(page->chapterNo(), 5);
  EXPECT_EQ(view()->currentPage(), 81);

  // A tap beside the panel only closes the list.
  click(page->counterButton());
  ASSERT_TRUE(page->chapterSheet());
  shown = page->chapterSheet();
  QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(5, 5));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(shown);
  EXPECT_EQ(page->chapterNo(), 5);
}

TEST_F(BookReaderPageTest, ABookThatNoLongerOpensShowsTheViewersErrorAndSavesNothing) {
  BookReaderPage* page = openReader(fiveChapters(), 2);
  ASSERT_TRUE(page && view());
  view()->failLoading("file not found");
  drainEvents();
  view()->turnTo(30);
  EXPECT_FALSE(settings().contains(pageKey()));
  auto* message = page->findChild<BrandText*>("bookReaderMessage");
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->isVisible());
  EXPECT_TRUE(message->text().contains("file not found"));
}

}  // namespace
