/*
 * Checks the academic year from its default to its stored form. The clock decides which session is
 * the default, the engine supplies that session with its holidays and exams, and the notifier
 * serves either the stored year or that default. Once read, a provider keeps its year, so the
 * tests use a fresh container or call the loader directly to see what the box holds. Saving checks
 * the role, then writes the box, then changes the state, and a failure at either of the first two
 * steps leaves the state alone.
 */
#include "features/academic_planning/domain/academic_year_notifier.h"

#include "core/admin/domain/state_error.h"
#include "features/academic_planning/data/syllabus_engine.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/json.h"

#include "support/app_fixture.h"
#include "support/test_util.h"

#include "../timetable/session_as.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kit::LocalDateTime;
using lumora::test::await;

// The ISO text includes the time of day, so a holiday that is not at midnight compares unequal.
QStringList isoTexts(const QList<LocalDateTime>& days) {
  QStringList texts;
  for (const LocalDateTime& d : days) texts << d.toIso8601();
  return texts;
}

class AcademicYearTest : public lumora::test::BoxesFixture {
 protected:
  // The boxes come first because the notifier loads from them. The principal is signed in because
  // saving is refused to anyone who is not staff.
  void SetUp() override {
    BoxesFixture::SetUp();
    setToday(LocalDateTime(2026, 3, 15, 10));
    container = std::make_unique<kit::ProviderContainer>();
    lumora::test::signInAs(*container, UserRole::principal);
  }
  void TearDown() override {
    // The container holds the notifiers that work on the boxes, so it goes before the base fixture
    // is torn down.
    container.reset();
    BoxesFixture::TearDown();
  }
  void setToday(const LocalDateTime& moment) { fake.clock.setNowMicros(moment.toUtcMicros()); }
  // The first call builds the notifier, which loads its year at that moment. Later changes to the
  // clock or the box do not reach it.
  AcademicYearNotifier& notifier() { return container->read(academicYearProvider); }
  // Written out by hand so that it does not depend on the clock. It matches the default while the
  // clock stands in the 2025 session, as SetUp leaves it.
  static AcademicYear defaultYear2025() {
    return AcademicYear{
        .start = LocalDateTime(2025, 4, 1),
        .end = LocalDateTime(2026, 3, 31),
        .holidays = SyllabusEngine::_defaultHolidays(2025),
        .examPeriods = {{"Half Yearly Exams", LocalDateTime(2025, 9, 20), LocalDateTime(2025, 10, 5)},
                        {"Annual Exams", LocalDateTime(2026, 2, 20), LocalDateTime(2026, 3, 15)}}};
  }

  kit::ScopedFakeClock fake;
  std::unique_ptr<kit::ProviderContainer> container;
};

TEST_F(AcademicYearTest, TheDefaultYearIsTheSessionHoldingTodayWithItsHolidaysAndExams) {
  struct Case {
    LocalDateTime today;
    int startYear;
  };
  // The session changes at midnight on 1 April: 23:59 on 31 March 2026 still belongs to 2025. The
  // two moments around New Year show that the calendar year plays no part.
  const Case cases[] = {{LocalDateTime(2026, 3, 15, 10), 2025},
                        {LocalDateTime(2026, 4, 1), 2026},
                        {LocalDateTime(2026, 3, 31, 23, 59), 2025},
                        {LocalDateTime(2026, 1, 1), 2025},
                        {LocalDateTime(2025, 12, 31, 23, 59), 2025}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today.toIso8601().toStdString());
    setToday(c.today);
    const int y = c.startYear;
    const AcademicYear year = SyllabusEngine::defaultAcademicYear();
    EXPECT_EQ(year.start.toIso8601(), QString::number(y) + "-04-01T00:00:00.000");
    EXPECT_EQ(year.end.toIso8601(), QString::number(y + 1) + "-03-31T00:00:00.000");
    // The last two holidays fall in the following calendar year: for 2025 they are 26 January and
    // 8 March 2026.
    EXPECT_EQ(isoTexts(year.holidays),
              isoTexts({LocalDateTime(y, 4, 14), LocalDateTime(y, 5, 1), LocalDateTime(y, 8, 15),
                        LocalDateTime(y, 10, 2), LocalDateTime(y, 10, 12), LocalDateTime(y, 11, 1),
                        LocalDateTime(y, 11, 14), LocalDateTime(y, 12, 25), LocalDateTime(y + 1, 1, 26),
                        LocalDateTime(y + 1, 3, 8)}));
    ASSERT_EQ(year.examPeriods.size(), 2);
    EXPECT_EQ(year.examPeriods[0],
              (ExamPeriod{"Half Yearly Exams", LocalDateTime(y, 9, 20), LocalDateTime(y, 10, 5)}));
    EXPECT_EQ(year.examPeriods[1],
              (ExamPeriod{"Annual Exams", LocalDateTime(y + 1, 2, 20), LocalDateTime(y + 1, 3, 15)}));
    // Nothing stored: a fresh provider gives the day's default.
    kit::ProviderContainer fresh;
    EXPECT_EQ(fresh.read(academicYearProvider).state(), year);
  }
}

TEST_F(AcademicYearTest, WorkingDaysCountTheEndDayAndThePlanStopsBeforeIt) {
  AcademicYear year = defaultYear2025();
  // The year has 365 days, 52 of them Sundays, which leaves 313. The exams take 13 and 20 more
  // days besides their Sundays, leaving 280, and seven of the ten holidays fall on days still
  // counted: 273.
  EXPECT_EQ(year.workingDays(), 273);
  const QList<LocalDateTime> planning = SyllabusEngine::_getWorkingDays(year);
  EXPECT_EQ(planning.size(), 272);
  EXPECT_EQ(planning.first(), LocalDateTime(2025, 4, 1));
  EXPECT_EQ(planning.last(), LocalDateTime(2026, 3, 30));  // 31 March 2026, a Tuesday, is never planned

  // 12 October and 8 March are Sundays, 2 October and 8 March lie in the exams: they take no day away.
  struct Case {
    const char* why;
    QList<LocalDateTime> holidays;
    int workingDays;
  };
  // Without holidays the count is 280, and each holiday that falls on a counted day lowers it by
  // one. Wednesday 2 April shows that the day is what matters: a time of 15:30 still takes it off,
  // and listing it twice takes it off once.
  const Case cases[] = {
      {"no holidays on Sundays or in exams",
       {LocalDateTime(2025, 4, 14), LocalDateTime(2025, 5, 1), LocalDateTime(2025, 8, 15),
        LocalDateTime(2025, 11, 1), LocalDateTime(2025, 11, 14), LocalDateTime(2025, 12, 25),
        LocalDateTime(2026, 1, 26)},
       273},
      {"no holidays at all", {}, 280},
      {"only the time of a holiday differs", {LocalDateTime(2025, 4, 2, 15, 30)}, 279},
      {"the same day twice", {LocalDateTime(2025, 4, 2), LocalDateTime(2025, 4, 2, 9)}, 279},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Replaces the whole list, so no case builds on the one before. The exam periods stay the same
    // throughout.
    year.holidays = c.holidays;
    EXPECT_EQ(year.workingDays(), c.workingDays);
  }

  // A year of one Sunday, or ending before it starts, has no day; one Monday has one.
  EXPECT_EQ((AcademicYear{LocalDateTime(2025, 4, 6), LocalDateTime(2025, 4, 6)}.workingDays()), 0);
  EXPECT_EQ((AcademicYear{LocalDateTime(2025, 4, 7), LocalDateTime(2025, 4, 6)}.workingDays()), 0);
  EXPECT_EQ((AcademicYear{LocalDateTime(2025, 4, 7), LocalDateTime(2025, 4, 7)}.workingDays()), 1);
  // The same single Monday that counts as one working day gives no planning day, because the plan
  // leaves out the end day.
  EXPECT_TRUE(
      SyllabusEngine::_getWorkingDays({LocalDateTime(2025, 4, 7), LocalDateTime(2025, 4, 7)}).isEmpty());
}

TEST_F(AcademicYearTest, AnExamWindowHoldsBothOfItsEnds) {
  const ExamPeriod exams{"Half Yearly Exams", LocalDateTime(2025, 9, 20), LocalDateTime(2025, 10, 5)};
  // One microsecond on either side shows that both bounds are exact moments. The end is midnight
  // at the start of 5 October, not the close of that day.
  const std::chrono::microseconds tick(1);
  struct Case {
    LocalDateTime moment;
    bool inside;
  };
  const Case cases[] = {{exams.start, true},
                        {exams.end, true},
                        {exams.start - tick, false},
                        {exams.end + tick, false},
                        {LocalDateTime(2025, 9, 28, 12), true}};
  for (const Case& c : cases)
    EXPECT_EQ(exams.contains(c.moment), c.inside) << c.moment.toIso8601().toStdString();
}

TEST_F(AcademicYearTest, TheStoredFormAndWhatReadsAsTheDefaultYear) {
  const AcademicYear year{
      .start = LocalDateTime(2025, 4, 1),
      .end = LocalDateTime(2026, 3, 31),
      .holidays = {LocalDateTime(2025, 4, 14)},
      .examPeriods = {{"Half Yearly Exams", LocalDateTime(2025, 9, 20), LocalDateTime(2025, 10, 5)}}};
  const QString text = kit::encodeJson(QVariant::fromValue(year.toJson()));
  // The exact text fixes the member order as well as the values.
  EXPECT_EQ(text, R"({"start":"2025-04-01T00:00:00.000","end":"2026-03-31T00:00:00.000",)"
                  R"("holidays":["2025-04-14T00:00:00.000"],"examPeriods":[{"name":"Half Yearly Exams",)"
                  R"("start":"2025-09-20T00:00:00.000","end":"2025-10-05T00:00:00.000"}]})");
  settings().put(AcademicYearNotifier::kKey, text);
  EXPECT_EQ(AcademicYearNotifier::_loadOrDefault(), year);

  // Both lists are left empty, which is what a stored year without them must read as.
  const AcademicYear bare{.start = LocalDateTime(2024, 6, 1), .end = LocalDateTime(2025, 4, 30)};
  const QString start = R"("start":"2024-06-01T00:00:00.000")", end = R"("end":"2025-04-30T00:00:00.000")";
  struct Case {
    QString stored;
    std::optional<AcademicYear> read;  // none: the whole default year
  };
  // The lists may be absent or null, but start and end are required. One wrong part rejects the
  // whole text: a single holiday in month 13 gives the default year, not the stored year without
  // that holiday.
  const Case cases[] = {
      {"{" + start + "," + end + "}", bare},
      {"{" + start + "," + end + R"(,"holidays":null,"examPeriods":null})", bare},
      {R"({"start":5,)" + end + "}", std::nullopt},
      {"{" + start + "}", std::nullopt},
      {"{" + start + R"(,"end":"soon"})", std::nullopt},
      {"{" + start + "," + end + R"(,"holidays":["2025-13-01"]})", std::nullopt},
      {"{" + start + "," + end + R"(,"holidays":"2025-04-14"})", std::nullopt},
      {"{" + start + "," + end + R"(,"examPeriods":[{"start":"2024-09-20","end":"2024-10-05"}]})",
       std::nullopt},
      {"{" + start + "," + end + R"(,"examPeriods":[{"name":"X","start":"2024-09-20","end":3}]})",
       std::nullopt},
      {"[1,2]", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    settings().put(AcademicYearNotifier::kKey, c.stored);
    EXPECT_EQ(AcademicYearNotifier::_loadOrDefault(), c.read.value_or(defaultYear2025()));
    EXPECT_EQ(settings().get(AcademicYearNotifier::kKey).toString(), c.stored);  // nothing written back
  }
  // A stored value that is not text falls back to the default as well.
  settings().put(AcademicYearNotifier::kKey, 12);
  EXPECT_EQ(AcademicYearNotifier::_loadOrDefault(), defaultYear2025());
}

TEST_F(AcademicYearTest, SaveWritesFirstAndOnlyForStaff) {
  const AcademicYear next{.start = LocalDateTime(2026, 4, 1), .end = LocalDateTime(2027, 3, 31)};
  // Reading the state here also builds the notifier before the save, so the listener below has
  // something to attach to.
  ASSERT_EQ(notifier().state(), defaultYear2025());
  QString storedWhenChanged;
  QObject context;
  // The listener records what the box holds at the moment the change is announced. Finding the new
  // text there proves that the write came before the state change. The context object is declared
  // after the string, so it is destroyed first and ends the connection while the string still
  // exists.
  QObject::connect(&notifier(), &kit::NotifierBase::changed, &context,
                   [&] { storedWhenChanged = settings().get(AcademicYearNotifier::kKey).toString(); });
  await(notifier().save(next));
  EXPECT_EQ(notifier().state(), next);
  EXPECT_EQ(storedWhenChanged, kit::encodeJson(QVariant::fromValue(next.toJson())));
  kit::ProviderContainer fresh;  // a saved year replaces the default for good
  EXPECT_EQ(fresh.read(academicYearProvider).state(), next);

  // A student may not replace the year: nothing written, nothing changed.
  lumora::test::signInAs(*container, UserRole::student);
  EXPECT_THROW(await(notifier().save(defaultYear2025())), StateError);
  EXPECT_EQ(notifier().state(), next);
  // The loader reads the box itself, so this covers the stored year, while the line above covers
  // the one in memory.
  EXPECT_EQ(AcademicYearNotifier::_loadOrDefault(), next);

  // A failing write reaches the caller and leaves the state.
  lumora::test::signInAs(*container, UserRole::teacher);
  // A teacher may save, so the error below comes from the closed box and not from the role check.
  // From here on the state in memory is all that can be compared.
  kit::BoxStore::instance().closeAll();
  EXPECT_ANY_THROW(await(notifier().save(defaultYear2025())));
  EXPECT_EQ(notifier().state(), next);
}

}  // namespace
