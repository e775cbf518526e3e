// The school summary: today's attendance over every class's day map, the latest exams by subject, the weak
// subjects and the insights, built-in or from the online model.
#include "analytics_fixture.h"

#include "core/l10n/app_locale.h"
#include "kit/json.h"

#include <gtest/gtest.h>

namespace {

using namespace analytics_test;

QStringList titles(const QList<AnalyticsInsight>& insights) {
  QStringList out;
  for (const AnalyticsInsight& i : insights) out << i.title;
  return out;
}

class AnalyticsAiServiceTest : public AnalyticsDevice {};

TEST_F(AnalyticsAiServiceTest, WithoutAKeyTheBuiltInRulesReadTheWholeSchool) {
  addStudents(3);
  putDayMap("Class_8", 30, 24);
  // Another school's map, and one of another day, are not read.
  putDayMap("Class_8", 10, 0, "s2");
  putDayMap("Class_8", 10, 0, "s1", "2020-01-01");
  // A school whose id begins with "s1_", known by its day record list, counts only for itself.
  putDayMap("Class_8", 10, 0, "s1_b");
  settings().put(AttendanceKeys::recordsKey("s1_b", today()), "[]");
  for (const auto& [subject, percent] : std::vector<std::pair<QString, double>>{
           {"Hindi", 40}, {"English", 45}, {"Science", 30}, {"Maths", 20}, {"Art", 10}, {"Music", 5}}) {
    addSubjectAt(subject, percent);
  }
  AppLocale::setHindi(false);
  const SchoolAnalyticsSummary s = summary();
  EXPECT_EQ(s.totalStudents, 3);
  EXPECT_DOUBLE_EQ(s.attendanceRate, 0.8);
  EXPECT_DOUBLE_EQ(s.averageExamScore, 25);
  ASSERT_EQ(s.subjects.size(), 6);
  EXPECT_EQ(s.subjects.first(), (SubjectPerformance{"Music", 5}));
  QStringList weak;
  for (const WeakStudentReport& w : s.weakAreas) weak << w.subject;
  EXPECT_EQ(weak, (QStringList{"Music", "Art", "Maths", "Science", "Hindi"}));
  EXPECT_EQ(s.weakAreas.first().note, "Focus remedial classes on Music.");
  EXPECT_EQ(titles(s.insights), (QStringList{"Good Attendance", "Exam Performance Needs Improvement",
                                             "Weak in Music", "Weak in Art"}));
  EXPECT_EQ(s.insights[0], (AnalyticsInsight{"Good Attendance", "अच्छी उपस्थिति", "Attendance is 80% today.",
                                             "attendance", 0.2}));
  // In English the weak-area insight carries its English text twice.
  EXPECT_EQ(s.insights[2], (AnalyticsInsight{"Weak in Music", "Weak in Music",
                                             "Focus remedial classes on Music.", "exams", 0.6}));
  EXPECT_TRUE(model.requests().isEmpty());

  // A second class's map counts with the first: 29 present of 40.
  putDayMap("Class_9", 10, 5);
  const SchoolAnalyticsSummary both = summary();
  EXPECT_DOUBLE_EQ(both.attendanceRate, 29.0 / 40.0);
  EXPECT_EQ(both.insights.first().title, "Low Attendance Alert");
  AppLocale::setHindi(true);
  EXPECT_EQ(summary().insights[2].titleHi, "Music में कमज़ोर");
}

TEST_F(AnalyticsAiServiceTest, TheRateStandsInWhereNoDayMapReads) {
  const struct {
    const char* what;
    QVariant stored;
    double rate;
  } cases[] = {
      {"no day map", QVariant(), 0.85},
      {"an empty map", QString("{}"), 0.0},
      {"not JSON", QString("{"), 0.85},
      {"not text", QVariant(12), 0.85},
      {"a status that is no index", QString(R"({"st1":0,"st2":"late"})"), 0.85},
      {"one present of two", QString(R"({"st1":0,"st2":2})"), 0.5},
  };
  const QString key = AttendanceKeys::dayMapKey("s1", "Class_8", today());
  for (const auto& c : cases) {
    if (c.stored.isValid()) {
      settings().put(key, c.stored);
    } else {
      settings().remove(key);
    }
    EXPECT_DOUBLE_EQ(AnalyticsAiService::attendanceRate("s1", today()), c.rate) << c.what;
  }
  // Beside a map that reads, one that does not is left out.
  putDayMap("Class_9", 4, 1);
  EXPECT_DOUBLE_EQ(AnalyticsAiService::attendanceRate("s1", today()), (1.0 + 1.0) / (2 + 4));
}

TEST_F(AnalyticsAiServiceTest, ExamFiguresTakeTheLatestTenWithTheirDefaults) {
  // Defaults: no subject is "General", no maximum is 100, a null mark is 0; a mark document without
  // marks (an answer sheet waiting for its marks) is no mark yet; a maximum of 0 makes every mark 0 %.
  addExam("e1", cloud::Map{}, {cloud::Value(50), cloud::Value()}, 1);
  await(db().doc("schools/s1/exams/e1/marks/st3")
            .set(cloud::Map{{"studentId", "st3"}, {"marks", cloud::Value()}}));
  addExam("e2", cloud::Map{{"subject", "Maths"}, {"maxMarks", 0}}, {cloud::Value(7)}, 2);
  addExam("e3", cloud::Map{{"subject", "Maths"}, {"maxMarks", 20.0}}, {cloud::Value(15.0)}, 3);
  addExam("e4", cloud::Map{{"subject", "Empty"}}, {}, 4);
  // With six newer ones these are the latest ten; the oldest is left out.
  for (int i = 0; i < 6; ++i)
    addExam("n" + QString::number(i), cloud::Map{{"subject", "Hindi"}}, {cloud::Value(80)}, 0);
  addExam("old", cloud::Map{{"subject", "Old"}}, {cloud::Value(100)}, 30);

  const SchoolAnalyticsSummary s = summary();
  EXPECT_EQ(s.subjects, (QList<SubjectPerformance>{{"General", 25}, {"Maths", 37.5}, {"Hindi", 80}}));
  EXPECT_DOUBLE_EQ(s.averageExamScore, (50 + 0 + 0 + 75 + 6 * 80) / 10.0);
  EXPECT_EQ(s.weakAreas.size(), 2);

  // No exams at all: nothing weak, and the exam insight.
  const SchoolAnalyticsSummary none = summary("s9");
  EXPECT_EQ(none.averageExamScore, 0);
  EXPECT_TRUE(none.subjects.isEmpty());
  EXPECT_TRUE(none.weakAreas.isEmpty());
  EXPECT_EQ(titles(none.insights), (QStringList{"Good Attendance", "Exam Performance Needs Improvement"}));
  EXPECT_EQ(none.insights[0].detail, "Attendance is 85% today.");
}

TEST_F(AnalyticsAiServiceTest, WithNoSubjectBelowHalfTheWeakestStandsAlone) {
  addSubjectAt("Science", 72);
  addSubjectAt("Hindi", 55);
  const SchoolAnalyticsSummary s = summary();
  ASSERT_EQ(s.weakAreas.size(), 1);
  EXPECT_EQ(s.weakAreas[0].subject, "Hindi");
  EXPECT_NEAR(s.weakAreas[0].percent, 55, 1e-9);
  EXPECT_EQ(s.weakAreas[0].note, "Lowest subject: Hindi (55%)");
  EXPECT_EQ(titles(s.insights), (QStringList{"Good Attendance", "Weak in Hindi"}));
}

TEST_F(AnalyticsAiServiceTest, AMalformedExamFailsTheSummary) {
  addExam("e1", cloud::Map{{"subject", "Maths"}}, {cloud::Value("45")});
  EXPECT_THROW(summary(), std::exception);
}

TEST_F(AnalyticsAiServiceTest, TheModelIsAskedWithTheFiguresAndItsArrayIsUsedAsItCame) {
  addStudents(2);
  putDayMap("Class_8", 8, 5);
  addSubjectAt("Maths", 42.5);
  addSubjectAt("Hindi", 90);
  useKey();
  model.setHandler([](const HttpRequestRecord&) {
    return modelAnswer(
        "Here are the insights:\n[{\"title\":\"T\"},\n {\"title\":\"U\",\"titleHi\":\"यू\",\"detail\":"
        "\"d\",\"category\":\"fees\",\"severity\":1}] Hope this helps.");
  });
  const SchoolAnalyticsSummary s = summary();
  EXPECT_EQ(s.insights,
            (QList<AnalyticsInsight>{{"T", "अंतर्दृष्टि", "", "general", 0.5}, {"U", "यू", "d", "fees", 1.0}}));
  ASSERT_EQ(model.requests().size(), 1);
  const HttpRequestRecord& request = model.requests().first();
  EXPECT_FALSE(request.body.contains("k-analytics-1"));
  const kit::OrderedJson body = *kit::parseJson(request.body);
  EXPECT_EQ(QString::fromStdString(body["systemInstruction"]["parts"][0]["text"].get<std::string>()),
            QString::fromUtf8(AnalyticsAiService::kSystemInstruction));
  // 5 of 8 is 62.5 % and 42.5 rounds up: halves go away from zero.
  EXPECT_EQ(QString::fromStdString(body["contents"][0]["parts"][0]["text"].get<std::string>()),
            "School analytics:\n- Students: 2\n- Attendance today: 63%\n- Avg exam score: 66%\n"
            "- Weak subjects: Maths 43%\n");
  EXPECT_FALSE(body.contains("generationConfig"));
}

TEST_F(AnalyticsAiServiceTest, AnswersThatDoNotReadGiveTheBuiltInInsights) {
  for (const char* answer : {"no brackets at all", "[not json]", "] backwards [", "[1, 2]",
                             "{\"title\":\"T\"}", "[{\"title\":5}]", "[{\"severity\":\"high\"}]"}) {
    EXPECT_EQ(AnalyticsAiService::insightsOfAnswer(QString::fromUtf8(answer)), std::nullopt) << answer;
  }
  EXPECT_EQ(AnalyticsAiService::insightsOfAnswer("[]"), QList<AnalyticsInsight>{});
  EXPECT_EQ(AnalyticsAiService::insightsOfAnswer("Sure, here you go: [{\"title\":\"T\"}]"),
            (QList<AnalyticsInsight>{{"T", "अंतर्दृष्टि", "", "general", 0.5}}));

  useKey();
  for (const HttpReply& reply :
       {modelAnswer("nothing useful"), modelError(400, "INVALID_ARGUMENT", "API key not valid")}) {
    model.setHandler([reply](const HttpRequestRecord&) { return reply; });
    EXPECT_EQ(titles(summary().insights),
              (QStringList{"Good Attendance", "Exam Performance Needs Improvement"}));
  }
  // The placeholder key sends nothing.
  model.clearRequests();
  useKey("YOUR_GEMINI_API_KEY");
  summary();
  EXPECT_TRUE(model.requests().isEmpty());
}

}  // namespace
