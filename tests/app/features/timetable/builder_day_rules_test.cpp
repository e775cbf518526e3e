// The builder's figures: the hint for the time left, the snapping of picked school times and the lunch
// the magic build proposes.
#include "core/l10n/app_locale.h"
#include "features/timetable/presentation/pages/timetable_builder/builder_day_rules.h"

#include <gtest/gtest.h>

namespace {

// The language is a static switch that outlives a test. TearDown also runs after a failed ASSERT,
// so the next test starts in Hindi whatever this one left behind.
class BuilderDayRules : public ::testing::Test {
 protected:
  void TearDown() override { AppLocale::setHindi(true); }
};

TEST_F(BuilderDayRules, TheHintForWhatIsLeft) {
  struct Case {
    int remaining;
    const char* english;  // "" for no hint
    const char* hindi;
  };
  // An exact length is offered alone, otherwise a pair that adds up, smaller part first: 85 = 5 +
  // 80 and 170 = 80 + 90.
  const Case cases[] = {
      {15, "You can add one more 15-minute period.", "आप एक 15 मिनट का period जोड़ सकते हैं।"},
      {90, "You can add one more 90-minute period.", "आप एक 90 मिनट का period जोड़ सकते हैं।"},
      {85, "Try 5 + 80 minutes for the remaining time.", "बचे समय के लिए 5 + 80 मिनट आज़माएँ।"},
      {95, "Try 5 + 90 minutes for the remaining time.", "बचे समय के लिए 5 + 90 मिनट आज़माएँ।"},
      {170, "Try 80 + 90 minutes for the remaining time.", "बचे समय के लिए 80 + 90 मिनट आज़माएँ।"},
      {3, "3 minutes remaining — not enough for a standard period.",
       "3 मिनट बचे — किसी मानक period के लिए काफ़ी नहीं।"},
      {1, "1 minutes remaining — not enough for a standard period.",
       "1 मिनट बचे — किसी मानक period के लिए काफ़ी नहीं।"},
      // Neither a standard length nor the sum of two, and too long for the "not enough" line.
      {47, "", ""},
      {175, "", ""},
      {200, "", ""},
      {0, "", ""},
      {-15, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    const std::optional<BiText> hint = smartSuggestion(c.remaining);
    if (*c.english == '\0') {
      EXPECT_EQ(hint, std::nullopt);
      continue;
    }
    ASSERT_TRUE(hint);
    // The one hint is read in both languages, so text() has to choose the language when it is
    // called, not when the hint is made.
    AppLocale::setHindi(false);
    EXPECT_EQ(hint->text(), QString::fromUtf8(c.english));
    AppLocale::setHindi(true);
    EXPECT_EQ(hint->text(), QString::fromUtf8(c.hindi));
  }
  AppLocale::setHindi(false);
  EXPECT_EQ(smartSuggestion(15, "💡 ")->text(), "💡 You can add one more 15-minute period.");
}

TEST_F(BuilderDayRules, PickedTimesSnapToFiveMinutesWithoutPassingMidnight) {
  struct Case {
    TimeOfDay picked;
    TimeOfDay snapped;
  };
  // The nearest step wins: 7:02 falls to 7:00 and 7:03 rises to 7:05. 10:58 may roll into the next
  // hour, but 23:58 would become 24:00 and is held at 23:55.
  const Case cases[] = {
      {{7, 0}, {7, 0}},     {{7, 2}, {7, 0}},    {{7, 3}, {7, 5}},     {{7, 57}, {7, 55}},
      {{10, 58}, {11, 0}},  {{10, 59}, {11, 0}}, {{23, 57}, {23, 55}}, {{23, 58}, {23, 55}},
      {{23, 59}, {23, 55}}, {{0, 1}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1:%2").arg(c.picked.hour).arg(c.picked.minute).toStdString());
    EXPECT_EQ(snapToFiveMinutes(c.picked), c.snapped);
  }
}

TEST_F(BuilderDayRules, TheProposedLunch) {
  struct Case {
    TimeOfDay start;
    TimeOfDay end;
    TimeOfDay lunch;
  };
  // Lunch lies 55 percent into the day, rounded to a whole minute and then cut down to a step of
  // five. For 7:00 to 13:00 that is 0.55 x 360 = 198, so 10:18 becomes 10:15, where the nearest
  // step would be 10:20.
  const Case cases[] = {
      {{7, 0}, {13, 0}, {10, 15}},  // 198 minutes after the start is 10:18
      {{8, 0}, {14, 0}, {11, 15}},
      {{7, 30}, {12, 30}, {10, 15}},  // 165 minutes: 10:15 exactly
      {{8, 0}, {8, 10}, {8, 5}},      // 5.5 minutes rounds away from zero to 6
  };
  for (const Case& c : cases) {
    EXPECT_EQ(seededLunchTime(c.start, c.end), c.lunch);
  }
}

}  // namespace
