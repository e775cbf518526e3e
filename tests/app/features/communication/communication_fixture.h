/*
 * Seeds the server and registers a recording launcher before a test body runs, then offers helpers
 * to sign in, replace a callable and show a page. A replaced callable writes into calls, and a
 * successful one into requests too; a callable left alone is answered by the embedded server and
 * leaves no trace in either. show() keeps the window that the snack bar helpers read, so call it
 * before them. Teardown removes the widgets ahead of the device beneath them.
 */
#pragma once

// The messaging screens on the app test device: school "s1" with three parents, a desktop that records
// the addresses it is asked to open, callables a test may answer itself, and the snack bar shown.
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/document_reader.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/url_launcher.h"

#include "cloud/cloud_app.h"
#include "cloud/cloud_exception.h"
#include "cloud/embedded/embedded_identity.h"

#include "support/app_test_device.h"
#include "support/open_dialogs.h"
#include "support/snack_bars.h"
#include "support/url_launch_recorder.h"
#include "support/window_util.h"

#include <QUrl>

#include <memory>

namespace communication_test {

using namespace lumora::test;

class CommunicationFixture : public AppTestDevice {
 protected:
  void SetUp() override {
    auto launcher = std::make_unique<UrlLaunchRecorder>();
    // Taken before the move below, which leaves launcher empty; the registry side owns the
    // recorder from then on.
    urls = launcher.get();
    // Registered ahead of the base set-up, so the recorder is in place for whatever that starts.
    registry.registrarForPlugin("url_launcher").addPlugin(std::move(launcher));
    AppTestDevice::SetUp();
    cloud::Firestore& db = cloudApp->serverFirestore();
    await(db.doc("schools/s1").set({{"name", "Govt Inter College Rampur"}}));
    await(db.doc("schools/s2").set({{"name", "Other School"}}));
    await(db.doc("schools/s1/parents/p1").set({{"name", "Ramesh"}, {"childIds", textArray({"st1"})}}));
    await(db.doc("schools/s1/parents/p2").set({{"name", "Sita"}, {"childIds", textArray({"st2"})}}));
    await(db.doc("schools/s1/parents/p3").set({{"name", "Gita"}, {"childIds", textArray({"st3"})}}));
  }
  void TearDown() override {
    // Dialogs go first, then the window, and pending events run before the base class takes the
    // device down.
    deleteOpenDialogs();
    window.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    // Wraps the same registry on each call, so a container started later in a test still reaches
    // the same recorder.
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }

  void signIn(const QString& role = "principal", const QString& school = "s1") {
    const QString email = role + "." + school + "@school.in";
    // Signing in again with the same role and school reuses the account.
    if (!cloudApp->identityAdmin()->findByEmail(email)) addAccount(email, "secret1", role, school);
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }
  // A callable answered by the test; each call's request is kept.
  void answerCallable(const QString& name, cloud::Map answer) {
    cloudApp->functions().registerHandler(
        name, [this, name, answer](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          calls << name;
          requests << data.toMap();
          co_return answer;
        });
  }
  void failCallable(const QString& name) {
    cloudApp->functions().registerHandler(
        name, [this, name](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
          // The name alone is kept, so a failed call does not lengthen requests.
          calls << name;
          throw cloud::CloudException("unavailable", "down", 503);
          // Unreachable, but it makes the lambda a coroutine, so the exception arrives through the
          // awaited task.
          co_return cloud::Map{};
        });
  }
  void setLink(const QString& school, const QString& link) {
    await(cloudApp->serverFirestore().doc("schools/" + school + "/school_config/contact").set({{"whatsappGroupLink", link}}));
  }
  // Replaces the former window, so pointers to the page shown before must not be used afterwards.
  template <class Page>
  Page* show(Page* page, int width = 1280, int height = 720) {
    window = showInWindow(page, width, height);
    drainEvents();
    return page;
  }
  QString snack() const { return snackText(window.get()); }
  QColor snackColour() const { return lumora::test::snackColour(window.get()); }

  engine::PluginRegistry registry;
  UrlLaunchRecorder* urls = nullptr;
  std::unique_ptr<QWidget> window;
  QStringList calls;
  QList<cloud::Map> requests;
};

}  // namespace communication_test
