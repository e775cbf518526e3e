/*
 * Drives the timetable generator page through its controls and checks the texts shown, the
 * provider state and the stored settings. The usual path is to store a roster and subject loads,
 * open the page, choose classes, generate, and then apply. Generating keeps its result on the
 * page, and applying is what writes the weeks to the store. The tests switch to English just
 * before they compare English texts, and several switch back to check that the notes follow the
 * language.
 */
#include "core/l10n/app_locale.h"

#include "generator_page_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace generator_page_test;

TEST_F(GeneratorPageTest, OpensOnClass8AndFollowsTheChosenClasses) {
  AiAutoGeneratorPage* page = open();
  EXPECT_EQ(page->tabBar()->count(), 3);
  EXPECT_EQ(page->tabBar()->currentIndex(), AiAutoGeneratorPage::teachersTab);
  EXPECT_EQ(page->referenceClass(), "Class_8");
  EXPECT_EQ(page->referenceClassBox()->value(), std::optional<QString>("Class_8"));
  EXPECT_EQ(page->selectedClasses(), QStringList{"Class_8"});
  EXPECT_TRUE(page->classChip("Class_8")->isSelected());
  EXPECT_EQ(page->referenceClassBox()->values().size(), 12);
  EXPECT_TRUE(page->generateButton()->isEnabled());

  // Class_8 is selected from the start, so this click clears it. With no class left there is
  // nothing to generate and the button goes off. The new choices are listed in the order of the
  // clicks, Class_6 before Class_3, and not by class number.
  page->classChip("Class_8")->click();
  EXPECT_TRUE(page->selectedClasses().isEmpty());
  EXPECT_FALSE(page->generateButton()->isEnabled());
  page->classChip("Class_6")->click();
  page->classChip("Class_3")->click();
  EXPECT_EQ(page->selectedClasses(), (QStringList{"Class_6", "Class_3"}));
  EXPECT_TRUE(page->generateButton()->isEnabled());
  EXPECT_FALSE(page->classChip("Class_8")->isSelected());
}

TEST_F(GeneratorPageTest, GeneratesInTheChosenOrderAndListsItsNotes) {
  // One teacher and two classes that both want Maths every day make a clash that the order of
  // choice must settle.
  store(TeacherRosterNotifier::_key("school_001"), R"([{"staffId":"","name":"A","subjects":["Maths"]}])");
  storeLoad("Class_6", R"([{"subject":"Maths","periodsPerWeek":6}])");
  storeLoad("Class_3", R"([{"subject":"Maths","periodsPerWeek":6}])");
  AiAutoGeneratorPage* page = open();
  // The first click takes Class_8 out of the selection, though it stays the reference class.
  // Class_10 is added without any stored load, to get the note about a class left unchanged.
  page->classChip("Class_8")->click();
  page->classChip("Class_6")->click();
  page->classChip("Class_3")->click();
  page->classChip("Class_10")->click();
  AppLocale::setHindi(false);
  page->generateButton()->click();
  drainEvents();
  ASSERT_TRUE(page->result().has_value());
  EXPECT_FALSE(page->isBusy());
  // Over the built-in week (nothing stored for Class_8): Class_6 had the first pick of the teacher.
  const QList<Period>& six = *page->result()->schedules.find("Class_6")->find(0);
  const QList<Period>& three = *page->result()->schedules.find("Class_3")->find(0);
  // Day 0 is Monday and index 1 is the lesson the notes call period 2. Both classes have Maths
  // there: Class_6 was clicked first and gets A, so Class_3 falls back to the AI teacher and gets
  // a note.
  EXPECT_EQ(six[1].teacherName, "A");
  EXPECT_EQ(three[1].teacherName, "AI Teacher");
  // A class without a load is absent from the schedules, so find gives null for it and applying
  // has no week of it to write.
  EXPECT_EQ(page->result()->schedules.find("Class_10"), nullptr);
  const QStringList texts = page->resultTexts();
  EXPECT_EQ(texts.value(0), "Result");
  EXPECT_EQ(texts.value(1),
            QStringLiteral("⚠️ ") + QString::number(page->result()->warnings.size()) + " note(s):");
  EXPECT_TRUE(texts.contains(
      "• [Class 3] No available teacher for \"Maths\" — Class_3, Monday period 2. Assigned to AI Teacher."));
  EXPECT_EQ(texts.last(), "• [Class 10] No subject requirements set — this class was left unchanged.");
  EXPECT_TRUE(page->applyButton());
  // The notes follow the language.
  AppLocale::setHindi(true);
  const QStringList hindi = page->resultTexts();
  EXPECT_TRUE(hindi.contains(
      "• [Class 3] \"Maths\" के लिए कोई शिक्षक खाली नहीं — Class_3, सोमवार का period 2। AI टीचर को दिया गया।"))
      << hindi.join('\n').toStdString();
  AppLocale::setHindi(false);
}

TEST_F(GeneratorPageTest, ShowsWhatTheSecondPassStaffedAndWhatStaysOpen) {
  // Two lessons a day; both classes start the day with Maths, whose one teacher the second pass shares
  // out by moving Class_6's Maths to the second lesson. Class_8's Art finds no lesson left on any day.
  WeeklyTimetable week{.className = "Class_8"};
  // Six days of two lessons give each class 12 lessons a week. Class_8 asks for 6 Maths, 6 Hindi
  // and 6 Art, 18 in all, so 6 stay open. Class_6 asks for 12 and just fits; it has no week of its
  // own stored and takes its frame from the reference class.
  for (int d = 0; d < 6; ++d)
    week.schedule.set(d, {timedPeriod(1, "Lesson", 9, 0, 9, 45), timedPeriod(2, "Lesson", 10, 0, 10, 45)});
  store(TimetableNotifier::storageKey("school_001", "Class_8"),
        QString::fromUtf8(kit::compactJson(week.toJson())));
  // Before the second pass moves anything, both classes have Hindi in the second lesson, which
  // takes two Hindi teachers at once. Maths has the single teacher A, so that is the subject left
  // to share out.
  store(TeacherRosterNotifier::_key("school_001"),
        R"([{"staffId":"","name":"A","subjects":["Maths"]},{"staffId":"","name":"B","subjects":["Hindi"]},)"
        R"({"staffId":"","name":"C","subjects":["Hindi"]}])");
  storeLoad("Class_8", R"([{"subject":"Maths","periodsPerWeek":6},{"subject":"Hindi","periodsPerWeek":6},)"
                       R"({"subject":"Art","periodsPerWeek":6}])");
  storeLoad("Class_6", R"([{"subject":"Maths","periodsPerWeek":6},{"subject":"Hindi","periodsPerWeek":6}])");
  AiAutoGeneratorPage* page = open();
  page->classChip("Class_6")->click();
  AppLocale::setHindi(false);
  page->generateButton()->click();
  drainEvents();
  ASSERT_TRUE(page->result().has_value());
  const QStringList texts = page->secondPassTexts();
  // Two heading lines come first, then one line for each open lesson, one a day. That puts Monday
  // at index 2 and Saturday at index 7.
  ASSERT_EQ(texts.size(), 2 + 6);
  EXPECT_EQ(texts[0], "Second pass: 6 more period(s) given a teacher after the first fill.");
  EXPECT_EQ(texts[1], "Still open: 6 period(s):");
  EXPECT_EQ(texts[2], "• [Class 8] Monday — Art: not enough periods that day");
  EXPECT_EQ(texts[7], "• [Class 8] Saturday — Art: not enough periods that day");
  // The notes below keep their own lines.
  EXPECT_EQ(page->resultTexts().value(1), "⚠️ 6 note(s):");
  AppLocale::setHindi(true);
  drainEvents();
  EXPECT_EQ(page->secondPassTexts().value(0), "दूसरा चरण: पहली भराई के बाद 6 और period को शिक्षक मिला।");
  EXPECT_EQ(page->secondPassTexts().value(2), "• [Class 8] सोमवार — Art: उस दिन पर्याप्त period नहीं");

  // This reason does not occur in the week generated above, so the entry is built by hand. The day
  // counts from 0 for Monday, making 2 Wednesday, while the period number 3 is shown as it is.
  const GeneratorOpenPeriod noTeacher{"Class_10", 2, 3, "Maths", GeneratorOpenPeriod::Reason::NoTeacherFree};
  EXPECT_EQ(AiAutoGeneratorPage::openLine(noTeacher).text(),
            "• [Class 10] बुधवार, period 3 — Maths: कोई योग्य शिक्षक खाली नहीं");
  AppLocale::setHindi(false);
  EXPECT_EQ(AiAutoGeneratorPage::openLine(noTeacher).text(),
            "• [Class 10] Wednesday, period 3 — Maths: no qualified teacher free");
}

TEST_F(GeneratorPageTest, AResultWithoutNotesAndAReferenceWithoutPeriods) {
  store(TeacherRosterNotifier::_key("school_001"), R"([{"staffId":"","name":"A","subjects":["Maths"]}])");
  storeLoad("Class_8", R"([{"subject":"Maths","periodsPerWeek":6}])");
  storeOneLessonWeek("Class_8");
  AiAutoGeneratorPage* page = open();
  AppLocale::setHindi(false);
  page->generateButton()->click();
  drainEvents();
  ASSERT_TRUE(page->result().has_value());
  EXPECT_EQ(page->resultTexts(), (QStringList{"Result", "✅ No conflicts — every period was filled."}));
  // A copy is taken, so that the later comparison is with the value held now and not with whatever
  // the page holds after the failed attempt.
  const GeneratorResult before = *page->result();

  // Class_9's stored week has days but no periods: no frame, and the result held stays.
  store(TimetableNotifier::storageKey("school_001", "Class_9"),
        R"({"className":"Class_9","schedule":{"0":[],"1":[]}})");
  // This week was stored after the page had opened, so the page has to work with what the store
  // holds once the class is chosen, not with what it held at opening.
  ASSERT_TRUE(page->referenceClassBox()->choose("Class_9"));
  EXPECT_EQ(page->referenceClass(), "Class_9");
  page->generateButton()->click();
  drainEvents();
  EXPECT_EQ(
      snackText(),
      "Reference class has no built period structure yet — build it in the Auto Timetable Builder first.");
  EXPECT_EQ(snackColour(), AppColors::danger);
  EXPECT_EQ(page->result(), before);
  EXPECT_TRUE(page->resultSection());
  EXPECT_TRUE(page->generateButton()->isEnabled());
}

TEST_F(GeneratorPageTest, ApplyingWritesTheGeneratedWeeksAndDropsTheResult) {
  // Three classes get a load, while the reference class Class_8 is cleared below and gets none. It
  // lends its frame to the result but must not be written itself.
  for (const char* c : {"Class_1", "Class_2", "Class_3"})
    storeLoad(c, R"([{"subject":"Art","periodsPerWeek":6}])");
  AiAutoGeneratorPage* page = open();
  page->classChip("Class_8")->click();
  for (const char* c : {"Class_1", "Class_2", "Class_3"}) page->classChip(c)->click();
  page->generateButton()->click();
  drainEvents();
  ASSERT_TRUE(page->applyButton());
  // The keys are noted after generating and before applying. What remains once they are taken away
  // is what applying added: one key for each chosen class and none for Class_8.
  const QStringList keysBefore = settings().keys();
  AppLocale::setHindi(false);
  page->applyButton()->click();
  drainEvents();
  EXPECT_EQ(snackText(), "3 class timetable(s) saved ✓");
  EXPECT_EQ(snackColour(), AppColors::success);
  QStringList added = settings().keys();
  for (const QString& k : keysBefore) added.removeOne(k);
  EXPECT_EQ(added, (QStringList{"timetable_school_001_Class_1", "timetable_school_001_Class_2",
                                "timetable_school_001_Class_3"}));
  EXPECT_FALSE(page->result().has_value());
  EXPECT_FALSE(page->resultSection());
  // The week is read back from the store, which shows that the generated lessons were saved and
  // not just an empty frame under the right key.
  EXPECT_EQ(
      TimetableNotifier::_loadOrDefaultTimetable("school_001", "Class_2").schedule.find(0)->at(1).subject,
      "Art");
}

TEST_F(GeneratorPageTest, AFailedSaveIsShownAndKeepsTheResult) {
  storeLoad("Class_8", R"([{"subject":"Art","periodsPerWeek":6}])");
  AiAutoGeneratorPage* page = open();
  page->generateButton()->click();
  drainEvents();
  ASSERT_TRUE(page->applyButton());
  // The store is closed after the result is there, so that it is the save that fails and not the
  // generating. The result must survive, or the user would have to generate again before another
  // try.
  kit::BoxStore::instance().closeAll();
  AppLocale::setHindi(false);
  page->applyButton()->click();
  drainEvents();
  EXPECT_TRUE(snackText().startsWith("Could not save: ")) << snackText().toStdString();
  EXPECT_EQ(snackColour(), AppColors::danger);
  EXPECT_TRUE(page->result().has_value());
  EXPECT_TRUE(page->resultSection());
}

TEST_F(GeneratorPageTest, TheRosterTabAddsAndRemovesTeachersAndSubjects) {
  AiAutoGeneratorPage* page = open();
  EXPECT_TRUE(child<QWidget>(page, "generatorNoTeachers"));
  child<IconButton>(page, "generatorAddTeacher")->click();
  // The last argument of answer picks the dialog's button: 0 cancels, and 1 confirms, here with a
  // blank name that is refused. Where it is left out, the dialog is confirmed.
  answer(dialog("addTeacher"), "addTeacherName", "  ", 1);  // nothing typed: nothing added
  EXPECT_TRUE(page->teacherCards().isEmpty());
  child<IconButton>(page, "generatorAddTeacher")->click();
  answer(dialog("addTeacher"), "addTeacherName", "Ravi", 0);  // cancelled
  EXPECT_TRUE(page->teacherCards().isEmpty());
  child<IconButton>(page, "generatorAddTeacher")->click();
  // The name contains markup on purpose. It must be stored as typed apart from the outer blanks,
  // and the label must use plain text, or Qt could take the tags for formatting and hide them.
  answer(dialog("addTeacher"), "addTeacherName", " Ravi <b>Kumar</b> ");
  TeacherRosterNotifier& roster = container->read(teacherRosterProvider);
  ASSERT_EQ(roster.state().size(), 1);
  EXPECT_EQ(roster.state()[0], (TeacherSubjects{"", "Ravi <b>Kumar</b>", {}}));
  ASSERT_EQ(page->teacherCards().size(), 1);
  auto* name = child<QLabel>(page->teacherCards()[0], "generatorTeacherName");
  EXPECT_EQ(name->textFormat(), Qt::PlainText);

  AppLocale::setHindi(false);
  // The card is looked up again in each round, since adding a subject may rebuild the cards. The
  // second "Maths" is kept: the roster does not remove repeats, which the removal below relies on.
  for (const char* subject : {"Maths", "Hindi", "Maths"}) {
    child<ChoiceChip>(page->teacherCards()[0], "generatorAddSubjectChip")->click();
    AppDialog* d = dialog("addSubject");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titleText()->text(), "Subject Ravi <b>Kumar</b> can teach");
    answer(d, "addSubjectName", QString::fromLatin1(subject));
  }
  EXPECT_EQ(roster.state()[0].subjects, (QStringList{"Maths", "Hindi", "Maths"}));
  // A chip's mark removes that subject, its first occurrence.
  child<ChoiceChip>(page->teacherCards()[0], "generatorSubjectChip")->click();
  // From Maths, Hindi, Maths the first chip takes away index 0, leaving Hindi, Maths. Removing by
  // value everywhere would have left Hindi alone.
  EXPECT_EQ(roster.state()[0].subjects, (QStringList{"Hindi", "Maths"}));
  child<IconButton>(page->teacherCards()[0], "generatorRemoveTeacher")->click();
  EXPECT_TRUE(roster.state().isEmpty());
  EXPECT_TRUE(page->teacherCards().isEmpty());
  // An emptied roster is stored as an empty list; its key stays in the settings.
  EXPECT_EQ(settings().get(TeacherRosterNotifier::_key("school_001")), QVariant(QStringLiteral("[]")));
}

TEST_F(GeneratorPageTest, TheLoadTabEditsTheChosenClass) {
  storeLoad("Class_9", R"([{"subject":"Hindi","periodsPerWeek":5}])");
  AiAutoGeneratorPage* page = open();
  showTab(page, AiAutoGeneratorPage::requirementsTab);
  EXPECT_EQ(page->tabViews()->currentIndex(), AiAutoGeneratorPage::requirementsTab);
  EXPECT_EQ(page->loadClass(), "Class_8");
  EXPECT_TRUE(page->requirementRows().isEmpty());
  // The class of the load tab has its own box. Choosing there must bring up the stored row of
  // Class_9, where Class_8 had none.
  ASSERT_TRUE(page->loadClassBox()->choose("Class_9"));
  ASSERT_EQ(page->requirementRows().size(), 1);
  AppLocale::setHindi(false);
  EXPECT_EQ(child<QLabel>(page->requirementRows()[0], "generatorRequirementCount")->text(), "5 periods/week");

  child<AppButton>(page, "generatorAddRequirement")->button()->click();
  AppDialog* d = dialog("addRequirement");
  ASSERT_TRUE(d);
  auto* slider = d->findChild<QSlider*>("addRequirementPeriods");
  // A new requirement starts at 4 periods a week and can be set from 1 to 12. The value is moved
  // to 7 so that the check below cannot pass on the starting value.
  EXPECT_EQ(slider->value(), 4);
  EXPECT_EQ(slider->minimum(), 1);
  EXPECT_EQ(slider->maximum(), 12);
  slider->setValue(7);
  EXPECT_EQ(d->findChild<QLabel*>("addRequirementPeriodsValue")->text(), "7");
  answer(d, "addRequirementSubject", " Science ");
  // Loads are kept per class, with the class name as the provider's key. The new subject goes
  // after the stored one, and Class_8 must stay empty.
  EXPECT_EQ(container->read(subjectRequirementsProvider, QString("Class_9")).state(),
            (QList<SubjectRequirement>{{"Hindi", 5}, {"Science", 7}}));
  EXPECT_TRUE(container->read(subjectRequirementsProvider, QString("Class_8")).state().isEmpty());
  ASSERT_EQ(page->requirementRows().size(), 2);

  child<IconButton>(page->requirementRows()[0], "generatorRemoveRequirement")->click();
  EXPECT_EQ(container->read(subjectRequirementsProvider, QString("Class_9")).state(),
            (QList<SubjectRequirement>{{"Science", 7}}));
}

TEST_F(GeneratorPageTest, ApprovedLeavesAreShownAsACountOnly) {
  AiAutoGeneratorPage* page = open();
  EXPECT_FALSE(page->leaveNote()->hasMessage());
  AppLocale::setHindi(false);
  const kit::LocalDateTime day(2026, 3, 10);
  // The leaves are set while the page is open, so the note has to appear by following the
  // provider. It gives the number, 2 here, and must not name the staff, as the last check shows
  // for one of them.
  container->read(approvedLeavesProvider)
      .setState({StaffLeave{"Asha", day, day, "", LeaveStatus::approved},
                 StaffLeave{"Bina", day, day, "", LeaveStatus::approved}});
  drainEvents();
  ASSERT_TRUE(page->leaveNote()->hasMessage());
  EXPECT_EQ(page->leaveNote()->text(),
            "2 approved staff leave(s) on file — those teachers will be skipped on their leave days.");
  EXPECT_FALSE(page->leaveNote()->text().contains("Asha"));
}

TEST_F(GeneratorPageTest, AFailedRosterWriteIsShownInRed) {
  AiAutoGeneratorPage* page = open();
  // Adding a teacher writes at once, with no separate save step, so a store closed beforehand
  // makes the failure show as soon as the dialog is confirmed.
  kit::BoxStore::instance().closeAll();
  AppLocale::setHindi(false);
  child<IconButton>(page, "generatorAddTeacher")->click();
  answer(dialog("addTeacher"), "addTeacherName", "Ravi");
  EXPECT_TRUE(snackText().startsWith("Could not save: ")) << snackText().toStdString();
  EXPECT_EQ(snackColour(), AppColors::danger);
}

TEST_F(GeneratorPageTest, AStudentSessionChangesNothing) {
  storeLoad("Class_8", R"([{"subject":"Art","periodsPerWeek":6}])");
  store(TeacherRosterNotifier::_key("school_001"), R"([{"staffId":"","name":"A","subjects":["Art"]}])");
  AiAutoGeneratorPage* page = open(UserRole::student);
  // The snapshot is taken after opening, so anything written by then is not held against the
  // session. A load and a teacher are stored first, so that each remove button exists and has
  // something it could delete.
  const QVariantMap before = settings().toMap();
  AppLocale::setHindi(false);
  child<IconButton>(page, "generatorAddTeacher")->click();
  answer(dialog("addTeacher"), "addTeacherName", "Ravi");
  EXPECT_EQ(snackText(), "Only staff can change the timetable.");
  ASSERT_EQ(page->teacherCards().size(), 1);
  child<IconButton>(page->teacherCards()[0], "generatorRemoveTeacher")->click();
  showTab(page, AiAutoGeneratorPage::requirementsTab);
  ASSERT_EQ(page->requirementRows().size(), 1);
  child<IconButton>(page->requirementRows()[0], "generatorRemoveRequirement")->click();
  // A student may still generate, since that stays on the page; it is applying that is refused,
  // and the result is kept. The message is the same as the one shown earlier, so the comparison of
  // the whole settings map is the stronger proof that nothing was written.
  page->generateButton()->click();
  drainEvents();
  ASSERT_TRUE(page->applyButton());
  page->applyButton()->click();
  drainEvents();
  EXPECT_EQ(snackText(), "Only staff can change the timetable.");
  EXPECT_EQ(settings().toMap(), before);
  EXPECT_TRUE(page->result().has_value());
  EXPECT_EQ(container->read(teacherRosterProvider).state().size(), 1);
}

}  // namespace
