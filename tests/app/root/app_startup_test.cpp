/*
 * Drives start-up at two levels. The first tests run only the step sequence, with steps replaced
 * by small coroutines that fail, wait or record their order. The later ones build the whole
 * start-up widget and follow it from the splash page to the root application or to the error
 * screen, mostly by polling the object name of the current page. The box store and the language
 * are global to the process, so whatever a test opens or switches there must be undone before the
 * next one runs.
 */
#include "core/database/sqlite/app_database.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_chrome_host.h"
#include "core/platform/app_plugins.h"
#include "core/startup/app_bootstrap.h"
#include "core/sync/presentation/sync_status_banner.h"
#include "core/update/presentation/update_banner.h"
#include "engine/app_entry.h"
#include "engine/plugin_registry.h"
#include "features/online_class/data/online_class_link_service.h"
#include "kit/paths.h"
#include "root/app_startup.h"
#include "root/tessaro_app.h"
#include "kit/box_store.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "core/l10n/app_locale.h"
#include "support/fake_file_selector.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

// The throw happens inside the coroutine body, so the exception is kept in the task and comes out
// where the task is awaited. The unreachable co_return is what makes this a coroutine; without it
// the call itself would throw.
QCoro::Task<> failing(QString why) {
  throw std::runtime_error(why.toStdString());
  co_return;
}

QCoro::Task<> succeeding() { co_return; }

// The third step fails at once while the second still waits 30 ms. If the run passed the failure
// on immediately, the catch block would be reached with boxesDone still false.
TEST(AppBootstrapTest, AFailingStepFailsStartUpOnlyAfterAllThreeFinished) {
  kit::ProviderContainer container;
  bool boxesDone = false;
  AppBootstrap::Steps steps{
      [](kit::ProviderContainer&) { return succeeding(); },
      [&boxesDone]() -> QCoro::Task<> {
        co_await kit::delay(std::chrono::milliseconds(30));
        boxesDone = true;
      },
      [] { return failing("location list unreadable"); },
  };
  try {
    await(AppBootstrap::run(container, steps));
    FAIL() << "start-up must fail";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "location list unreadable");
  }
  EXPECT_TRUE(boxesDone) << "the other steps are awaited, not abandoned";
}

// The opener blocks until `release` is set, so a run that waited for the open would never return.
// The counter `opens` tells the phases apart: 0 during the awaited steps, 1 once the open has
// begun.
TEST(AppBootstrapTest, StartsTheLocalDatabaseOpenLastWithoutWaitingForIt) {
  const QString path = lumora::test::freshDir("startup-database") + "/tessaro.db";
  // Both flags are atomic because the opener loops on one thread while the test goes on in
  // another.
  std::atomic<bool> release{false};
  std::atomic<int> opens{0};
  auto holder = std::make_shared<AppDatabase>(AppDatabase::Opener([&] {
    ++opens;
    while (!release) QThread::msleep(2);
    return AppDatabase::openFile(path);
  }));
  // Locals die in reverse order, so this sets the flag while `holder` still keeps the database
  // alive. Without it, an early exit from the test would leave the opener looping for good.
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = true; }
  } releaseAtEnd{release};
  kit::ProviderContainer container({appDatabaseProvider.overrideWithValue(holder)});
  bool stepsDone = false;
  // Only the three awaited steps are replaced below; the step that starts the database open stays
  // the default one, since that is what the test is about.
  AppBootstrap::Steps steps = AppBootstrap::defaultSteps();
  steps.startCloud = [](kit::ProviderContainer&) { return succeeding(); };
  steps.openBoxes = [&stepsDone, &opens]() -> QCoro::Task<> {
    // The pause gives an open that was started too early time to show up in the counter.
    co_await kit::delay(std::chrono::milliseconds(20));
    EXPECT_EQ(opens, 0) << "the open comes after the awaited steps";
    stepsDone = true;
  };
  steps.loadLocations = [] { return succeeding(); };
  await(AppBootstrap::run(container, steps));
  EXPECT_TRUE(stepsDone);
  EXPECT_TRUE(lumora::test::spinUntil([&] { return opens == 1; })) << "the open was started";
  EXPECT_FALSE(holder->isOpen()) << "and start-up did not wait for it";
  release = true;
  EXPECT_TRUE(lumora::test::spinUntil([&] { return holder->isOpen(); }));
  // Counted again after the open has finished, so that a second open caused by the run or by
  // asking isOpen() would show as 2.
  EXPECT_EQ(opens, 1);
}

TEST(AppBootstrapTest, StartsTheLinkImportAfterTheLocalDatabaseOpen) {
  kit::ProviderContainer container;
  QStringList order;
  // The steps are filled in by position: cloud, boxes, locations, database, links. The last two
  // return nothing, so there is no task of theirs to await, and only their order can be checked.
  AppBootstrap::Steps steps{
      [&order](kit::ProviderContainer&) -> QCoro::Task<> {
        order << "cloud";
        co_return;
      },
      [] { return succeeding(); },
      [] { return succeeding(); },
      [&order](kit::ProviderContainer&) { order << "database"; },
      [&order] { order << "links"; },
  };
  await(AppBootstrap::run(container, steps));
  EXPECT_EQ(order, QStringList({"cloud", "database", "links"}));
}

// Nothing is closed between the two passes, so the second one meets boxes that are already open,
// as a retry after a failed start does. Opening must accept that.
TEST(AppBootstrapTest, OpensTheFiveBoxesAgainOnARetry) {
  const QString dir = lumora::test::freshDir("startup-boxes");
  for (int attempt = 0; attempt < 2; ++attempt) {
    await(AppBootstrap::openStartupBoxes(dir));
    for (const char* name : kStartupBoxes) EXPECT_TRUE(kit::BoxStore::instance().isBoxOpen(name)) << name;
  }
  kit::BoxStore::instance().closeAll();
}

class AppStartupTest : public ::testing::Test {
 protected:
  // The order matters: the widget goes first, then the events it left behind are handled, and only
  // then are the boxes closed that both may still use. Resetting an empty pointer does no harm in
  // tests that never fill m_startup.
  void TearDown() override {
    m_startup.reset();
    lumora::test::drainEvents();
    kit::BoxStore::instance().closeAll();
  }
  std::unique_ptr<AppStartup> m_startup;
};

TEST_F(AppStartupTest, StartsIntoTheRootApplicationTitledLumora) {
  m_startup = std::make_unique<AppStartup>(nullptr);
  m_startup->resize(1280, 720);
  m_startup->show();
  // Checked between show() and start(): showing the widget alone must leave it on the splash page.
  EXPECT_EQ(m_startup->currentWidget()->objectName(), "bootstrapSplash");
  m_startup->start();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return m_startup->currentWidget()->objectName() == "tessaroApp"; },
                                      20000));
  // The cast is unchecked and relies on the object name awaited just above; the ASSERT leaves the
  // test before this line if that page never came.
  auto* app = static_cast<TessaroApp*>(m_startup->currentWidget());
  EXPECT_EQ(app->windowTitle(), "Lumora");
  EXPECT_EQ(m_startup->windowTitle(), "Lumora");
  EXPECT_EQ(app->router().currentLocation(), "/");
  EXPECT_FALSE(app->showsMissingPage());
  // The sync status strip stands right after the update banner, above the page.
  auto* syncBanner = app->findChild<SyncStatusBanner*>();
  ASSERT_NE(syncBanner, nullptr);
  EXPECT_EQ(app->column()->indexOf(syncBanner), app->column()->indexOf(app->findChild<UpdateBanner*>()) + 1);
  auto* host = qobject_cast<AppChromeHost*>(app->router().currentPage());
  ASSERT_NE(host, nullptr) << "every routed page sits in the chrome host";
  EXPECT_EQ(host->page()->objectName(), "splashPage");
  for (const char* name : kStartupBoxes) EXPECT_TRUE(kit::BoxStore::instance().isBoxOpen(name)) << name;
}

TEST_F(AppStartupTest, FileDialogsSpeakTheProgramsLanguage) {
  engine::PluginRegistry registry;
  auto picker = std::make_unique<lumora::test::FakeFileSelector>();
  // The registry takes ownership in the next line, so the plain pointer is taken first. It stays
  // usable as long as the registry keeps the plugin.
  lumora::test::FakeFileSelector* selector = picker.get();
  registry.registrarForPlugin("file_selector").addPlugin(std::move(picker));
  // Set before the widget is built, so the first two checks cover the texts given at construction
  // and the later ones those given on a language switch.
  AppLocale::setHindi(true);
  m_startup = std::make_unique<AppStartup>(&registry);
  EXPECT_EQ(selector->texts.open, "खोलें");
  EXPECT_EQ(selector->texts.cancel, "रद्द करें");
  AppLocale::setHindi(false);
  EXPECT_EQ(selector->texts.open, "Open");
  EXPECT_EQ(selector->texts.choose, "Choose");
  AppLocale::setHindi(true);
  // The registry is a local of this test and is gone before TearDown runs, so the widget that was
  // given its address must be destroyed here.
  m_startup.reset();
}

// The engine's side of the entry, as the host's engine gives it: a view that shows once the first
// frame is reported.
class EntryContext final : public engine::AppEntryContext {
 public:
  EntryContext() { m_view.resize(1280, 720); }
  const std::vector<std::string>& arguments() const override { return m_arguments; }
  QWidget* view() const override { return const_cast<QWidget*>(&m_view); }
  // setParent() hands the root to m_view, which deletes it, and also hides it, hence the explicit
  // show(). The root still appears only when the view itself is shown by reportFrameDrawn().
  void showRootWidget(QWidget* root) override {
    root->setParent(&m_view);
    root->resize(m_view.size());
    root->show();
  }
  const engine::PluginRegistry& plugins() const override { return m_plugins; }
  void reportFrameDrawn() override { m_view.show(); }

 private:
  std::vector<std::string> m_arguments;
  QWidget m_view;
  engine::PluginRegistry m_plugins;
};

}  // namespace

// A C-linkage name carries no parameter types, so the linker would not notice a mismatch: keep
// this declaration equal to the definition.
extern "C" void lumora_app_main(engine::AppEntryContext* context);

namespace {

// The checks right after the entry returns run before the test handles any events, so they see the
// state ahead of the first paint. The widget belongs to the context's view here, and the fixture's
// m_startup stays empty.
TEST_F(AppStartupTest, TheEntryShowsTheGradientAndStartsStartUpOnlyOnceItWasPainted) {
  EntryContext context;
  lumora_app_main(&context);
  auto* startup = context.view()->findChild<AppStartup*>();
  ASSERT_NE(startup, nullptr);
  EXPECT_EQ(startup->currentWidget()->objectName(), "bootstrapSplash");
  EXPECT_EQ(startup->container(), nullptr) << "nothing of start-up runs before the first frame";
  EXPECT_FALSE(startup->isRunning());

  ASSERT_TRUE(lumora::test::spinUntil(
      [&] { return startup->currentWidget()->objectName() == "tessaroApp"; }, 20000));
  EXPECT_NE(startup->container(), nullptr);
}

// Follows one entry through the import: the file key "Class 6/Science/Chapter 3::p2" is stored in
// the settings box with "onlineLink::" in front, and is read back as chapter "Class
// 6/Science/Chapter 3", page 2. The blanks around the address in the file must be gone by then.
TEST_F(AppStartupTest, StartUpImportsTheOnlineClassLinkFileOfTheContentRoot) {
  const QString root = QDir(kit::documentsFolder()).filePath("TESSARO_CONTENT");
  ASSERT_TRUE(QDir().mkpath(root));
  QFile file(QDir(root).filePath("online_class_links.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"Class 6/Science/Chapter 3::p2":" https://youtu.be/dQw4w9WgXcQ "})");
  file.close();
  // Needed before the start, because earlier tests in this process may already have gone through
  // the import.
  OnlineClassLinkService::resetImportMarkerForTests();
  m_startup = std::make_unique<AppStartup>(nullptr);
  m_startup->show();
  m_startup->start();
  ASSERT_TRUE(lumora::test::spinUntil(
      [] {
        // Polling begins before start-up has opened any box, so the box is touched only once it is
        // known to be open.
        kit::BoxStore& store = kit::BoxStore::instance();
        return store.isBoxOpen("settings") &&
               store.box("settings").contains("onlineLink::Class 6/Science/Chapter 3::p2");
      },
      20000));
  EXPECT_EQ(OnlineClassLinkService().getLink("Class 6/Science/Chapter 3", 2), "https://youtu.be/dQw4w9WgXcQ");
  // The import can be done before the root application stands; waiting here keeps the test from
  // tearing start-up down halfway. The result is ignored because the link was already checked.
  lumora::test::spinUntil([&] { return m_startup->currentWidget()->objectName() == "tessaroApp"; }, 20000);
  QDir(root).removeRecursively();
}

TEST_F(AppStartupTest, AFailedStartUpIsPrintedAndOffersRetry) {
  lumora::test::LogCapture console(AppLogger::instance());
  int attempts = 0;
  AppBootstrap::Steps steps = AppBootstrap::defaultSteps();
  steps.loadLocations = [&attempts]() -> QCoro::Task<> {
    // The counter is 0 on the first call, which throws, and 1 on the second, which succeeds. The
    // final value of 2 therefore means exactly one retry.
    if (attempts++ == 0) throw std::runtime_error("location list unreadable");
    co_return;
  };
  m_startup = std::make_unique<AppStartup>(nullptr);
  m_startup->setBootstrapSteps(steps);
  m_startup->show();
  m_startup->start();
  ASSERT_TRUE(lumora::test::spinUntil(
      [&] { return m_startup->currentWidget()->objectName() == "bootstrapErrorScreen"; }, 20000));
  EXPECT_TRUE(console.contains("Uncaught zone error: location list unreadable"));
  EXPECT_EQ(m_startup->currentWidget()->findChild<QLabel*>("bootstrapFailure")->text(), "location list unreadable");

  // "retryButton" names a wrapper widget; the clickable button is a child inside it.
  m_startup->currentWidget()->findChild<QWidget*>("retryButton")->findChild<QAbstractButton*>()->click();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return m_startup->currentWidget()->objectName() == "tessaroApp"; },
                                      20000));
  EXPECT_EQ(attempts, 2);
}

}  // namespace
