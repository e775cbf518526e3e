// Face attendance: which scans mark a student, what the panel and the messages say, and the group
// dialog's choices, driven through the real matching chain (scripted models and online answers) and
// the camera page's photo-file path.
#include "features/face_recognition/presentation/face_attendance_page.h"

#include "core/attendance/attendance_notifier.h"
#include "core/school_context/domain/school.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"

#include "face_screens_device.h"
#include "support/open_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>

namespace {

using namespace face_test;

// Text form of a stored face sample made from row(first). `first` sets how near the sample is to
// the row(1) a test's embedder gives: 0.58 is still too far for a match, as the first case below
// shows.
QString sampleRef(float first) {
  return embeddingRefText(row(first));
}

class FaceAttendancePageTest : public FaceScreensDevice {
 protected:
  FaceAttendancePage* open() {
    // A recognised student is checked against the class roster, so it has to be loaded before a
    // scan can mark anyone. EXPECT and not ASSERT, because the function returns a value.
    EXPECT_TRUE(rosterLoaded());
    page = route<FaceAttendancePage>("/face_attendance");
    return page;
  }

  // One single scan answered with a photo (none: the camera page left without one).
  void scan(const std::optional<QByteArray>& photo = patternPhoto()) {
    // Starts the scan, plays the user on the camera page and waits for the matching chain to end.
    // A failed ASSERT in here leaves only this helper, not the test that called it.
    page->_scanFace();
    answerCamera(photo);
    ASSERT_TRUE(spinUntil([&] { return !page->isScanning(); }, 10000));
    drainEvents();
  }

  // Empty when the student has no mark at all, which differs from being absent.
  std::optional<AttendanceStatus> mark(const QString& id) { return attendance().state().statusOf(id); }

  QPointer<FaceAttendancePage> page;
};

TEST_F(FaceAttendancePageTest, OnlyAMatchThatPassesItsOwnBarMarksARosterStudent) {
  AppLocale::setHindi(false);
  useKey();
  optIn();
  storeProfile("c01", {{"embeddingRefs", cloud::Array{sampleRef(0.58f)}}});
  storeProfile("c09", {{"embeddingRefs", cloud::Array{sampleRef(0.1f)}}});
  open();
  ASSERT_TRUE(page);
  // Starting from absent, a present mark can only come from a scan, and a refused scan must leave
  // absent in place.
  attendance().markStudent("c01", AttendanceStatus::absent);

  const char* notRecognised = "Face not recognized. Enroll student first.";
  const struct {
    const char* name;
    bool embedder;  // the embedder gives the 0.58 sample its score
    QString answer;
    AttendanceStatus c01;
    QString message;
  } cases[] = {
      {"embedding below its threshold", true, R"({"studentId":null})", AttendanceStatus::absent,
       notRecognised},
      {"online below 0.5", false, R"({"studentId":"c01","studentName":"Aarav Sharma","confidence":0.49})",
       AttendanceStatus::absent, notRecognised},
      {"another class's student", false, R"({"studentId":"c09","studentName":"Kabir Khan","confidence":0.9})",
       AttendanceStatus::absent, "Not in this class: Kabir Khan"},
      {"online at 0.55", false, R"({"studentId":"c01","studentName":"Aarav Sharma","confidence":0.559})",
       AttendanceStatus::present, "Marked present: Aarav Sharma"},
  };
  // Marks carry over from round to round, so the one case that marks c01 present stands last;
  // before it, c01 has to be absent each time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.embedder) giveEmbedder({row(1)});
    modelSays(c.answer);
    scan();
    EXPECT_EQ(snackText(page), c.message);
    EXPECT_EQ(mark("c01"), c.c01);
    EXPECT_FALSE(mark("c09").has_value());
  }
  // The confidence 0.559 is cut to 55 %, not rounded to 56.
  EXPECT_EQ(page->lastResultText(), "✅ Aarav Sharma (55%)");
}

TEST_F(FaceAttendancePageTest, ANoPhotoScanSaysSoAndTheButtonsShowTheScan) {
  open();
  ASSERT_TRUE(page);
  // The scan now waits on the camera page, so the busy state of the button can be looked at before
  // an answer is given.
  page->_scanFace();
  ASSERT_TRUE(cameraPage());
  EXPECT_TRUE(page->isScanning());
  EXPECT_EQ(page->scanButton()->label(), "Scanning...");
  EXPECT_TRUE(page->scanButton()->isLoading());
  answerCamera(std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return !page->isScanning(); }));
  EXPECT_EQ(snackText(page), "No photo captured.");
  EXPECT_EQ(page->scanButton()->label(), "Scan Face");
  EXPECT_TRUE(page->lastResultText().isEmpty());
  // Without a photo there is nothing to match, so the online model must not be asked.
  EXPECT_TRUE(model.requests().isEmpty());
}

TEST_F(FaceAttendancePageTest, AnNgoAdministratorRecognisesInTheChosenSchool) {
  AppLocale::setHindi(false);
  addClassStudent("d01", "Meera Pandey", "01", "Class_8", "s2");
  signIn(UserRole::ngoAdmin, "");
  // The school has to be chosen before the page opens, since the roster and the marks are those of
  // the selected school.
  await(read(selectedSchoolProvider).select(School::fromFirestore("s2", {{"name", "Second School"}})));
  useKey();
  // The setting that allows online matching carries the school's id in its key, here s2.
  settings().put(QStringLiteral("face_online_matching_s2"), true);
  await(db().doc("schools/s2/face_profiles/d01")
            .set(cloud::Map{{"embeddingRefs", cloud::Array{sampleRef(1)}}}));
  modelSays(R"({"studentId":"d01","studentName":"Meera Pandey","confidence":0.8})");
  open();
  ASSERT_TRUE(page);
  // Checks that attendance has moved to s2 before a mark is made; otherwise the rest would say
  // nothing about the chosen school.
  ASSERT_EQ(attendance().schoolId(), "s2");
  attendance().markStudent("d01", AttendanceStatus::absent);
  scan();
  EXPECT_EQ(snackText(page), "Marked present: Meera Pandey");
  EXPECT_EQ(mark("d01"), AttendanceStatus::present);
}

class FaceGroupTest : public FaceAttendancePageTest {
 protected:
  // The page is opened last, after the key, the consent, the profile and the scripted answer are
  // in place.
  void SetUp() override {
    FaceAttendancePageTest::SetUp();
    useKey();
    optIn();
    storeProfile("c01", {{"embeddingRefs", cloud::Array{sampleRef(1)}}});
    // c09 is of another class: the dialog leaves them out.
    modelSays(R"([{"studentId":"c01","confidence":0.91},{"studentId":"c09","confidence":0.9},)"
              R"({"studentId":"c02","confidence":0.8}])");
    open();
  }

  // A group scan answered with a photo, up to its dialog.
  AppDialog* groupDialog() {
    page->_groupScan();
    answerCamera(patternPhoto());
    AppDialog* dialog = nullptr;
    // The lambda keeps the dialog it found. On a timeout the result stays null, so callers assert
    // it.
    spinUntil([&] { return (dialog = openDialog("faceGroup")) != nullptr; }, 10000);
    return dialog;
  }
  void finishWith(AppDialog* dialog, int answer) {
    // Button 1 applies the choice and button 0 cancels. The page counts as group scanning while
    // its dialog is open, so the end of that state tells that the answer has been dealt with.
    dialog->button(answer)->click();
    ASSERT_TRUE(spinUntil([&] { return !page->isGroupScanning(); }));
    drainEvents();
  }
  // Flips the box, whichever way it stands: the student rows start ticked and are cleared by this,
  // while "faceGroupOthersAbsent" starts clear and is ticked by it.
  static void untick(AppDialog* dialog, const QString& name) {
    auto* box = dialog->findChild<QCheckBox*>(name);
    ASSERT_TRUE(box);
    box->setChecked(!box->isChecked());
  }
};

TEST_F(FaceGroupTest, TheDialogListsRosterStudentsAndAppliesTheChoice) {
  AppLocale::setHindi(false);
  // Late and absent both differ from present, so a mark that was changed can be told from one that
  // was left alone.
  attendance().markStudent("c02", AttendanceStatus::late);
  attendance().markStudent("c01", AttendanceStatus::absent);
  AppDialog* dialog = groupDialog();
  ASSERT_TRUE(dialog);
  // The answer names three students, but c09 is not on the roster, which leaves two.
  EXPECT_EQ(dialog->titleText()->text(), "Recognised 2");
  EXPECT_TRUE(dialog->findChild<QCheckBox*>("faceGroupRow:c01"));
  EXPECT_TRUE(dialog->findChild<QCheckBox*>("faceGroupRow:c02"));
  EXPECT_FALSE(dialog->findChild<QCheckBox*>("faceGroupRow:c09"));
  EXPECT_TRUE(page->isGroupScanning());

  // Unticking c02 leaves their mark as it was.
  untick(dialog, "faceGroupRow:c02");
  finishWith(dialog, 1);
  EXPECT_EQ(mark("c01"), AttendanceStatus::present);
  EXPECT_EQ(mark("c02"), AttendanceStatus::late);
  EXPECT_EQ(mark("c03"), AttendanceStatus::present);
  // Only the ticked row c01 is counted; c03 is present without having been in the dialog.
  EXPECT_EQ(snackText(page), "1 marked present");

  // With everyone else absent, an unticked row is marked absent with the rest of the roster.
  dialog = groupDialog();
  // A new dialog starts with its rows ticked again, whatever was chosen in the last one, while the
  // marks carry over: c02 is still late here and becomes absent.
  ASSERT_TRUE(dialog);
  untick(dialog, "faceGroupRow:c02");
  untick(dialog, "faceGroupOthersAbsent");
  finishWith(dialog, 1);
  EXPECT_EQ(mark("c01"), AttendanceStatus::present);
  EXPECT_EQ(mark("c02"), AttendanceStatus::absent);
  EXPECT_EQ(mark("c03"), AttendanceStatus::absent);
  EXPECT_FALSE(mark("c09").has_value());

  // Every row unticked: the whole roster absent, none present.
  dialog = groupDialog();
  ASSERT_TRUE(dialog);
  untick(dialog, "faceGroupRow:c01");
  untick(dialog, "faceGroupRow:c02");
  untick(dialog, "faceGroupOthersAbsent");
  finishWith(dialog, 1);
  for (const char* id : {"c01", "c02", "c03"}) EXPECT_EQ(mark(id), AttendanceStatus::absent) << id;
  EXPECT_EQ(snackText(page), "0 marked present");
}

TEST_F(FaceGroupTest, CancellingChangesNothingAndACancelledCameraSaysNothing) {
  const DailyAttendanceState before = attendance().state();
  AppDialog* dialog = groupDialog();
  ASSERT_TRUE(dialog);
  // Had the dialog been applied, this choice would have marked the others absent, so an unchanged
  // state shows that cancelling really drops it.
  untick(dialog, "faceGroupOthersAbsent");
  finishWith(dialog, 0);
  EXPECT_EQ(attendance().state(), before);

  const int asked = static_cast<int>(model.requests().size());
  // Compared by pointer afterwards: the same bar, or still none, means that no new message was
  // shown.
  AppSnackBar* shown = AppSnackBar::current(page);
  page->_groupScan();
  answerCamera(std::nullopt);
  drainEvents(10);
  EXPECT_FALSE(page->isGroupScanning());
  EXPECT_EQ(AppSnackBar::current(page), shown);
  EXPECT_EQ(static_cast<int>(model.requests().size()), asked);
}

// The one student recognised is of another class, so nobody is left to list and a message takes
// the place of the dialog.
TEST_F(FaceGroupTest, NoOneOfTheClassRecognisedSaysWhatGroupAttendanceNeeds) {
  modelSays(R"([{"studentId":"c09","confidence":0.9}])");
  page->_groupScan();
  answerCamera(patternPhoto());
  ASSERT_TRUE(spinUntil([&] { return !snackText(page).isEmpty(); }, 10000));
  EXPECT_EQ(snackText(page), "कोई नहीं पहचाना गया। समूह हाज़िरी के लिए इंटरनेट (Gemini) + enrolled चेहरे चाहिए।");
  EXPECT_FALSE(openDialog("faceGroup"));
}

}  // namespace

// A photo without a face and a face nobody enrolled ask for different things, in either language.
TEST_F(FaceAttendancePageTest, APhotoWithoutAFaceIsNotTakenForAnUnknownFace) {
  open();
  ASSERT_TRUE(page);
  const struct {
    bool hindi;
    FaceMatchResult result;
    const char* message;
  } cases[] = {
      {false, FaceMatchResult::noFace(), "No face found in the photo. Face the camera and try again."},
      {false, FaceMatchResult::noMatch(), "Face not recognized. Enroll student first."},
      {true, FaceMatchResult::noFace(), "फ़ोटो में कोई चेहरा नहीं मिला। कैमरे की ओर देखकर फिर कोशिश करें।"},
      {true, FaceMatchResult::noMatch(), "चेहरा पहचाना नहीं गया। पहले छात्र का चेहरा दर्ज करें।"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    AppLocale::setHindi(c.hindi);
    // The result is handed in directly, past camera and matching, so only the choice of the
    // message is tested. The language is set before, because the text is made during this call.
    page->_applySingle(c.result);
    drainEvents();
    EXPECT_EQ(snackText(page), c.message);
  }
  AppLocale::setHindi(false);
}
