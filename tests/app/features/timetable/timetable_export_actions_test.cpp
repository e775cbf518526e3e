// The builder's print and export actions: the spinner in their place while one runs, the stored week
// printed rather than unsaved slots, the messages of success and failure, and the teacher-wise dialog.
#include "core/navigation/app_bar_actions.h"
#include "core/theme/app_tokens.h"
#include "features/timetable/presentation/pages/timetable_builder/slot_list.h"
#include "features/timetable/presentation/pages/timetable_builder/slot_tile.h"
#include "kit/paths.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_field.h"

#include "timetable_export_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>

namespace {

using namespace timetable_builder_test;
using timetable_export_test::PrintedPdf;

// Both helpers report a failed check without ending the test that calls them, since an ASSERT
// returns only from the function it stands in.
class TimetableExportActions : public TimetableExportFixture {
 protected:
  // Spinner and buttons are checked together because they swap places: the spinner hides exactly
  // when the three export buttons are back.
  static void expectIdle(AutoTimetableBuilderPage* page) {
    EXPECT_FALSE(page->busy());
    EXPECT_FALSE(page->exportSpinner()->isVisible());
    for (QWidget* b : {page->excelButton(), page->printButton(), page->teacherPrintButton()})
      EXPECT_TRUE(b->isVisible());
  }
  // Opens the teacher dialog, types `name` and answers with button `index` (0 Cancel, 1 Print).
  void askTeacher(AutoTimetableBuilderPage* page, const QString& name, int index) {
    click(page->teacherPrintButton());
    // Looked up after the click has opened it; a missing dialog or field stops the helper before
    // it touches a null pointer.
    AppDialog* d = dialog("teacherPrint");
    ASSERT_TRUE(d);
    auto* field = d->findChild<QLineEdit*>("teacherPrintName");
    ASSERT_TRUE(field);
    field->setText(name);
    answer(d, index);
  }
};

TEST_F(TimetableExportActions, PrintingShowsTheSpinnerUntilTheDialogClosesAndPrintsTheStoredWeek) {
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  expectIdle(page);
  // An unsaved edit: the first slot (the assembly) removed from the page only.
  click(page->slotList()->tiles()[0]->removeButton());
  // One of nine slots is gone from the drafts, so the page and the stored week now differ, and the
  // PDF can show which of the two was printed.
  ASSERT_EQ(page->slotDrafts().size(), 8);

  click(page->printButton());
  // The PDF is made before the dialog opens, so the test waits for the dialog. The action is then
  // still running, held by the open dialog, which is the state the next checks need.
  spinUntil([this] { return printer->isOpen(); }, 10000);
  ASSERT_EQ(printer->jobs.size(), 1);
  EXPECT_TRUE(page->busy());
  EXPECT_TRUE(page->exportSpinner()->isVisible());
  for (QWidget* b : {page->excelButton(), page->printButton(), page->teacherPrintButton()})
    EXPECT_FALSE(b->isVisible());
  // Only the three export buttons give way to the spinner; the scan button stays in place.
  EXPECT_TRUE(page->scanButton()->isVisible());
  // The generator button can be null, so it is checked only when the page has one.
  if (page->generatorButton()) EXPECT_TRUE(page->generatorButton()->isVisible());

  const PrintedPdf pdf(printer->jobs[0].pdf);
  EXPECT_EQ(printer->jobs[0].name, "Timetable_Class_8");
  // The assembly was removed from the page, so its row can only come from the stored week.
  EXPECT_TRUE(pdf.text().contains("1 08:00 08:20 Assembly")) << pdf.text().toStdString();
  EXPECT_FALSE(pdf.text().contains("Principal")) << "no school chosen";

  // Answers the dialog as cancelled. The page goes on only when its events run, so they are
  // drained before the idle check.
  printer->close(false);
  drainEvents();
  expectIdle(page);
  EXPECT_EQ(snack(), nullptr) << "a cancelled dialog is no failure";
}

TEST_F(TimetableExportActions, ExcelExportSaysWhereTheFileIs) {
  AutoTimetableBuilderPage* page = open();
  click(page->excelButton());
  // The message is read only once the action has ended; before that there may be none.
  ASSERT_TRUE(settled(page));
  expectIdle(page);
  ASSERT_TRUE(snack());
  const QString path = QDir(kit::documentsFolder()).filePath("Timetable_Class_8.xlsx");
  EXPECT_EQ(snack()->text(), "Excel saved: " + path);
  EXPECT_EQ(snack()->background(), AppColors::color(AppColors::success));
  // Checks the disk as well, since a right message alone would not prove that a file was written.
  EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(TimetableExportActions, AFontFailureIsShownInRedAndClearsTheSpinner) {
  AutoTimetableBuilderPage* page = open();
  // Broken after the page is open, so the failure comes up in the print action itself.
  breakFonts();
  click(page->printButton());
  ASSERT_TRUE(settled(page));
  expectIdle(page);
  ASSERT_TRUE(snack());
  EXPECT_EQ(snack()->text(), "PDF failed: Call PdfFontService.ensureLoaded() before generating PDFs.");
  EXPECT_EQ(snack()->background(), AppColors::color(AppColors::danger));
  // The failure comes before the print dialog, so no job reaches the printer.
  EXPECT_TRUE(printer->jobs.isEmpty());
}

TEST_F(TimetableExportActions, TeacherWiseDialog) {
  // Only the Hindi period, 08:45 to 09:30, is given to Teacher A, so it is the one row the
  // schedule should find.
  QList<Period> monday = {timedPeriod(1, "Maths", 8, 0, 8, 45), timedPeriod(2, "Hindi", 8, 45, 9, 30)};
  monday[1].teacherName = "Teacher A";
  // Stored for Class_6 while the page exports Class_8, so a match proves that the search covers
  // other classes too.
  storeWeek("Class_6", {{0, monday}});
  AutoTimetableBuilderPage* page = open();

  // Cancelled, or confirmed empty: nothing runs.
  askTeacher(page, "Teacher A", 0);
  // Three spaces confirmed with Print count as an empty name.
  askTeacher(page, "   ", 1);
  expectIdle(page);
  EXPECT_TRUE(printer->jobs.isEmpty());
  EXPECT_EQ(snack(), nullptr);

  askTeacher(page, "Teacher <b>Z</b>", 1);
  ASSERT_TRUE(settled(page));
  ASSERT_TRUE(snack());
  // The name comes back exactly as typed, tags included.
  EXPECT_EQ(snack()->text(), "No periods found for \"Teacher <b>Z</b>\" in any class.");
  EXPECT_TRUE(printer->jobs.isEmpty());

  // Outer spaces and letter case don't matter for the match: "  teacher a " finds "Teacher A". The
  // heading below shows the typed name, trimmed but with its own case.
  askTeacher(page, "  teacher a ", 1);
  spinUntil([this] { return printer->isOpen(); }, 10000);
  ASSERT_EQ(printer->jobs.size(), 1);
  EXPECT_TRUE(page->busy());
  const QString text = PrintedPdf(printer->jobs[0].pdf).text();
  EXPECT_TRUE(text.contains("teacher a — Weekly Schedule")) << text.toStdString();
  // Class_6 is printed as "Class 6", and Tuesday, which has no period for this teacher, gets a
  // dash.
  EXPECT_TRUE(text.contains("Monday 08:45-09:30 Class 6 Hindi Tuesday —")) << text.toStdString();
  printer->close();
  drainEvents();
  expectIdle(page);
}

TEST_F(TimetableExportActions, HindiMessages) {
  AutoTimetableBuilderPage* page = open();
  // Switched after the page is open, so the messages must follow the current language and not the
  // one the page was opened in.
  AppLocale::setHindi(true);
  askTeacher(page, "Teacher Z", 1);
  ASSERT_TRUE(settled(page));
  ASSERT_TRUE(snack());
  EXPECT_EQ(snack()->text(), "\"Teacher Z\" के लिए किसी भी क्लास में कोई period नहीं मिला।");
  click(page->excelButton());
  ASSERT_TRUE(settled(page));
  // The prefix also shows that this message has taken the place of the teacher one before it.
  EXPECT_TRUE(snack()->text().startsWith("Excel सेव हुई: ")) << snack()->text().toStdString();
}

}  // namespace
