/*
 * Checks the teaching log from its stored JSON text up to the figures on the analytics page. The
 * log is one JSON list under a single key of the quiz_results box. The service tests write that
 * text directly, then compare the records, sums and accuracies that AiTeachingAnalyticsService
 * works out from it. The page tests store a log first, then build the page and read its cards,
 * bars and sections. A fake clock holds the time at 10:00 on 7 March 2025, because "today" and the
 * default for a missing time depend on it.
 */
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/ai_teaching/presentation/ai_teaching_analytics_page.h"
#include "features/ai_teaching/presentation/analytics_figure_card.h"

#include "core/l10n/app_locale.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/section_card.h"

#include "support/app_test_device.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using lumora::test::drainEvents;

// One stored record with the members given; the rest left out.
QString logOf(std::initializer_list<const char*> records) {
  // The pointers are only read during the call, so callers may pass the data of a temporary
  // QByteArray, as the tests below do.
  QStringList parts;
  for (const char* r : records) parts << QString::fromUtf8(r);
  return QLatin1Char('[') + parts.join(',') + QLatin1Char(']');
}

// Shared by the service tests and the page tests. The service is constructed before SetUp runs and
// before a log is stored, so the tests rely on it reading the box at each call.
class AnalyticsFixture : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    fake.clock.setNowMicros(kit::LocalDateTime(2025, 3, 7, 10, 0).toUtcMicros());
  }
  kit::Box& box() { return kit::BoxStore::instance().box("quiz_results"); }
  // Goes around the service, so a test can store text that append would not produce.
  void store(const QString& log) { box().put(AiTeachingAnalyticsService::kLogKey, log); }

  kit::ScopedFakeClock fake;
  AiTeachingAnalyticsService service;
};

using AiTeachingAnalyticsServiceTest = AnalyticsFixture;

// Reading is all or nothing: a member of the wrong type in one record makes the whole log count as
// empty, even when a good record stands beside it. The figures then are 0 minutes and no accuracy,
// which is not the same as an accuracy of 0.
TEST_F(AiTeachingAnalyticsServiceTest, ALogWithOneBadRecordReadsAsEmpty) {
  const QString good =
      R"({"subject":"Science","chapterTitle":"Light","minutesSpent":30,"quizCorrect":1,"quizTotal":2})";
  struct Case {
    const char* why;
    QVariant stored;
  };
  const Case cases[] = {
      {"a number as subject", logOf({good.toUtf8().constData(), R"({"subject":5})"})},
      {"a text as minutes", logOf({good.toUtf8().constData(), R"({"minutesSpent":"30"})"})},
      {"a boolean count", logOf({R"({"quizTotal":true})"})},
      {"a number as completedAt", logOf({R"({"completedAt":20250307})"})},
      {"an element not an object", logOf({good.toUtf8().constData(), "3"})},
      {"an object, not a list", good},
      {"not JSON", "[{"},
      {"not a text", QVariantList{good}},
  };
  for (const Case& c : cases) {
    box().put(AiTeachingAnalyticsService::kLogKey, c.stored);
    EXPECT_TRUE(service.records().isEmpty()) << c.why;
    EXPECT_EQ(service.totalMinutes(), 0) << c.why;
    EXPECT_EQ(service.overallQuizAccuracy(), std::nullopt) << c.why;
  }
  // The good record alone does read, so the empty results above came from what was stored with it.
  store(logOf({good.toUtf8().constData()}));
  EXPECT_EQ(service.totalMinutes(), 30);
}

// Fractions are cut towards zero, so 12.9 becomes 12 and -1.5 becomes -1, where rounding down
// would give -2. A null className reads as empty text, but missing pages stay nullopt, apart from
// a count of 0.
TEST_F(AiTeachingAnalyticsServiceTest, RecordsReadWithTheirDefaultsAndCutFractions) {
  store(logOf(
      {R"({"className":null,"minutesSpent":12.9,"quizCorrect":-1.5,"pagesRead":4.7,"completedAt":"2025-03-01T08:30:00"})",
       R"({})"}));
  const QList<ChapterTeachingLog> records = service.records();
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records[0].className, "");
  EXPECT_EQ(records[0].minutesSpent, 12);
  EXPECT_EQ(records[0].quizCorrect, -1);
  EXPECT_EQ(records[0].pagesRead, 4);
  EXPECT_EQ(records[0].completedAt, kit::LocalDateTime(2025, 3, 1, 8, 30));
  EXPECT_EQ(records[1].pagesRead, std::nullopt);
  // An exact comparison works because the fake clock stands still between reading the records and
  // this call.
  EXPECT_EQ(records[1].completedAt, kit::LocalDateTime::now());
}

// The written date decides, with no change of time zone: 23:30Z on 6 March stays yesterday even
// where local time is already 7 March, and 00:10Z on 7 March is today even where it is still the
// 6th. A completedAt text that cannot be parsed falls back to now, unlike a number there, which
// spoils the whole log.
TEST_F(AiTeachingAnalyticsServiceTest, TodayTakesTheDateAsWrittenAndAnUnreadableTimeIsNow) {
  store(
      logOf({R"({"chapterTitle":"earlier today","completedAt":"2025-03-07T00:00:00.000"})",
             R"({"chapterTitle":"yesterday","completedAt":"2025-03-06T23:59:59"})",
             R"({"chapterTitle":"unparsable","completedAt":"last Tuesday"})", R"({"chapterTitle":"missing"})",
             R"({"chapterTitle":"utc yesterday","completedAt":"2025-03-06T23:30:00Z"})",
             R"({"chapterTitle":"utc today","completedAt":"2025-03-07T00:10:00.000Z"})",
             R"({"chapterTitle":"date only","completedAt":"2025-03-07"})"}));
  QStringList titles;
  for (const ChapterTeachingLog& r : service.today()) titles << r.chapterTitle;
  EXPECT_EQ(titles, (QStringList{"earlier today", "unparsable", "missing", "utc today", "date only"}));
  // Every reading takes a fresh now.
  fake.clock.setNowMicros(kit::LocalDateTime(2025, 3, 9, 10, 0).toUtcMicros());
  titles.clear();
  for (const ChapterTeachingLog& r : service.today()) titles << r.chapterTitle;
  // Two days later the dated records have dropped out, while the two without a usable time still
  // count as today, since their default moves with the clock.
  EXPECT_EQ(titles, (QStringList{"unparsable", "missing"}));
}

// Per chapter or subject, each record's own ratio is averaged; overall, the correct answers are
// summed and divided by the summed questions. In the first log both ways give Light 0.5: the mean
// of 3/4 and 1/4, and 4 of 8.
TEST_F(AiTeachingAnalyticsServiceTest, AccuracyIsAMeanPerChapterOrSubjectButAPoolOverall) {
  store(logOf(
      {R"({"subject":"Science","chapterTitle":"Light","quizCorrect":3,"quizTotal":4,"minutesSpent":20})",
       R"({"subject":"Science","chapterTitle":"Light","quizCorrect":1,"quizTotal":4,"minutesSpent":10})",
       R"({"subject":"Maths","chapterTitle":"Shapes","quizCorrect":0,"quizTotal":0,"minutesSpent":15})"}));
  using Share = AiTeachingAnalyticsService::Share;
  EXPECT_EQ(service.chapterAccuracy(), (QList<Share>{{"Science · Light", 0.5}}));
  EXPECT_EQ(service.overallQuizAccuracy(), 0.5);
  // Two chapters from three records, as Light was taught twice. Shapes had no quiz questions, so
  // it is missing from the accuracy list but still counts here and in the minutes.
  EXPECT_EQ(service.completedChapterCount(), 2);
  EXPECT_EQ(service.minutesBySubject(),
            (QList<AiTeachingAnalyticsService::Minutes>{{"Science", 30}, {"Maths", 15}}));

  // Each record weighs the same in its subject; the overall figure pools the questions.
  store(logOf({R"({"subject":"Hindi","chapterTitle":"A","quizCorrect":2,"quizTotal":2})",
               R"({"subject":"Hindi","chapterTitle":"B","quizCorrect":0,"quizTotal":10})"}));
  // This log tells the two methods apart: the mean of 2/2 and 0/10 is 0.5, while the pool gives 2
  // of 12.
  EXPECT_EQ(service.subjectAccuracy(), (QList<Share>{{"Hindi", 0.5}}));
  EXPECT_EQ(service.overallQuizAccuracy(), 2.0 / 12.0);

  store(logOf({R"({"subject":"Hindi","chapterTitle":"A","quizCorrect":2,"quizTotal":2})",
               R"({"subject":"Hindi","chapterTitle":"B","quizCorrect":0,"quizTotal":10})",
               R"({"subject":"","chapterTitle":"C","quizCorrect":1,"quizTotal":4})",
               R"({"subject":"English","chapterTitle":"D","quizCorrect":1,"quizTotal":5})"}));
  // The lists run from the lowest accuracy up, so English comes before Hindi although it was
  // logged later. A record with an empty subject is left out here, but it still counts in the
  // overall 4 of 21 and appears among the chapters as " · C".
  EXPECT_EQ(service.subjectAccuracy(), (QList<Share>{{"English", 0.2}, {"Hindi", 0.5}}));
  EXPECT_EQ(service.overallQuizAccuracy(), 4.0 / 21.0);
  EXPECT_EQ(service.chapterAccuracy(),
            (QList<Share>{{"Hindi · B", 0.0}, {"English · D", 0.2}, {" · C", 0.25}, {"Hindi · A", 1.0}}));
}

// Records with missing or zero pages must give neither minutes nor pages. Only 30 minutes over 10
// pages remain, so 3.0; counting all 95 minutes would give 9.5. With no usable record there is no
// pace, rather than a division by zero.
TEST_F(AiTeachingAnalyticsServiceTest, ThePaceCountsOnlyRecordsWithPages) {
  EXPECT_EQ(service.averagePaceMinutesPerPage(), std::nullopt);
  store(logOf({R"({"minutesSpent":30,"pagesRead":10})", R"({"minutesSpent":60})",
               R"({"minutesSpent":5,"pagesRead":0})"}));
  EXPECT_EQ(service.averagePaceMinutesPerPage(), 3.0);
}

TEST_F(AiTeachingAnalyticsServiceTest, AppendAddsARecordAfterTheOthersAndKeepsThemAsWritten) {
  ChapterTeachingLog record{.className = "Class_8",
                            .subject = "Science",
                            .chapterTitle = "Light",
                            .completedAt = kit::LocalDateTime(2025, 3, 7, 10, 15, 30, 250),
                            .minutesSpent = 35,
                            .quizCorrect = 5,
                            .quizTotal = 6};
  ASSERT_TRUE(service.append(record));
  // Pins the stored format: the order of the members, three digits of milliseconds, and an unset
  // pagesRead written as null instead of being left out.
  EXPECT_EQ(
      box().get(AiTeachingAnalyticsService::kLogKey).toString(),
      R"([{"className":"Class_8","subject":"Science","chapterTitle":"Light","completedAt":"2025-03-07T10:15:30.250",)"
      R"("minutesSpent":35,"quizCorrect":5,"quizTotal":6,"pagesRead":null}])");
  ChapterTeachingLog second = record;
  second.chapterTitle = "Sound";
  second.pagesRead = 12;
  ASSERT_TRUE(service.append(second));
  const QList<ChapterTeachingLog> records = service.records();
  ASSERT_EQ(records.size(), 2);
  // Comparing whole records shows that a written null reads back as nullopt and that the
  // milliseconds survive.
  EXPECT_EQ(records[0], record);
  EXPECT_EQ(records[1], second);

  // Members a reader does not know stay where they were.
  store(R"([{"subject":"Maths","extra":{"b":1,"a":2},"minutesSpent":4.0}])");
  // The old record must come through character for character: "b" stays before "a" and 4.0 does
  // not become 4. Passing it through nlohmann's default json type would sort the keys and fail
  // here.
  ASSERT_TRUE(service.append(record));
  EXPECT_TRUE(
      box()
          .get(AiTeachingAnalyticsService::kLogKey)
          .toString()
          .startsWith(R"([{"subject":"Maths","extra":{"b":1,"a":2},"minutesSpent":4.0},{"className":)"));
}

// An unreadable log looks empty to a reader, so an append that started from the records read would
// replace it with a list of one and lose the good record in the first case. It has to refuse,
// return false and leave the stored value alone.
TEST_F(AiTeachingAnalyticsServiceTest, AppendNeverOverwritesALogItCannotRead) {
  const ChapterTeachingLog record{.subject = "Science", .chapterTitle = "Light"};
  for (const QVariant& stored : {QVariant(R"([{"subject":"Science"},{"subject":5}])"), QVariant("not json"),
                                 QVariant(QVariantList{1, 2})}) {
    box().put(AiTeachingAnalyticsService::kLogKey, stored);
    EXPECT_FALSE(service.append(record));
    EXPECT_EQ(box().get(AiTeachingAnalyticsService::kLogKey), stored);
  }
  // With the store closed, append reports failure and reading gives an empty list; neither may
  // throw.
  kit::BoxStore::instance().closeAll();
  EXPECT_FALSE(service.append(record));
  EXPECT_TRUE(service.records().isEmpty());
}

TEST_F(AiTeachingAnalyticsServiceTest, ARecordWrittenInUtcKeepsItsUtcDay) {
  store(logOf({R"({"chapterTitle":"utc","completedAt":"2025-03-06T23:30:00Z"})"}));
  // value(0) gives a default record if the log did not read, so a failure shows up in the checks
  // below instead of as an access past the end.
  const ChapterTeachingLog read = service.records().value(0);
  EXPECT_TRUE(read.completedAtUtc);
  EXPECT_EQ(read.completedDay(), QDate(2025, 3, 6));
  // Written back with its Z. Without it the same digits would be read as local time the next time
  // round.
  EXPECT_EQ(QString::fromStdString(read.toJson()["completedAt"].get<std::string>()),
            "2025-03-06T23:30:00.000Z");
}

class AiTeachingAnalyticsPageTest : public AnalyticsFixture {
 protected:
  // The caller owns the returned window and keeps it in a local variable for as long as it reads
  // the page.
  std::unique_ptr<QWidget> show(AiTeachingAnalyticsPage* page) {
    auto window = lumora::test::showInWindow(page, 1280, 720);
    drainEvents();
    return window;
  }
  static QString valueOf(AiTeachingAnalyticsPage* page, const char* name) {
    AnalyticsFigureCard* card = page->figure(QString::fromLatin1(name));
    // A missing card gives a text that no figure shows, so the comparison fails with a readable
    // message instead of using a null pointer.
    return card ? card->value() : QStringLiteral("<none>");
  }
  static QStringList sectionTitles(AiTeachingAnalyticsPage* page) {
    QStringList titles;
    for (SectionCard* s : page->sections()) titles << s->titleText()->text();
    return titles;
  }
};

TEST_F(AiTeachingAnalyticsPageTest, AnUnreadableLogShowsTheEmptyFormAndNoSections) {
  // The null text stands for a log that was never stored. It has to come first, because the box
  // keeps what the second pass stores.
  for (const QString& stored :
       {QString(), logOf({R"({"subject":"Science","minutesSpent":30})", R"({"subject":5})"})}) {
    if (!stored.isNull()) store(stored);
    // Set in each pass, since the pass before ends in Hindi.
    AppLocale::setHindi(false);
    auto* page = new AiTeachingAnalyticsPage(*container);
    auto window = show(page);
    ASSERT_TRUE(page->emptyText());
    EXPECT_EQ(page->emptyText()->text(),
              "No AI-taught chapters recorded yet on this PC — teach a chapter and check back here.");
    EXPECT_EQ(valueOf(page, "todayChapters"), "0");
    EXPECT_EQ(valueOf(page, "todayMinutes"), "0");
    EXPECT_EQ(valueOf(page, "totalHours"), "0.0");
    EXPECT_EQ(valueOf(page, "quizAccuracy"), "N/A");
    EXPECT_EQ(valueOf(page, "averageTime"), "N/A");
    EXPECT_EQ(valueOf(page, "chaptersCompleted"), "0");
    EXPECT_EQ(valueOf(page, "readingPace"), "N/A");
    EXPECT_TRUE(page->sections().isEmpty());
    // Changes the language while the page is open: the same cards must show the new texts without
    // the page being built again.
    AppLocale::setHindi(true);
    EXPECT_EQ(valueOf(page, "readingPace"), "उपलब्ध नहीं");
    EXPECT_EQ(page->figure("totalHours")->label(), "कुल घंटे");
  }
}

// Accuracies per chapter are Light 50% (the mean of 25% and 75%), Shapes 0%, Fractions 100%,
// Kavita 60%, Poem 80% and Letter 40%. The figures, bars and lists below all follow from these
// seven records.
TEST_F(AiTeachingAnalyticsPageTest, FiguresBarsAndListsOfAFullLog) {
  AppLocale::setHindi(false);
  QStringList records;
  // Six chapters, so that the weak and the strong lists differ; two taught today.
  records
      << R"({"subject":"Science","chapterTitle":"Light","completedAt":"2025-03-07T09:00:00","minutesSpent":40,"quizCorrect":1,"quizTotal":4,"pagesRead":10})"
      << R"({"subject":"Science","chapterTitle":"Light","completedAt":"2025-03-07T09:50:00","minutesSpent":20,"quizCorrect":3,"quizTotal":4,"pagesRead":10})"
      << R"({"subject":"Maths","chapterTitle":"Shapes","completedAt":"2025-03-01T09:00:00","minutesSpent":30,"quizCorrect":0,"quizTotal":5})"
      << R"({"subject":"Maths","chapterTitle":"Fractions","completedAt":"2025-03-02T09:00:00","minutesSpent":30,"quizCorrect":5,"quizTotal":5})"
      << R"({"subject":"Hindi","chapterTitle":"Kavita","completedAt":"2025-03-03T09:00:00","minutesSpent":10,"quizCorrect":3,"quizTotal":5})"
      << R"({"subject":"English","chapterTitle":"Poem","completedAt":"2025-03-04T09:00:00","minutesSpent":5,"quizCorrect":4,"quizTotal":5})"
      << R"({"subject":"English","chapterTitle":"Letter","completedAt":"2025-03-05T09:00:00","minutesSpent":0,"quizCorrect":2,"quizTotal":5})";
  store(QLatin1Char('[') + records.join(',') + QLatin1Char(']'));
  auto* page = new AiTeachingAnalyticsPage(*container);
  auto window = show(page);
  EXPECT_EQ(page->emptyText(), nullptr);
  // Both of today's records are for Light, so this card counts records, while chaptersCompleted
  // counts different chapters and shows 6 for the seven records.
  EXPECT_EQ(valueOf(page, "todayChapters"), "2");
  EXPECT_EQ(valueOf(page, "todayMinutes"), "60");
  // 135 / 60 is exactly 2.25 and the tie goes up to 2.3. A formatter that rounds ties to even,
  // such as glibc's printf, would give 2.2.
  EXPECT_EQ(valueOf(page, "totalHours"), "2.3");      // 135 min
  EXPECT_EQ(valueOf(page, "quizAccuracy"), "55%");    // 18 of 33
  EXPECT_EQ(valueOf(page, "averageTime"), "19 min");  // 135 / 7
  EXPECT_EQ(valueOf(page, "chaptersCompleted"), "6");
  EXPECT_EQ(valueOf(page, "readingPace"), "3.0 min/page");
  EXPECT_EQ(sectionTitles(page), (QStringList{"Subject-wise Teaching Time", "Weak Subjects",
                                              "Weak Chapters (re-teach?)", "Strong Chapters"}));

  QStringList subjects;
  for (BrandText* t : page->findChildren<BrandText*>("subjectName")) subjects << t->text();
  EXPECT_EQ(subjects, (QStringList{"Science", "Maths", "Hindi", "English"}));
  QList<qreal> fills;
  for (ProgressLine* bar : page->findChildren<ProgressLine*>("subjectBar")) fills << bar->fraction();
  // A bar is measured against the subject with the most minutes, not against the total: Science
  // and Maths have 60 each and fill theirs, Hindi has 10 of 60 and English 5 of 60.
  EXPECT_EQ(fills, (QList<qreal>{1.0, 1.0, 10.0 / 60.0, 5.0 / 60.0}));

  // Joins the name and value of each row, so one comparison covers the texts, their pairing and
  // the order of the rows.
  const auto rowsOf = [](SectionCard* section) {
    QStringList rows;
    for (QWidget* row : section->findChildren<QWidget*>("accuracyRow")) {
      rows << row->findChild<BrandText*>("accuracyName")->text() + " " +
                  row->findChild<AppText*>("accuracyValue")->text();
    }
    return rows;
  };
  // Science and Maths tie at 50% and keep the order of the log.
  EXPECT_EQ(rowsOf(page->sections()[1]),
            (QStringList{"Science 50%", "Maths 50%", "Hindi 60%", "English 60%"}));
  // Each chapter list stops at five of the six chapters. The weak one starts at the lowest and
  // leaves out Fractions; the strong one starts at the highest and leaves out Shapes.
  EXPECT_EQ(rowsOf(page->sections()[2]),
            (QStringList{"Maths · Shapes 0%", "English · Letter 40%", "Science · Light 50%",
                         "Hindi · Kavita 60%", "English · Poem 80%"}));
  EXPECT_EQ(rowsOf(page->sections()[3]),
            (QStringList{"Maths · Fractions 100%", "English · Poem 80%", "Hindi · Kavita 60%",
                         "Science · Light 50%", "English · Letter 40%"}));
}

// The largest subject has 0 minutes here, so dividing by it would give 0/0. The bars must be 0.0;
// a NaN would fail the comparison, as it equals nothing.
TEST_F(AiTeachingAnalyticsPageTest, AllSubjectsAtZeroMinutesGiveEmptyBars) {
  store(logOf({R"({"subject":"Science","minutesSpent":0})", R"({"subject":"Maths","minutesSpent":0})"}));
  auto* page = new AiTeachingAnalyticsPage(*container);
  auto window = show(page);
  QList<qreal> fills;
  for (ProgressLine* bar : page->findChildren<ProgressLine*>("subjectBar")) fills << bar->fraction();
  EXPECT_EQ(fills, (QList<qreal>{0.0, 0.0}));
  // Only the teaching time section remains: without quiz questions there are no accuracies to fill
  // the weak and strong lists.
  EXPECT_EQ(sectionTitles(page).size(), 1);
}

}  // namespace
