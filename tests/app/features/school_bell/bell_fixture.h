#pragma once

// The school bell on a clock the test drives: a box store of its own, bell files in a data root of
// its own, a recording speech kind and a media engine whose players play on that clock.
#include "core/auth/session/auth_session_notifier.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "features/school_bell/data/bell_sound_synth.h"
#include "features/school_bell/data/school_announcement_service.h"
#include "features/timetable/domain/period.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include "support/app_fixture.h"
#include "support/fake_media_engine.h"
#include "support/fake_text_to_speech.h"
#include "support/test_util.h"

#include "../timetable/session_as.h"
#include "../timetable/timed_period.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace lumora::test {

using namespace std::chrono_literals;

// A period of `subject` from sh:sm to eh:em, with its flags.
inline Period bellPeriod(const char* subject, int sh, int sm, int eh, int em, bool isBreak = false,
                         bool isAssembly = false) {
  Period p = timedPeriod(0, subject, sh, sm, eh, em);
  p.isBreak = isBreak;
  p.isAssembly = isAssembly;
  return p;
}

// 08:00 assembly, a lesson, a short "Break" at 09:00, a lesson, a "Lunch" at 10:00, a lesson to 11:20.
inline QList<Period> sixPeriodDay() {
  return {bellPeriod("Assembly", 8, 0, 8, 20, false, true), bellPeriod("Hindi", 8, 20, 9, 0),
          bellPeriod("Break", 9, 0, 9, 15, true),          bellPeriod("Maths", 9, 15, 10, 0),
          bellPeriod("Lunch", 10, 0, 10, 40, true),        bellPeriod("Science", 10, 40, 11, 20)};
}

// The bell's fakes and the clock it runs on, for a fixture that also opens the boxes: a data root of
// its own (bell files), a recording speech kind and a media engine whose players play on that clock.
// `installBellFakes` before the container is made, `removeBellFakes` once it is gone.
class BellFakes {
 protected:
  void installBellFakes() {
    m_previousHome = qEnvironmentVariable("LUMORA_HOME");
    home = freshDir(QStringLiteral("bell-home"));
    qputenv("LUMORA_HOME", home.toUtf8());
    auto tts = std::make_unique<FakeTextToSpeech>();
    speech = tts.get();
    registry.registrarForPlugin("language_tts").addPlugin(std::move(tts));
    auto engine = std::make_unique<FakeMediaEngine>();
    media = engine.get();
    registry.registrarForPlugin("media_engine").addPlugin(std::move(engine));
    // Every bell plays for half a second unless a test says otherwise.
    for (BellStyle style : kAllBellStyles) media->durations.insert(BellSoundSynth::bellFilePath(style), 0.5);
    m_taskBaseline = kit::TaskScope::runningInAnyScope();
    setNow(2026, 1, 26, 7, 0);  // a Monday
  }
  // Lets orphaned announcements run on to their end, on the clock they wait on.
  void settleBellWork() {
    for (int i = 0; i < 1000 && kit::TaskScope::runningInAnyScope() > m_taskBaseline; ++i) step();
    drainEvents();
  }
  void removeBellFakes() {
    qputenv("LUMORA_HOME", m_previousHome.toUtf8());
    lumora::test::removeTestFolder(home);
  }
  std::shared_ptr<AppPlugins> bellPlugins() { return std::make_shared<AppPlugins>(&registry); }

  void setNow(int year, int month, int day, int hour, int minute, int second = 0) {
    clock.clock.setNowMicros(kit::LocalDateTime(year, month, day, hour, minute, second).toUtcMicros());
  }
  static kit::LocalDateTime nowLocal() { return kit::LocalDateTime::now(); }

  // 100 ms of the clock, then whatever that made ready; an utterance in progress ends there when
  // `speechEnds` is set (a voice that speaks in no time).
  void step() {
    drainEvents();
    if (speechEnds) {
      for (const auto& engine : speech->engines) {
        while (engine && engine->isSpeaking()) engine->finishSpeaking();
      }
      drainEvents();
    }
    clock.clock.advance(100ms);
    drainEvents();
  }
  void run(std::chrono::milliseconds total) {
    for (auto passed = 0ms; passed < total; passed += 100ms) step();
  }
  // Steps the clock until `done` holds, for at most `limit` of clock time; whether it came to hold.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    for (auto passed = 0ms; !done() && passed < limit; passed += 100ms) step();
    return done();
  }
  // Starts `task`; `done` (and `failure`) tell how it ended, `unheard` why an announcement was not heard.
  struct Started {
    bool done = false;
    std::exception_ptr failure;
    std::optional<QString> unheard;
  };
  template <typename T>
  std::shared_ptr<Started> start(QCoro::Task<T> task) {
    auto state = std::make_shared<Started>();
    auto runner = [](QCoro::Task<T> t, std::shared_ptr<Started> s) -> QCoro::Task<> {
      try {
        if constexpr (std::is_same_v<T, std::optional<QString>>) {
          s->unheard = co_await std::move(t);
        } else {
          co_await std::move(t);
        }
      } catch (...) {
        s->failure = std::current_exception();
      }
      s->done = true;
    };
    auto keep = runner(std::move(task), state);
    (void)keep;
    drainEvents();
    return state;
  }
  // Runs `task` on the clock to its end (at most `limit` of clock time); rethrows its failure. What
  // an announcement ended with is kept in `lastUnheard`.
  template <typename T>
  void finish(QCoro::Task<T> task, std::chrono::milliseconds limit = 60s) {
    auto state = start(std::move(task));
    ASSERT_TRUE(runUntil([&] { return state->done; }, limit)) << "still running after the limit";
    lastUnheard = state->unheard;
    if (state->failure) std::rethrow_exception(state->failure);
  }

  // The texts spoken so far, in order.
  QStringList spoken() const {
    QStringList texts;
    for (const QString& call : speech->callsOf(QStringLiteral("speak "))) texts << call.mid(6);
    return texts;
  }
  // Every bell file the players opened, in order.
  QStringList rung() const {
    QStringList paths;
    for (const auto& [path, volume] : media->opens) paths << QFileInfo(path).fileName();
    return paths;
  }

  kit::ScopedFakeClock clock;
  engine::PluginRegistry registry;
  FakeTextToSpeech* speech = nullptr;
  FakeMediaEngine* media = nullptr;
  QString home;
  bool speechEnds = true;
  std::optional<QString> lastUnheard;

 private:
  QString m_previousHome;
  int m_taskBaseline = 0;
};

class BellFixture : public BoxesFixture, protected BellFakes {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    installBellFakes();
    container = std::make_unique<kit::ProviderContainer>(
        std::vector<kit::Override>{appPluginsProvider.overrideWithValue(bellPlugins())});
  }
  void TearDown() override {
    container.reset();
    settleBellWork();
    removeBellFakes();
    BoxesFixture::TearDown();
  }

  SchoolAnnouncementService& service() { return container->read(schoolAnnouncementServiceProvider); }
  void signInAs(UserRole role) { lumora::test::signInAs(*container, role); }
  QStringList loggedTexts() {
    QStringList texts;
    for (const QVariantMap& entry : service().log()) texts << entry.value(QStringLiteral("text")).toString();
    return texts;
  }

  std::unique_ptr<kit::ProviderContainer> container;
};

}  // namespace lumora::test
