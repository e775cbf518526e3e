/*
 * Checks how the launcher turns scanned chapters and saved online links into a source, a picker
 * and finally an open lesson. The launcher and the tests share one provider container: a test puts
 * the scan result or an earlier choice there first, then builds the launcher, and reads the
 * selection back from it. Most tests show the launcher as the first page of a small router, so
 * that opening the smart board can be seen as a route change; one builds it alone to watch the
 * first scan. Online links come from the settings box that the base fixture provides.
 */
#include "features/quick_teach/presentation/quick_teach_launcher.h"

#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "features/web/presentation/in_app_web_page.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/ai_glow_button.h"
#include "support/app_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Owns the container and the router that the launcher works on. The launcher itself belongs to the
// page it is laid out in.
class QuickTeachLauncherTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    m_container = std::make_unique<kit::ProviderContainer>();
    // The container is handed to the launcher directly and also made the current one, so it must
    // be cleared again before it is destroyed.
    kit::ProviderContainer::setCurrent(m_container.get());
  }
  void TearDown() override {
    // The router goes first because its page holds a launcher that was built on the container. The
    // current pointer is cleared next, so it never points at a destroyed container.
    m_router.reset();
    kit::ProviderContainer::setCurrent(nullptr);
    m_container.reset();
    BoxesFixture::TearDown();
  }

  // Puts a finished scan in place without touching the disk. Call it before showLauncher, so that
  // the launcher finds the chapters when it is built.
  void setScanned(QList<ChapterContent> chapters) {
    m_container->read(contentScanProvider).setState(ScanState{ScanStatus::done, std::move(chapters)});
  }

  // The launcher on a page of a router whose "/smart_board" page is plain.
  QuickTeachLauncher* showLauncher() {
    // The "/" builder stores the launcher in m_launcherPtr when the router builds that page, so
    // the pointer is null until then.
    kit::RouterConfig config;
    config.routes = {
        kit::Route{.path = "/",
                   .builder = [this](const kit::RouterState&) -> QWidget* {
                     auto* page = new QWidget;
                     auto* layout = new QVBoxLayout(page);
                     m_launcherPtr = new QuickTeachLauncher(*m_container, page);
                     layout->addWidget(m_launcherPtr);
                     return page;
                   }},
        kit::Route{.path = "/smart_board", .builder = [](const kit::RouterState&) { return new QWidget; }}};
    m_router = std::make_unique<kit::AppRouter>(std::move(config));
    m_router->setAnimationsEnabled(false);
    // The view gets a real size and is shown, because the tests send mouse clicks to widgets
    // inside it.
    m_router->view()->resize(900, 400);
    m_router->view()->show();
    lumora::test::drainEvents();
    return m_launcherPtr;
  }

  // Finds a part of the launcher by object name, by default a button. Null means it is not there,
  // which several tests rely on; without the flush a replaced row could still be found.
  template <class T = QAbstractButton>
  T* child(const char* name) {
    // Rows replaced by a new render go at the next deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return m_launcherPtr->findChild<T*>(QString::fromLatin1(name));
  }

  std::unique_ptr<kit::ProviderContainer> m_container;
  std::unique_ptr<kit::AppRouter> m_router;
  // Not owned: it is valid only as long as the "/" page exists.
  QuickTeachLauncher* m_launcherPtr = nullptr;
};

ChapterContent videoChapter(const QString& cls, const QString& subject, const QString& name) {
  // The video path is made up and no file is written, for example "/c/Chapter 1/1.mp4".
  return ChapterContent{cls, subject, name, "/c/" + name, {"/c/" + name + "/1.mp4"}};
}

TEST_F(QuickTeachLauncherTest, ScannedChaptersAloneShowThePickerWithoutToggle) {
  // No online link is saved, so the scan is the only source and there is nothing to switch
  // between.
  setScanned({videoChapter("Class_8", "Science", "Chapter_3_Light")});
  QuickTeachLauncher* launcher = showLauncher();
  EXPECT_FALSE(launcher->sourceChoice().empty);
  EXPECT_EQ(launcher->sourceChoice().mode, quick_teach::SourceMode::ebook);
  EXPECT_FALSE(launcher->sourceChoice().showToggle);
  EXPECT_EQ(child("modeEbook"), nullptr);
  EXPECT_NE(child<QWidget>("classHint"), nullptr);
  // Chapters were known: no scan was started.
  EXPECT_EQ(m_container->read(contentScanProvider).state().status, ScanStatus::done);
}

TEST_F(QuickTeachLauncherTest, BothSourcesShowTheToggleWithEBookFirst) {
  // The key holds class, subject and chapter between "onlineLink::" and the part marker. The link
  // is for Class 6 and the scan for Class 8, so the class list alone tells which source is
  // showing.
  settings().put("onlineLink::Class 6/Maths/Chapter 1::p1", "https://video.example/a");
  setScanned({videoChapter("Class 8", "Science", "Chapter 1")});
  QuickTeachLauncher* launcher = showLauncher();
  ASSERT_NE(child("modeEbook"), nullptr);
  ASSERT_NE(child("modeOnline"), nullptr);
  EXPECT_EQ(launcher->sourceChoice().mode, quick_teach::SourceMode::ebook);
  EXPECT_EQ(launcher->picker().classes, QStringList({"Class 8"}));

  QTest::mouseClick(child("modeOnline"), Qt::LeftButton);
  lumora::test::drainEvents();
  EXPECT_TRUE(launcher->isOnlineMode());
  EXPECT_EQ(launcher->picker().classes, QStringList({"Class 6"}));
}

TEST_F(QuickTeachLauncherTest, ThreeTapsSelectTheChapterAskForAutoStartAndOpenTheSmartBoard) {
  // Chapter 2 is listed before Chapter 1 and Science before Maths, so the sorted lists expected
  // below cannot come from the scan order.
  setScanned({videoChapter("Class 8", "Science", "Chapter 2 Force"),
              videoChapter("Class 8", "Science", "Chapter 1 Crop"),
              videoChapter("Class 8", "Maths", "Chapter 1")});
  QuickTeachLauncher* launcher = showLauncher();
  // A subject is set beforehand so that the clearing by the class tap can be seen.
  m_container->read(selectedSubjectProvider).setState(QString("Maths"));

  launcher->selectClass("Class 8");
  lumora::test::drainEvents();
  // A class tap clears the subject.
  EXPECT_FALSE(m_container->read(selectedSubjectProvider).state());
  EXPECT_EQ(launcher->picker().subjects, QStringList({"Maths", "Science"}));

  launcher->selectSubject("Science");
  lumora::test::drainEvents();
  ASSERT_EQ(launcher->picker().chapters.size(), 2);
  EXPECT_EQ(launcher->picker().chapters[0].chapterName, "Chapter 1 Crop");

  // The cards stand in the order of picker().chapters, so the first one is "Chapter 1 Crop".
  const auto cards = child<QWidget>("chapters")->findChildren<QAbstractButton*>();
  ASSERT_EQ(cards.size(), 2);
  QTest::mouseClick(cards[0], Qt::LeftButton);
  lumora::test::drainEvents();
  ASSERT_TRUE(m_container->read(selectedChapterProvider).state());
  EXPECT_EQ(m_container->read(selectedChapterProvider).state()->chapterName, "Chapter 1 Crop");
  EXPECT_TRUE(m_container->read(selectedChapterProvider).wasChosenExplicitly());
  EXPECT_TRUE(m_container->read(autoStartLessonProvider).state());
  EXPECT_EQ(m_router->currentLocation(), "/smart_board");
  // Two entries mean that the smart board was pushed over the launcher's page, so going back
  // returns to it.
  EXPECT_EQ(m_router->stack().size(), 2);
}

TEST_F(QuickTeachLauncherTest, AClassTheSourceDoesNotHaveShowsTheClassHint) {
  setScanned({videoChapter("Class 8", "Science", "Chapter 1")});
  // A class chosen earlier can be missing from the present source. It then counts as no choice, so
  // the hint appears instead of an empty subject list.
  m_container->read(selectedClassProvider).setState(QString("Class 6"));
  QuickTeachLauncher* launcher = showLauncher();
  EXPECT_FALSE(launcher->picker().selectedClass);
  EXPECT_NE(child<QWidget>("classHint"), nullptr);
  EXPECT_EQ(child<QWidget>("subjects"), nullptr);
}

TEST_F(QuickTeachLauncherTest, NothingAnywhereOffersTheAiTeacherAndScansAfterTheFirstFrame) {
  // Built without a router and not yet shown, so the state before the first frame can be checked.
  // As a local it is destroyed before TearDown drops the container.
  QuickTeachLauncher launcher(*m_container);
  EXPECT_TRUE(launcher.sourceChoice().empty);
  EXPECT_NE(launcher.findChild<AiGlowButton*>("aiTeacher"), nullptr);
  EXPECT_NE(launcher.findChild<QAbstractButton*>("scan"), nullptr);
  // Building the launcher must not start the scan; only showing it does.
  EXPECT_EQ(m_container->read(contentScanProvider).state().status, ScanStatus::idle);

  launcher.show();

  // The first frame started a scan; with no content root the demo chapter is written and found.
  lumora::test::spinUntil(
      [&] { return m_container->read(contentScanProvider).state().status == ScanStatus::done; }, 10000);
  // The wait above ends after ten seconds at the latest. The size check stops the test before the
  // first chapter is read if none was found.
  const ScanState& scan = m_container->read(contentScanProvider).state();
  ASSERT_EQ(scan.chapters.size(), 1);
  EXPECT_EQ(scan.chapters[0].id(), "Class 8/Science/Chapter3_Force_and_Pressure");
  EXPECT_EQ(settings().get("last_scan_count").toInt(), 1);
  EXPECT_EQ(settings().get("chapter_storage_policy").toString(), "local_only_never_firebase");
}

TEST_F(QuickTeachLauncherTest, TheAiTeacherOpensTheSitesTeacherPageInTheInAppWebPage) {
  QuickTeachLauncher* launcher = showLauncher();
  launcher->openAiTeacher();
  // The search starts at the whole window, since the web page need not be a child of the launcher.
  auto* page = m_router->view()->window()->findChild<InAppWebPage*>();
  ASSERT_NE(page, nullptr);
  // Only the fragment is compared, because this test sets no site address.
  EXPECT_TRUE(page->url().endsWith("#/guruji"));
  // Asking for the title in both languages keeps the check right whichever language is on.
  EXPECT_EQ(page->title(), ::tr("AI Super Teacher", "AI सुपर टीचर"));
}

}  // namespace
