// The slot sheet: what a new or an edited slot opens with, the teacher box, and what "Add" hands out.
#include "core/l10n/app_locale.h"
#include "core/theme/app_fonts.h"
#include "features/timetable/presentation/pages/timetable_builder/add_slot_sheet.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/text_field.h"

#include "support/test_util.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>

#include <memory>

namespace {

using namespace lumora::test;

// Each test gets its own 1280x720 window and opens its sheets in it, with the texts in English
// unless the test changes the language. The language is set through static calls and outlives the
// fixture, so it has to be put back after each test.
class AddSlotSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
    m_window = showInWindow(new QWidget, 1280, 720);
  }
  void TearDown() override {
    // The window goes first and the events are drained after it, so whatever its destruction
    // posted is handled before the language switches back to Hindi.
    m_window.reset();
    drainEvents();
    AppLocale::setHindi(true);
  }
  AddSlotSheet* openSheet(SlotType type, std::optional<SlotDraft> initial = std::nullopt) {
    // Passing no draft opens the sheet for a new slot, and passing one opens it for editing. The
    // events are drained before the sheet is handed to the test, so work queued while opening it
    // is done by then.
    AddSlotSheet* sheet = showAddSlotSheet(m_window.get(), type, std::move(initial));
    drainEvents();
    return sheet;
  }
  // What the sheet hands out on its button, or none when it stays open.
  static std::optional<SlotDraft> press(AddSlotSheet* sheet) {
    std::optional<SlotDraft> handed;
    // The signal is delivered within submit(), on the same thread, so the draft is already filled
    // when that call returns. The lambda holds a reference to a local variable, so the connection
    // must be cut before returning: a test presses the same sheet several times, and a later
    // signal would write to a variable that is gone.
    const QMetaObject::Connection watch = QObject::connect(
        sheet, &AddSlotSheet::submitted, sheet, [&handed](const SlotDraft& slot) { handed = slot; });
    sheet->submit();
    QObject::disconnect(watch);
    return handed;
  }

 private:
  std::unique_ptr<QWidget> m_window;
};

TEST_F(AddSlotSheetTest, ANewLessonNeedsASubject) {
  AddSlotSheet* sheet = openSheet(SlotType::normal);
  EXPECT_EQ(sheet->titleText()->text(), "Add Period");
  EXPECT_EQ(sheet->labelField()->labelText()->text(), "Subject");
  EXPECT_EQ(sheet->labelField()->text(), "");
  EXPECT_EQ(sheet->duration(), 30);
  EXPECT_EQ(sheet->durationChips().size(), 17);
  // The chips are picked by position: index 5 is 30 minutes and index 8, clicked further down, is
  // 45. A change to the list of durations moves these indexes.
  EXPECT_TRUE(sheet->durationChips()[5]->isSelected());  // 30
  EXPECT_TRUE(sheet->aiTeacherBox()->isChecked());
  EXPECT_FALSE(sheet->showsTeacherField());
  // A refused press leaves the sheet open, which is why the same sheet can be pressed again with
  // blanks and then with a real label.
  EXPECT_EQ(press(sheet), std::nullopt);
  sheet->labelField()->setText("   ");
  EXPECT_EQ(press(sheet), std::nullopt) << "a label of blanks counts as empty";
  EXPECT_TRUE(sheet->isVisible());

  sheet->labelField()->setText(" Science ");
  sheet->durationChips()[8]->click();  // 45
  sheet->roomField()->setText(" Lab 2 ");
  // The label and the room come out trimmed. The expected draft names no teacher, so the
  // comparison also proves that a period left to the AI teacher carries the default, empty
  // teacher.
  EXPECT_EQ(
      press(sheet),
      (SlotDraft{.type = SlotType::normal, .label = "Science", .durationMinutes = 45, .room = "Lab 2"}));
}

TEST_F(AddSlotSheetTest, ANewLunchHasItsLabelInTheLanguageShownAndNoTeacher) {
  // The language must be set before the sheet opens, since the label field starts with the word
  // for lunch in the language of that moment.
  AppLocale::setHindi(true);
  AddSlotSheet* sheet = openSheet(SlotType::lunch);
  EXPECT_EQ(sheet->titleText()->text(), "जोड़ें लंच");
  EXPECT_EQ(sheet->labelField()->text(), "लंच");
  EXPECT_EQ(sheet->labelField()->labelText()->text(), "नाम");
  EXPECT_EQ(sheet->duration(), 30);
  // A null pointer here means the sheet has no such control for a lunch, so callers must check
  // before using these accessors.
  EXPECT_EQ(sheet->aiTeacherBox(), nullptr);
  EXPECT_EQ(sheet->teacherField(), nullptr);
  EXPECT_EQ(sheet->roomField(), nullptr);
  EXPECT_EQ(press(sheet), (SlotDraft{.type = SlotType::lunch, .label = "लंच", .durationMinutes = 30}));
}

TEST_F(AddSlotSheetTest, EditingAPeriodOfANamedTeacher) {
  const SlotDraft maths{.type = SlotType::normal,
                        .label = "Maths",
                        .durationMinutes = 40,
                        .teacher = "Mr. Das",
                        .room = "Room 4"};
  struct Case {
    const char* name;
    bool tick;             // tick the AI box
    const char* teacher;   // typed after unticking, or null to keep
    const char* expected;  // the teacher handed out
  };
  // An empty teacher stands for the AI teacher. Row one hands out "Mr. Das" untouched; row two
  // ticks the box, which wins over the name given at opening; row three types two blanks, which
  // trim to nothing and give the AI teacher although the box stays clear.
  const Case cases[] = {
      {"kept", false, nullptr, "Mr. Das"},
      {"ticked: the AI teacher", true, nullptr, ""},
      {"emptied: the AI teacher", false, "  ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddSlotSheet* sheet = openSheet(SlotType::normal, maths);
    EXPECT_EQ(sheet->titleText()->text(), "Edit Period");
    EXPECT_EQ(sheet->submitButton()->label(), "Save");
    EXPECT_FALSE(sheet->aiTeacherBox()->isChecked());
    EXPECT_TRUE(sheet->showsTeacherField());
    EXPECT_EQ(sheet->teacherField()->text(), "Mr. Das");
    EXPECT_EQ(sheet->duration(), 40);
    if (c.tick) {
      QTest::mouseClick(sheet->aiTeacherText(), Qt::LeftButton);  // the box's text ticks it too
      EXPECT_TRUE(sheet->aiTeacherBox()->isChecked());
      EXPECT_FALSE(sheet->showsTeacherField());
    }
    if (c.teacher) sheet->teacherField()->setText(c.teacher);
    const std::optional<SlotDraft> out = press(sheet);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->teacher, c.expected);
    EXPECT_EQ(out->room, "Room 4");
    EXPECT_EQ(out->label, "Maths");
  }
}

TEST_F(AddSlotSheetTest, AnEditedBreakKeepsItsLabelAndCarriesNoTeacherOrRoom) {
  // The draft comes in with teacher "x" and room "y", and the expected one has neither: the kind
  // of slot decides which fields are handed out, whatever the draft held.
  AddSlotSheet* sheet = openSheet(SlotType::breakShort, SlotDraft{.type = SlotType::breakShort,
                                                                  .label = "Short break",
                                                                  .durationMinutes = 15,
                                                                  .teacher = "x",
                                                                  .room = "y"});
  EXPECT_EQ(sheet->labelField()->text(), "Short break");
  EXPECT_EQ(sheet->teacherField(), nullptr);
  EXPECT_EQ(press(sheet),
            (SlotDraft{.type = SlotType::breakShort, .label = "Short break", .durationMinutes = 15}));
}

// The school's teachers stand under the teacher field once the AI box is cleared; a tap puts the name
// in the field, which can still be typed over.
TEST_F(AddSlotSheetTest, TheSchoolsTeachersAreOfferedOnceTheAiBoxIsCleared) {
  AddSlotSheet* sheet = openSheet(SlotType::normal);
  sheet->labelField()->setText("Maths");
  // Names are trimmed, blanks dropped and repeats removed, keeping the order of first appearance.
  // Of these four entries the second is blank and the last trims to "Mrs. Rao" again, so two chips
  // remain.
  sheet->setTeachers({"Mrs. Rao", "  ", "Mr. Iyer", " Mrs. Rao "});
  QStringList offered;
  for (ChoiceChip* chip : sheet->teacherChips()) offered << chip->label();
  EXPECT_EQ(offered, (QStringList{"Mrs. Rao", "Mr. Iyer"}));
  EXPECT_FALSE(sheet->showsTeacherChoice()) << "the AI teacher takes a new period";

  sheet->aiTeacherBox()->setChecked(false);
  EXPECT_TRUE(sheet->showsTeacherField());
  EXPECT_TRUE(sheet->showsTeacherChoice());
  // Chip 1 is "Mr. Iyer". The tap has to fill the field as well as mark the chip, and it must
  // leave the other chip unmarked.
  QTest::mouseClick(sheet->teacherChips()[1], Qt::LeftButton);
  EXPECT_EQ(sheet->teacherField()->text(), "Mr. Iyer");
  EXPECT_TRUE(sheet->teacherChips()[1]->isSelected());
  EXPECT_FALSE(sheet->teacherChips()[0]->isSelected());
  const std::optional<SlotDraft> slot = press(sheet);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->teacher, "Mr. Iyer");

  // A kind without a teacher offers none.
  AddSlotSheet* lunch = openSheet(SlotType::lunch);
  // Names may be given to a lunch sheet too; they make no chips there, so the caller need not
  // check the kind first.
  lunch->setTeachers({"Mrs. Rao"});
  EXPECT_TRUE(lunch->teacherChips().isEmpty());
  EXPECT_FALSE(lunch->showsTeacherChoice());
}

}  // namespace
