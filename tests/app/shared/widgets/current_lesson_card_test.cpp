/*
 * Drives the current lesson card through the lesson provider it watches: a test writes a lesson
 * into the container, and the card given the same container must change its lines and what a tap
 * does. The second test places the card in a router to follow the tap to the board page.
 */
#include "shared/widgets/current_lesson_card.h"

#include "core/l10n/app_locale.h"
#include "core/lesson_sync/unified_lesson_notifier.h"
#include "kit/router.h"

#include "support/app_fixture.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

class CurrentLessonCardTest : public lumora::test::BoxesFixture {
 protected:
  void TearDown() override {
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }
  // Both the card and the test use this one container, which is how a lesson set here reaches the
  // card. As a member it outlives the cards built inside a test.
  kit::ProviderContainer container;
};

TEST_F(CurrentLessonCardTest, ShowsTheLessonAndItsModeOrTheIdleForm) {
  AppLocale::setHindi(false);
  CurrentLessonCard card(container);
  EXPECT_TRUE(card.isIdle());
  EXPECT_EQ(card.lines(), QStringList{"No class running right now"});

  // The class is stored with an underscore and shown with a space. The last argument is the mode,
  // which decides the third line.
  container.read(unifiedLessonProvider).setLesson("Class_8", "Science", 3, "ebook");
  EXPECT_FALSE(card.isIdle());
  EXPECT_EQ(card.lines(), (QStringList{"NOW TEACHING", QString::fromUtf8("Class 8 · Science · Chapter 3"),
                                       QString::fromUtf8("e-Book · continue in one tap")}));
  AppLocale::setHindi(true);
  EXPECT_EQ(card.lines().value(2), QString::fromUtf8("e बुक · एक टैप में जारी रखें"));

  // A lesson without a subject is no lesson to continue.
  container.read(unifiedLessonProvider).setLesson("Class_8", "", 3, "online");
  EXPECT_TRUE(card.isIdle());
  EXPECT_EQ(card.lines(), QStringList{QString::fromUtf8("कोई कक्षा चालू नहीं / No class running")});
}

TEST_F(CurrentLessonCardTest, ATapOpensTheBoardOverTheCurrentPage) {
  kit::RouterConfig config;
  config.routes.push_back(kit::Route{
      .path = "/", .builder = [this](const kit::RouterState&) { return new CurrentLessonCard(container); }});
  config.routes.push_back(kit::Route{.path = "/smart_board", .builder = [](const kit::RouterState&) {
                                       auto* page = new QWidget;
                                       page->setObjectName("/smart_board");
                                       return page;
                                     }});
  kit::AppRouter router(std::move(config));
  // Without animations a page change is finished once the pending events are drained, so the
  // checks need no waiting.
  router.setAnimationsEnabled(false);
  std::unique_ptr<QWidget> window = lumora::test::showInWindow(router.view(), 600, 200);
  lumora::test::drainEvents();
  auto* card = router.view()->findChild<CurrentLessonCard*>();
  ASSERT_TRUE(card);
  QTest::mouseClick(card, Qt::LeftButton);  // idle: nothing
  lumora::test::drainEvents();
  EXPECT_FALSE(router.canPop());

  container.read(unifiedLessonProvider).setLesson("Class 8", "Science", 2, "offline");
  QTest::mouseClick(card, Qt::LeftButton);
  lumora::test::drainEvents();
  // Being able to pop shows that the board was pushed over the card's page and did not replace it.
  EXPECT_TRUE(router.canPop());
  EXPECT_TRUE(router.view()->findChild<QWidget*>("/smart_board"));
}

}  // namespace
