/*
 * Checks the list of events the announcement service plans for a date from that day's periods. The
 * plan depends on three things: the periods, the date, which may put a greeting ahead of the
 * welcome, and the stored switches, which leave out whole kinds of events. The tests compare ids,
 * times, texts and the bell flag, and no sound or speech is involved. The ids matter beyond this
 * plan, because the engine keeps its record of announced events under them.
 */
#include "features/school_bell/data/school_announcement_service.h"

#include "bell_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

const QString kWelcome = QStringLiteral(
    "सुप्रभात विद्यार्थियों एवं आदरणीय शिक्षकों। लुमोरा में आपका हार्दिक स्वागत है। कृपया सभी विद्यार्थी अपनी-अपनी "
    "कक्षाओं में शांतिपूर्वक बैठ जाएँ। कुछ ही क्षणों में आज का शिक्षण कार्य प्रारम्भ होगा।");
const QString kShortBreak = QStringLiteral("अब अल्प विश्राम प्रारम्भ हो गया है। कृपया अनुशासन बनाए रखें।");
const QString kShortBreakOver = QStringLiteral("अल्प विश्राम समाप्त हुआ। सभी विद्यार्थी अपनी-अपनी कक्षाओं में पहुँचें।");
const QString kLunch =
    QStringLiteral("मध्याह्न भोजन अवकाश प्रारम्भ हो चुका है। कृपया शांतिपूर्वक भोजन करें तथा विद्यालय स्वच्छ रखें।");
const QString kLunchOver = QStringLiteral("मध्याह्न अवकाश समाप्त हो चुका है। सभी विद्यार्थी अपनी-अपनी कक्षाओं में पहुँचें।");
const QString kLastPeriod = QStringLiteral("आज का अंतिम कालांश प्रारम्भ हो चुका है।");
const QString kEndWarn = QStringLiteral("विद्यार्थियों, कृपया अपना कार्य पूर्ण करें। यह कालांश समाप्त होने वाला है।");

const QDate kPlanDay(2026, 3, 9);

class AnnouncementPlanTest : public BellFixture {
 protected:
  // The default date has no greeting, so a plan made without a date opens with the bare welcome
  // text.
  QList<AnnouncementEvent> plan(const QList<Period>& periods, QDate date = kPlanDay) {
    return service().planForDay(date, periods);
  }
  static QStringList idsOf(const QList<AnnouncementEvent>& events) {
    QStringList ids;
    for (const AnnouncementEvent& e : events) ids << e.id;
    return ids;
  }
  // The pointer reaches into `events`, so the list has to stay alive and unchanged while it is
  // used. It is null when no event has the id.
  static const AnnouncementEvent* find(const QList<AnnouncementEvent>& events, const QString& id) {
    for (const AnnouncementEvent& e : events) {
      if (e.id == id) return &e;
    }
    return nullptr;
  }
};

kit::LocalDateTime planAt(int hour, int minute) {
  return kit::LocalDateTime(kPlanDay.year(), kPlanDay.month(), kPlanDay.day(), hour, minute);
}

}  // namespace

TEST_F(AnnouncementPlanTest, TheSixPeriodDayGivesItsEventsInOrder) {
  // The welcome comes 5 minutes before the first period (08:00 gives 07:55) and a warning 1 minute
  // before a lesson ends (09:00 gives 08:59). The last field says whether the bell rings first,
  // which it does not for warnings. The assembly takes no lesson number, and at 09:15 the end of
  // the break comes before the start of the lesson.
  const QList<AnnouncementEvent> expected = {
      {"welcome", planAt(7, 55), kWelcome, true},
      {"assembly_8_0", planAt(8, 0),
       "सभी विद्यार्थी एवं शिक्षक कृपया प्रार्थना स्थल पर पहुँचें। प्रार्थना सभा प्रारम्भ होने वाली है।", true},
      {"p1_start", planAt(8, 20), "प्रथम कालांश प्रारम्भ हो चुका है।", true},
      {"p1_endwarn", planAt(8, 59), kEndWarn, false},
      {"break_9_0", planAt(9, 0), kShortBreak, true},
      {"breakover_9_15", planAt(9, 15), kShortBreakOver, true},
      {"p2_start", planAt(9, 15), "द्वितीय कालांश प्रारम्भ हो चुका है।", true},
      {"p2_endwarn", planAt(9, 59), kEndWarn, false},
      {"break_10_0", planAt(10, 0), kLunch, true},
      {"breakover_10_40", planAt(10, 40), kLunchOver, true},
      {"p3_start", planAt(10, 40), kLastPeriod, true},
      {"p3_endwarn", planAt(11, 19), kEndWarn, false},
      {"over", planAt(11, 20), "आज का शिक्षण कार्य समाप्त हुआ। सभी विद्यार्थी सुरक्षित अपने घर जाएँ। धन्यवाद।", true},
  };
  const QList<AnnouncementEvent> events = plan(sixPeriodDay());
  // The ids are compared first because a missing or misplaced event is easier to read from them
  // than from whole events.
  EXPECT_EQ(idsOf(events), idsOf(expected));
  EXPECT_EQ(events, expected);
  // The periods may come in any order.
  QList<Period> shuffled = sixPeriodDay();
  // Even the two events that share 09:15 must keep their order when the periods arrive reversed.
  std::reverse(shuffled.begin(), shuffled.end());
  EXPECT_EQ(plan(shuffled), expected);
  EXPECT_TRUE(plan({}).isEmpty());
}

TEST_F(AnnouncementPlanTest, TheWelcomeCarriesTheDaysGreetingWhileGreetingsAreOn) {
  const QString republicDay =
      QStringLiteral("आज गणतंत्र दिवस है। सभी को गणतंत्र दिवस की हार्दिक शुभकामनाएँ। जय हिन्द!");
  EXPECT_EQ(plan(sixPeriodDay(), QDate(2026, 1, 26)).front().text, republicDay + " " + kWelcome);
  EXPECT_EQ(plan(sixPeriodDay(), QDate(2026, 1, 27)).front().text, kWelcome);
  // Each greeting day has a text of its own ahead of the welcome.
  QSet<QString> greetings;
  // The year differs from the one above, so the greetings have to go by month and day. Weekdays do
  // not matter here, since the periods are handed in.
  for (const char* day : {"01-26", "08-15", "09-05", "10-02", "11-14", "04-14", "06-21", "06-05", "01-25", "02-28"}) {
    const QDate date = QDate::fromString(QStringLiteral("2027-") + day, QStringLiteral("yyyy-MM-dd"));
    const QString text = plan(sixPeriodDay(), date).front().text;
    ASSERT_TRUE(text.endsWith(" " + kWelcome)) << day;
    // Cuts off the welcome and the one space before it, leaving the greeting alone. The set drops
    // duplicates, so ten entries prove ten different texts.
    greetings.insert(text.chopped(kWelcome.size() + 1));
  }
  EXPECT_EQ(greetings.size(), 10);

  settings().put("bell_special_days_enabled", false);
  EXPECT_EQ(plan(sixPeriodDay(), QDate(2026, 1, 26)).front().text, kWelcome);
}

// Each case switches off one kind and expects the full plan without its ids, with the rest in the
// same order.
TEST_F(AnnouncementPlanTest, EachSwitchLeavesOutItsEvents) {
  const struct {
    const char* key;
    QStringList left;
  } cases[] = {
      {"bell_welcome_enabled", {"welcome"}},
      {"bell_assembly_enabled", {"assembly_8_0"}},
      {"bell_periods_enabled", {"p1_start", "p2_start", "p3_start"}},
      {"bell_endwarn_enabled", {"p1_endwarn", "p2_endwarn", "p3_endwarn"}},
      {"bell_breaks_enabled", {"break_9_0", "breakover_9_15", "break_10_0", "breakover_10_40"}},
      {"bell_over_enabled", {"over"}},
  };
  const QStringList all = idsOf(plan(sixPeriodDay()));
  for (const auto& c : cases) {
    settings().put(c.key, false);
    QStringList expected = all;
    for (const QString& id : c.left) expected.removeAll(id);
    // With period starts off the warnings keep their numbers.
    EXPECT_EQ(idsOf(plan(sixPeriodDay())), expected) << c.key;
    // Switched on again so that the next case has just its own switch off.
    settings().put(c.key, true);
  }
}

// Thirty minutes make any break a lunch: "Break" is one at 30 and not at 29. A shorter break is a
// lunch by its name, in Hindi or in English whatever the case. The text at the end of the break
// has to agree with the one at its start.
TEST_F(AnnouncementPlanTest, ABreakIsLunchByItsLengthOrItsName) {
  const struct {
    const char* subject;
    int endMinute;
    bool lunch;
  } cases[] = {{"Break", 30, true},         {"Break", 29, false},        {"Lunch", 29, true},
               {"LUNCH break", 10, true},  {"भोजन अवकाश", 20, true}, {"Recess", 45, true}};
  for (const auto& c : cases) {
    const QList<AnnouncementEvent> events = plan({bellPeriod("Hindi", 9, 0, 10, 0),
                                                  bellPeriod(c.subject, 10, 0, 10, c.endMinute, true),
                                                  bellPeriod("Maths", 10, c.endMinute, 11, 0)});
    const AnnouncementEvent* start = find(events, "break_10_0");
    const AnnouncementEvent* over = find(events, QStringLiteral("breakover_10_%1").arg(c.endMinute));
    // Both pointers are used below, and a null one would crash the whole test run instead of
    // failing this case.
    ASSERT_TRUE(start && over) << c.subject;
    EXPECT_EQ(start->text, c.lunch ? kLunch : kShortBreak) << c.subject << " " << c.endMinute;
    EXPECT_EQ(over->text, c.lunch ? kLunchOver : kShortBreakOver) << c.subject << " " << c.endMinute;
  }
}

TEST_F(AnnouncementPlanTest, PeriodsAreCountedOverTeachingPeriodsOnly) {
  // One teaching period: its start is the last-period text.
  const QList<AnnouncementEvent> single = plan({bellPeriod("Hindi", 9, 5, 9, 45)});
  EXPECT_EQ(idsOf(single), (QStringList{"welcome", "p1_start", "p1_endwarn", "over"}));
  // Five minutes before 09:05.
  EXPECT_EQ(single[0].at, planAt(9, 0));
  EXPECT_EQ(single[1].text, kLastPeriod);

  // Twelve lessons with a break among them; games and exams teach too, and the school-over time is
  // the end of the period that starts last, whatever it is.
  QList<Period> day;
  for (int i = 0; i < 12; ++i) {
    // Two lessons of 25 minutes to the hour: i = 0 is 08:00 to 08:25, i = 5 is 10:30 to 10:55 and
    // i = 11 is 13:30 to 13:55.
    Period p = bellPeriod("Lesson", 8 + i / 2, (i % 2) * 30, 8 + i / 2, (i % 2) * 30 + 25);
    p.isGame = i == 3;
    p.isExam = i == 4;
    day << p;
    if (i == 5) day << bellPeriod("Break", 10, 55, 11, 0, true);
  }
  // This break starts after the twelfth lesson, so it sets the school-over time of 14:20 while p12
  // remains the last teaching period.
  day << bellPeriod("Break", 14, 0, 14, 20, true);
  const QList<AnnouncementEvent> events = plan(day);
  // The first ten numbers are spoken as words, and the eleventh is written with digits and a
  // suffix. The twelfth is missing because the last lesson has a text of its own.
  const QStringList expectedTexts = {"प्रथम", "द्वितीय", "तृतीय", "चतुर्थ", "पंचम", "षष्ठ",
                                     "सप्तम", "अष्टम",  "नवम",   "दशम",   "11 वाँ"};
  for (int n = 1; n <= 11; ++n) {
    const AnnouncementEvent* start = find(events, QStringLiteral("p%1_start").arg(n));
    ASSERT_TRUE(start) << n;
    EXPECT_EQ(start->text, expectedTexts[n - 1] + " कालांश प्रारम्भ हो चुका है।") << n;
  }
  EXPECT_EQ(find(events, "p12_start")->text, kLastPeriod);
  EXPECT_EQ(find(events, "p12_endwarn")->at, planAt(13, 54));
  EXPECT_EQ(find(events, "over")->at, planAt(14, 20));
  EXPECT_EQ(find(events, "break_10_55")->text, kShortBreak);
}
