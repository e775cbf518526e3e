// Face enrolment: which student is preselected, the count line and the button as samples are stored,
// a cancelled camera, the refusal without a model, the working school, and the online-matching switch.
#include "features/face_recognition/presentation/face_enrollment_page.h"

#include "core/people/student_firestore_service.h"
#include "core/school_context/domain/school.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/select_box.h"

#include "face_screens_device.h"

#include <gtest/gtest.h>

namespace {

using namespace face_test;

class FaceEnrollmentPageTest : public FaceScreensDevice {
 protected:
  // Returns null when the route gives no such page. The wait for a selected student is not
  // asserted, so a page may come back without one.
  FaceEnrollmentPage* open(std::optional<QString> studentId = std::nullopt) {
    // Through the route, as the principal's dashboard and face attendance open it.
    page = route<FaceEnrollmentPage>(studentId ? "/face_enrollment?studentId=" + *studentId
                                               : "/face_enrollment");
    if (!page) return nullptr;
    spinUntil([&] { return page->selectedStudent().has_value(); });
    return page;
  }

  // One sample taken with `photo` (none: the camera page left without one).
  void capture(const std::optional<QByteArray>& photo = patternPhoto()) {
    // Starts the capture directly instead of through the button, then answers the camera. On a
    // timeout the ASSERT leaves just this helper, not the calling test. Draining events afterwards
    // gives queued updates a chance to run before the caller looks at the page.
    page->_capture();
    answerCamera(photo);
    ASSERT_TRUE(spinUntil([&] { return !page->isCapturing(); }, 10000));
    drainEvents(10);
  }

  QString buttonLabel() const { return page->captureButton()->button()->label(); }
  bool buttonEnabled() const { return page->captureButton()->button()->hasAction(); }

  // Becomes null by itself when the page is destroyed, which matters as some tests open several
  // pages in turn.
  QPointer<FaceEnrollmentPage> page;
};

TEST_F(FaceEnrollmentPageTest, TheRoutesStudentIsPreselectedAndAnUnknownOneGivesTheFirst) {
  // Taken from the service, so the expected default follows its order instead of a fixed id.
  const QString first = await(read(studentFirestoreServiceProvider).fetchStudents("s1")).first().id;
  for (const auto& [wanted, expected] : std::vector<std::pair<std::optional<QString>, QString>>{
           {QString("c02"), "c02"}, {QString("nobody"), first}, {std::nullopt, first}}) {
    SCOPED_TRACE(wanted.value_or("none").toStdString());
    open(wanted);
    ASSERT_TRUE(page->selectedStudent());
    EXPECT_EQ(page->selectedStudent()->id, expected);
    EXPECT_EQ(page->studentPicker()->value(), expected);
    EXPECT_EQ(page->countText(), "0 / 5 samples");
    EXPECT_EQ(buttonLabel(), "Capture Face Sample");
  }
}

TEST_F(FaceEnrollmentPageTest, SamplesCountUpToFiveAndThenTheButtonStops) {
  // One row for each of the five captures below.
  giveEmbedder({row(1), row(0.9f, 0.1f), row(0.8f, 0.2f), row(0.7f, 0.3f), row(0.6f, 0.4f)});
  open(QString("c01"));
  capture();
  // The Hindi message says that the face has been saved.
  EXPECT_EQ(snackText(page), "चेहरा सेव हो गया");
  // The count is waited for, since it may follow the end of the capture by a moment.
  ASSERT_TRUE(spinUntil([&] { return page->countText() == "1 / 5 samples"; }));
  EXPECT_EQ(buttonLabel(), "Add Another Sample");
  EXPECT_EQ(FaceEnrollmentService::embeddingsOf(*await(enrollment().getProfile("s1", "c01"))).size(), 1u);

  for (int i = 0; i < 4; ++i) capture();
  ASSERT_TRUE(spinUntil([&] { return page->countText() == "5 / 5 samples"; }));
  // At five the label is the same as at zero samples, so the missing action is what tells a full
  // profile from an empty one.
  EXPECT_EQ(buttonLabel(), "Capture Face Sample");
  EXPECT_FALSE(buttonEnabled());
}

TEST_F(FaceEnrollmentPageTest, PhotoAddressesFillTheirTilesAndTheRestStayEmpty) {
  HttpTestServer photos([](const HttpRequestRecord& r) {
    HttpReply reply;
    reply.contentType = "image/png";
    reply.body = r.path == "/missing.png"
                     ? QByteArray()
                     : encodedPhoto(paintedImage(40, 40, [](int x, int) { return qRgb(200, x * 6, 90); }));
    if (r.path == "/missing.png") reply.status = 404;
    return reply;
  });
  storeProfile("c01",
               {{"embeddingRefs", cloud::Array{embeddingRefText(row(1))}},
                {"imageUrls", cloud::Array{photos.baseUrl() + "/a.png", photos.baseUrl() + "/missing.png",
                                           photos.baseUrl() + "/b.png"}}});
  open(QString("c01"));
  ASSERT_TRUE(spinUntil([&] { return page->findChildren<QWidget*>("faceSampleTile:photo").size() == 2; }));
  // More events are run before counting again, so that a third tile filled late, such as for the
  // 404 reply, would be noticed. With five tiles in all, two photos leave three empty.
  drainEvents(10);
  EXPECT_EQ(page->findChildren<QWidget*>("faceSampleTile:photo").size(), 2);
  EXPECT_EQ(page->findChildren<QWidget*>("faceSampleTile").size(), 3);
  // The count follows the one stored embedding, not the three photo addresses.
  EXPECT_EQ(page->countText(), "1 / 5 samples");
  EXPECT_EQ(buttonLabel(), "Add Another Sample");
}

TEST_F(FaceEnrollmentPageTest, ACancelledCameraStoresNothingAndNoModelIsRefusedAfterError) {
  open(QString("c01"));
  capture(std::nullopt);
  EXPECT_EQ(snackText(page), "No photo captured.");
  EXPECT_FALSE(await(enrollment().getProfile("s1", "c01")).has_value());

  capture();  // no embedding model on this machine
  EXPECT_EQ(snackText(page), QStringLiteral("Error: ") + FaceEnrollmentService::kNoModel);
  EXPECT_FALSE(await(enrollment().getProfile("s1", "c01")).has_value());
  // The button keeps its action after the refusal, so a capture can be tried again.
  EXPECT_TRUE(buttonEnabled());
}

TEST_F(FaceEnrollmentPageTest, AnNgoAdministratorEnrolsInTheChosenSchool) {
  addClassStudent("d01", "Meera Pandey", "01", "Class_8", "s2");
  signIn(UserRole::ngoAdmin, "");
  await(read(selectedSchoolProvider).select(School::fromFirestore("s2", {{"name", "Second School"}})));
  ASSERT_EQ(read(effectiveSchoolIdProvider), std::optional<QString>("s2"));
  giveEmbedder({row(1)});
  // No student is named here, so d01 being preselected shows that the page lists the students of
  // the chosen school s2.
  open();
  ASSERT_TRUE(page->selectedStudent());
  EXPECT_EQ(page->selectedStudent()->id, "d01");
  capture();
  EXPECT_TRUE(await(enrollment().getProfile("s2", "d01")).has_value());
  EXPECT_FALSE(await(enrollment().getProfile("s1", "d01")).has_value());
}

TEST_F(FaceEnrollmentPageTest, OnlyPrincipalsAndTeacherAdministratorsSeeTheOnlineSwitch) {
  // The principal comes last because the checks after the loop use the page that this case leaves
  // open.
  for (const auto& [role, shown] :
       std::vector<std::pair<UserRole, bool>>{{UserRole::teacher, false}, {UserRole::principal, true}}) {
    signIn(role);
    open(shown ? std::optional<QString>("c01") : std::nullopt);  // another location: a page of its own
    EXPECT_EQ(page->onlineSwitch() != nullptr, shown);
  }
  ASSERT_TRUE(page->onlineSwitch());
  EXPECT_FALSE(page->onlineSwitch()->isChecked());
  EXPECT_FALSE(FaceMatchService::onlineMatchingEnabled("s1"));
  // The click has to change the setting that the match service reports for the school, not just
  // the look of the switch.
  page->onlineSwitch()->click();
  EXPECT_TRUE(FaceMatchService::onlineMatchingEnabled("s1"));
}

}  // namespace
