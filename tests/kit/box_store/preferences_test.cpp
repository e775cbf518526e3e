/*
 * Checks typed preferences that are kept in a box of their own inside a BoxStore. Values are set
 * through one Preferences object and read back through it or through a second one on a new store.
 * The store must be initialised before a preference is read or written.
 */
#include "kit/preferences.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

using kit::BoxStore;
using kit::Preferences;
using kit::StoreError;

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = lumora::test::freshDir(QStringLiteral("preferences-") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    store.init(dir);
  }

  QString dir;
  BoxStore store;
  // Built before SetUp runs, when the store has no folder yet, so constructing it must not touch
  // the box. It has to stay declared after `store`, which it is given.
  Preferences prefs{store};
};

TEST_F(PreferencesTest, ValuesSurviveARestart) {
  prefs.setString(QStringLiteral("selected_school_id"), QStringLiteral("school_001"));
  // 5000000000 does not fit in 32 bits, so a narrowing on the way would change it.
  prefs.setInt(QStringLiteral("count"), 5000000000LL);
  prefs.setBool(QStringLiteral("flag"), true);
  store.closeAll();

  BoxStore next;
  next.init(dir);
  Preferences again(next);
  EXPECT_EQ(again.getString(QStringLiteral("selected_school_id")), QStringLiteral("school_001"));
  EXPECT_EQ(again.getInt(QStringLiteral("count")), 5000000000LL);
  EXPECT_TRUE(again.getBool(QStringLiteral("flag")));
  // Nobody opened this box explicitly; using the preferences did.
  EXPECT_TRUE(next.isBoxOpen(Preferences::boxName()));
}

TEST_F(PreferencesTest, MissingOrOtherTypeReadsAsTheDefault) {
  prefs.setInt(QStringLiteral("number"), 3);
  EXPECT_EQ(prefs.getString(QStringLiteral("missing"), QStringLiteral("def")), QStringLiteral("def"));
  // The stored 3 is not turned into the text "3": a value of another type counts as missing.
  EXPECT_EQ(prefs.getString(QStringLiteral("number"), QStringLiteral("def")), QStringLiteral("def"));
  EXPECT_EQ(prefs.getInt(QStringLiteral("missing"), 9), 9);
  EXPECT_TRUE(prefs.getBool(QStringLiteral("number"), true));
}

TEST_F(PreferencesTest, OverwriteAndRemove) {
  prefs.setString(QStringLiteral("selected_school_id"), QStringLiteral("a"));
  prefs.setString(QStringLiteral("selected_school_id"), QStringLiteral("b"));
  EXPECT_EQ(prefs.getString(QStringLiteral("selected_school_id")), QStringLiteral("b"));
  EXPECT_TRUE(prefs.contains(QStringLiteral("selected_school_id")));
  prefs.remove(QStringLiteral("selected_school_id"));
  EXPECT_FALSE(prefs.contains(QStringLiteral("selected_school_id")));
}

TEST_F(PreferencesTest, KeptApartFromOtherBoxes) {
  store.openBox(QStringLiteral("settings"))
      .put(QStringLiteral("selected_school_id"), QStringLiteral("settings"));
  EXPECT_FALSE(prefs.contains(QStringLiteral("selected_school_id")));
}

// A closed store throws even on a read, so it cannot be mistaken for a missing preference.
TEST_F(PreferencesTest, ClosedStoreIsAnError) {
  store.closeAll();
  EXPECT_THROW(prefs.getString(QStringLiteral("selected_school_id")), StoreError);
  EXPECT_THROW(prefs.setString(QStringLiteral("selected_school_id"), QStringLiteral("x")), StoreError);
}

}  // namespace
