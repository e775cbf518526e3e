// The English teaching level: class keys, the school's level and the class overrides, who may change
// them, the classes a school lists, and the settings page that edits them.
#include "core/attendance/available_classes.h"
#include "core/admin/domain/state_error.h"
#include "core/english_level/english_level_service.h"
#include "core/english_level/presentation/english_level_settings_page.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/select_box.h"

#include "../../features/timetable/session_as.h"
#include "support/app_test_device.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

using lumora::test::AppTestDevice;

// The service gets a function that reads the session, not a copy of the session, so a test can
// build one service and then change who is signed in.
class EnglishLevelTest : public AppTestDevice {
 protected:
  EnglishLevelService service() {
    return EnglishLevelService([this] { return container->read(authSessionProvider).state(); });
  }
  void signIn(UserRole role) { lumora::test::signInAs(*container, role); }
};

// Adds the settings page to the fixture. open() signs in before it builds the page, so the page
// starts out with that role, and choiceOf and resetOf search inside the page, so they need open()
// to have run.
class EnglishLevelPageTest : public EnglishLevelTest {
 protected:
  EnglishLevelSettingsPage* open(UserRole role = UserRole::principal) {
    signIn(role);
    m_page = std::make_unique<EnglishLevelSettingsPage>(*container);
    m_page->resize(1280, 720);
    m_page->show();
    // Lets the events queued by showing the page run before a test looks for its controls.
    lumora::test::drainEvents();
    // The fixture keeps ownership; the pointer is good until the next open() or TearDown().
    return m_page.get();
  }
  void TearDown() override {
    // The page was built on the container, so it has to go before the base class takes the device
    // down.
    m_page.reset();
    EnglishLevelTest::TearDown();
  }
  SelectBox* choiceOf(const QString& className) {
    // Controls are found by object name, which holds the class name as listed, not its folded key.
    // The result is null when there is no such control; for resetOf that is how a class without an
    // override is recognised.
    return m_page->findChild<SelectBox*>("englishLevelChoice:" + className + "Box");
  }
  IconButton* resetOf(const QString& className) {
    return m_page->findChild<IconButton*>("englishLevelReset:" + className);
  }
  std::unique_ptr<EnglishLevelSettingsPage> m_page;
};

}  // namespace

TEST(EnglishLevelClassKey, BlanksCaseAndSeparatorsFoldIntoOneKey) {
  struct Case {
    const char* name;
    std::optional<QString> key;
  };
  // Outer blanks are dropped, letters are lowered, and each run of blanks, dashes or underscores
  // becomes one underscore: " CLASS-8 " gives class_8 and "Class -- 9" gives class_9. Text with
  // nothing left has no key at all, which is different from an empty key.
  for (const Case& c : {Case{"Class_8", "class_8"}, Case{"class 8", "class_8"}, Case{" CLASS-8 ", "class_8"},
                        Case{"Class 10 A", "class_10_a"}, Case{"Class -- 9", "class_9"},
                        Case{"कक्षा 5", "कक्षा_5"}, Case{"   ", std::nullopt}, Case{"", std::nullopt}}) {
    EXPECT_EQ(EnglishLevelService::classKey(QString::fromUtf8(c.name)), c.key) << c.name;
  }
}

TEST_F(EnglishLevelTest, AClassOverrideWinsOverTheSchoolsLevelUntilItIsCleared) {
  signIn(UserRole::principal);
  EnglishLevelService levels = service();
  EXPECT_EQ(levels.defaultLevel(), EnglishLevel::foundation);
  EXPECT_EQ(levels.effectiveLevel("Class_8"), EnglishLevel::foundation);
  levels.setDefault(EnglishLevel::fastLearning);
  // The override equals the built-in level but differs from the school's new one, so reading
  // foundation below can only come from the override.
  levels.setClassOverride("Class_8", EnglishLevel::foundation);
  EXPECT_EQ(settings().get("english_level_default"), "fastLearning");
  // The stored key is the prefix "english_level_class_" followed by the folded class key, which is
  // why "class" stands in it twice.
  EXPECT_EQ(settings().get("english_level_class_class_8"), "foundation");
  EXPECT_EQ(levels.effectiveLevel("Class_8"), EnglishLevel::foundation);
  EXPECT_EQ(levels.effectiveLevel(" CLASS-8 "), EnglishLevel::foundation);
  EXPECT_EQ(levels.effectiveLevel("Class_9"), EnglishLevel::fastLearning);
  EXPECT_TRUE(levels.hasClassOverride("class 8"));
  levels.clearClassOverride("class 8");
  EXPECT_FALSE(levels.hasClassOverride("Class_8"));
  EXPECT_EQ(levels.effectiveLevel("Class_8"), EnglishLevel::fastLearning);
  EXPECT_EQ(levels.effectiveLevel("Class_9"), EnglishLevel::fastLearning);

  // A name of blanks has no key: it reads the school's level and stores nothing.
  const int before = settings().size();
  levels.setClassOverride("   ", EnglishLevel::foundation);
  levels.clearClassOverride("   ");
  EXPECT_EQ(settings().size(), before);
  EXPECT_EQ(levels.effectiveLevel("   "), EnglishLevel::fastLearning);
  EXPECT_FALSE(levels.hasClassOverride("   "));
}

TEST_F(EnglishLevelTest, AStoredTextNamingNoLevelReadsAsFoundationAndStillCountsAsAnOverride) {
  settings().put("english_level_default", "advanced");
  settings().put("english_level_class_class_6", "expert");
  // Not even a text: a stored number is read in the same way as an unknown word.
  settings().put("english_level_class_class_7", qint64(1));
  EnglishLevelService levels = service();
  EXPECT_EQ(levels.defaultLevel(), EnglishLevel::foundation);
  for (const char* name : {"Class_6", "Class_7"}) {
    // An override is there as soon as its key is stored, whatever the value means, so it can still
    // be cleared.
    EXPECT_TRUE(levels.hasClassOverride(name)) << name;
    EXPECT_EQ(levels.effectiveLevel(name), EnglishLevel::foundation) << name;
  }
}

TEST_F(EnglishLevelTest, OnlyStaffChangeTheLevelAndOthersWriteNothing) {
  // Built once, before anyone signs in; each call below is judged by the session of that moment.
  EnglishLevelService levels = service();
  for (const UserRole role : {UserRole::student, UserRole::parent, UserRole::publicUser}) {
    signIn(role);
    EXPECT_THROW(levels.setDefault(EnglishLevel::fastLearning), StateError);
    EXPECT_THROW(levels.setClassOverride("Class_8", EnglishLevel::fastLearning), StateError);
    EXPECT_THROW(levels.clearClassOverride("Class_8"), StateError);
  }
  container->read(authSessionProvider).setState(AuthSessionState::signedOut());
  EXPECT_THROW(levels.setDefault(EnglishLevel::fastLearning), StateError);
  // Checked after all the attempts, so a write that happened before its exception was thrown would
  // still be found.
  EXPECT_FALSE(settings().contains("english_level_default"));
  EXPECT_FALSE(settings().contains("english_level_class_class_8"));
}

TEST_F(EnglishLevelTest, ASchoolListsItsStoredClassesBesideClassOneToTwelve) {
  QStringList twelve;
  for (int n = 1; n <= 12; ++n) twelve << "Class_" + QString::number(n);
  // Sorted as text, not by number, so Class_10, Class_11 and Class_12 come before Class_2.
  std::sort(twelve.begin(), twelve.end());
  EXPECT_EQ(availableClasses("school_001"), twelve);

  // Class_8 is already one of the twelve and must not be listed twice, while Nursery is new. In an
  // attendance key the class stands between the school and the day, so the LKG key, which ends in
  // no day, adds nothing.
  settings().put("students_school_001_Class_8", "[]");
  settings().put("students_school_001_Nursery", "[]");
  settings().put("attendance_school_001_Class 10 A_2026-03-01", "{}");
  settings().put("attendance_school_001_LKG_notaday", "{}");
  settings().put("students_school_002_Class_99", "[]");
  // "school_001_b" is another school (its day record list names it exactly): its classes are its own.
  settings().put("attendance_records_school_001_b_2026-03-01", "[]");
  settings().put("students_school_001_b_Nursery B", "[]");
  settings().put("attendance_school_001_b_UKG_2026-03-01", "{}");
  QStringList expected = twelve;
  expected << "Class 10 A"
           << "Nursery";
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(availableClasses("school_001"), expected);
  QStringList ofTheOther = twelve;
  ofTheOther << "Nursery B"
             << "UKG";
  std::sort(ofTheOther.begin(), ofTheOther.end());
  EXPECT_EQ(availableClasses("school_001_b"), ofTheOther);

  // With the store closed the stored classes cannot be read, and the call has to fall back on the
  // twelve without throwing.
  kit::BoxStore::instance().closeAll();
  EXPECT_EQ(availableClasses("school_001"), twelve) << "an unreadable store leaves the twelve";
  BoxesFixture::SetUp();  // the device closes an open store at its end
}

TEST_F(EnglishLevelPageTest, NothingStoredShowsFoundationEverywhereWithoutResets) {
  EnglishLevelSettingsPage* page = open();
  QStringList listed = page->classes();
  EXPECT_EQ(listed.size(), 12);
  auto* foundation = page->findChild<AppListTile*>("englishLevelDefault:foundation");
  ASSERT_TRUE(foundation);
  EXPECT_TRUE(foundation->isChecked());
  EXPECT_FALSE(page->findChild<AppListTile*>("englishLevelDefault:fastLearning")->isChecked());
  for (const QString& name : listed) {
    ASSERT_TRUE(choiceOf(name)) << name.toStdString();
    // With no override, a class shows the level it gets from the school.
    EXPECT_EQ(choiceOf(name)->value(), "foundation") << name.toStdString();
    EXPECT_EQ(choiceOf(name)->comboBox()->currentText(), "फ़ाउंडेशन मोड");
    EXPECT_FALSE(resetOf(name)) << name.toStdString();
  }
}

TEST_F(EnglishLevelPageTest, ChoicesAreStoredAndDrawnAgain) {
  settings().put("english_level_class_class_5", "unknown");
  EnglishLevelSettingsPage* page = open();
  EXPECT_TRUE(resetOf("Class_5")) << "a stored non-member is still an override";
  EXPECT_EQ(choiceOf("Class_5")->value(), "foundation");

  page->findChild<AppListTile*>("englishLevelDefault:fastLearning")->click();
  EXPECT_EQ(settings().get("english_level_default"), "fastLearning");
  EXPECT_TRUE(page->findChild<AppListTile*>("englishLevelDefault:fastLearning")->isChecked());
  // Class_9 has no override and follows the school's new level at once; Class_5 keeps foundation
  // because its stored word, though unknown, still overrides.
  EXPECT_EQ(choiceOf("Class_9")->value(), "fastLearning");
  EXPECT_EQ(choiceOf("Class_5")->value(), "foundation");

  // Choosing what the school gives still stores an override.
  ASSERT_TRUE(choiceOf("Class_9")->choose("fastLearning"));
  EXPECT_EQ(settings().get("english_level_class_class_9"), "fastLearning");
  ASSERT_TRUE(resetOf("Class_9"));
  // Controls are looked up again at each step instead of being kept in variables, since a reset
  // button appears and goes with its override.
  ASSERT_TRUE(choiceOf("Class_8")->choose("foundation"));
  EXPECT_EQ(choiceOf("Class_8")->value(), "foundation");
  resetOf("Class_8")->click();
  EXPECT_FALSE(settings().contains("english_level_class_class_8"));
  EXPECT_FALSE(resetOf("Class_8"));
  EXPECT_EQ(choiceOf("Class_8")->value(), "fastLearning");
}

TEST_F(EnglishLevelPageTest, OthersSeeTheLevelsWithTheChoicesDisabled) {
  settings().put("english_level_class_class_3", "fastLearning");
  EnglishLevelSettingsPage* page = open(UserRole::student);
  EXPECT_FALSE(page->findChild<AppListTile*>("englishLevelDefault:fastLearning")->isEnabled());
  EXPECT_FALSE(choiceOf("Class_3")->isEnabled());
  EXPECT_FALSE(resetOf("Class_3")->isEnabled());
  // Calls the page's method directly, past the disabled tile, to show that the role also stops the
  // write itself.
  page->chooseDefault(EnglishLevel::fastLearning);
  EXPECT_FALSE(settings().contains("english_level_default"));
}
