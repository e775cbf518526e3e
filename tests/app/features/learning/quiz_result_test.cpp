/*
 * Checks the value that describes a finished quiz: how score and total become a share, a grade and
 * a symbol, and how it is written as JSON text and read back. Reading is strict, and stored values
 * that do not fit are refused with std::invalid_argument. The tests change one good result in
 * small ways, so a failure points at a single rule.
 */
#include "features/learning/domain/quiz_result.h"

#include "kit/json.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The default time has 208 microseconds beyond the millisecond, so precision lost in storing would
// show.
QuizResult resultOf(int score, int total,
                    kit::LocalDateTime at = kit::LocalDateTime(2025, 3, 14, 9, 41, 27, 350, 208)) {
  return QuizResult{"Class 8", "Science", "Force and Pressure", score, total, at};
}

TEST(QuizResultTest, GradeAndSymbolFollowTheShareWithInclusiveBounds) {
  struct Case {
    int score, total;
    const char* grade;
    const char* emoji;
  };
  // The bounds are inclusive: 9 of 10 is already A+ and 5 of 10 still D. The symbols use wider
  // bands, so A and B share the star, C and D the thumb. A total of 0 or -1 counts as a share of 0
  // and gives F.
  const Case cases[] = {
      {10, 10, "A+", "🏆"}, {9, 10, "A+", "🏆"}, {8, 10, "A", "⭐"}, {7, 10, "B", "⭐"},
      {6, 10, "C", "👍"},   {5, 10, "D", "👍"},  {4, 10, "F", "💪"}, {4, 5, "A", "⭐"},
      {3, 5, "C", "👍"},    {0, 0, "F", "💪"},   {2, 3, "C", "👍"},  {0, -1, "F", "💪"},
  };
  for (const Case& c : cases) {
    const QuizResult r = resultOf(c.score, c.total);
    EXPECT_EQ(r.grade(), QString::fromUtf8(c.grade)) << c.score << " of " << c.total;
    EXPECT_EQ(r.gradeEmoji(), QString::fromUtf8(c.emoji)) << c.score << " of " << c.total;
  }
  EXPECT_EQ(resultOf(0, 0).share(), 0.0);
}

TEST(QuizResultTest, StoredTextHasTheSixKeysInOrderAndReadsBackToTheMicrosecond) {
  const QuizResult r = resultOf(3, 4);
  const QString text = r.toStoredText();
  // Compared as raw text, because a parsed map would hide the order of the keys.
  EXPECT_EQ(text, QString::fromUtf8(
                      R"({"className":"Class 8","subject":"Science","chapterName":"Force and Pressure",)"
                      R"("score":3,"total":4,"completedAt":"2025-03-14T09:41:27.350208"})"));
  const QuizResult back = QuizResult::fromStoredValue(text);
  EXPECT_EQ(back, r);
  EXPECT_EQ(back.completedAt.microsecond(), 208);

  // With no microseconds left over, the fraction is written with three digits instead of six.
  const QuizResult whole = resultOf(3, 4, kit::LocalDateTime(2025, 3, 14, 9, 41, 27, 350));
  EXPECT_TRUE(whole.toStoredText().endsWith(R"("completedAt":"2025-03-14T09:41:27.350"})"));
  EXPECT_EQ(QuizResult::fromStoredValue(whole.toStoredText()), whole);
}

TEST(QuizResultTest, AMemberMissingOrOfAnotherTypeIsRefused) {
  const QVariantMap good = resultOf(3, 4).toJson().toMap();
  // Shows that the unchanged map is accepted, so each refusal below comes from the one member
  // changed.
  ASSERT_NO_THROW(QuizResult::fromJson(good));
  struct Case {
    const char* key;
    QVariant value;  // invalid: the key is removed
  };
  // Types are not converted: the text "3" and the double 3.0 are both refused as a score. February
  // 30 is well formed but no real day. The nullptr value stands for a JSON null, which is valid as
  // a QVariant and so is inserted, not removed.
  const Case cases[] = {
      {"score", QString("3")},
      {"score", 3.0},
      {"total", QVariant()},
      {"completedAt", QVariant()},
      {"completedAt", QString("14/3/2025 09:41")},
      {"completedAt", QString("2025-02-30T09:41:27.350")},
      {"subject", QVariant::fromValue(nullptr)},
      {"className", 8},
      {"chapterName", QVariant()},
  };
  for (const Case& c : cases) {
    QVariantMap json = good;
    if (c.value.isValid()) {
      json.insert(c.key, c.value);
    } else {
      json.remove(c.key);
    }
    EXPECT_THROW(QuizResult::fromJson(json), std::invalid_argument)
        << c.key << " " << c.value.toString().toStdString();
  }
}

TEST(QuizResultTest, AStoredValueThatIsNoJsonTextOfAnObjectIsRefused) {
  // A map is refused even with the right members, since only text is read; "[1,2]" is proper JSON
  // but no object.
  const QVariant values[] = {QVariant(resultOf(3, 4).toJson().toMap()), QVariant(QString("not json")),
                             QVariant(QString("[1,2]")), QVariant(7)};
  for (const QVariant& v : values) EXPECT_THROW(QuizResult::fromStoredValue(v), std::invalid_argument);
}

TEST(QuizResultTest, ATimeWithAZoneReadsAsTheSameInstantInLocalTime) {
  QVariantMap json = resultOf(1, 2).toJson().toMap();
  const kit::LocalDateTime at = kit::LocalDateTime(2025, 3, 14, 9, 41, 27, 350, 208);
  // Replaces the local time by the same instant written in UTC. Comparing UTC microseconds makes
  // the check hold in whatever zone the test runs.
  json.insert("completedAt", at.toUtcIso8601());
  EXPECT_EQ(QuizResult::fromJson(json).completedAt.toUtcMicros(), at.toUtcMicros());
}

}  // namespace
