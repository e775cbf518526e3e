// The lost-and-found matcher's words and ranking, and the board: reports, refusals, suggestions.
#include "campus_pages_fixture.h"

#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/segmented_choice.h"
#include "shared/widgets/text_field.h"

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>

namespace {

using namespace campus_test;
using namespace std::chrono_literals;

// The age in minutes sets the report's place on the board, where newer reports come first.
LostFoundItem campusReport(bool lost, const QString& title, const QString& description = {},
                           const QString& reporter = "Asha", int minutesAgo = 0) {
  return {.schoolId = "s1",
          .isLostReport = lost,
          .title = title,
          .description = description,
          .reporterName = reporter,
          .reportedAt = kit::LocalDateTime::now() - std::chrono::minutes(minutesAgo)};
}

class LostFoundTest : public CampusPagesTest {
 protected:
  void putReport(const QString& id, const LostFoundItem& item) {
    put("schools/s1/lost_found/" + id, item.toFirestore());
  }
  QList<LostFoundMatch> suggest(const LostFoundItem& item) {
    return await(read(campusLostFoundAiProvider).suggestMatches("s1", item));
  }
};

// The hyphen separates words, while the underscore and digits belong to them. The words "a" and
// "to" are too short, and the second "bottle" adds nothing to a set.
TEST_F(LostFoundTest, WordsAreLowerCasedAsciiRunsOfThreeOrMore) {
  EXPECT_EQ(CampusLostFoundAi::_tokenize("Blue WATER-bottle, a to is_it x99 bottle"),
            (QSet<QString>{"blue", "water", "bottle", "is_it", "x99"}));
  // Devanagari letters are not counted, so a title in Hindi alone gives no words to match on. An
  // accented letter ends a word in the same way, leaving "caf" of "café".
  EXPECT_EQ(CampusLostFoundAi::_tokenize("नीली बोतल"), QSet<QString>());
  EXPECT_EQ(CampusLostFoundAi::_tokenize("café"), QSet<QString>{"caf"});
}

TEST_F(LostFoundTest, SuggestionsAreFoundReportsRankedByTheShareOfTheLostReportsWords) {
  putReport("cap", campusReport(false, "blue cap", {}, "Ravi", 1));
  putReport("bottle", campusReport(false, "water bottle", "steel near the lab", "Meena", 2));
  putReport("other", campusReport(true, "blue water bottle", "mine too", "Kiran", 3));
  // This one would match all three words, but it is resolved and must stay out. The report before
  // it stays out because it is itself a lost one.
  putReport("done", [] {
    LostFoundItem item = campusReport(false, "blue water bottle");
    item.status = LostFoundStatus::resolved;
    return item;
  }());

  // The lost report has three words: "water bottle" shares two and "blue cap" one, giving 2/3 and
  // 1/3. The divisor is the lost report's words only, so the long description of the found bottle
  // does not lower its score.
  const QList<LostFoundMatch> matches = suggest(campusReport(true, "blue water bottle"));
  ASSERT_EQ(matches.size(), 2);
  EXPECT_EQ(matches[0].item.title, "water bottle");
  EXPECT_DOUBLE_EQ(matches[0].score, 2.0 / 3);
  EXPECT_EQ(matches[1].item.title, "blue cap");
  EXPECT_DOUBLE_EQ(matches[1].score, 1.0 / 3);
  // A fresh score is rounded, so 66.7 becomes 67, while a stored score is cut, so 66.6 stays 66.
  EXPECT_EQ(LostFoundPage::matchText(matches[0].score), "67% match");
  EXPECT_EQ(LostFoundPage::matchText(matches[1].score), "33% match");
  EXPECT_EQ(LostFoundPage::storedScoreText(0.666), "AI 66%");

  // None of these words has three letters. With nothing to divide by, the answer is an empty list.
  EXPECT_TRUE(suggest(campusReport(true, "an ox at my")).isEmpty());
}

// Each numbered pen shares one of the two words and scores 1/2, since its digit is too short to
// count. The red pen case shares both and moves from last place to first. Sorting must keep equal
// scores in the order given, so pens 0 to 3 fill the other four places.
TEST_F(LostFoundTest, EqualScoresKeepNewestFirstAndOnlyTheFiveBestAreGiven) {
  QList<LostFoundItem> open;
  for (int i = 0; i < 8; ++i) open << campusReport(false, QString("pen %1").arg(i));
  open << campusReport(false, "red pen case");
  const QList<LostFoundMatch> matches = CampusLostFoundAi::rankMatches(campusReport(true, "red pen"), open);
  ASSERT_EQ(matches.size(), 5);
  EXPECT_EQ(matches[0].item.title, "red pen case");
  for (int i = 1; i < 5; ++i) EXPECT_EQ(matches[i].item.title, QString("pen %1").arg(i - 1));
}

TEST_F(LostFoundTest, AReportWithoutATitleWritesNothingAndNamesTheField) {
  signIn("student");
  LostFoundPage* page = openLostFound();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->messageText(), "No items reported");
  // Choosing the kind also changes the wording of the report button.
  QTest::mouseClick(page->kindChoice()->segmentButton("found"), Qt::LeftButton);
  EXPECT_EQ(page->reportButton()->label(), "Report Found");
  for (const QString& title : {QString(), QString("   ")}) {
    page->titleField()->setText(title);
    page->report();
    drainEvents();
    EXPECT_EQ(snack(), "Item Title is required");
    EXPECT_TRUE(page->titleField()->error().has_value());
  }
  EXPECT_EQ(countOf("schools/s1/lost_found"), 0);
}

TEST_F(LostFoundTest, AReportJoinsTheBoardAndSaysHowManyMatchesItHas) {
  // The stored report is two minutes old, so the new one takes the first row.
  putReport("bottle", campusReport(false, "water bottle", "steel near the lab", "Meena", 2));
  signIn("parent");
  LostFoundPage* page = openLostFound();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->shownReports().size(), 1);
  page->titleField()->setText("blue water bottle");
  page->nameField()->setText("Asha");
  page->report();
  // The report is saved first and matched afterwards, so the board grows before the message
  // appears.
  ASSERT_TRUE(spinUntil([&] { return page->shownReports().size() == 2; }));
  ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
  // Only the found bottle counts. The new report is on the board by now, but as a lost one it does
  // not match itself.
  EXPECT_EQ(snack(), "AI found 1 possible match(es)");
  // The form keeps its text after a successful report.
  EXPECT_EQ(page->titleField()->text(), "blue water bottle");
  const LostFoundItem saved = page->shownReports().front();
  EXPECT_TRUE(saved.isLostReport);
  EXPECT_EQ(saved.reporterName, "Asha");
  auto* subtitle = page->findChild<AppText*>("lostFoundSubtitle:0");
  ASSERT_NE(subtitle, nullptr);
  EXPECT_EQ(subtitle->text(), "Lost · Asha");

  ASSERT_TRUE(page->showMatches(0));
  ASSERT_TRUE(spinUntil([] { return openDialog("lostFoundSuggestions") != nullptr; }));
  auto* score = openDialog("lostFoundSuggestions")->findChild<AppText*>("lostFoundMatchScore:0");
  ASSERT_NE(score, nullptr);
  // Two of the three words "blue water bottle" occur in the found report, and 2/3 shows as 67%.
  EXPECT_EQ(score->text(), "67% match");
}

}  // namespace
