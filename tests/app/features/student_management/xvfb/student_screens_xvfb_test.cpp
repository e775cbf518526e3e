// Pictures of the student list (grouped, empty, the error view, a student waiting in the sync queue), the
// student form and the ID card page
// in both languages at 1280x720 and on the smart board's 1920x1080, for a person to look at (set
// LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../student_screens_fixture.h"

#include "core/offline/repositories/student_offline_repository.h"
#include "plugins/study_pdf_viewer/qt_pdf_page_view.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/text_field.h"

#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <poppler-qt6.h>

using namespace student_screens_test;

namespace {

class StudentScreensPictures : public StudentScreensTest {
 protected:
  void SetUp() override {
    StudentScreensTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  std::unique_ptr<engine::StudyPdfViewer> makePdfViewer() override {
    return std::make_unique<plugins::QtStudyPdfViewer>();
  }
  void picture(const QString& name, const ScreenShot& shot) {
    drainEvents(10);
    QWidget* shown = routed.window();
    ASSERT_TRUE(shown);
    EXPECT_EQ(settledCutTexts(shown), QStringList()) << name.toStdString();
    EXPECT_FALSE(savePicture(*shown, "students/" + name + "_" + shot.suffix()).isEmpty());
  }
  void addClassmates() {
    const char* names[] = {"Priya Sharma", "Rohan Verma", "आरव कुमार", "Sneha Yadav", "Kabir Singh"};
    const char* classes[] = {"Class_10", "Class_2", "Class_9", "Class_2", "Class_10"};
    for (int i = 0; i < 5; ++i) {
      addStudent(QString("st%1").arg(i),
                 {{"name", names[i]},
                  {"className", classes[i]},
                  {"rollNumber", QString::number(i + 1)},
                  {"studentIdCode", QString("GSS2026%1000%2").arg(i % 2 ? "02" : "10").arg(i + 1)},
                  {"status", i == 1 ? "pending" : "approved"}});
    }
  }
};

StudentProfile cardStudent() {
  StudentProfile s;
  s.id = "st0";
  s.name = "Priya Sharma";
  s.studentIdCode = "GSS2026100001";
  s.className = "Class_10";
  s.rollNumber = "1";
  s.parentName = "Ramesh Sharma";
  s.parentMobile = "9876543210";
  s.bloodGroup = "B+";
  s.dateOfBirth = "05-03-2010";
  s.address = "Ward 4, Near Shiv Mandir";
  return s;
}

}  // namespace

TEST_F(StudentScreensPictures, ListFormAndCard) {
  signIn("principal");
  addSchool({{"schoolPhone", "01572-250000"}, {"website", "gssrampur.edu.in"}, {"tehsil", "Fatehpur"}});
  forEachScreenShot([&](const ScreenShot& shot) {
    ASSERT_TRUE(openList(shot.windowSize()));
    picture("list_empty", shot);
    StudentManagementPage* page = openList(shot.windowSize());
    container->read(studentsProvider, kSchool)
        .setState(kit::AsyncValue<QList<StudentProfile>>::error("permission-denied: waiting for claims"));
    picture("list_error", shot);
    routed.close();
    (void)page;
  });
  addClassmates();
  forEachScreenShot([&](const ScreenShot& shot) {
    ASSERT_TRUE(openList(shot.windowSize()));
    spinUntil([this] {
      return !qobject_cast<StudentManagementPage*>(routed.router()->currentPage())
                  ->shownStudentIds()
                  .isEmpty();
    });
    picture("list_grouped", shot);
    // Typing shows the tiles there are; clearing lays every kept tile out again.
    auto* list = qobject_cast<StudentManagementPage*>(routed.router()->currentPage());
    list->searchField()->setText("S");
    picture("list_search", shot);
    list->searchField()->setText("");
    picture("list_search_cleared", shot);
    ASSERT_TRUE(openForm(std::nullopt, shot.windowSize()));
    picture("form_add", shot);
    StudentFormPage* form = openForm(cardStudent(), shot.windowSize());
    ASSERT_TRUE(form);
    form->parentMobileField()->setText("98765");
    form->saveButton()->click();
    drainEvents();
    // The refused mobile stands at the bottom of the form.
    if (auto* column = form->findChild<QScrollArea*>("studentForm"))
      column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
    picture("form_edit_invalid", shot);
    StudentIdCardPage* card = openCard(cardStudent(), shot.windowSize());
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->previewView());
    spinUntil([card] { return card->previewView()->pageCount() == 1; }, 20000);
    picture("id_card", shot);
    if (shot.suffix() == "en") {
      // The whole sheet as printed, at 200 dpi.
      std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(card->previewBytes());
      ASSERT_TRUE(doc);
      EXPECT_FALSE(
          savePicture(QPixmap::fromImage(doc->page(0)->renderToImage(200, 200)), "students/id_card_sheet")
              .isEmpty());
    }
  });
}

TEST_F(StudentScreensPictures, QueuedStudentInTheList) {
  signIn("principal");
  addSchool();
  addClassmates();
  // A student saved here that the cloud does not hold yet, in a class with others and pending approval.
  StudentProfile queued = cardStudent();
  queued.id = "local1";
  queued.name = "अनन्या गुप्ता";
  queued.studentIdCode = "STU-1781000000000";
  queued.className = "Class_2";
  queued.rollNumber = "9";
  queued.status = UserAccountStatus::pending;
  queued.schoolId = kSchool;
  await(container->read(studentOfflineRepositoryProvider).localDao().upsert(queued));
  forEachScreenShot([&](const ScreenShot& shot) {
    StudentManagementPage* page = openList(shot.windowSize());
    ASSERT_TRUE(page);
    spinUntil([page] { return page->isQueued("local1"); });
    ASSERT_TRUE(page->isQueued("local1"));
    picture("list_queued", shot);
  });
}
