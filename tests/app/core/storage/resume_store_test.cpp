/*
 * Checks ResumeStore by saving through its static functions and reading back both through its
 * getters and as raw entries in the settings box. A chapter's position and part index are two
 * entries with the same chapter key behind different prefixes, and clearing the position removes
 * both. Input that cannot be used is not written, and stored values of the wrong kind read as 0.
 */
#include "core/storage/resume_store.h"

#include "support/app_fixture.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

using lumora::test::BoxesFixture;

class ResumeStoreTest : public BoxesFixture {};

TEST_F(ResumeStoreTest, KeepsWholeSecondsAndPartsUnderTheChapterKey) {
  ResumeStore::saveVideoPos("Class_8/Science/Light", 125);
  ResumeStore::saveVideoPartIndex("Class_8/Science/Light", 2);
  EXPECT_EQ(ResumeStore::videoPos("Class_8/Science/Light"), 125);
  EXPECT_EQ(ResumeStore::videoPartIndex("Class_8/Science/Light"), 2);
  // The same entry, in the same unit, that the timetable's period engine reads.
  EXPECT_EQ(settings().get("playback_pos_Class_8/Science/Light"), QVariant(125));
  EXPECT_EQ(settings().get("video_part_Class_8/Science/Light"), QVariant(2));

  ResumeStore::clearVideoPos("Class_8/Science/Light");
  EXPECT_FALSE(settings().contains("playback_pos_Class_8/Science/Light"));
  EXPECT_FALSE(settings().contains("video_part_Class_8/Science/Light"));
  EXPECT_EQ(ResumeStore::videoPos("Class_8/Science/Light"), 0);
}

TEST_F(ResumeStoreTest, SkipsPositionsOfZeroOrLessAndEmptyKeys) {
  // The 40 stored first makes a skipped write visible: neither 0 nor -5 overwrites or erases it.
  ResumeStore::saveVideoPos("k", 40);
  for (int seconds : {0, -5}) {
    ResumeStore::saveVideoPos("k", seconds);
    EXPECT_EQ(ResumeStore::videoPos("k"), 40) << seconds;
  }
  ResumeStore::saveVideoPos("", 30);
  ResumeStore::saveVideoPartIndex("", 1);
  EXPECT_FALSE(settings().contains("playback_pos_"));
  EXPECT_FALSE(settings().contains("video_part_"));
}

TEST_F(ResumeStoreTest, ReadsZeroForWhatIsNotAWholeNumber) {
  // QVariant could convert the text "12" and the real 12.5 to an int, so expecting 0 means the
  // stored kind is checked and nothing is converted.
  const struct {
    const char* what;
    QVariant stored;
  } cases[] = {{"text", QVariant("12")}, {"real", QVariant(12.5)}, {"list", QVariant(QVariantList{1})}};
  for (const auto& c : cases) {
    settings().put("playback_pos_x", c.stored);
    settings().put("video_part_x", c.stored);
    EXPECT_EQ(ResumeStore::videoPos("x"), 0) << c.what;
    EXPECT_EQ(ResumeStore::videoPartIndex("x"), 0) << c.what;
  }
}

TEST_F(ResumeStoreTest, SwallowsAClosedBox) {
  // With the boxes closed, reads fall back to 0 and writes are dropped without an exception.
  kit::BoxStore::instance().closeAll();
  EXPECT_EQ(ResumeStore::videoPos("x"), 0);
  EXPECT_EQ(ResumeStore::videoPartIndex("x"), 0);
  EXPECT_NO_THROW(ResumeStore::saveVideoPos("x", 5));
  EXPECT_NO_THROW(ResumeStore::saveVideoPartIndex("x", 1));
  EXPECT_NO_THROW(ResumeStore::clearVideoPos("x"));
}

}  // namespace
