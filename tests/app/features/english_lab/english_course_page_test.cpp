// The course page: its cards and sections as the progress gives them, and both routes from the router.
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/back_request.h"
#include "core/routing/presentation/app_screens.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/brand_text.h"

#include "english_lab_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace english_lab_test;

class EnglishCoursePageTest : public EnglishLabTest {};

// No level is stored here, and no lesson is locked because of it: the nested loop opens each
// lesson of all six levels and comes back to the course each time.
TEST_F(EnglishCoursePageTest, WithoutALevelNothingIsMarkedAndEveryLessonOpens) {
  AppLocale::setHindi(false);
  EnglishCoursePage* course = openCourse();
  ASSERT_TRUE(course);
  EXPECT_EQ(course->levelCard()->titleText(), "No level yet");
  EXPECT_EQ(course->levelCard()->lineText(0), "Take the level test");
  EXPECT_EQ(course->streakCard()->titleText(), "🔥 0 day streak");
  // The loops below index the sections from 0 to 5, so a wrong count has to end the test first.
  ASSERT_EQ(course->levelSections().size(), 6);
  for (int l = 0; l < 6; ++l) {
    BrandSection* section = course->levelSections()[l];
    EXPECT_FALSE(section->titleText()->text().contains("(your level)")) << l;
    // With nothing finished, the text is zero over the level's lesson count, for example "0/5" for
    // level 0.
    EXPECT_EQ(course->progressText(l),
              "0/" + QString::number(englishCourse()[static_cast<size_t>(l)].lessons.size()));
  }
  EXPECT_EQ(course->levelSections()[0]->titleText()->text(), "Level 0 · ABC — Letters");
  for (int l = 0; l < 6; ++l) {
    for (int p = 0; p < static_cast<int>(englishCourse()[static_cast<size_t>(l)].lessons.size()); ++p) {
      SCOPED_TRACE(QString("%1/%2").arg(l).arg(p).toStdString());
      LessonPlayerPage* player = openLesson(l, p);
      ASSERT_TRUE(player);
      EXPECT_EQ(player->cardPosition(), 0);
      // The next lesson is opened from the course again, so going back must be accepted and must
      // show the course before the loop continues.
      ASSERT_TRUE(requestBack(player));
      drainEvents();
      ASSERT_TRUE(shown<EnglishCoursePage>());
    }
  }
  AppLocale::setHindi(true);
  // The language changes while the course is open. The page is looked up again because the loop
  // has navigated many times since `course` was fetched.
  EXPECT_EQ(shown<EnglishCoursePage>()->levelCard()->titleText(), "लेवल तय नहीं");
  EXPECT_EQ(shown<EnglishCoursePage>()->levelCard()->lineText(0), "लेवल टेस्ट दें");
}

TEST_F(EnglishCoursePageTest, TheStoredLevelIsMarkedInBothLanguages) {
  // The level, streak and finished lesson are stored before the page opens, so the page has to
  // read them itself.
  progress.setLevel(EnglishStudentLevel::spoken);
  settings().put(EnglishProgressService::kStreakKey, 4);
  // The fixture's clock stands on the 7th, so the last active day is yesterday: the streak of 4
  // still counts, and the card asks for a lesson today.
  settings().put(EnglishProgressService::kLastActiveDayKey, "2026-03-06");
  settings().put(EnglishProgressService::lessonDoneKey(4, 1), true);
  EnglishCoursePage* course = openCourse();
  ASSERT_TRUE(course);
  EXPECT_EQ(course->levelSections()[4]->titleText()->text(), "लेवल 4 · बोलचाल  (आपका लेवल)");
  EXPECT_EQ(course->levelCard()->titleText(), "लेवल 4 · बोलचाल");
  EXPECT_EQ(course->levelCard()->lineText(0), "टेस्ट दोबारा दें");
  EXPECT_EQ(course->streakCard()->titleText(), "🔥 4 दिन की लगन");
  EXPECT_EQ(course->streakCard()->lineText(0), "आज 1 पाठ पूरा करें");
  // Level 4 has three lessons and only the one at position 1 is marked done, which gives 1/3.
  EXPECT_EQ(course->progressText(4), "1/3");
  AppLocale::setHindi(false);
  // A section is headed with the course's own title, "Spoken English", while the level card uses
  // the shorter student-level label, "Spoken". In Hindi the two read the same for this level, so
  // only English tells them apart.
  EXPECT_EQ(course->levelSections()[4]->titleText()->text(), "Level 4 · Spoken English  (your level)");
  EXPECT_EQ(course->levelSections()[3]->titleText()->text(), "Level 3 · School English");
  EXPECT_EQ(course->lessonRow(4, 1)->lineText(0), "5 cards");
}

TEST_F(EnglishCoursePageTest, BothRoutesOpenFromTheRouter) {
  struct RouteCase {
    const char* location;
    const char* title;
  };
  AppLocale::setHindi(false);
  for (const RouteCase c : {RouteCase{"/english_course", "English Course"},
                            RouteCase{"/english_level_test", "English Level Test"}}) {
    SCOPED_TRACE(c.location);
    EXPECT_TRUE(AppScreens::isBuilt(c.location));
    QWidget* page = openRoute(c.location);
    ASSERT_TRUE(page);
    EXPECT_EQ(router->currentLocation(), c.location);
    // Wrapping the literal in a QString makes this a comparison of text; two plain char pointers
    // would be compared by address.
    EXPECT_TRUE(c.location == QString("/english_course") ? shown<EnglishCoursePage>() != nullptr
                                                         : shown<EnglishLevelTestPage>() != nullptr);
    auto* frame = page->findChild<AppPageScaffold*>();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->title(), c.title);
  }
  // The level card leads to the test, pushed over the course.
  openRoute("/english_course");
  shown<EnglishCoursePage>()->levelCard()->click();
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/english_level_test");
  // Two entries mean the course is still underneath the test, so going back can return to it.
  // Replacing the course would leave only one.
  EXPECT_EQ(router->stack().size(), 2);
}

}  // namespace
