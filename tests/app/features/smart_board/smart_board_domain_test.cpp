/*
 * Checks the small rules behind the board's labels: which content kind a newly selected chapter
 * leads to, how ordinals read in English and Hindi, and which teaching period is running at a
 * given time. The period tests work from a list of slots through runningTeachingPeriod to the
 * chip's text. Those texts hold both languages and choose one when text() is called, so the tests
 * set the shared AppLocale before they compare.
 */
#include "features/smart_board/domain/content_kind.h"
#include "features/smart_board/domain/period_text.h"

#include "core/l10n/app_locale.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentKindTest, TheKindFollowsTheKindOfChapterSelected) {
  const ChapterContent withVideo{"Class 8", "Science", "Light", "/c/Light", {"/c/Light/1.mp4"}};
  const ChapterContent pdfOnly{"Class 8", "Science", "Force", "/c/Force"};
  const ChapterContent linkOnly{"Class 6", "Maths", "Chapter 1", QString(), {"https://v.example/x"}};
  // A chapter with a link and no folder gives online from each kind tried here. Selecting a folder
  // chapter changes only online: to video if there is one, otherwise to the e-book. A video kind
  // stays video even for a chapter with no video.
  const struct {
    ContentKind kind;
    const ChapterContent& chapter;
    ContentKind expected;
  } cases[] = {
      {ContentKind::video, linkOnly, ContentKind::online},
      {ContentKind::ebook, linkOnly, ContentKind::online},
      {ContentKind::online, linkOnly, ContentKind::online},
      {ContentKind::online, withVideo, ContentKind::video},
      {ContentKind::online, pdfOnly, ContentKind::ebook},
      {ContentKind::video, pdfOnly, ContentKind::video},
      {ContentKind::ebook, withVideo, ContentKind::ebook},
      {ContentKind::video, withVideo, ContentKind::video},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(contentKindForChapter(c.kind, c.chapter), c.expected)
        << lessonModeText(c.kind).toStdString() << " with " << c.chapter.id().toStdString();
  }
  EXPECT_EQ(lessonModeText(ContentKind::video), "offline");
  EXPECT_EQ(lessonModeText(ContentKind::online), "online");
  EXPECT_EQ(lessonModeText(ContentKind::ebook), "ebook");
}

TEST(PeriodTextTest, OrdinalsInBothLanguages) {
  // 11, 12, 13 and 111 take "th" in spite of their last digit, while 21 and 22 follow it. Hindi
  // has words up to 10 and digits with a suffix from 11 on.
  const struct {
    int number;
    const char* english;
    const char* hindi;
  } cases[] = {{1, "1st", "पहला"},   {2, "2nd", "दूसरा"},   {3, "3rd", "तीसरा"},  {4, "4th", "चौथा"},
               {5, "5th", "पाँचवाँ"},  {6, "6th", "छठा"},    {7, "7th", "सातवाँ"},  {8, "8th", "आठवाँ"},
               {9, "9th", "नौवाँ"},   {10, "10th", "दसवाँ"}, {11, "11th", "11वाँ"}, {12, "12th", "12वाँ"},
               {13, "13th", "13वाँ"}, {21, "21st", "21वाँ"}, {22, "22nd", "22वाँ"}, {111, "111th", "111वाँ"}};
  for (const auto& c : cases) {
    EXPECT_EQ(englishOrdinal(c.number), QString::fromUtf8(c.english));
    EXPECT_EQ(hindiOrdinal(c.number), QString::fromUtf8(c.hindi));
  }
}

TEST(PeriodTextTest, TheChipTextNamesThePeriodAndItsStart) {
  const BiText second = periodText({2, QTime(8, 50)});
  AppLocale::setHindi(false);
  EXPECT_EQ(second.text(), "2nd Period · 8:50 AM");
  EXPECT_EQ(periodText({7, QTime(13, 5)}).text(), "7th Period · 1:05 PM");
  AppLocale::setHindi(true);
  EXPECT_EQ(second.text(), "दूसरा कालांश · 8:50 AM");
}

}  // namespace

namespace {

Period slot(int number, int startHour, int startMinute, int endHour, int endMinute, bool isBreak = false,
            bool isAssembly = false) {
  Period p;
  p.number = number;
  p.startHour = startHour;
  p.startMinute = startMinute;
  p.endHour = endHour;
  p.endMinute = endMinute;
  p.isBreak = isBreak;
  p.isAssembly = isAssembly;
  return p;
}

// The chip counts periods as the bell does: in order of start, without the assembly and the breaks,
// and names none between them.
TEST(PeriodTextTest, TheRunningPeriodIsNumberedAsTheBellNumbersIt) {
  // Stored out of order, as an edited week can be.
  const QList<Period> day{slot(5, 10, 10, 10, 55),       slot(1, 8, 0, 8, 15, false, true),
                          slot(2, 8, 15, 9, 5),          slot(3, 9, 5, 10, 0),
                          slot(4, 10, 0, 10, 10, true)};
  // By start the day runs 1, 2, 3, 4, 5; without the assembly (1) and the break (4), slot 2 is the
  // 1st period, slot 3 the 2nd and slot 5 the 3rd. A start belongs to its own period and an end
  // does not: 9:04:59 is still in the 1st, 9:05 already in the 2nd.
  const struct {
    QTime now;
    std::optional<int> number;
  } cases[] = {{QTime(7, 59), std::nullopt}, {QTime(8, 5), std::nullopt},   {QTime(8, 15), 1},
               {QTime(9, 4, 59), 1},         {QTime(9, 5), 2},             {QTime(10, 5), std::nullopt},
               {QTime(10, 10), 3},           {QTime(10, 54, 59), 3},       {QTime(10, 55), std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now.toString().toStdString());
    const std::optional<RunningPeriod> running = runningTeachingPeriod(day, c.now);
    // Has to be an ASSERT: the next line reads c.number, which is sure to hold a value only if
    // both sides agree.
    ASSERT_EQ(running.has_value(), c.number.has_value());
    if (running) EXPECT_EQ(running->number, *c.number);
  }
  EXPECT_EQ(runningTeachingPeriod(day, QTime(10, 20))->start, QTime(10, 10));
  EXPECT_FALSE(runningTeachingPeriod({}, QTime(10, 20)));
  AppLocale::setHindi(false);
  EXPECT_EQ(periodChipText(std::nullopt).text(), "No period now");
  EXPECT_EQ(periodChipText(RunningPeriod{3, QTime(10, 10)}).text(), "3rd Period · 10:10 AM");
  AppLocale::setHindi(true);
  EXPECT_EQ(periodChipText(std::nullopt).text(), "अभी कोई कालांश नहीं");
}

}  // namespace
