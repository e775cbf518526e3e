#pragma once

// The English course and lab on the app test device: a signed-in student, a fixed clock (2026-03-07 10:00
// local time unless moved), fixed random seeds, a text-to-speech kind that records what each engine is
// told, a scripted recogniser, a loopback model service and the application's router in a window.
#include "core/l10n/app_locale.h"
#include "core/platform/app_plugins.h"
#include "core/routing/presentation/app_router.h"
#include "engine/plugin_registry.h"
#include "features/english_lab/data/english_progress_service.h"
#include "features/english_lab/domain/english_course.h"
#include "features/english_lab/domain/english_random.h"
#include "features/english_lab/presentation/english_course_page.h"
#include "features/english_lab/presentation/english_level_test_page.h"
#include "features/english_lab/presentation/lesson_player_page.h"
#include "kit/clock.h"
#include "kit/router.h"
#include "shared/widgets/answer_choice.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_text.h"

#include "support/app_test_device.h"
#include "support/fake_speech_to_text.h"
#include "support/fake_text_to_speech.h"
#include "support/http_test_server.h"

#include <QDateTime>
#include <QTest>

#include <chrono>
#include <memory>

namespace english_lab_test {

using namespace lumora::test;

inline qint64 labLocalMicros(int year, int month, int day, int hour = 10) {
  return QDateTime(QDate(year, month, day), QTime(hour, 0)).toMSecsSinceEpoch() * 1000;
}

class EnglishLabTest : public AppTestDevice {
 protected:
  void SetUp() override {
    clock.clock.setNowMicros(labLocalMicros(2026, 3, 7));
    deployment.generativeAiEndpoint = model.baseUrl();
    AppTestDevice::SetUp();
  }

  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }

  std::vector<kit::Override> extraOverrides() override {
    if (!tts) {
      auto fake = std::make_unique<FakeTextToSpeech>();
      tts = fake.get();
      m_registry.registrarForPlugin("language_tts").addPlugin(std::move(fake));
      auto ears = std::make_unique<FakeSpeechToText>();
      stt = ears.get();
      m_registry.registrarForPlugin("speech_to_text").addPlugin(std::move(ears));
    }
    // Every generator of a run gets the next seed: the same test shuffles the same way every time.
    auto seeds = [next = seed]() mutable { return next++; };
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry)),
            englishRandomSourceProvider.overrideWithValue(std::make_shared<EnglishRandomSource>(seeds))};
  }

  // The router in a window of `size`, signed in as a student, at `location`.
  QWidget* openRoute(const QString& location, QSize size = {1280, 720}) {
    if (!router) {
      signInAs("student", "asha@school.in");
      router = createAppRouter(*container, buildAppRoutes(*container));
      router->setAnimationsEnabled(false);
      window = showInWindow(router->view(), size.width(), size.height());
    }
    router->go(location);
    drainEvents(10);
    return router->currentPage();
  }

  template <class Page>
  Page* shown() {
    QWidget* top = router ? router->currentPage() : nullptr;
    if (!top) return nullptr;
    if (auto* page = qobject_cast<Page*>(top)) return page;
    return top->findChild<Page*>();
  }

  EnglishCoursePage* openCourse(QSize size = {1280, 720}) {
    openRoute("/english_course", size);
    return shown<EnglishCoursePage>();
  }

  // The course page's row of the lesson, tapped: the player on top.
  LessonPlayerPage* openLesson(int levelNumber, int lessonPosition) {
    EnglishCoursePage* course = shown<EnglishCoursePage>();
    if (!course) course = openCourse();
    if (!course || !course->lessonRow(levelNumber, lessonPosition)) return nullptr;
    course->lessonRow(levelNumber, lessonPosition)->click();
    drainEvents();
    return shown<LessonPlayerPage>();
  }

  static AppButton* button(QWidget* page, const char* name) { return page->findChild<AppButton*>(name); }
  static void press(AppButton* b) {
    ASSERT_TRUE(b);
    b->button()->click();
    drainEvents();
  }

  void pause() {
    clock.clock.advance(std::chrono::milliseconds(700));
    drainEvents();
  }

  // The cards of a lesson of the course.
  static const EnglishLesson& lesson(int levelNumber, int lessonPosition) {
    return englishCourse()
        .at(static_cast<size_t>(levelNumber))
        .lessons.at(static_cast<size_t>(lessonPosition));
  }

  kit::ScopedFakeClock clock;
  HttpTestServer model;
  std::uint32_t seed = 7;
  FakeTextToSpeech* tts = nullptr;
  FakeSpeechToText* stt = nullptr;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
  EnglishProgressService progress;

 private:
  engine::PluginRegistry m_registry;
};

}  // namespace english_lab_test
