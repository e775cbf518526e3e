// The timetable's documents read back: the class's spreadsheet with its looks and widths, the printed
// grid (page, heading, rows, type sizes, marks), the teacher's week gathered from every class and its
// sheet, and the failures an action reports.
#include "core/export/xlsx_reader.h"
#include "core/l10n/app_locale.h"
#include "features/timetable/data/timetable_export_service.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "kit/paths.h"

#include "../timed_period.h"
#include "printed_pdf.h"
#include "support/qpdf_check.h"
#include "support/app_fixture.h"
#include "support/fake_printing.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using namespace lumora::test;
using namespace timetable_export_test;

// Runs the export service on weeks built in memory or put into the settings box, then opens what
// it wrote and checks the content. Spreadsheets come back cell by cell through the xlsx reader;
// PDFs come back as words with boxes in points, or as rendered pixels where a mark carries no
// text. The fixture switches the language to English and loads the print fonts before each test
// and puts the shared language and fonts back afterwards. Expected positions are worked out from
// the page's margins and column widths, so a change of layout has to be followed here.
WeekSchedule defaultWeek() {
  return TimetableNotifier::_defaultTimetable("Class_8").schedule;
}

// Takes the period by value, so one sample lesson can be given several teachers and rooms without
// changing the sample. An empty teacher stands for an unassigned lesson, and an empty room leaves
// the room out.
Period taught(Period p, const char* teacher, const char* room = "") {
  p.teacherName = QString::fromUtf8(teacher);
  p.room = QString::fromUtf8(room);
  return p;
}

// What a task threw, or empty when it completed.
template <class T>
QString failureOf(QCoro::Task<T>&& task) {
  // The task's exception comes out of the wait, which is why the wait sits inside the try.
  // Something thrown that is not a std::exception is not turned into text and fails the test
  // itself.
  try {
    lumora::test::await(std::move(task));
    return {};
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

School printedSchool() {
  School s;
  s.name = "Government Senior Secondary School";
  s.udiseCode = "08120301234";
  s.principalName = "Mrs. Kavita Rao";
  s.principalMobile = "9876543210";
  return s;
}

class TimetableExportServiceTest : public BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    // The language is static state that outlives the fixture. It is set after the base set-up and
    // before a test builds a document, because the expected headings are the English ones.
    AppLocale::setHindi(false);
    loadPrintFonts();
  }
  void TearDown() override {
    // Only a test that broke the fonts pays for loading them again. Doing it here rather than at
    // the end of that test means it also happens when an assertion there stops early. The sources
    // have to be put back before loading, or the load would read the broken ones.
    if (m_fontsBroken) {
      PdfFontService::resetForTesting(PdfFontService::defaultSources());
      loadPrintFonts();
    }
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }
  void breakFonts() {
    // The flag goes up first, so the tear-down repairs the fonts even if the reset throws.
    m_fontsBroken = true;
    PdfFontService::resetForTesting(brokenFontSources());
  }
  // The grid builder takes the principal's name and mobile apart from the school. Both are taken
  // from the same school here, and both are null strings when there is none, which is the case
  // where no principal's lines are printed.
  static PrintedPdf grid(const WeekSchedule& week, std::optional<School> s = std::nullopt) {
    const QString mobile = s ? s->principalMobile : QString();
    const QString name = s ? s->principalName : QString();
    return PrintedPdf(await(TimetableExportService::_buildWeeklyGridPdf("Class_8", mobile, name, week, s)));
  }
  // Takes a raw variant rather than a timetable, so a test can store broken text or a plain number
  // under the very key the notifier uses.
  void store(const QString& className, const QVariant& value, const QString& schoolId = "school_001") {
    settings().put(TimetableNotifier::storageKey(schoolId, className), value);
  }
  void storeWeek(const QString& className, const WeekSchedule& week) {
    store(className, QString::fromUtf8(kit::compactJson(WeeklyTimetable{className, week}.toJson())));
  }

  // Belongs to the fixture, so each test has its own fake time, and a test that checks the printed
  // date can fix it.
  kit::ScopedFakeClock clock;
  bool m_fontsBroken = false;
};

// ---- the spreadsheet

TEST_F(TimetableExportServiceTest, DefaultWeekSpreadsheetWithoutSchool) {
  const QString path =
      await(TimetableExportService::exportWeeklyGridExcel("Class_8", defaultWeek(), std::nullopt));
  EXPECT_EQ(path, QDir(kit::documentsFolder()).filePath("Timetable_Class_8.xlsx"));
  const XlsxReadResult read = readXlsxFile(path);
  ASSERT_TRUE(read.workbook) << read.error.toStdString();
  ASSERT_EQ(read.workbook->sheets().size(), 1u);
  const XlsxSheet& sheet = read.workbook->sheets()[0];
  EXPECT_EQ(sheet.name(), "Timetable");

  EXPECT_EQ(sheet.cell(0, 0), QVariant("Lumora"));
  // Without a school the application's name takes the school's place in the first row and a dash
  // takes the place of the code in the second.
  EXPECT_EQ(sheet.format(0, 0), (XlsxCellFormat{.bold = true, .fontSize = 14}));
  EXPECT_EQ(sheet.cell(1, 0), QVariant("Class 8 — Weekly Timetable  |  UDISE: -"));
  // Rows and columns count from 0 here. Row 2 is left blank, the column headings are in row 3 and
  // the first period is in row 4.
  EXPECT_FALSE(sheet.cell(2, 0).isValid());
  const QStringList headers{"#", "Time", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const XlsxCellFormat headerLook{.bold = true, .fontColor = 0xFFFFFFFF, .fill = 0xFF1565C0, .centred = true};
  for (int c = 0; c < headers.size(); ++c) {
    EXPECT_EQ(sheet.cell(3, c), QVariant(headers[c]));
    EXPECT_EQ(sheet.format(3, c), headerLook) << c;
  }
  struct Cell {
    const char* at;
    int row, column;
    const char* text;
  };
  // The first field is the spreadsheet's own cell name, used in failure messages; the numbers are
  // the same place counted from 0. H8 is row 7, column 7: Saturday's fourth period, since periods
  // start at row 4.
  const Cell cells[] = {
      {"A5", 4, 0, "1"},          {"B5", 4, 1, "08:00-08:20"}, {"C5", 4, 2, "Assembly"},
      {"C13", 12, 2, "Computer"}, {"A13", 12, 0, "9"},         {"H8", 7, 7, "Break"},
      {"H9", 8, 7, "-"},          {"H13", 12, 7, "-"},         {"B13", 12, 1, "12:55-13:40"}};
  for (const Cell& c : cells) {
    EXPECT_EQ(sheet.cell(c.row, c.column), QVariant(QString::fromUtf8(c.text))) << c.at;
    // The type is checked beside the value because period numbers such as "1" are written as text,
    // not as numeric cells.
    EXPECT_EQ(sheet.cell(c.row, c.column).typeId(), QMetaType::QString) << c.at << " is text";
  }
  // Saturday has four periods while the longest day has nine. Periods 5 to 9 fall in rows 8 to 12,
  // and each gets a dash instead of being left blank.
  for (int row = 8; row <= 12; ++row) EXPECT_EQ(sheet.cell(row, 7), QVariant("-"));
  // Four rows of heading and nine periods make 13, so nothing is written below the last period.
  EXPECT_EQ(sheet.rowCount(), 13);
  EXPECT_FALSE(sheet.columnWidth(0));
  EXPECT_EQ(sheet.columnWidth(1), 14.0);
  for (int c = 2; c <= 7; ++c) EXPECT_EQ(sheet.columnWidth(c), 22.0) << c;
}

TEST_F(TimetableExportServiceTest, SpreadsheetCellsOfTeachersRoomsAndAnEmptyWeek) {
  const Period maths = timedPeriod(1, "Maths", 8, 0, 8, 45);
  // The lessons share one number and one time, yet Monday's three land in rows 4, 5 and 6: a row
  // is the lesson's place in the day's list, not its number. Tuesday has a single lesson, so its
  // second row is a dash.
  WeekSchedule week{
      {0, {taught(maths, "Teacher A", "Lab 2"), taught(maths, " AI Teacher "), taught(maths, "", "Room 4")}},
      {1, {taught(maths, "=cmd|' /C calc'!A0")}}};
  const QString path = await(TimetableExportService::exportWeeklyGridExcel("Class_8", week, printedSchool()));
  const XlsxReadResult read = readXlsxFile(path);
  ASSERT_TRUE(read.workbook) << read.error.toStdString();
  const XlsxSheet& sheet = read.workbook->sheets()[0];
  EXPECT_EQ(sheet.cell(0, 0), QVariant("Government Senior Secondary School"));
  EXPECT_EQ(sheet.cell(1, 0), QVariant("Class 8 — Weekly Timetable  |  UDISE: 08120301234"));
  EXPECT_EQ(sheet.cell(4, 2), QVariant("Maths (Teacher A) [Lab 2]"));
  // The spaces around the stored name are dropped before it goes between the brackets. In the next
  // case there is no teacher, and the round brackets go with the name.
  EXPECT_EQ(sheet.cell(5, 2), QVariant("Maths (AI Teacher)"));
  EXPECT_EQ(sheet.cell(6, 2), QVariant("Maths [Room 4]"));
  EXPECT_EQ(sheet.cell(4, 3), QVariant("Maths (=cmd|' /C calc'!A0)")) << "a teacher's text stays text";
  EXPECT_EQ(sheet.cell(5, 3), QVariant("-"));

  // With no periods on any day there is no longest day to fill rows for, but the headings are
  // still written up to Saturday.
  const QString empty =
      await(TimetableExportService::exportWeeklyGridExcel("Class_9", WeekSchedule{}, std::nullopt));
  const XlsxReadResult readEmpty = readXlsxFile(empty);
  ASSERT_TRUE(readEmpty.workbook) << readEmpty.error.toStdString();
  const XlsxSheet& header = readEmpty.workbook->sheets()[0];
  EXPECT_EQ(header.rowCount(), 4) << "rows 1 to 4 only";
  EXPECT_EQ(header.cell(3, 7), QVariant("Saturday"));
}

// ---- the grid PDF

TEST_F(TimetableExportServiceTest, DefaultWeekGridIsOneA4LandscapePage) {
  // The time is built as local time and then turned into UTC, so the printed day is the same in
  // whatever time zone the test runs. The date is printed day first: 6 July gives 06/07/2026.
  clock.clock.setNowMicros(kit::LocalDateTime(2026, 7, 6, 9, 0).toUtcMicros());
  const PrintedPdf pdf = grid(defaultWeek());
  ASSERT_TRUE(pdf.ok());
  ASSERT_EQ(pdf.pages(), 1);
  EXPECT_NEAR(pdf.pageSize().width(), 841.89, 0.01);
  EXPECT_NEAR(pdf.pageSize().height(), 595.28, 0.01);
  // A4 is 297 by 210 mm, and 297 × 72 / 25.4 gives 841.8898 points. The raw bytes are searched
  // because the size read back above is only compared to a hundredth of a point.
  EXPECT_TRUE(pdf.bytes().contains("/MediaBox [ 0 0 841.889764 595.275591 ]"));
  const QString text = pdf.text();
  for (const char* expected : {"Lumora", "UDISE: -", "Class 8 — Weekly Timetable / साप्ताहिक समय-सारणी",
                               "Generated: 06/07/2026", "# Time Mon Tue Wed Thu Fri Sat"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  }
  EXPECT_FALSE(text.contains("Principal")) << "no principal's lines without a school";

  // Rows 1 to 9 in the "#" column (16 to 44 points), Monday's times beside them.
  const std::vector<PrintedWord> words = pdf.words();
  QStringList numbers, times;
  std::vector<double> saturdayDashes;
  // Left edge of the Saturday column: the margin of 16, then 86 for the number and time columns
  // (28 + 58), then five of the six equal day columns. With 723.89 points left for the days, one
  // is about 120.65 wide and Saturday starts near 705.2.
  const double saturday = 16 + 86 + 5 * (841.89 - 32 - 86) / 6;
  double row4 = 0;
  for (const PrintedWord& w : words) {
    // The number column is told by its left edge alone, so the limit on the top keeps words of the
    // page's heading from being counted as row numbers.
    if (w.box.left() < 44 && w.text != "#" && w.box.top() > 60) numbers << w.text;
    if (w.box.left() > 44 && w.box.left() < 102 && w.text.contains(':')) times << w.text;
    if (w.text == "—" && w.box.left() > saturday) saturdayDashes.push_back(w.box.top());
    if (w.text == "4" && w.box.left() < 44) row4 = w.box.top();
  }
  EXPECT_EQ(numbers, QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(times.mid(0, 4), QStringList({"08:00", "08:20", "08:20", "09:05"}));
  // The start and the end of a period are separate words, so nine rows give 18 times.
  EXPECT_EQ(times.size(), 18);
  ASSERT_EQ(saturdayDashes.size(), 5u) << "Saturday's rows 5 to 9";
  // Tops grow down the page, so a larger value means the dash is below the fourth row, where
  // Saturday's lessons end.
  for (double top : saturdayDashes) EXPECT_GT(top, row4);
  EXPECT_FALSE(pdf.picture("timetable/grid_pdf_default").isEmpty());
}

// The type size goes down in steps: 9 points up to eight periods, 8 for nine or ten, and 7 for
// eleven. The cases lie on both sides of each step, so a moved limit shows up.
TEST_F(TimetableExportServiceTest, GridTextShrinksWithTheNumberOfPeriods) {
  // The height of a row number's box against the size it should be drawn at: one ratio for all.
  const std::pair<int, double> cases[] = {{8, 9}, {9, 8}, {10, 8}, {11, 7}};
  std::vector<double> ratios;
  for (const auto& [periods, size] : cases) {
    QList<Period> day;
    for (int i = 0; i < periods; ++i) day << timedPeriod(i + 1, "Maths", 8 + i, 0, 8 + i, 40);
    const PrintedPdf pdf = grid(WeekSchedule{{0, day}});
    ASSERT_EQ(pdf.pages(), 1) << periods;
    for (const PrintedWord& w : pdf.words()) {
      // Only the "1" in the number column is measured. It is a word of its own in every case, even
      // with eleven rows, because "10" and "11" are compared whole.
      if (w.text == "1" && w.box.left() < 44) ratios.push_back(w.box.height() / size);
    }
  }
  ASSERT_EQ(ratios.size(), 4u);
  // The ratio of box height to type size depends on the font alone. Drawing the eight-period day
  // at 8 instead of 9 would put its ratio about 11% off, well outside the 2% allowed.
  for (double r : ratios) EXPECT_NEAR(r, ratios[0], ratios[0] * 0.02);
}

TEST_F(TimetableExportServiceTest, GridMarksTeachersRoomsAndThePrincipal) {
  const Period p = timedPeriod(1, "Physics", 8, 0, 8, 45);
  // The room is written "LAB" in capitals on purpose: the lab mark has to be chosen without regard
  // to case.
  WeekSchedule week{{0, {taught(p, "Mr. Verma", "Physics LAB"), taught(p, "AI Teacher", "Room 12")}}};
  const PrintedPdf pdf = grid(week, printedSchool());
  const QString text = pdf.text();
  for (const char* expected : {"Government Senior Secondary School", "UDISE: 08120301234",
                               "Principal: Mrs. Kavita Rao", "9876543210", "Mr. Verma", "AI Teacher"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  }
  // The emoji face's colour glyphs carry no text: each mark is told by its colours just before its room,
  // the test tube's teal, the pin's red and the robot's grey.
  const QImage page = pdf.render(144);
  const double scale = 144.0 / 72;
  auto hues = [&](const QString& word) {
    // The three keys are put in with zero so that the later at() calls find a count even when no
    // such pixel was seen; at() throws for a missing key.
    std::map<QString, int> found{{"teal", 0}, {"red", 0}, {"ink", 0}};
    for (const PrintedWord& w : pdf.words()) {
      if (w.text != word) continue;
      // The area just left of the word, 1.4 times its height wide. A word at 100 points with a
      // height of 10 is searched from 86 to 99 points, which is pixels 172 to 198 at this scale.
      const QRect before(QPointF(w.box.left() - w.box.height() * 1.4, w.box.top()).toPoint() * scale,
                         QPointF(w.box.left() - 1, w.box.bottom()).toPoint() * scale);
      for (int y = before.top(); y <= before.bottom(); ++y) {
        for (int x = before.left(); x <= before.right(); ++x) {
          const QColor c = page.pixelColor(x, y);
          // Counts pixels that are either coloured or dark, which is what finds the grey robot. It
          // comes before the next test because that one skips grey pixels, whose hue says nothing.
          if (c.hsvSaturation() > 60 || c.value() < 160) ++found["ink"];
          if (c.hsvSaturation() < 90 || c.value() < 60) continue;
          const int h = c.hsvHue();
          if (h >= 150 && h <= 185) ++found["teal"];
          // Red lies at both ends of the hue circle, so it needs two ranges joined by "or".
          if (h <= 15 || h >= 345) ++found["red"];
        }
      }
    }
    return found;
  };
  const auto lab = hues("Physics");  // the subject's word has no mark before it
  const auto room = hues("Room");
  const auto ai = hues("AI");
  EXPECT_GT(lab.at("teal"), 5) << "🧪 before the lab";
  // The lab mark replaces the pin rather than standing beside it, hence no red before a lab and no
  // teal before an ordinary room.
  EXPECT_EQ(lab.at("red"), 0);
  EXPECT_GT(room.at("red"), 5) << "📍 before the room";
  EXPECT_EQ(room.at("teal"), 0);
  EXPECT_GT(ai.at("ink"), 20) << "🤖 before the AI teacher";
  EXPECT_FALSE(pdf.picture("timetable/grid_pdf_marks", 150).isEmpty());

  // Name and mobile are printed independently: without a name the mobile still appears, but the
  // label for the name does not.
  School onlyMobile = printedSchool();
  onlyMobile.principalName.clear();
  const QString withoutName = grid(week, onlyMobile).text();
  EXPECT_FALSE(withoutName.contains("Principal:"));
  EXPECT_TRUE(withoutName.contains("9876543210"));

  // Two pins on one page: strict readers accept the file.
  const WeekSchedule pins{{0, {taught(p, "Mr. Verma", "Room 12"), taught(p, "Mrs. Rao", "Room 3")}}};
  LUMORA_EXPECT_QPDF_PASSES(grid(pins, printedSchool()).bytes());
}

TEST_F(TimetableExportServiceTest, EmptyWeekGridHasOnlyItsHeaderRow) {
  const PrintedPdf pdf = grid(WeekSchedule{});
  EXPECT_EQ(pdf.pages(), 1);
  EXPECT_TRUE(pdf.text().endsWith("# Time Mon Tue Wed Thu Fri Sat")) << pdf.text().toStdString();
}

TEST_F(TimetableExportServiceTest, LongDaysContinueOnANewPageUnderTheHeader) {
  QList<Period> day;
  for (int i = 0; i < 30; ++i) day << taught(timedPeriod(i + 1, "Maths", 7, 0, 7, 20), "Teacher A", "Room 1");
  const PrintedPdf pdf = grid(WeekSchedule{{0, day}});
  ASSERT_EQ(pdf.pages(), 2);
  QStringList numbers;
  // Both start at values no word can have: -1 tells that no header was found on the second page,
  // and the large number lets the first row met there become the smallest top.
  double headerTop = -1, firstRowTop = 1e9;
  for (int page = 0; page < 2; ++page) {
    for (const PrintedWord& w : pdf.words(page)) {
      if (w.box.left() >= 44) continue;
      if (w.text == "#") {
        if (page == 1) headerTop = w.box.top();
      } else if (w.box.top() > 100 || page == 1) {
        // On the first page, words above 100 points belong to the heading and are passed over. The
        // second page has no such heading, so what stands in this column there, apart from the
        // "#", is a row number.
        numbers << w.text;
        if (page == 1) firstRowTop = std::min(firstRowTop, w.box.top());
      }
    }
  }
  QStringList expected;
  for (int i = 1; i <= 30; ++i) expected << QString::number(i);
  EXPECT_EQ(numbers, expected) << "every row once, in order";
  EXPECT_GE(headerTop, 0) << "the header row again on the second page";
  EXPECT_LT(headerTop, firstRowTop);
}

// ---- failures

TEST_F(TimetableExportServiceTest, FailuresReachTheCaller) {
  FakePrinting printer;
  printer.closeAtOnce = true;
  EXPECT_EQ(failureOf(TimetableExportService::printOrShareWeeklyGrid(nullptr, "Class_8", "", "",
                                                                     defaultWeek(), std::nullopt)),
            "No print dialog is available on this computer.");
  // The class name becomes part of the file name, so one that would lead out of the documents
  // folder is refused instead of being written elsewhere.
  EXPECT_TRUE(
      failureOf(TimetableExportService::exportWeeklyGridExcel("../Class_8", defaultWeek(), std::nullopt))
          .startsWith("Refused report file name"));
  // Comes last in the test because no PDF can be built from here until the tear-down loads the
  // fonts again.
  breakFonts();
  EXPECT_EQ(failureOf(TimetableExportService::printOrShareWeeklyGrid(&printer, "Class_8", "", "",
                                                                     defaultWeek(), std::nullopt)),
            "Call PdfFontService.ensureLoaded() before generating PDFs.");
  // Building the PDF fails before the printer is asked, so no empty job is left behind.
  EXPECT_TRUE(printer.jobs.isEmpty());
}

// ---- all classes and one teacher

TEST_F(TimetableExportServiceTest, AllClassesSkipsWhatCannotBeRead) {
  const WeekSchedule week{{0, {timedPeriod(1, "Maths", 8, 0, 8, 45)}}};
  storeWeek("Class_2", week);
  store("Class_3", "not json");
  store("Class_4", "[1, 2]");
  store("Class_5", 42);
  store("Class_6", R"({"className": "Class_6", "schedule": {"0": [{"number": 1}]}})");
  storeWeek("Class_10", week);
  // A well-formed week, but not in the result: reading goes through a fixed set of classes, not
  // through whatever keys the box holds.
  storeWeek("Class_13", week);
  store("Class_1", QString::fromUtf8(kit::compactJson(WeeklyTimetable{"Class_1", week}.toJson())),
        "school_002");

  const ClassWeeks weeks = TimetableExportService::loadAllClassTimetables("school_001");
  QStringList names;
  for (const auto& [name, stored] : weeks) names << name;
  // The order is that of the classes; sorted as text, Class_10 would come before Class_2. Classes
  // with nothing stored are left out too, not filled with the default week.
  EXPECT_EQ(names, QStringList({"Class_2", "Class_10"}));
  EXPECT_EQ(weeks[0].second.schedule, week);
}

TEST_F(TimetableExportServiceTest, TeacherWeekMatchesTheNameInAnyCaseAcrossClasses) {
  const Period hindi = timedPeriod(2, "Hindi", 8, 20, 9, 5);
  const Period maths = timedPeriod(3, "Maths", 9, 5, 9, 50);
  const Period science = timedPeriod(5, "Science", 10, 10, 10, 55);
  const ClassWeeks weeks{
      {"Class_7", {"Class_7", {{0, {taught(science, "Teacher A", "Lab 1"), taught(maths, "Teacher B")}}}}},
      {"Class_8",
       {"Class_8",
        {{1, {taught(hindi, "TEACHER A  ")}}, {0, {taught(hindi, "teacher a"), taught(maths, "")}}}}}};

  const TeacherWeek week = TimetableExportService::teacherWeek(" teacher a ", weeks);
  // The lessons of a day are merged across classes: Class_8 at 08:20 precedes Class_7 at 10:10
  // although Class_7 is given first. Names are compared trimmed and without case, but the periods
  // keep the spelling they were stored with.
  const TeacherWeek expected{
      {0, {{"Class_8", taught(hindi, "teacher a")}, {"Class_7", taught(science, "Teacher A", "Lab 1")}}},
      {1, {{"Class_8", taught(hindi, "TEACHER A  ")}}}};
  EXPECT_EQ(week, expected);
  EXPECT_TRUE(TimetableExportService::teacherWeek("Teacher C", weeks).empty());
  // The unassigned lesson in Class_8 has an empty teacher, which a trimmed blank name would match
  // if blank names were not ruled out.
  EXPECT_TRUE(TimetableExportService::teacherWeek("  ", weeks).empty()) << "unassigned periods are nobody's";

  FakePrinting printer;
  printer.closeAtOnce = true;
  await(TimetableExportService::printOrShareTeacherWeek(&printer, std::nullopt, " teacher a ", week));
  ASSERT_EQ(printer.jobs.size(), 1);
  const PrintedPdf pdf(printer.jobs[0].pdf);
  ASSERT_EQ(pdf.pages(), 1);
  EXPECT_NEAR(pdf.pageSize().width(), 841.89, 0.01);
  const QString text = pdf.text();
  for (const char* expected :
       {"Lumora teacher a — Weekly Schedule / साप्ताहिक कार्यक्रम Monday 08:20-09:05 Class 8 Hindi 10:10-10:55 "
        "Class 7 "
        "Science [Lab 1] Tuesday 08:20-09:05 Class 8 Hindi Wednesday — Thursday — Friday — Saturday —"}) {
    // The whole text is compared, which also fixes the order: a day's name, then time, class and
    // subject for each lesson, or a dash for a day without any. The heading shows the teacher's
    // name without the spaces it was given with.
    EXPECT_EQ(text, QString::fromUtf8(expected));
  }
  EXPECT_FALSE(pdf.picture("timetable/teacher_pdf").isEmpty());
}

}  // namespace
