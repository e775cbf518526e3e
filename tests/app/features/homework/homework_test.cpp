// Homework: the eight tasks of a chapter, their stored form (read by the sync run and the parent home),
// and the page's empty panel, generation, ticks and a store that fails.
#include "homework_page_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace homework_test;

}  // namespace

// Checks homework at two levels: the functions that generate, encode and decode a set of tasks,
// and the page that shows and stores one. The item tests work on plain values with a fixed time.
// The page tests open the screen through the router, act on it by clicks or direct calls, and
// compare page->items() with what Homework::decode reads from the key homework_today, so the shown
// and the stored set are held to each other. The page finishes its work in the event loop, so
// drainEvents() stands between an action and the checks on its result.
TEST(HomeworkItems, AChapterGivesEightTasksFromEasyToAdvanced) {
  const kit::LocalDateTime at(2025, 3, 4, 16, 20);
  const QList<HomeworkItem> items = Homework::generate("Light_and_Shadow", "Science", at);
  ASSERT_EQ(items.size(), 8);
  QList<int> levels;
  for (const HomeworkItem& item : items) {
    levels << static_cast<int>(item.level);
    // The chapter goes in as "Light_and_Shadow" and must come out with spaces, in this field as
    // well as inside the question texts below.
    EXPECT_EQ(item.chapterName, "Light and Shadow");
    EXPECT_EQ(item.subject, "Science");
    EXPECT_EQ(item.assignedDate, at);
    EXPECT_FALSE(item.isDone);
  }
  // The numbers are the enum's own values, 0 for easy up to 2 for advanced. The stored form writes
  // the same numbers, so renumbering the enum would change the meaning of sets already stored.
  EXPECT_EQ(levels, (QList<int>{0, 0, 0, 1, 1, 1, 2, 2}));
  EXPECT_EQ(items[4].question, kLightAndShadowNote);
  EXPECT_EQ(
      items[0].question,
      "Write the definition of the main concept in \"Light and Shadow\" in your own words. (2-3 sentences)");
  EXPECT_EQ(items[7].question,
            "Critical thinking: What would happen if the concept of \"Light and Shadow\" "
            "did not exist? Explain in 10 sentences.");
}

TEST(HomeworkItems, TheStoredFormKeepsItsKeysInOrderAndReadsBack) {
  const QList<HomeworkItem> items =
      Homework::generate("Light_and_Shadow", "Science", kit::LocalDateTime(2025, 3, 4, 16, 20));
  // One item is enough to fix the text exactly: key order, escaped quotes, the level as a number
  // and the time to the millisecond without a zone.
  const QString text = Homework::encode(items.mid(0, 1));
  EXPECT_EQ(
      text,
      "[{\"question\":\"Write the definition of the main concept in \\\"Light and Shadow\\\" in your own "
      "words. (2-3 sentences)\",\"level\":0,\"subject\":\"Science\",\"chapterName\":\"Light and "
      "Shadow\",\"assignedDate\":\"2025-03-04T16:20:00.000\",\"isDone\":false}]");
  // The round trip takes all eight items, so each of the three levels is read back, not just the
  // easy one encoded above.
  EXPECT_EQ(Homework::decode(Homework::encode(items)), items);
}

TEST(HomeworkItems, AStoredSetThatCannotBeReadGivesNoSet) {
  // storedItem() sets no isDone, so the first read covers the missing key; the explicit null
  // inserted afterwards covers the other way a set can lack it. Both count as not done.
  QVariantMap noDone = storedItem("Add the fractions", 1);
  const QList<HomeworkItem> read = Homework::decode(storedSet({noDone}));
  ASSERT_EQ(read.size(), 1);
  EXPECT_FALSE(read[0].isDone);
  noDone.insert("isDone", QVariant::fromValue(nullptr));
  EXPECT_FALSE(Homework::decode(storedSet({noDone})).value(0).isDone);

  struct Case {
    const char* name;
    QVariant value;
  };
  QVariantMap badLevel = storedItem("x", 3);
  QVariantMap realLevel = storedItem("x", 0);
  // 1.0 would be a valid level by its value, so only its being a real can make the read refuse it.
  realLevel.insert("level", 1.0);
  QVariantMap noQuestion = storedItem("x", 0);
  noQuestion.remove("question");
  // One unreadable item drops the whole set: in the case with the level beyond advanced, the first
  // item is valid and still must not come back.
  const QList<Case> cases{
      {"nothing stored", QVariant()},
      {"not JSON", "[{oops"},
      {"not an array", storedSet({}).replace("[]", "{}")},
      {"a level beyond advanced", storedSet({storedItem("ok", 0), badLevel})},
      {"a level that is no integer", storedSet({realLevel})},
      {"an item without its question", storedSet({noQuestion})},
      {"a list instead of its text", QVariantList{storedItem("x", 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Homework::decode(c.value).isEmpty());
  }
}

TEST_F(HomeworkPageTest, WithoutChapterOrSetTheEmptyPanelOffersNothingToGenerate) {
  HomeworkPage* page = openHomework();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->items().isEmpty());
  EXPECT_NE(page->findChild<AppText*>("homeworkEmpty"), nullptr);
  // The generate button does not exist at all in this state, while the app bar button stays and
  // only loses its action, which is why renew(page) can be used here without a chapter.
  EXPECT_EQ(generateButton(page), nullptr);
  EXPECT_FALSE(renew(page)->hasAction());

  // A chapter chosen on the board while the screen is open offers both.
  selectChapter();
  drainEvents();
  ASSERT_NE(generateButton(page), nullptr);
  EXPECT_TRUE(renew(page)->hasAction());
}

TEST_F(HomeworkPageTest, GeneratingTickingAndRegeneratingStoreTheWholeSet) {
  selectChapter();
  HomeworkPage* page = openHomework();
  QTest::mouseClick(generateButton(page), Qt::LeftButton);
  drainEvents();
  ASSERT_EQ(page->items().size(), 8);
  EXPECT_EQ(Homework::decode(storedValue()), page->items());
  EXPECT_EQ(page->findChild<AppText*>("homeworkText:4")->text(), kLightAndShadowNote);
  for (const char* level : {"easy", "medium", "advanced"})
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("homeworkLevel:") + level), nullptr) << level;

  // Items 1 and 6 belong to different levels (easy and advanced), so this also shows that the
  // number in a tick's name is the position in the whole set, not within its level.
  tick(page, 1);
  tick(page, 6);
  EXPECT_TRUE(Homework::decode(storedValue())[1].isDone);
  EXPECT_TRUE(Homework::decode(storedValue())[6].isDone);
  EXPECT_TRUE(page->findChild<AppText*>("homeworkText:1")->font().strikeOut());
  tick(page, 6);
  EXPECT_FALSE(Homework::decode(storedValue())[6].isDone);

  // The clock moves before the renewal so that the new set can be told from the old by its date.
  // Item 1 is still ticked at this point, so a set without ticks proves a replacement.
  clock.clock.setNowMicros(school_day_test::localMicros(2026, 3, 2, 9, 15));
  renew(page)->click();
  drainEvents();
  const QList<HomeworkItem> again = Homework::decode(storedValue());
  ASSERT_EQ(again.size(), 8);
  for (const HomeworkItem& item : again) {
    EXPECT_FALSE(item.isDone);
    EXPECT_EQ(item.assignedDate, kit::LocalDateTime(2026, 3, 2, 9, 15));
  }
  EXPECT_EQ(page->items(), again);
}

TEST_F(HomeworkPageTest, TheWaitingViewShowsWhileTheSetIsMade) {
  selectChapter();
  HomeworkPage* page = openHomework();
  drainEvents();
  // Called directly and not followed by a drain: the waiting view exists only until the event loop
  // turns, and draining here would skip past it.
  page->generate();
  page->generate();  // a second tap meanwhile makes no second set
  EXPECT_TRUE(page->generating());
  const auto* waiting = page->findChild<AppText*>("homeworkGenerating");
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->text(), "Generating homework...");
  EXPECT_TRUE(renew(page)->isHidden());
  EXPECT_TRUE(page->items().isEmpty());
  drainEvents();
  EXPECT_FALSE(page->generating());
  EXPECT_EQ(page->items().size(), 8);
  EXPECT_NE(page->findChild<QWidget*>("homeworkItem:0"), nullptr);
  EXPECT_FALSE(renew(page)->isHidden());
}

TEST_F(HomeworkPageTest, AStoredSetFromAnEarlierDayIsShownUnchanged) {
  QVariantMap done = storedItem("Draw a number line", 0);
  done.insert("isDone", true);
  const QString value = storedSet({storedItem("Add the fractions", 1), done});
  settings().put("homework_today", value);
  HomeworkPage* page = openHomework();
  // items() keeps the stored order, here medium then easy; only the layout sorts by level. The
  // widget names follow the stored index, so "homeworkItem:1" is the easy task and stands higher.
  ASSERT_EQ(page->items().size(), 2);
  EXPECT_FALSE(page->items()[0].isDone);
  EXPECT_TRUE(page->items()[1].isDone);
  // Easy comes before medium whatever the stored order.
  EXPECT_LT(page->findChild<QWidget*>("homeworkItem:1")->mapTo(page, QPoint()).y(),
            page->findChild<QWidget*>("homeworkItem:0")->mapTo(page, QPoint()).y());
  // Opening the page must not write: the text stays the same to the letter, neither encoded anew
  // nor replaced for being from another day.
  EXPECT_EQ(storedValue(), value);
}

TEST_F(HomeworkPageTest, AFailedStoreKeepsTheShownAndTheStoredSet) {
  const QString value = storedSet({storedItem("Add the fractions", 1)});
  settings().put("homework_today", value);
  selectChapter();
  HomeworkPage* page = openHomework();
  const QList<HomeworkItem> before = page->items();
  // From here on inserts and updates of the key abort, so the starting set had to be stored first.
  // Reads still work, which lets storedValue() be compared afterwards.
  refuseHomeworkWrites();
  page->generate();
  drainEvents();
  EXPECT_EQ(page->items(), before);
  EXPECT_EQ(storedValue(), value);
  AppSnackBar* message = AppSnackBar::current(page);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), "होमवर्क सहेजा नहीं जा सका।");
  // Nor does a tick that cannot be stored show.
  tick(page, 0);
  EXPECT_FALSE(page->items()[0].isDone);
  EXPECT_EQ(storedValue(), value);
}
