/*
 * Covers how the current lesson is matched, labelled and kept. The matching and label functions
 * are plain calls, while UnifiedLessonNotifier holds the lesson in memory and mirrors it as a map
 * under "unified_lesson" in the settings box, reading it back on construction. The fixture pins
 * the clock and counts writes to that key, so the tests can tell a skipped save from a repeated
 * one.
 */
#include "core/lesson_sync/unified_lesson_notifier.h"

#include "core/l10n/app_locale.h"
#include "kit/clock.h"
#include "kit/date_time.h"

#include "support/app_fixture.h"

#include <gtest/gtest.h>

namespace {

class UnifiedLessonTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    fake.clock.setNowMicros(kit::LocalDateTime(2026, 6, 1, 9, 0).toUtcMicros());
    // The context object is the receiver of this connection, so destroying the fixture also
    // disconnects the lambda and its captured pointer cannot dangle.
    QObject::connect(&settings(), &kit::Box::changed, &context, [this](const QString& key) {
      if (key == "unified_lesson") ++writes;
    });
  }
  QVariantMap stored() { return settings().get("unified_lesson").toMap(); }

  kit::ScopedFakeClock fake;
  QObject context;
  int writes = 0;
};

TEST(UnifiedLessonMatchTest, ClassNumbersAndSameLesson) {
  EXPECT_EQ(lessonClassNo("10th"), 10);
  EXPECT_EQ(lessonClassNo("Class 8"), 8);
  EXPECT_EQ(lessonClassNo("Science"), 0);
  // Twenty digits do not fit a 64-bit integer, and the overflow gives 0, the same answer as a
  // label without a number.
  EXPECT_EQ(lessonClassNo("99999999999999999999"), 0);
  // Class 8 equals "8", the subject is compared without outer spaces or case, and both chapters
  // reduce to 3 although one also carries a title.
  EXPECT_TRUE(sameLesson("Class 8", " Science ", "Ch 3 Light", "8", "science", "3"));
  EXPECT_FALSE(sameLesson("Class 8", " Science ", "Ch 3 Light", "8", "science", "Ch 4"));
  EXPECT_FALSE(sameLesson("Class 8", "Science", "Ch 3", "Class 9", "Science", "Ch 3"));
  EXPECT_TRUE(sameLesson("Class_8", "Maths", "Intro", "Class 8", "maths", "Preface"));  // no number: 0
}

TEST(UnifiedLessonMatchTest, ModeLabelsInBothLanguages) {
  AppLocale::setHindi(false);
  EXPECT_EQ(modeLabel("online"), "Online Class");
  EXPECT_EQ(modeLabel("ebook"), "e-Book");
  EXPECT_EQ(modeLabel("auto"), "Automatic Class");
  EXPECT_EQ(modeLabel("offline"), "Offline Class");
  // An unknown mode falls back to the offline label, as the empty one does below in Hindi.
  EXPECT_EQ(modeLabel("other"), "Offline Class");
  AppLocale::setHindi(true);
  EXPECT_EQ(modeLabel("ebook"), QString::fromUtf8("e बुक"));
  EXPECT_EQ(modeLabel(""), QString::fromUtf8("ऑफलाइन क्लास"));
}

TEST_F(UnifiedLessonTest, TheSameLessonTwiceWritesOnceAndANewModeWritesAgain) {
  UnifiedLessonNotifier lesson;
  lesson.setLesson("Class_8", "Science", 3, "ebook");
  // The clock has not moved and the fields are equal, so this second call must not write.
  lesson.setLesson("Class_8", "Science", 3, "ebook");
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(stored().value("lastOpenIso"), "2026-06-01T09:00:00.000");
  EXPECT_EQ(stored().value("chapterNo"), QVariant(qint64(3)));

  fake.clock.setNowMicros(kit::LocalDateTime(2026, 6, 1, 9, 5).toUtcMicros());
  lesson.setLesson("Class_8", "Science", 3, "online");
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(stored().value("mode"), "online");
  EXPECT_EQ(stored().value("lastOpenIso"), "2026-06-01T09:05:00.000");

  fake.clock.setNowMicros(kit::LocalDateTime(2026, 6, 1, 9, 7).toUtcMicros());
  // The mode is already "online", so neither the write count nor the stored time may follow the
  // clock to 9:07; the next call changes the mode and does both.
  lesson.setMode("online");
  EXPECT_EQ(writes, 2);
  lesson.setMode("offline");
  EXPECT_EQ(writes, 3);
  EXPECT_EQ(lesson.state()->mode, "offline");
  EXPECT_EQ(lesson.state()->lastOpenIso, "2026-06-01T09:07:00.000");
  EXPECT_EQ(UnifiedLessonNotifier().state(), lesson.state());  // a restart reads it back
}

TEST_F(UnifiedLessonTest, SetModeBeforeAnyLessonDoesNothing) {
  UnifiedLessonNotifier lesson;
  lesson.setMode("online");
  EXPECT_FALSE(lesson.state());
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(settings().contains("unified_lesson"));
}

TEST_F(UnifiedLessonTest, StoredValuesReadAsTheirTextOrWholeNumber) {
  struct Case {
    QVariant chapterNo;
    qint64 expected;
  };
  // Text "7" and the integer 7 both read as 7, but the double 7.0 and the boolean true give 0
  // rather than being converted.
  const Case cases[] = {{"7", 7}, {7.0, 0}, {qint64(7), 7}, {"seven", 0}, {QVariant(), 0}, {true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapterNo.toString().toStdString());
    QVariantMap map{{"classLabel", 8}, {"subject", "Science"}};
    // The invalid QVariant stands for a missing key, so it is left out of the map instead of being
    // stored as a null.
    if (c.chapterNo.isValid()) map.insert("chapterNo", c.chapterNo);
    settings().put("unified_lesson", map);
    const UnifiedLessonNotifier lesson;
    ASSERT_TRUE(lesson.state());
    EXPECT_EQ(lesson.state()->chapterNo, c.expected);
    EXPECT_EQ(lesson.state()->classLabel, "8");
    EXPECT_EQ(lesson.state()->mode, "offline");
    EXPECT_EQ(lesson.state()->lastOpenIso, "");
  }
  settings().put("unified_lesson", "{\"subject\":\"Science\"}");  // JSON text is no lesson
  EXPECT_FALSE(UnifiedLessonNotifier().state());
}

TEST_F(UnifiedLessonTest, AFailedSaveKeepsTheLessonInMemory) {
  // With the boxes closed before construction there is nothing to read and nowhere to write, yet
  // setLesson must still update the state.
  kit::BoxStore::instance().closeAll();
  UnifiedLessonNotifier lesson;
  lesson.setLesson("Class 8", "Science", 2, "offline");
  ASSERT_TRUE(lesson.state());
  EXPECT_EQ(lesson.state()->chapterNo, 2);
}

}  // namespace
