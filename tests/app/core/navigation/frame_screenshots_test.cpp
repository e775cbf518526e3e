// Pictures of a framed page for a person to look at: both display modes, both languages, a narrow
// window and the open drawer (also with its People group open).
#include "core/routing/presentation/app_screens.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_navigation_drawer.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/ui/ui_scale.h"

#include "frame_fixture.h"

#include <QFileInfo>
#include <QPushButton>
#include <QAbstractButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::drainEvents;
using lumora::test::FrameFixture;

namespace {

// Builds a page at "/test" with tabs, two bar actions and a floating button, so that a picture
// shows the frame with its optional parts filled. The tests assert little beyond a non-empty image
// file, because judging the look is left to a person.
class FrameScreenshots : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // Lets every screen entry through; the check is static, so TearDown must clear it or it would
    // stay in force for later tests.
    ScreenEntries::setCheck([](const QString&) { return true; });
    // Runs each time the page is built, giving every page widgets of its own. The tab labels are
    // translated at that moment, so the language has to be set before the page is shown.
    optionsFor["/test"] = [] {
      auto* tabs = new QTabBar;
      tabs->addTab(::tr("Overview", "सारांश"));
      tabs->addTab(::tr("Classes", "कक्षाएँ"));
      tabs->addTab(::tr("Reports", "रिपोर्ट"));
      auto* fab = new QPushButton(QStringLiteral("+"));
      fab->setFixedSize(56, 56);
      fab->setStyleSheet(
          "QPushButton { background: #1565C0; color: white; border-radius: 16px; font-size: 24px; }");
      return AppPageScaffoldOptions{
          .actions = {AppBarActions::text(
                          BiText("Export", "निर्यात"), [] {}, AppIcons::arrowForward),
                      AppBarActions::icon(
                          AppIcons::search, [] {}, BiText("Search", "खोजें"))},
          .floatingActionButton = fab,
          .bottom = tabs};
    };
  }
  void TearDown() override {
    ScreenEntries::setCheck({});
    FrameFixture::TearDown();
  }

  void showFramedPage(int width, int height) {
    signIn(UserRole::principal, "Sunita Sharma");
    auto& school = container->read(selectedSchoolProvider);
    // Waits for the provider's own loading to end, at most 3000 ms, so that a late result does not
    // replace the named school set below.
    lumora::test::spinUntil([&] { return !school.state().isLoading(); }, 3000);
    School named;
    named.id = "s1";
    named.name = "Govt. Senior Secondary School, Rampur";
    school.setState(kit::AsyncValue<std::optional<School>>::data(named));
    showWindow(width, height);
    // Pushing on top of "/students" leaves a page underneath, so "/test" is shown as a page one
    // can go back from.
    go("/students");
    push("/test");
  }
};

TEST_F(FrameScreenshots, StandardAndSmartBoardInBothLanguages) {
  struct Shot {
    UiDisplayMode mode;
    bool hindi;
    int width;
    int height;
    const char* name;
  };
  const Shot shots[] = {{UiDisplayMode::standard, false, 1280, 720, "frame_standard_en"},
                        {UiDisplayMode::standard, true, 1280, 720, "frame_standard_hi"},
                        {UiDisplayMode::smartBoard, false, 1920, 1080, "frame_smartboard_en"},
                        {UiDisplayMode::smartBoard, true, 1920, 1080, "frame_smartboard_hi"}};
  for (const Shot& shot : shots) {
    // Mode and language are set before the window is built, so the page is laid out with both from
    // the start.
    await(UiScale::setMode(shot.mode));
    AppLocale::setHindi(shot.hindi);
    showFramedPage(shot.width, shot.height);
    ASSERT_NE(frame()->appBar(), nullptr);
    EXPECT_TRUE(QFileInfo(saveScreenshot(shot.name)).size() > 0);
    // The window showing the router's view goes before the router, as in the fixture's TearDown,
    // and the next round builds both anew.
    window.reset();
    router.reset();
    drainEvents();
  }
}

TEST_F(FrameScreenshots, NarrowWindowAndOpenDrawer) {
  AppLocale::setHindi(true);
  showFramedPage(759, 700);
  EXPECT_TRUE(QFileInfo(saveScreenshot("frame_compact_759_hi")).size() > 0);
  // Widened after the narrow picture, so the drawer pictures show the frame at 1280 pixels.
  window->resize(1280, 800);
  frame()->openDrawer();
  drainEvents();
  ASSERT_NE(frame()->drawer(), nullptr);
  EXPECT_TRUE(QFileInfo(saveScreenshot("frame_drawer_hi")).size() > 0);
  AppLocale::setHindi(false);
  // Closing and opening again after the switch to English gives the next picture a freshly opened
  // drawer.
  frame()->closeDrawer();
  frame()->openDrawer();
  drainEvents();
  // findChild returns a single match, so this click opens one group only.
  QTest::mouseClick(frame()->drawer()->findChild<QAbstractButton*>("drawerGroupHeader"), Qt::LeftButton);
  EXPECT_TRUE(QFileInfo(saveScreenshot("frame_drawer_en")).size() > 0);
  // The principal's People group opened, down to its access rows (the first group closed again).
  QTest::mouseClick(frame()->drawer()->findChild<QAbstractButton*>("drawerGroupHeader"), Qt::LeftButton);
  for (auto* header : frame()->drawer()->findChildren<QAbstractButton*>("drawerGroupHeader")) {
    // The comparison with "People" works only because the language was switched to English above;
    // in Hindi the header's text would differ.
    if (header->text() == "People") QTest::mouseClick(header, Qt::LeftButton);
  }
  drainEvents();
  EXPECT_TRUE(QFileInfo(saveScreenshot("frame_drawer_people_en")).size() > 0);
}

}  // namespace
