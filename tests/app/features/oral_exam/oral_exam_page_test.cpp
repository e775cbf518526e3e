// The oral examiner: who is called (present students, the last three skipped),
// the face check with a scripted matcher and camera, marking and the
// scoreboard, and pictures of its views.
#include "core/ai/online_model_request.h"
#include "core/people/student_firestore_service.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/face_recognition/data/face_detector_service.h"
#include "features/face_recognition/data/face_embedder.h"
#include "features/face_recognition/data/face_enrollment_service.h"
#include "features/face_recognition/data/face_match_service.h"
#include "features/face_recognition/presentation/camera_capture_page.h"
#include "features/oral_exam/data/oral_exam_service.h"
#include "features/oral_exam/domain/oral_exam_random.h"
#include "features/oral_exam/presentation/oral_exam_page.h"
#include "features/timetable/data/live_class_providers.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_text.h"

#include "../attendance/attendance_page_fixture.h"
#include "support/fake_text_to_speech.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using namespace lumora::test;
using attendance_test::AttendancePageDevice;

// The matcher's answer is scripted: the test says who the next photo shows, or
// that matching fails.
class ScriptedFaceMatch final : public FaceMatchService {
 public:
  using FaceMatchService::FaceMatchService;
  QCoro::Task<FaceMatchResult> identify(QByteArray photo, QString schoolId) override {
    asked.append({photo, schoolId});
    if (fails) throw std::runtime_error("scripted matching failure");
    co_return next;
  }
  FaceMatchResult next = FaceMatchResult::noMatch();
  bool fails = false;
  QList<std::pair<QByteArray, QString>> asked;
};

QuizQuestion question(const QString& text, QStringList options, int correct) {
  return {.question = text, .options = std::move(options), .correctIndex = correct};
}

class OralExamPageTest : public AttendancePageDevice {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    std::vector<kit::Override> overrides = AttendancePageDevice::extraOverrides();
    if (!tts) {
      auto fake = std::make_unique<FakeTextToSpeech>();
      tts = fake.get();
      m_registry.registrarForPlugin("language_tts").addPlugin(std::move(fake));
    }
    overrides.push_back(appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry)));
    overrides.push_back(
        oralExamRandomProvider.overrideWithValue(std::make_shared<OralExamRandom>(20250305u)));
    overrides.push_back(liveClassResolutionProvider.overrideWithValue(live));
    overrides.push_back(faceMatchServiceProvider.overrideWith([this](kit::Ref& ref) {
      auto scripted = std::make_shared<ScriptedFaceMatch>(
          ref.read(faceEnrollmentServiceProvider), ref.read(studentFirestoreServiceProvider),
          ref.read(onlineModelRequestsProvider), ref.read(faceEmbedderProvider),
          ref.read(faceDetectorServiceProvider));
      faces = scripted.get();
      return scripted;
    }));
    return overrides;
  }

  // The selected chapter with these questions (a chapter with one question
  // unless given).
  void chapterWith(QList<QuizQuestion> questions = {question("2 + 2 = ?", {"3", "4"}, 1)}) {
    read(selectedChapterProvider)
        .select(ChapterContent{.className = "Class_8",
                               .subject = "Maths",
                               .chapterName = "Numbers",
                               .questions = std::move(questions)});
  }
  // Class_8 of `count` students with these marks today, the chapter, and the
  // screen.
  OralExamPage* openWith(int count, const QList<DailyAttendanceState::Mark>& marks = {},
                         QSize size = {1280, 720}) {
    cacheClass(count);
    chapterWith();
    OralExamPage* page = pageAt<OralExamPage>("/oral_exam", size);
    for (const auto& [id, status] : marks) attendance().markStudent(id, status);
    drainEvents();
    return page;
  }
  // Calls a student and waits until the call is done (the camera open, or the
  // question spoken).
  QString call(OralExamPage* page) {
    page->callStudent();
    drainEvents();
    return page->currentStudent() ? page->currentStudent()->id : QString();
  }
  // The camera page laid over the window by the face check.
  CameraCapturePage* camera() {
    // One that was closed may linger until deleted.
    for (CameraCapturePage* page : window->findChildren<CameraCapturePage*>()) {
      if (page->isVisible()) return page;
    }
    return nullptr;
  }
  void takePhoto(std::optional<QByteArray> photo) {
    ASSERT_TRUE(spinUntil([&] { return camera() != nullptr; }));
    camera()->finish(std::move(photo));
    drainEvents();
  }
  static QString text(OralExamPage* page, const char* name) {
    auto* shown = page->findChild<AppText*>(name);
    return shown && shown->isVisibleTo(page) ? shown->text() : QString();
  }
  static AppButton* button(OralExamPage* page, const char* name) { return page->findChild<AppButton*>(name); }
  QStringList spoken() const { return tts->callsOf("speak "); }

  std::shared_ptr<LiveClassResolution> live = std::make_shared<LiveClassResolution>();
  FakeTextToSpeech* tts = nullptr;
  ScriptedFaceMatch* faces = nullptr;

 private:
  engine::PluginRegistry m_registry;
};

}  // namespace

TEST_F(OralExamPageTest, FourPresentStudentsAreCalledInARotationAndAbsentOnesNever) {
  AppLocale::setHindi(false);
  OralExamPage* page = openWith(6, {{"c02", AttendanceStatus::absent},
                                    {"c05", AttendanceStatus::absent},
                                    {"c03", AttendanceStatus::late}});
  page->setFaceCheck(false);
  QStringList called;
  for (int i = 0; i < 12; ++i) called << call(page);
  const QStringList present{"c01", "c03", "c04", "c06"};
  for (int i = 0; i < called.size(); ++i) {
    EXPECT_TRUE(present.contains(called[i])) << called[i].toStdString();
    if (i < 3) continue;
    QStringList left = present;
    for (int j = i - 3; j < i; ++j) left.removeAll(called[j]);
    ASSERT_EQ(left.size(), 1) << "call " << i;
    EXPECT_EQ(called[i], left.first()) << "call " << i;
  }
  EXPECT_EQ(page->questionNumber(), 12);
  EXPECT_EQ(text(page, "oralExamPresent"), "4 present");
  // With the face check off the question follows the call at once.
  EXPECT_EQ(spoken().last(), "speak " + page->currentStudent()->name + ", here is your question. 2 + 2 = ?");
}

TEST_F(OralExamPageTest, WithThreePresentAnyCanBeCalledAgainAndWithoutAttendanceAllArePresent) {
  OralExamPage* page = openWith(3);
  page->setFaceCheck(false);
  QStringList called;
  bool repeated = false;
  for (int i = 0; i < 20; ++i) {
    called << call(page);
    if (i > 0 && called[i] == called[i - 1]) repeated = true;
  }
  EXPECT_TRUE(repeated);
  called.removeDuplicates();
  called.sort();
  EXPECT_EQ(called, (QStringList{"c01", "c02", "c03"}));
  // Hindi: the Hindi name and the Hindi lead-in.
  EXPECT_EQ(spoken().last(), "speak " + page->currentStudent()->nameHindi + ", यह रहा आपका प्रश्न। 2 + 2 = ?");
}

TEST_F(OralExamPageTest, TheQuestionsComeFromTheLiveChapterOnlyWhenItHasAny) {
  AppLocale::setHindi(false);
  live->chapter = ChapterContent{.className = "Class_8", .subject = "Science", .chapterName = "Light"};
  OralExamPage* page = openWith(2);
  EXPECT_EQ(page->questions().value(0).question, "2 + 2 = ?");
  live->chapter->questions = {question("What makes a shadow?", {"Light blocked", "Water"}, 0)};
  EXPECT_EQ(page->questions().value(0).question, "What makes a shadow?");

  live->chapter.reset();
  read(selectedChapterProvider).select(std::nullopt);
  drainEvents();
  EXPECT_TRUE(page->questions().isEmpty());
  EXPECT_TRUE(text(page, "oralExamHint").startsWith("No chapter questions available."));
}

TEST_F(OralExamPageTest, TheFaceCheckConfirmsRefusesOrGivesUpTheCall) {
  AppLocale::setHindi(false);
  OralExamPage* page = openWith(2);
  ASSERT_TRUE(page->faceCheck());

  const QString first = call(page);
  const QString name = page->currentStudent()->name;
  EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::checking);
  EXPECT_EQ(spoken().last(), "speak " + name + ", please come to the camera.");
  EXPECT_EQ(camera()->prompt(), name + " — face the camera");
  faces->next = {first, name, 0.9, "embedding"};
  takePhoto(QByteArray("face of the called student"));
  EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::matched);
  EXPECT_EQ(text(page, "oralExamBannerText"), "Confirmed: " + name);
  EXPECT_EQ(faces->asked.last(), std::make_pair(QByteArray("face of the called student"), QString("s1")));
  EXPECT_EQ(
      spoken().mid(spoken().size() - 2),
      (QStringList{"speak Thank you " + name + ".", "speak " + name + ", here is your question. 2 + 2 = ?"}));
  EXPECT_NE(button(page, "oralExamCorrect"), nullptr);

  // Nobody recognised (also a failing matcher): the teacher decides, nothing is
  // said.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "matching fails" : "nobody recognised");
    page->markAnswer(true);
    call(page);
    const qsizetype said = spoken().size();
    faces->next = FaceMatchResult::noMatch();
    faces->fails = fails;
    takePhoto(QByteArray("someone"));
    EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::unknown);
    EXPECT_EQ(text(page, "oralExamBannerText"), "Could not verify the face. Tap \"Ask anyway\" to continue.");
    EXPECT_EQ(spoken().size(), said);
    EXPECT_NE(button(page, "oralExamRetry"), nullptr);
    EXPECT_NE(button(page, "oralExamSkip"), nullptr);
    faces->fails = false;
    button(page, "oralExamAskAnyway")->button()->click();
    drainEvents();
    EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::matched);
    EXPECT_TRUE(spoken().last().endsWith(", here is your question. 2 + 2 = ?"));
  }

  // Another student came forward.
  page->markAnswer(false);
  const QString called = call(page);
  const QString calledName = page->currentStudent()->name;
  faces->next = {called == "c01" ? "c02" : "c01", "Somebody Else", 0.8, "perceptual"};
  takePhoto(QByteArray("the wrong face"));
  EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::mismatch);
  EXPECT_EQ(text(page, "oralExamBannerText"),
            "This is not " + calledName + " — looks like Somebody Else. Please send " + calledName + ".");
  EXPECT_EQ(spoken().last(),
            "speak This is not " + calledName + ". Please send " + calledName + " to the camera.");

  // Retrying and closing the camera gives the call up; its number stays
  // counted.
  const int number = page->questionNumber();
  button(page, "oralExamRetry")->button()->click();
  drainEvents();
  takePhoto(std::nullopt);
  EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::none);
  EXPECT_FALSE(page->currentStudent().has_value());
  EXPECT_FALSE(page->isAwaitingAnswer());
  EXPECT_EQ(page->questionNumber(), number);
  EXPECT_FALSE(text(page, "oralExamWaiting").isEmpty());
  EXPECT_NE(button(page, "oralExamCall"), nullptr);
}

TEST_F(OralExamPageTest, OneTapRecordsOneMarkAndTheScoreboardCountsPerStudent) {
  AppLocale::setHindi(false);
  OralExamPage* page = openWith(1);
  page->setFaceCheck(false);
  call(page);
  AppButton* correct = button(page, "oralExamCorrect");
  ASSERT_NE(correct, nullptr);
  QTest::mouseClick(correct->button(), Qt::LeftButton, {}, correct->button()->rect().center());
  page->markAnswer(true);
  drainEvents();
  const QList<OralMark> marks = read(oralExamServiceProvider).marksFor("s1");
  ASSERT_EQ(marks.size(), 1);
  EXPECT_EQ(marks[0].studentId, "c01");
  EXPECT_EQ(marks[0].question, "2 + 2 = ?");
  EXPECT_TRUE(marks[0].correct);
  EXPECT_TRUE(settings().contains("oral_marks_s1_2025-03-05"));
  EXPECT_EQ(text(page, "oralExamFeedback"), "✅ Correct — well done!");
  EXPECT_EQ(spoken().last(), "speak Correct! Well done.");

  button(page, "oralExamNext")->button()->click();
  drainEvents();
  page->markAnswer(false);
  drainEvents();
  ASSERT_EQ(page->scores().size(), 1);
  EXPECT_EQ(page->scores()[0].second.asked, 2);
  EXPECT_EQ(page->scores()[0].second.correct, 1);
  EXPECT_EQ(text(page, "oralExamScore:0"), "1/2");
  EXPECT_EQ(read(oralExamServiceProvider).marksFor("s1").size(), 2);
}

TEST_F(OralExamPageTest, AnAnswerIndexBeyondTheOptionsShowsNoAnswer) {
  AppLocale::setHindi(false);
  cacheClass(1);
  chapterWith({question("Name a planet", {"Mars"}, 3)});
  OralExamPage* page = pageAt<OralExamPage>("/oral_exam", {1280, 720});
  page->setFaceCheck(false);
  call(page);
  EXPECT_EQ(text(page, "oralExamAnswer"), "Answer: ");
}

TEST_F(OralExamPageTest, Pictures) {
  forEachScreenShot([&](const ScreenShot& shot) {
    OralExamPage* page = openWith(4, {}, shot.windowSize());
    page->setFaceCheck(true);
    takeScreenShot(*window, "oral_exam_waiting", shot);
    const QString called = call(page);
    takeScreenShot(*page, "oral_exam_checking", shot);
    takeScreenShot(*window, "oral_exam_camera", shot);
    faces->next = {called, page->currentStudent()->name, 0.9, "embedding"};
    takePhoto(QByteArray("face"));
    takeScreenShot(*window, "oral_exam_matched", shot);
    page->markAnswer(true);
    drainEvents();
    const QString next = call(page);
    faces->next = {next == "c01" ? "c02" : "c01", "Priya Verma", 0.8, "perceptual"};
    takePhoto(QByteArray("face"));
    takeScreenShot(*window, "oral_exam_mismatch", shot);
    faces->next = FaceMatchResult::noMatch();
    button(page, "oralExamRetry")->button()->click();
    drainEvents();
    takePhoto(QByteArray("face"));
    takeScreenShot(*window, "oral_exam_unknown", shot);
    button(page, "oralExamAskAnyway")->button()->click();
    drainEvents();
    page->markAnswer(false);
    drainEvents();
    takeScreenShot(*window, "oral_exam_scoreboard", shot);
    // The next shot starts afresh.
    router->go("/attendance");
    drainEvents();
  });
}
