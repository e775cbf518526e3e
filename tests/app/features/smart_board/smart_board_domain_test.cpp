#include "features/smart_board/domain/content_kind.h"
#include "features/smart_board/domain/period_text.h"

#include "core/l10n/app_locale.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentKindTest, TheKindFollowsTheKindOfChapterSelected) {
  const ChapterContent withVideo{"Class 8", "Science", "Light", "/c/Light", {"/c/Light/1.mp4"}};
  const ChapterContent pdfOnly{"Class 8", "Science", "Force", "/c/Force"};
  const ChapterContent linkOnly{"Class 6", "Maths", "Chapter 1", QString(), {"https://v.example/x"}};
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
