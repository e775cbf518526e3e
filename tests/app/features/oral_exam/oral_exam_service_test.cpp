// The oral examiner's voice and memory: speaking with the saved voice in either language, and each
// day's marks of a school in the settings box.
#include "features/oral_exam/data/oral_exam_service.h"

#include "../calendar/school_day_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;
using school_day_test::SchoolDayTest;

class OralExamServiceTest : public SchoolDayTest {
 protected:
  OralExamService& service() { return read(oralExamServiceProvider); }
  void speak(const QString& text, bool hindi) { await(service().speak(text, hindi)); }
  // The calls after the engine was made.
  QStringList callsSinceStart() {
    return tts->calls.mid(tts->calls.indexOf("awaitSpeakCompletion false") + 1);
  }
};

}  // namespace

TEST_F(OralExamServiceTest, EveryTextIsSpokenInItsLanguageAfterTheVoiceIsApplied) {
  settings().put("tts_rate", 0.6);
  speak("Aarav, here is your question. What is 2 + 2?", false);
  speak("धन्यवाद आरव।", true);
  const QStringList calls = callsSinceStart();
  EXPECT_EQ(calls.filter(QRegularExpression("^(setLanguage|stop|speak)")),
            (QStringList{"setLanguage en-IN", "stop", "speak Aarav, here is your question. What is 2 + 2?",
                         "setLanguage hi-IN", "stop", "speak धन्यवाद आरव।"}));
  EXPECT_TRUE(calls.contains("setSpeechRate 0.6"));

  // A blank text neither speaks nor cuts off what is being said.
  const qsizetype before = tts->calls.size();
  speak("  \n ", true);
  EXPECT_EQ(tts->calls.size(), before);
}

TEST_F(OralExamServiceTest, TheFirstMarkOfTheDayStartsTheSchoolsListAndLaterOnesAppend) {
  clock.clock.setNowMicros(school_day_test::localMicros(2025, 3, 5, 10, 15));
  const OralMark first{.studentId = "c01",
                       .studentName = "Aarav Sharma",
                       .question = "2 + 2?",
                       .correct = true,
                       .at = kit::LocalDateTime(2025, 3, 5, 10, 15)};
  await(service().recordMark("school_001", first));
  EXPECT_EQ(
      settings().get("oral_marks_school_001_2025-03-05").toString(),
      "[{\"studentId\":\"c01\",\"studentName\":\"Aarav Sharma\",\"question\":\"2 + 2?\",\"correct\":true,"
      "\"at\":\"2025-03-05T10:15:00.000\"}]");
  const OralMark second{
      .studentId = "c02", .studentName = "Priya Verma", .at = kit::LocalDateTime(2025, 3, 5, 10, 16)};
  await(service().recordMark("school_001", second));
  EXPECT_EQ(service().marksFor("school_001"), (QList<OralMark>{first, second}));
  EXPECT_TRUE(service().marksFor("s9").isEmpty());

  // The next day starts a list of its own.
  clock.clock.setNowMicros(school_day_test::localMicros(2025, 3, 6, 8, 0));
  EXPECT_TRUE(service().marksFor("school_001").isEmpty());
}

TEST_F(OralExamServiceTest, MissingFieldsReadAsTheirDefaultsAndAnUnreadableListIsLeftAlone) {
  clock.clock.setNowMicros(school_day_test::localMicros(2025, 3, 5, 11, 0));
  const QString key = "oral_marks_s1_2025-03-05";
  settings().put(
      key,
      R"([{"studentId":"c01","studentName":"Aarav"},{"studentId":"c02","studentName":"Priya","correct":true,"at":"not a time"}])");
  const QList<OralMark> marks = service().marksFor("s1");
  ASSERT_EQ(marks.size(), 2);
  EXPECT_FALSE(marks[0].correct);
  EXPECT_EQ(marks[0].question, "");
  EXPECT_EQ(marks[0].at, kit::LocalDateTime(2025, 3, 5, 11, 0));
  EXPECT_TRUE(marks[1].correct);
  EXPECT_EQ(marks[1].at, kit::LocalDateTime(2025, 3, 5, 11, 0));

  // Rewriting a list that does not read would lose the marks in it.
  const QString broken = R"([{"studentName":"no id"},{"studentId":"c02","studentName":"Priya"}])";
  settings().put(key, broken);
  EXPECT_TRUE(service().marksFor("s1").isEmpty());
  await(service().recordMark("s1", {.studentId = "c03", .studentName = "Rohan"}));
  EXPECT_EQ(settings().get(key).toString(), broken);
}
