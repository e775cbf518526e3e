#pragma once

// The calendar, the morning assembly and the English teaching level on the app test device: a fixed
// clock (10:00 local time on 1 March 2026 unless moved), a desktop that records the reminders it is
// shown, a text-to-speech kind that records what each engine is told, a loopback model service, and
// the application's router in a window.
#include "core/notifications/local_notification_client.h"
#include "core/platform/app_plugins.h"
#include "core/routing/presentation/app_router.h"
#include "engine/plugin_registry.h"
#include "kit/clock.h"
#include "kit/router.h"

#include "../timetable/session_as.h"
#include "support/app_test_device.h"
#include "support/fake_text_to_speech.h"
#include "support/http_test_server.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace school_day_test {

using namespace lumora::test;

inline qint64 localMicros(int year, int month, int day, int hour = 10, int minute = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch() * 1000;
}

// One notification the desktop was asked to show.
struct ShownReminder {
  int id;
  QString title;
  QString body;
  bool operator==(const ShownReminder&) const = default;
};

class RecordingDesktop final : public LocalNotificationClient {
 public:
  QCoro::Task<> initialize() override { co_return; }
  QCoro::Task<> show(int id, QString title, QString body) override {
    shown.push_back({id, title, body});
    co_return;
  }
  std::vector<ShownReminder> shown;
};

class SchoolDayTest : public AppTestDevice {
 protected:
  void SetUp() override {
    clock.clock.setNowMicros(localMicros(2026, 3, 1));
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
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry)),
            localNotificationClientProvider.overrideWithValue(desktop)};
  }

  // The router in a window of `size`, signed in as `role` the first time, at `location`.
  QWidget* openRoute(const QString& location, QSize size = {1280, 720}, UserRole role = UserRole::principal) {
    if (!router) {
      lumora::test::signInAs(*container, role);
      router = createAppRouter(*container, buildAppRoutes(*container));
      router->setAnimationsEnabled(false);
      window = showInWindow(router->view(), size.width(), size.height());
    } else if (window->size() != size) {
      window->resize(size);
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

  kit::ScopedFakeClock clock;
  HttpTestServer model;
  std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
  FakeTextToSpeech* tts = nullptr;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;

 private:
  engine::PluginRegistry m_registry;
};

}  // namespace school_day_test
