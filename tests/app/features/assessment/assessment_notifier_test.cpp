// The assessment state: quiz results read by kind from a box they share with other values, manual marks
// stored as JSON text newest first, and the class figures computed once.
#include "assessment_fixture.h"

#include "features/assessment/domain/class_analytics.h"
#include "features/assessment/domain/manual_mark.h"
#include "kit/json.h"

#include <gtest/gtest.h>

namespace {

using namespace assessment_test;

class AssessmentNotifierTest : public AssessmentDevice {
 protected:
  // Reads the raw setting past the notifier, to check the stored form itself. Text that does not
  // decode gives an empty list, so callers check the size before indexing.
  QVariantList storedMarks() {
    const QVariant stored = settings().get("manual_marks");
    EXPECT_EQ(stored.typeId(), QMetaType::QString);
    return kit::decodeJson(stored.toString()).value_or(QVariant()).toList();
  }
};

TEST_F(AssessmentNotifierTest, OnlyQuizResultsAreReadFromTheSharedBoxNewestFirst) {
  // The older result has the lower key, so the expected order must come from the completion time
  // and not from the order of the keys.
  const QuizResult asText = quizResult("Science", 4, 5, 3);
  const QuizResult asMap = quizResult("Maths", 1, 4, 9);
  putQuiz("quiz_1000", asText);
  // A result stored as a map is read just like one stored as text.
  quizBox().put("quiz_2000", kit::decodeJson(asMap.toStoredText())->toMap());
  // The teaching day log's counters and a list, an incomplete result, text that is no JSON object.
  quizBox().put("ai_teaching_seconds_2026-03-05", 340);
  quizBox().put("ai_teaching_lessons_2026-03-05", QVariantList{"ch1", "ch2"});
  // Having some of a result's keys is not enough: this entry has no total, and is passed over
  // without failing the others.
  quizBox().put("quiz_3000", QVariantMap{{"subject", "Art"}, {"score", 1}});
  quizBox().put("quiz_4000", "not json");
  quizBox().put("quiz_5000", "[1,2]");
  quizBox().put("quiz_6000", QVariant::fromValue(nullptr));

  EXPECT_EQ(AssessmentNotifier::readQuizResults(), (QList<QuizResult>{asMap, asText}));
}

TEST_F(AssessmentNotifierTest, ClassFiguresCountZeroTotalsAsZeroAndOnlyPresentMarks) {
  // The 5 out of 0 would divide by zero; it counts as 0 and still takes its place in the average.
  // Each quiz weighs the same whatever its total: (0.75 + 0 + 0.5 + 0.5) / 4 = 0.4375.
  const QList<QuizResult> newestFirst{quizResult("Maths", 3, 4, 9), quizResult("Science", 5, 0, 8),
                                      quizResult("Maths", 1, 2, 7), quizResult("Science", 2, 4, 6)};
  const ClassAnalytics a = ClassAnalytics::compute(newestFirst, 3, marks);
  EXPECT_EQ(a.totalStudents, 3);
  EXPECT_EQ(a.totalQuizzes, 4);
  EXPECT_DOUBLE_EQ(a.averageQuizScore, (0.75 + 0 + 0.5 + 0.5) / 4);
  // Subjects in order of first appearance among the newest-first results.
  ASSERT_EQ(a.subjectAverages.size(), 2);
  EXPECT_EQ(a.subjectAverages[0].first, "Maths");
  // Maths is (0.75 + 0.5) / 2 = 0.625, and Science (0 + 0.5) / 2 = 0.25, its zero-total quiz
  // included.
  EXPECT_DOUBLE_EQ(a.subjectAverages[0].second, 0.625);
  EXPECT_EQ(a.subjectAverages[1].first, "Science");
  EXPECT_DOUBLE_EQ(a.subjectAverages[1].second, 0.25);
  EXPECT_DOUBLE_EQ(a.attendanceRate, 2.0 / 3.0);

  // With no quizzes, students or marks the divisors are all zero, and the figures must be 0 rather
  // than not-a-number.
  const ClassAnalytics empty = ClassAnalytics::compute({}, 0, {});
  EXPECT_EQ(empty.totalQuizzes, 0);
  EXPECT_EQ(empty.averageQuizScore, 0);
  EXPECT_EQ(empty.attendanceRate, 0);
  EXPECT_TRUE(empty.subjectAverages.isEmpty());
}

TEST_F(AssessmentNotifierTest, LoadsOnFirstReadAndKeepsItsFiguresWhileMarksChange) {
  // The quiz is stored before the notifier is first read, because that read loads the state and
  // computes the figures.
  putQuiz("quiz_1", quizResult("Science", 3, 4, 5));
  AssessmentNotifier& notifier = assessment();
  const AssessmentState& loaded = notifier.state();
  EXPECT_FALSE(loaded.isLoading);
  ASSERT_TRUE(loaded.analytics);
  EXPECT_EQ(loaded.analytics->totalStudents, 3);
  EXPECT_DOUBLE_EQ(loaded.analytics->attendanceRate, 2.0 / 3.0);
  EXPECT_TRUE(loaded.manualMarks.isEmpty());

  // An empty result means the mark was stored; a failure returns a value instead.
  EXPECT_EQ(notifier.addManualMark("s02", "Ravi Kumar", "Maths", AssessmentType::oral, 7, 10), std::nullopt);
  ASSERT_EQ(notifier.addManualMark("s01", "Asha Verma", "Science", AssessmentType::exam, 8, 10),
            std::nullopt);
  const QList<ManualMark>& shown = notifier.state().manualMarks;
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0].studentName, "Asha Verma");
  EXPECT_EQ(shown[1].type, AssessmentType::oral);
  // Updates find a mark by its id, so two marks added right after each other must still get
  // different ones.
  EXPECT_NE(shown[0].id, shown[1].id);
  // Manual marks are no quizzes: after two of them the count is still the one quiz loaded at the
  // start.
  EXPECT_EQ(notifier.state().analytics->totalQuizzes, 1);

  // Stored newest first with every key, the numbers as reals and the note as null.
  const QVariantList stored = storedMarks();
  ASSERT_EQ(stored.size(), 2);
  const QString firstText = kit::encodeJson(stored[0]);
  EXPECT_TRUE(firstText.contains("\"marks\":8.0,\"maxMarks\":10.0")) << firstText.toStdString();
  EXPECT_TRUE(firstText.contains("\"note\":null")) << firstText.toStdString();
  EXPECT_EQ(ManualMark::listFromStored(settings().get("manual_marks")), shown);
  // Read again by a new run of the program.
  EXPECT_EQ(AssessmentNotifier::readManualMarks(), shown);
}

TEST_F(AssessmentNotifierTest, UpdateChangesOnlyTheMarksOfThatIdAndAnUnknownIdStoresTheListUnchanged) {
  AssessmentNotifier& notifier = assessment();
  ASSERT_EQ(notifier.addManualMark("s01", "Asha Verma", "Science", AssessmentType::exam, 8, 10),
            std::nullopt);
  const ManualMark before = notifier.state().manualMarks.first();

  ManualMark stranger = before;
  stranger.id = "not-listed";
  // The stored list is removed first, so finding it again below proves that the update wrote the
  // whole list from the state, even with no id matching.
  settings().remove("manual_marks");
  EXPECT_EQ(notifier.updateMark(stranger, 2), std::nullopt);
  EXPECT_EQ(AssessmentNotifier::readManualMarks(), QList<ManualMark>{before});

  ASSERT_EQ(notifier.updateMark(before, 9.5), std::nullopt);
  // The expected mark differs from the old one in its marks alone; id, date and the other fields
  // must survive the update.
  ManualMark after = before;
  after.marks = 9.5;
  EXPECT_EQ(notifier.state().manualMarks, QList<ManualMark>{after});
  EXPECT_EQ(AssessmentNotifier::readManualMarks(), QList<ManualMark>{after});
}

TEST_F(AssessmentNotifierTest, AFailedStoreIsReportedAndLeavesTheStateAsItWas) {
  AssessmentNotifier& notifier = assessment();
  // The state is loaded and copied while the boxes are still open; closing them then makes only
  // the store fail.
  const AssessmentState before = notifier.state();
  kit::BoxStore::instance().closeAll();
  EXPECT_NE(notifier.addManualMark("s01", "Asha Verma", "Science", AssessmentType::exam, 8, 10),
            std::nullopt);
  EXPECT_EQ(notifier.state(), before);
}

TEST_F(AssessmentNotifierTest, StoredMarksThatDoNotReadGiveAnEmptyList) {
  // This entry has a type that is not known and no note, yet it is complete enough to read.
  const QString good =
      R"({"id":"m1","studentId":"s01","studentName":"Asha","subject":"Hindi","type":"speech","marks":7,"maxMarks":10,"date":"2026-03-05T10:00:00.000"})";
  const QList<ManualMark> read = ManualMark::listFromStored("[" + good + "]");
  ASSERT_EQ(read.size(), 1);
  // Whole numbers read as reals, an unknown type as quiz, a missing note as none.
  EXPECT_EQ(read[0].marks, 7.0);
  EXPECT_EQ(read[0].type, AssessmentType::quiz);
  EXPECT_EQ(read[0].note, std::nullopt);

  // One bad entry empties the whole list: the good mark followed by a 1 gives nothing, not one
  // mark. Marks given as the text "7" are refused as well, not converted.
  QString marksAsText = good;
  marksAsText.replace("\"marks\":7", "\"marks\":\"7\"");
  for (const QVariant& stored :
       {QVariant(), QVariant("{}"), QVariant("[" + good + ",1]"), QVariant("[" + marksAsText + "]"),
        QVariant(QVariantList{}), QVariant("[")}) {
    EXPECT_TRUE(ManualMark::listFromStored(stored).isEmpty()) << kit::encodeJson(stored).toStdString();
  }
}

}  // namespace
