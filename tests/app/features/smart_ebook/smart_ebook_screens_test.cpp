// Pictures of the Smart E-Book page with a detected book, of the chapter reader over the real page-stack
// viewer and of its chapter list, in both languages and both display modes, for a person to look at (set
// LUMORA_SCREENS_DIR to keep them).
#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "features/smart_ebook/presentation/chapter_list_sheet.h"
#include "kit/router.h"
#include "plugins/study_pdf_viewer/qt_pdf_page_view.h"
#include "shared/widgets/select_box.h"

#include "ebook_page_fixture.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace ebook_test;
using lumora::test::drainEvents;
using lumora::test::savePicture;
using lumora::test::spinUntil;

// The mode is written to the settings as the display mode and, with the language, also goes into
// the picture file names and the test names.
struct EbookScreen {
  const char* mode;
  int width;
  int height;
  bool hindi;
};

// A small textbook: five chapters by bookmarks, each opening with its heading and a few paragraphs.
BookSpec pictureBook() {
  const QStringList names{"ध्वनि", "लाख की चूड़ियाँ", "बस की यात्रा", "दीवानों की हस्ती", "Light, Shadows and Reflections"};
  const QString paragraph =
      QStringLiteral("बस हमें बेवक्त की भी हो सकती है, पर वह अपनी यात्रा पूरी करती है। The bus set out at five in the "
                     "evening and reached the town after dark, slowly and with many stops on the way.");
  BookSpec spec{.pages = 30};
  for (int i = 0; i < names.size(); ++i) {
    // Six pages to a chapter: the starts are 1, 7, 13, 19 and 25, and the fifth chapter ends on
    // page 30, the last of the book. The page checks in the test below rely on chapter 3 starting
    // on 13.
    const int start = 1 + i * 6;
    spec.bookmarks.append({.title = names[i], .page = start});
    spec.text.insert(start, {QStringLiteral("अध्याय %1").arg(i + 1), names[i], paragraph, paragraph, paragraph});
    // The other five pages repeat the chapter's name but not its numbered heading line.
    for (int p = start + 1; p < start + 6; ++p) spec.text.insert(p, {names[i], paragraph, paragraph});
  }
  return spec;
}

class SmartEbookScreens : public EbookPageTest, public ::testing::WithParamInterface<EbookScreen> {
 protected:
  // The base version, which fills in fakeViewer, does not run here, so that pointer stays null and
  // view() returns null. The test goes through the reader's own pageView() instead.
  std::unique_ptr<engine::StudyPdfViewer> makeViewer() override {
    return std::make_unique<plugins::QtStudyPdfViewer>();
  }
  void TearDown() override {
    // The router was built over the container, so it is let go before the base class closes the
    // window and takes the device down.
    router.reset();
    EbookPageTest::TearDown();
  }
  std::shared_ptr<kit::AppRouter> router;
};

TEST_P(SmartEbookScreens, SavesTheManagerTheReaderAndTheChapterList) {
  const EbookScreen screen = GetParam();
  const QString suffix = QStringLiteral("%1_%2").arg(screen.mode, screen.hindi ? "hi" : "en");
  // Display mode and language are set before the router builds its pages, so the first picture
  // already shows them.
  settings().put("ui_display_mode", QString::fromLatin1(screen.mode));
  AppLocale::setHindi(screen.hindi);
  signInAs("principal", "head@school.in");
  router = createAppRouter(*container, buildAppRoutes(*container));
  // Without animations, no picture catches a page half way through its transition.
  router->setAnimationsEnabled(false);
  window = lumora::test::showInWindow(router->view(), screen.width, screen.height);
  router->go("/smart_ebook");
  drainEvents(10);
  manager = router->currentPage()->findChild<BookIndexManagerPage*>();
  // findChild looks only at descendants, so the cast covers the case where the route's page is the
  // manager itself.
  if (!manager) manager = qobject_cast<BookIndexManagerPage*>(router->currentPage());
  ASSERT_TRUE(manager);

  EXPECT_FALSE(savePicture(*window, "smart_ebook/manager_empty_" + suffix).isEmpty());
  ASSERT_TRUE(manager->classBox()->choose("Class 8"));
  ASSERT_TRUE(manager->subjectBox()->choose("Hindi"));
  // The picker replies with whatever is set here, so the answer must be in place before the PDF
  // button is clicked.
  files->answer = bookPath("Vasant Bhag 3.pdf", pictureBook());
  click(manager->pdfButton());
  click(manager->detectButton());
  // Detection goes on after the click returns, and the chapter cards are counted only once it has
  // ended.
  ASSERT_TRUE(spinUntil([&] { return !manager->isDetecting(); }, 20000));
  ASSERT_EQ(manager->chapterCards().size(), 5);
  drainEvents(10);
  EXPECT_FALSE(savePicture(*window, "smart_ebook/manager_" + suffix).isEmpty());

  // Index 2 is the third card, the chapter that starts on page 13.
  QTest::mouseClick(manager->chapterCards()[2], Qt::LeftButton);
  drainEvents();
  auto* page = window->findChild<BookReaderPage*>();
  ASSERT_TRUE(page && page->pageView());
  // The real viewer loads, then the reader brings chapter 3's first page to the top.
  ASSERT_TRUE(spinUntil([&] { return page->pageView()->pageCount() == 30 && page->pageView()->currentPage() == 13; },
                        10000));
  drainEvents(10);
  EXPECT_EQ(page->pageView()->currentPage(), 13);
  EXPECT_FALSE(savePicture(*window, "smart_ebook/reader_" + suffix).isEmpty());
  // A narrower window and a zoom keep the reader on its page.
  window->resize(screen.width - 300, screen.height);
  // The resize needs turns of the event loop to reach the page view. Checking the page at once
  // could pass before the new layout had any effect.
  drainEvents(10);
  EXPECT_EQ(page->pageView()->currentPage(), 13);
  page->zoomIn();
  drainEvents();
  EXPECT_EQ(page->pageView()->currentPage(), 13);
  page->zoomOut();
  window->resize(screen.width, screen.height);
  drainEvents(10);
  // Checked again at the first size and zoom, because errors in keeping the place could add up
  // over the changes and show only here.
  EXPECT_EQ(page->pageView()->currentPage(), 13);

  ChapterListSheet* sheet = page->_showChapterList();
  ASSERT_TRUE(sheet);
  // The sheet slides in over kSlideMs. This local loop keeps events running for that time and 100
  // ms more, so the picture shows the sheet at rest.
  QEventLoop wait;
  QTimer::singleShot(ChapterListSheet::kSlideMs + 100, &wait, &QEventLoop::quit);
  wait.exec();
  EXPECT_FALSE(savePicture(*window, "smart_ebook/chapters_" + suffix).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, SmartEbookScreens,
                         ::testing::Values(EbookScreen{"standard", 1280, 720, true}, EbookScreen{"standard", 1280, 720, false},
                                           EbookScreen{"smartBoard", 1920, 1080, true},
                                           EbookScreen{"smartBoard", 1920, 1080, false}),
                         [](const ::testing::TestParamInfo<EbookScreen>& info) {
                           // GoogleTest wants unique names made of letters, digits and
                           // underscores. Mode and language together give that, as in standard_hi
                           // and smartBoard_en.
                           return std::string(info.param.mode) + (info.param.hindi ? "_hi" : "_en");
                         });

}  // namespace
