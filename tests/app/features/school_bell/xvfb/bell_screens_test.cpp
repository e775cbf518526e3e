// Pictures of the bell page (the engine off and on) and of the siren's sheet, in both languages, on a
// laptop and on a smart board, for a person to look at; and no text of them cut.
#include "features/school_bell/presentation/bell_announcement_page.h"

#include "core/routing/presentation/app_router.h"
#include "core/routing/presentation/app_screens.h"
#include "kit/box_store.h"
#include "kit/router.h"
#include "shared/widgets/page_column.h"

#include "support/cut_text.h"
#include "support/screen_shots.h"

#include "../bell_screen_fixture.h"

#include <QGuiApplication>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

using namespace bell_test;

class BellScreensTest : public BellScreenFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    BellScreenFixture::SetUp();
  }
  void TearDown() override {
    if (!container) return;
    window.reset();
    router.reset();
    BellScreenFixture::TearDown();
  }
  std::shared_ptr<kit::AppRouter> router;

  static void picture(QWidget& shown, const QString& name) {
    drainEvents(10);
    EXPECT_FALSE(savePicture(shown, name).isEmpty()) << name.toStdString();
  }
};

}  // namespace

TEST_F(BellScreensTest, TheBellPageWithTheEngineOffAndOn) {
  setNow(2026, 3, 9, 9, 10);  // a Monday of the default week
  bell().markFired(QDate(2026, 3, 9), "welcome");
  bell().markFired(QDate(2026, 3, 9), "p1_start");
  finish(bell().announce(QStringLiteral("द्वितीय कालांश प्रारम्भ हो चुका है।"), true));
  finish(bell().announceEmergency(QStringLiteral("मेडिकल इमरजेंसी। कृपया रास्ता खाली रखें।")));
  // One that nobody heard, as on a PC without a sound device: its row says so.
  media->soundless = true;
  speech->failing.insert("speak");
  finish(bell().announce(QStringLiteral("तृतीय कालांश प्रारम्भ हो चुका है।"), true));
  speech->failing.clear();
  media->soundless = false;
  for (const bool engineOn : {false, true}) {
    settings().put("bell_engine_enabled", engineOn);
    forEachScreenShot([&](const ScreenShot& shot) {
      // On the program's own route table, in its page frame.
      router = createAppRouter(*container, buildAppRoutes(*container));
      router->setAnimationsEnabled(false);
      window = showInWindow(router->view(), shot.windowSize().width(), shot.windowSize().height());
      router->go(QStringLiteral("/bell_announcements"));
      drainEvents();
      auto* page = router->view()->findChild<BellAnnouncementPage*>();
      ASSERT_TRUE(page);
      const QString name = QStringLiteral("bell_page_") + (engineOn ? "on_" : "off_") + shot.suffix();
      picture(*window, name);
      auto* column = page->findChild<PageColumn*>("bellPageColumn");
      ASSERT_TRUE(column);
      picture(*column->widget(), name + "_whole");
      EXPECT_EQ(settledCutTexts(page), QStringList()) << name.toStdString();
      window.reset();
      router.reset();
      drainEvents();
    });
  }
}

TEST_F(BellScreensTest, TheSirenButtonsAndTheirSheet) {
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(24, 24, 24, 24);
    auto* full = new EmergencySirenButton(*container, false);
    column->addWidget(full);
    column->addWidget(new EmergencySirenButton(*container, true));
    column->addStretch(1);
    show(holder, shot.windowSize());
    picture(*window, "siren_buttons_" + shot.suffix());
    click(full);
    AppBottomSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    QTest::qWait(AppBottomSheet::kSlideMs + 80);
    picture(*window, "siren_sheet_" + shot.suffix());
    EXPECT_EQ(settledCutTexts(sheet), QStringList()) << shot.suffix().toStdString();
    window.reset();
    drainEvents();
  });
}
