// The exam list: who may open it, what it says instead of a list, its tiles and menus, the create
// dialog and question-paper uploads.
#include "exam_pages_fixture.h"

#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "features/exam_management/presentation/create_exam_dialog.h"
#include "kit/format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QTest>

#include <stdexcept>

namespace {

using namespace exam_test;

// Drives the exam list the way a user does, through its tiles, menus and dialogs, and compares
// what shows with what the server holds. Tests store exams on the server, sign in with a role and
// open the page. The list is live, so documents written later reach the open page without
// reopening it, and the tests wait for them with spinUntil. Button 0 of a dialog cancels and
// button 1 confirms. The language is reset to English before each test because it is a static
// setting that an earlier test can leave in Hindi.
class ExamManagementPageTest : public ExamPagesTest {
 protected:
  void SetUp() override {
    ExamPagesTest::SetUp();
    AppLocale::setHindi(false);
  }
  static QString title(QWidget* page) {
    // A page without a scaffold gives an empty title, so the comparison fails instead of the test
    // crashing.
    auto* scaffold = page->findChild<AppPageScaffold*>();
    return scaffold ? scaffold->title() : QString();
  }
};

TEST_F(ExamManagementPageTest, OtherRolesAreDenied) {
  signIn("student");
  ExamManagementPage* page = openList();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isDenied());
  // A denied user sees the title "Exams", while a permitted one gets "Exam Management".
  EXPECT_EQ(title(page), "Exams");
  EXPECT_EQ(page->messageText(), "Permission denied");
  // The create button must not exist at all for a denied user; a hidden one would still be found
  // here.
  EXPECT_EQ(page->findChild<QWidget*>("createExamAction"), nullptr);
}

TEST_F(ExamManagementPageTest, SaysWhyNoListShows) {
  signIn();
  ExamManagementPage* page = openList();
  ASSERT_TRUE(page);
  EXPECT_EQ(title(page), "Exam Management");
  EXPECT_EQ(page->schoolId(), "s1");
  // The message is waited for, since the list's first delivery may arrive after the page has
  // opened.
  ASSERT_TRUE(spinUntil([page] { return page->messageText() == "No exams — tap + to create"; }));

  cloud::Map broken = examFields("Broken", kit::LocalDateTime(2026, 4, 1));
  broken.insert("maxMarks", "fifty");
  // The page stays open while this is stored, so the live list has to replace the empty-list
  // message with the error that names the field.
  putExam("broken", broken);
  ASSERT_TRUE(spinUntil([page] { return page->messageText().contains("maxMarks"); }))
      << page->messageText().toStdString();
  EXPECT_TRUE(page->shownExamIds().isEmpty());
}

TEST_F(ExamManagementPageTest, TilesListExamsLatestFirstAndOpenTheirMarks) {
  putExam("e1", examFields("Unit Test 1", kit::LocalDateTime(2026, 3, 5, 10), 50));
  cloud::Map annual = examFields("Annual", kit::LocalDateTime(2026, 9, 1), 100, "annual");
  annual.insert("questionPaperUrl", "http://files/paper.pdf");
  putExam("e2", annual);
  // A principal may open the list just as a teacher may.
  signIn("principal");
  ExamManagementPage* page = openList();
  ASSERT_TRUE(spinUntil([page] { return page->shownExamIds().size() == 2; }));
  EXPECT_EQ(page->shownExamIds(), (QStringList{"e2", "e1"}));
  // The kind in Hindi in both languages, whole maximums with ".0".
  EXPECT_EQ(page->tileLines("e1"),
            (QStringList{"इकाई परीक्षा · Science · Class_8", "2026-03-05 · Max: 50.0"}));
  EXPECT_EQ(page->tileLines("e2"),
            (QStringList{"वार्षिक परीक्षा · Science · Class_8", "2026-09-01 · Max: 100.0"}));

  // The entries are worked out from the exam alone: a stored question paper address adds the third
  // one.
  const auto texts = [page](const QString& id) {
    QStringList out;
    for (const auto& entry : ExamManagementPage::menuEntries(*page->shownExam(id)))
      out << entry.second.text();
    return out;
  };
  EXPECT_EQ(texts("e1"), (QStringList{"Marks Entry", "Upload Question Paper"}));
  EXPECT_EQ(texts("e2"), (QStringList{"Marks Entry", "Upload Question Paper", "Paper uploaded ✓"}));

  // "Paper uploaded ✓" does nothing; "Marks Entry" and a tap on the tile open the exam's marks.
  EXPECT_TRUE(page->choose("e2", ExamManagementPage::MenuEntry::paperUploaded));
  // choose() returns true for this entry as well, so the unchanged location is what shows that
  // nothing happened.
  EXPECT_EQ(router->currentLocation(), "/exams");
  EXPECT_TRUE(page->choose("e2", ExamManagementPage::MenuEntry::marksEntry));
  auto* marks = qobject_cast<ExamMarksPage*>(router->currentPage());
  ASSERT_TRUE(marks);
  // The chosen exam travels with the navigation, including its question paper address, so the
  // marks page has it as soon as it opens.
  EXPECT_EQ(marks->exam()->id, "e2");
  EXPECT_EQ(marks->exam()->questionPaperUrl, "http://files/paper.pdf");
  router->pop();
  drainEvents();
  QWidget* tile = page->findChild<QWidget*>("examTile_e1");
  ASSERT_TRUE(tile);
  // A real click on the tile itself tests the tap, which does not go through choose().
  QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, tile->height() / 2));
  drainEvents();
  marks = qobject_cast<ExamMarksPage*>(router->currentPage());
  ASSERT_TRUE(marks);
  EXPECT_EQ(marks->exam()->title, "Unit Test 1");
}

TEST_F(ExamManagementPageTest, TheCreateDialogProposesAWeekAheadAndStoresWhatIsTyped) {
  signIn();
  ExamManagementPage* page = openList();
  AppDialog* dialog = page->openCreateDialog();
  ASSERT_TRUE(dialog);
  auto* form = dialog->findChild<CreateExamForm*>();
  ASSERT_TRUE(form);
  // The day is read once and reused, so the expected dates below all count from the same day.
  const QDate today = QDate::currentDate();
  EXPECT_EQ(form->chosenDate().toQDate(), today.addDays(7));
  EXPECT_EQ(form->dateButton()->label(), "Date: " + today.addDays(7).toString("yyyy-MM-dd"));
  EXPECT_EQ(form->subjectField()->text(), "Science");
  EXPECT_EQ(form->classField()->text(), "Class_8");
  EXPECT_EQ(form->maxMarksField()->text(), "100");
  EXPECT_EQ(form->typeBox()->values(), (QStringList{"unitTest", "monthlyTest", "halfYearly", "annual"}));
  // Index 3 is "annual", the last of the values above. The label carries both languages even
  // though the app is set to English.
  EXPECT_EQ(form->typeBox()->comboBox()->itemText(3), "Annual Exam / वार्षिक परीक्षा");

  // The picker offers today to a year ahead and starts on the chosen day; a cancel keeps it.
  AppDialog* picker = form->openDatePicker();
  QCalendarWidget* calendar = DatePickerDialog::calendarOf(picker);
  ASSERT_TRUE(calendar);
  EXPECT_EQ(calendar->minimumDate(), today);
  EXPECT_EQ(calendar->maximumDate(), today.addDays(365));
  EXPECT_EQ(calendar->selectedDate(), today.addDays(7));
  picker->button(0)->click();
  drainEvents();
  EXPECT_EQ(form->chosenDate().toQDate(), today.addDays(7));
  picker = form->openDatePicker();
  // 30 days ahead lies inside the calendar's range of 365 days, so the calendar accepts it.
  DatePickerDialog::calendarOf(picker)->setSelectedDate(today.addDays(30));
  picker->button(1)->click();
  drainEvents();
  EXPECT_EQ(form->chosenDate().toQDate(), today.addDays(30));
  EXPECT_EQ(form->dateButton()->label(), "Date: " + today.addDays(30).toString("yyyy-MM-dd"));

  // The spaces around the title are there to be trimmed: "Unit Test 2" is what has to be stored.
  form->titleField()->setText("  Unit Test 2 ");
  ASSERT_TRUE(form->typeBox()->choose("annual"));
  // This is not a number, and the exam is still created: the stored maximum is then 100, as
  // checked below.
  form->maxMarksField()->setText("abc");
  // Closing may delete the dialog. The QPointer becomes null in that case, so the wait can accept
  // either a deleted dialog or a hidden one without touching freed memory.
  const QPointer<AppDialog> open(dialog);
  dialog->button(1)->click();
  ASSERT_TRUE(spinUntil([&open] { return !open || !open->isVisible(); }));
  // The new id is not known to the test, so it is taken from the list once the exam has appeared
  // there.
  ASSERT_TRUE(spinUntil([page] { return page->shownExamIds().size() == 1; }));
  const cloud::Map stored = await(db().doc("schools/s1/exams/" + page->shownExamIds().front()).get()).data();
  EXPECT_EQ(stored.value("title").toString(), "Unit Test 2");
  EXPECT_EQ(stored.value("type").toString(), "annual");
  EXPECT_EQ(stored.value("maxMarks").toDouble(), 100.0);
  EXPECT_EQ(stored.value("schoolId").toString(), "s1");
  EXPECT_EQ(stored.value("createdBy").toString(), uid());
  EXPECT_EQ(stored.value("subject").toString(), "Science");
  // Both sides are compared as formatted days, so the time of day inside the stored timestamp does
  // not matter.
  EXPECT_EQ(kit::formatDate(
                kit::LocalDateTime::fromMicrosSinceEpoch(stored.value("examDate").toTimestamp()->micros),
                u"yyyy-MM-dd"),
            today.addDays(30).toString("yyyy-MM-dd"));
}

TEST_F(ExamManagementPageTest, AnExamWithoutATitleIsRefusedWithAMessageAndNothingStored) {
  signIn();
  ExamManagementPage* page = openList();
  AppDialog* dialog = page->openCreateDialog();
  auto* form = dialog->findChild<CreateExamForm*>();
  ASSERT_TRUE(form);
  // A title made of spaces has to be refused like an empty one, which means the check looks at the
  // trimmed text.
  for (const char* blank : {"", "   "}) {
    form->titleField()->setText(blank);
    dialog->button(1)->click();
    drainEvents(10);
    EXPECT_TRUE(dialog->isVisible());
    // Asks whether the label itself is shown within the form, whatever the state of the windows
    // around it.
    EXPECT_TRUE(form->problemText()->isVisibleTo(form));
    EXPECT_EQ(form->problemText()->text(), "Title: enter the exam's title.");
  }
  EXPECT_TRUE(await(db().collection("schools/s1/exams").get()).empty());

  // The service refuses it too, whoever calls it.
  SchoolExam untitled = form->exam();
  // The form still holds the three spaces from the loop's last pass. Calling the service directly
  // goes round the dialog's own check.
  EXPECT_THROW(await(exams().createExam(untitled)), std::invalid_argument);
  EXPECT_TRUE(await(db().collection("schools/s1/exams").get()).empty());

  // Once named, the exam is made and the dialog closes.
  form->titleField()->setText("Unit Test 3");
  // The problem is worked out from the current text, so it is gone as soon as a title is set,
  // before the button is pressed again.
  EXPECT_FALSE(form->problem());
  const QPointer<AppDialog> open(dialog);
  dialog->button(1)->click();
  ASSERT_TRUE(spinUntil([page] { return page->shownExamIds().size() == 1; }));
  ASSERT_TRUE(spinUntil([&open] { return !open || !open->isVisible(); }));
}

TEST_F(ExamManagementPageTest, AFailedCreateKeepsTheDialogOpen) {
  signIn();
  ExamManagementPage* page = openList();
  AppDialog* dialog = page->openCreateDialog();
  dialog->findChild<CreateExamForm*>()->titleField()->setText("Unit Test 1");
  // Set after the page and the dialog are open and right before the click, so that the create is
  // the request that meets the single failure.
  cloudApp->faults().failNext("internal", 1, "database down");
  dialog->button(1)->click();
  // The button stops loading when the attempt is over. The dialog must then still be visible so
  // that what was typed is not lost.
  ASSERT_TRUE(spinUntil([dialog] { return !dialog->button(1)->isLoading(); }));
  drainEvents(10);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(await(db().collection("schools/s1/exams").get()).empty());
  dialog->button(0)->click();
}

TEST_F(ExamManagementPageTest, AQuestionPaperUploadSaysHowItEnded) {
  putExam("e1", examFields("Unit Test 1", kit::LocalDateTime(2026, 3, 5), 50));
  signIn();
  ExamManagementPage* page = openList();
  ASSERT_TRUE(spinUntil([page] { return page->shownExamIds().size() == 1; }));

  // A cancelled pick does nothing.
  files->answer = std::nullopt;
  page->choose("e1", ExamManagementPage::MenuEntry::uploadPaper);
  drainEvents(10);
  EXPECT_EQ(files->requests, 1);
  EXPECT_EQ(files->lastOptions.filters.front().extensions, (QStringList{"pdf", "jpg", "png"}));
  EXPECT_EQ(snack(), "");

  // Too large for an upload without approval: the policy's message, and no address.
  pickFile("big.pdf", QByteArray(3 * kMiB, 'x'));
  page->choose("e1", ExamManagementPage::MenuEntry::uploadPaper);
  // No message was showing after the cancelled pick, so the first text to appear belongs to this
  // upload.
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_EQ(snack(), "Large exam file requires admin approval before Firebase upload.");
  EXPECT_EQ(snackColour(), AppColors::color(AppColors::danger));
  EXPECT_FALSE(await(db().doc("schools/s1/exams/e1").get()).data().contains("questionPaperUrl"));

  pickFile("paper 1.pdf", QByteArray(100, 'q'));
  page->choose("e1", ExamManagementPage::MenuEntry::uploadPaper);
  // Waits for the exact text, because the refusal from the previous upload may still be on screen.
  ASSERT_TRUE(spinUntil([this] { return snack() == "Question paper uploaded"; }));
  EXPECT_EQ(stored("schools/s1/exams/e1/question_papers/paper_1.pdf"), QByteArray(100, 'q'));
  EXPECT_EQ(AppSnackBar::current(window.get())->durationMs(), 4000);
  // The new address reaches the list, whose menu then offers the third entry.
  ASSERT_TRUE(spinUntil([page] { return page->shownExam("e1") && page->shownExam("e1")->questionPaperUrl; }));
  // Three entries now instead of two, since the exam that the page holds carries the address.
  EXPECT_EQ(ExamManagementPage::menuEntries(*page->shownExam("e1")).size(), 3);
}

}  // namespace
