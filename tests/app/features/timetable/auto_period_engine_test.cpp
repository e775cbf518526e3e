#include "features/timetable/data/auto_period_engine.h"

#include "core/syllabus/syllabus_engine.h"
#include "kit/json.h"

#include "support/app_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

ChapterContent periodChapter(const QString& name, const QString& path = {}) {
  return ChapterContent{
      .className = "Class_8", .subject = "Science", .chapterName = name, .chapterPath = path};
}

QStringList periodNames(const QList<ChapterContent>& chapters) {
  QStringList names;
  for (const ChapterContent& c : chapters) names << c.chapterName;
  return names;
}

class AutoPeriodEngineTest : public lumora::test::BoxesFixture {
 protected:
  AutoPeriodEngine engine;
};

TEST_F(AutoPeriodEngineTest, OrdersByTheNumberInTheNameThenByName) {
  const QList<ChapterContent> given{periodChapter("Ch 10 Sound"), periodChapter("Light"),
                                    periodChapter("Ch 2 Force"),  periodChapter("Appendix"),
                                    periodChapter("2 Ants"),      periodChapter("99999999999999999999 Big"),
                                    periodChapter("Ch 1 Cells")};
  const QList<ChapterContent> ordered = engine.orderedChapters(given);
  EXPECT_EQ(periodNames(ordered), (QStringList{"Ch 1 Cells", "2 Ants", "Ch 2 Force", "Ch 10 Sound",
                                               "99999999999999999999 Big", "Appendix", "Light"}));
  EXPECT_EQ(periodNames(given).first(), "Ch 10 Sound");  // the given list is unchanged
}

TEST_F(AutoPeriodEngineTest, OnlyTheStoredValueTrueCountsAsCompleted) {
  settings().put("chapter_done_Class_8/Science/a", true);
  settings().put("chapter_done_Class_8/Science/b", false);
  settings().put("chapter_done_Class_8/Science/c", "true");
  settings().put("chapter_done_Class_8/Science/d", 1);
  EXPECT_TRUE(engine.isCompleted("Class_8/Science/a"));
  for (const char* id :
       {"Class_8/Science/b", "Class_8/Science/c", "Class_8/Science/d", "Class_8/Science/e"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(engine.isCompleted(id));
  }
  kit::BoxStore::instance().closeAll();  // an unreadable box reads as not completed
  EXPECT_FALSE(engine.isCompleted("Class_8/Science/a"));
}

TEST_F(AutoPeriodEngineTest, OnlyAStoredWholeNumberIsAPosition) {
  settings().put("playback_pos_Class_8/Science/a", 125);
  settings().put("playback_pos_Class_8/Science/b", 12.5);
  settings().put("playback_pos_Class_8/Science/c", "125");
  EXPECT_EQ(engine.positionFor("Class_8/Science/a"), 125);
  for (const char* id : {"Class_8/Science/b", "Class_8/Science/c", "Class_8/Science/d"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(engine.positionFor(id), 0);
  }
  kit::BoxStore::instance().closeAll();  // an unreadable box reads as no position
  EXPECT_EQ(engine.positionFor("Class_8/Science/a"), 0);
}

TEST_F(AutoPeriodEngineTest, MarkCompletedFlagsForgetsThePositionAndMarksThePlan) {
  settings().put("playback_pos_Class_8/Science/Ch 1", 125);
  settings().put("playback_pos_Class_8/Science/Ch 2", 40);
  settings().put("chapter_schedule",
                 kit::encodeJson(QVariantList{QVariantMap{{"chapterPath", "/c/Ch 1"},
                                                          {"className", "Class_8"},
                                                          {"subject", "Science"},
                                                          {"chapterName", "Ch 1"},
                                                          {"scheduledDate", "2026-04-01T00:00:00.000"}}}));

  engine.markCompleted(periodChapter("Ch 1", "/c/Ch 1"));

  EXPECT_TRUE(engine.isCompleted("Class_8/Science/Ch 1"));
  EXPECT_FALSE(settings().contains("playback_pos_Class_8/Science/Ch 1"));
  EXPECT_EQ(settings().get("playback_pos_Class_8/Science/Ch 2"), QVariant(qint64(40)));
  EXPECT_TRUE(SyllabusEngine().loadSchedule().value(0).isCompleted);
}

}  // namespace
