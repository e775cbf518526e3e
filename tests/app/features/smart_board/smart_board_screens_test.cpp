// Pictures of the board (its control panel still empty) in both languages: at a laptop's and a smart board's
// width side by side, stacked on a narrow window, in kiosk mode, and in the smart-board display mode, for
// a person to look at.
#include "board_fixture.h"

#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"

#include "support/screen_shots.h"

#include <gtest/gtest.h>

using namespace board_test;

namespace {

struct BoardShot {
  const char* name;
  QSize size;
  bool kiosk;
  bool registerShown;
};

class BoardScreensFixture : public BoardFixture {
 protected:
  // A school chosen and one scanned chapter selected: the board as a teacher finds it.
  void chooseSchoolAndChapter() {
    setScanned({folderChapter("Chapter_3_Light")});
    ASSERT_TRUE(spinUntil([&] { return !read(selectedSchoolProvider).state().isLoading(); }));
    School school;
    school.id = "s1";
    school.name = "Govt. Senior Secondary School, Rampur";
    read(selectedSchoolProvider).setState(kit::AsyncValue<std::optional<School>>::data(school));
    read(selectedChapterProvider).select(folderChapter("Chapter_3_Light"));
  }
};

class SmartBoardScreensTest : public BoardScreensFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(SmartBoardScreensTest, TheBoardInEachLayout) {
  const bool hindi = GetParam();
  AppLocale::setHindi(hindi);
  chooseSchoolAndChapter();

  const BoardShot shots[] = {{"standard", {1280, 720}, false, false},
                             {"smart_board", {1920, 1080}, false, true},
                             {"stacked", {700, 900}, false, false},
                             {"kiosk", {1280, 720}, true, false}};
  for (const BoardShot& shot : shots) {
    SCOPED_TRACE(shot.name);
    read(sbRegisterShownProvider).setState(shot.registerShown);
    if (shot.kiosk) await(read(kioskModeProvider).enableKiosk());
    SmartBoardPage* page = openBoard(shot.size);
    ASSERT_TRUE(opened(page));
    drainEvents();
    EXPECT_FALSE(savePicture(*window, QStringLiteral("smart_board_%1_%2")
                                          .arg(QString::fromLatin1(shot.name), hindi ? "hi" : "en"))
                     .isEmpty());
    if (shot.kiosk) await(read(kioskModeProvider).disableKiosk());
    window.reset();
    router.reset();
    drainEvents();
  }
}

using SmartBoardModeScreensTest = BoardScreensFixture;

// The standard mode at 1280x720 and the smart-board mode at 1920x1080, in both languages.
TEST_F(SmartBoardModeScreensTest, TheBoardInEachDisplayMode) {
  chooseSchoolAndChapter();
  forEachScreenShot([&](const ScreenShot& shot) {
    SmartBoardPage* page = openBoard(shot.windowSize());
    ASSERT_TRUE(opened(page));
    drainEvents();
    EXPECT_FALSE(savePicture(*window, QStringLiteral("smart_board_page_") + shot.suffix()).isEmpty());
    window.reset();
    router.reset();
    drainEvents();
  });
}

INSTANTIATE_TEST_SUITE_P(Languages, SmartBoardScreensTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("hi") : std::string("en"); });

}  // namespace
