/*
 * Takes the host window through its life: creation, plugin registration, first frame, events,
 * closing and failed starts. The application runs only once events are drained, and its first
 * frame is what shows the window. The fake platform feeds DPI and theme in and records title bar
 * requests, while the probe reads the fake application's counters, shared by the whole process.
 * Events sent straight to the window take effect at once, without a drain. The last test runs the
 * built program as a process of its own.
 */
#include "host/engine_window.h"

#include "host/fake_platform.h"
#include "host/host_main.h"
#include "host/plugin_registrant.h"

#include "engine/fake_app/fake_app_probe.h"
#include "support/test_util.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using lumora::test::FakePlatform;

class EngineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_probe.loaded());
    m_probe.reset();
  }
  // The environment belongs to the process, and TearDown runs even after a fatal assertion, so a
  // later test gets its frames again.
  void TearDown() override { unsetenv("FAKE_APP_NO_FRAME"); }

  bool create(host::EngineWindow& window) {
    return window.Create(QStringLiteral("Lumora"), host::Point{10, 10}, host::Size{1280, 720});
  }

  engine::EngineProject m_project{lumora::test::fakeAppDir()};
  // A window keeps using the platform it was given; being a local of the test body, it is
  // destroyed before this member.
  FakePlatform m_platform;
  lumora::test::FakeAppProbe m_probe;
};

TEST_F(EngineWindowTest, StaysHiddenUntilTheFirstFrameThenShowsTheViewFillingTheWindow) {
  host::EngineWindow window(m_platform, m_project);
  ASSERT_TRUE(create(window));
  QWidget* top = window.window();
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(top->isVisible());
  EXPECT_EQ(top->windowTitle(), "Lumora");
  EXPECT_EQ(top->geometry(), QRect(10, 10, 1280, 720));
  ASSERT_NE(window.viewController(), nullptr);
  EXPECT_EQ(window.childContent(), window.viewController()->view());
  EXPECT_EQ(window.childContent()->geometry(), top->rect());

  lumora::test::drainEvents();
  EXPECT_TRUE(top->isVisible());
  EXPECT_FALSE(top->isMaximized());
  EXPECT_EQ(m_probe.entryCount(), 1);
  EXPECT_NE(top->findChild<QWidget*>("fake_root"), nullptr);

  top->resize(800, 600);
  lumora::test::drainEvents();
  EXPECT_EQ(window.childContent()->geometry(), QRect(0, 0, 800, 600));
}

TEST_F(EngineWindowTest, RegistersEveryPluginBeforeTheApplicationRuns) {
  host::EngineWindow window(m_platform, m_project);
  ASSERT_TRUE(create(window));
  lumora::test::drainEvents();
  // Slots are walked in table order, so the comparison checks the order of registration as well as
  // its completeness.
  QStringList built;
  for (const auto& slot : host::PluginSlots()) {
    if (slot.built()) built.append(QString::fromStdString(slot.name));
  }
  EXPECT_EQ(m_probe.pluginsAtEntry(), built);
}

TEST_F(EngineWindowTest, WithoutAFrameTheWindowIsNeverShown) {
  setenv("FAKE_APP_NO_FRAME", "1", 1);
  host::EngineWindow window(m_platform, m_project);
  ASSERT_TRUE(create(window));
  lumora::test::drainEvents();
  EXPECT_EQ(m_probe.entryCount(), 1);
  EXPECT_FALSE(window.window()->isVisible());
}

TEST_F(EngineWindowTest, TitleBarFollowsTheDesktopTheme) {
  struct Case {
    std::optional<bool> light;
    std::vector<bool> expected;
  };
  // A light theme asks once for a bar that is not dark, a dark theme once for a dark one, and an
  // unknown theme asks for nothing. Each case has its own platform, so its record starts empty.
  for (const Case& c : {Case{true, {false}}, Case{false, {true}}, Case{std::nullopt, {}}}) {
    FakePlatform platform;
    platform.lightTheme = c.light;
    host::EngineWindow window(platform, m_project);
    ASSERT_TRUE(create(window));
    EXPECT_EQ(platform.darkTitleBarRequests, c.expected);

    // A theme change while running applies the new theme.
    platform.lightTheme = false;
    QEvent change(QEvent::ThemeChange);
    QCoreApplication::sendEvent(window.window(), &change);
    EXPECT_EQ(platform.darkTitleBarRequests.back(), true);
  }
}

TEST_F(EngineWindowTest, AnEventTheEngineAnswersNeverReachesTheWindowsOwnHandling) {
  host::EngineWindow window(m_platform, m_project);
  ASSERT_TRUE(create(window));
  bool consume = true;
  window.viewController()->engine()->registrarForPlugin("probe").addTopLevelEventDelegate(
      [&](QEvent* e) -> std::optional<bool> {
        if (consume && e->type() == QEvent::Resize) return true;
        return std::nullopt;
      });
  QWidget* child = window.childContent();
  // A 5x5 child serves as a marker: the window's own resize handling would stretch it over the
  // whole window, as the second half shows once the delegate answers nullopt.
  child->setGeometry(0, 0, 5, 5);
  QResizeEvent resize(window.window()->size(), window.window()->size());
  QCoreApplication::sendEvent(window.window(), &resize);
  EXPECT_EQ(child->geometry(), QRect(0, 0, 5, 5));

  consume = false;
  QCoreApplication::sendEvent(window.window(), &resize);
  EXPECT_EQ(child->geometry(), window.window()->rect());
}

TEST_F(EngineWindowTest, AFontChangeMakesTheEngineReloadItsFonts) {
  host::EngineWindow window(m_platform, m_project);
  ASSERT_TRUE(create(window));
  QWidget* view = window.childContent();
  // A font with its own point size marks the view with WA_SetFont; losing that mark shows the view
  // has gone back to the inherited font.
  QFont custom = view->font();
  custom.setPointSize(custom.pointSize() + 7);
  view->setFont(custom);
  QEvent change(QEvent::ApplicationFontChange);
  QCoreApplication::sendEvent(window.window(), &change);
  EXPECT_FALSE(view->testAttribute(Qt::WA_SetFont));
}

TEST_F(EngineWindowTest, ClosingTheWindowReleasesTheEngineAndEndsTheLoopWithZero) {
  host::EngineWindow window(m_platform, m_project);
  ASSERT_TRUE(create(window));
  window.SetQuitWhenClosed(true);
  lumora::test::drainEvents();
  ASSERT_TRUE(window.window()->isVisible());

  QEventLoop loop;
  QTimer::singleShot(0, window.window(), [&] { window.window()->close(); });
  // Guards against a loop that never ends: after five seconds it stops with 99, which cannot pass
  // for the expected 0.
  QTimer::singleShot(5000, &loop, [&] { loop.exit(99); });
  EXPECT_EQ(loop.exec(), 0);
  EXPECT_EQ(window.window(), nullptr);
  EXPECT_EQ(window.viewController(), nullptr);
}

TEST_F(EngineWindowTest, CreatingAgainReplacesTheEarlierWindow) {
  host::EngineWindow window(m_platform, m_project);
  ASSERT_TRUE(create(window));
  // QPointer turns null when the widget is destroyed; comparing addresses would not do, since the
  // new widget may get the old one's address.
  QPointer<QWidget> first = window.window();
  ASSERT_TRUE(create(window));
  EXPECT_TRUE(first.isNull());
  EXPECT_NE(window.window(), nullptr);
}

TEST_F(EngineWindowTest, WithoutTheApplicationLibraryCreationFailsAndTheHostExitsWithOne) {
  const engine::EngineProject empty(lumora::test::freshDir("no_app"));
  host::EngineWindow window(m_platform, empty);
  EXPECT_FALSE(create(window));
  // Here the controller stays, without an engine; when a plugin module is missing, no controller
  // is left at all.
  EXPECT_EQ(window.viewController()->engine(), nullptr);
  EXPECT_FALSE(window.window()->isVisible());

  EXPECT_EQ(host::RunHost(m_platform, empty), 1);
  EXPECT_EQ(m_platform.uninitializeCalls, 0);
}

TEST_F(EngineWindowTest, WithoutAPluginModuleCreationFailsAndTheApplicationNeverRuns) {
  // The fake application, without the plugins folder beside it.
  const QString folder = lumora::test::freshDir("no_plugins");
  ASSERT_TRUE(QFile::copy(lumora::test::fakeAppDir() + "/libapp.so", folder + "/libapp.so"));
  const engine::EngineProject project(folder);
  host::EngineWindow window(m_platform, project);
  EXPECT_FALSE(create(window));
  EXPECT_EQ(window.viewController(), nullptr);
  EXPECT_EQ(host::RunHost(m_platform, project), 1);
  // Gives an entry queued by either failed start its chance to run before the count is read.
  lumora::test::drainEvents();
  // The copy at its own path is a library separate from the one the probe reads, with counters of
  // its own, so it is asked directly.
  QLibrary copy(folder + "/libapp.so");
  auto entryCount = reinterpret_cast<int (*)()>(copy.resolve("fake_app_entry_count"));
  ASSERT_NE(entryCount, nullptr);
  EXPECT_EQ(entryCount(), 0);
}

// The program copied into a folder of its own with a data folder holding only what a case gives it:
// it stops at once with exit code 1 and says which file is missing.
TEST(HostExecutable, ExitsWithAMessageWhenWhatItLoadsIsMissing) {
  struct Case {
    bool withApplication;
    QString missing;  // below the program's folder
    QString what;
  };
  for (const Case& c : {Case{false, "data/libapp.so", "the application library"},
                        Case{true, "data/plugins/libcamera.so", "the plugin module"}}) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath("tessaro_3");
    // The program looks for its data folder beside itself, so it is copied instead of started from
    // another working directory. QFile::copy carries over the permissions, which keeps the copy
    // executable.
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_HOST_EXECUTABLE), program));
    QDir(folder.path()).mkdir("data");
    if (c.withApplication) {
      ASSERT_TRUE(QFile::copy(lumora::test::fakeAppDir() + "/libapp.so", folder.filePath("data/libapp.so")));
    }

    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << c.what.toStdString();
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(
        errors.contains("Lumora cannot start: " + c.what + " " + folder.filePath(c.missing) + " is missing."))
        << errors.toStdString();
  }
}

}  // namespace
