#pragma once

// The oral examiner in the application's router on the attendance device (5 March 2025, school s1), with a
// recording speech engine, a seeded generator, a live class the test sets and a face matcher it scripts.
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

#include <gtest/gtest.h>

#include <QTest>

namespace oral_exam_test {

using namespace lumora::test;
using attendance_test::AttendancePageDevice;

// The matcher's answer is scripted: the test says who the next photo shows, or that matching fails.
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

inline QuizQuestion quizQuestion(const QString& text, QStringList options, int correct) {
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

  // The selected chapter with these questions (a chapter with one question unless given).
  void chapterWith(QList<QuizQuestion> questions = {quizQuestion("2 + 2 = ?", {"3", "4"}, 1)}) {
    read(selectedChapterProvider)
        .select(ChapterContent{.className = "Class_8",
                               .subject = "Maths",
                               .chapterName = "Numbers",
                               .questions = std::move(questions)});
  }
  // Class_8 of `count` students with these marks today, the chapter, and the screen.
  OralExamPage* openWith(int count, const QList<DailyAttendanceState::Mark>& marks = {},
                         QSize size = {1280, 720}) {
    cacheClass(count);
    chapterWith();
    OralExamPage* page = pageAt<OralExamPage>("/oral_exam", size);
    for (const auto& [id, status] : marks) attendance().markStudent(id, status);
    drainEvents();
    return page;
  }
  // Calls a student and waits until the call is done (the camera open, or the question spoken).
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

}  // namespace oral_exam_test
