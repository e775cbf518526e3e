/*
 * Checks that a controller loads the application library of its project folder, leaves the entry
 * to the event loop, and keeps an error text when the library cannot be used. The fake application
 * counts its entries in library state shared by the tests of this process, so the fixture resets
 * it before each test. A test builds the controller, registers plugins or callbacks, then drains
 * events; what it expects before and after the drain fixes the order.
 */
#include "engine/view_controller.h"

#include "engine/fake_app/fake_app_probe.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using lumora::test::FakeAppProbe;

class ViewControllerTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a loaded probe. The reset
  // matters because the tests compare exact counts such as 0 and 1.
  void SetUp() override {
    ASSERT_TRUE(m_probe.loaded());
    m_probe.reset();
  }

  engine::EngineProject fakeProject(std::vector<std::string> arguments = {}) {
    engine::EngineProject project(lumora::test::fakeAppDir());
    project.setEntrypointArguments(std::move(arguments));
    return project;
  }

  FakeAppProbe m_probe;
};

TEST_F(ViewControllerTest, RunsTheEntryFromTheEventLoopWithTheArgumentsInOrder) {
  // A blank inside an argument and Devanagari text show that arguments are neither split nor
  // garbled on the way from std::string to QString.
  engine::ViewController controller(640, 360, fakeProject({"--kiosk", "two words", "कक्षा ५"}));
  ASSERT_NE(controller.engine(), nullptr);
  ASSERT_NE(controller.view(), nullptr);
  EXPECT_EQ(controller.view()->size(), QSize(640, 360));
  // The host registers its plugins after making the controller: the entry must not have run yet.
  EXPECT_EQ(m_probe.entryCount(), 0);
  // Only a name registered between construction and the drain can prove the order: the entry sees
  // it solely if it runs afterwards.
  controller.engine()->registrarForPlugin("registered_late");

  lumora::test::drainEvents();
  EXPECT_EQ(m_probe.entryCount(), 1);
  EXPECT_EQ(m_probe.arguments(), (QStringList{"--kiosk", "two words", "कक्षा ५"}));
  EXPECT_EQ(m_probe.pluginsAtEntry(), QStringList{"registered_late"});
  QWidget* root = controller.view()->rootWidget();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->objectName(), "fake_root");
  EXPECT_EQ(root->parentWidget(), controller.view());
}

TEST_F(ViewControllerTest, CallsTheNextFrameCallbackOnceOnTheFirstFrame) {
  engine::ViewController controller(100, 100, fakeProject());
  ASSERT_NE(controller.engine(), nullptr);
  int calls = 0;
  controller.engine()->setNextFrameCallback([&] { ++calls; });
  lumora::test::drainEvents();
  EXPECT_EQ(calls, 1);
  // A second frame, made by hand. The count stays 1 because the callback is used up by the first
  // frame.
  controller.engine()->onFrameDrawn();
  EXPECT_EQ(calls, 1);
}

TEST_F(ViewControllerTest, ADestroyedControllerNeverRunsTheEntry) {
  { engine::ViewController controller(100, 100, fakeProject()); }
  // An entry still queued after its controller is gone would run in this drain and raise the
  // count.
  lumora::test::drainEvents();
  EXPECT_EQ(m_probe.entryCount(), 0);
}

struct BrokenLibraryCase {
  // Names both the folder and the test, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  // Fills the data folder; nothing for a missing library.
  void (*prepare)(const QString& folder);
  const char* expectedText;
};

class BrokenLibraryTest : public ::testing::TestWithParam<BrokenLibraryCase> {};

TEST_P(BrokenLibraryTest, LeavesTheControllerWithoutEngineAndSaysWhy) {
  const QString folder = lumora::test::freshDir(QString::fromLatin1(GetParam().label));
  GetParam().prepare(folder);
  engine::ViewController controller(100, 100, engine::EngineProject(folder));
  EXPECT_EQ(controller.engine(), nullptr);
  EXPECT_EQ(controller.view(), nullptr);
  EXPECT_TRUE(controller.errorString().contains(QDir(folder).filePath("libapp.so")))
      << controller.errorString().toStdString();
  EXPECT_TRUE(controller.errorString().contains(QString::fromLatin1(GetParam().expectedText)))
      << controller.errorString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenLibraryTest,
                         ::testing::Values(BrokenLibraryCase{"missing", [](const QString&) {}, "is missing"},
                                           BrokenLibraryCase{"not_a_library",
                                                             [](const QString& folder) {
                                                               // The file closes when the lambda returns, which
                                                               // writes the text out before the controller tries to
                                                               // load it.
                                                               QFile file(QDir(folder).filePath("libapp.so"));
                                                               ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                                               file.write("not an ELF file");
                                                             },
                                                             "could not be loaded"},
                                           BrokenLibraryCase{"no_entry",
                                                             [](const QString& folder) {
                                                               // A library that loads but lacks the entry symbol
                                                               // gets past the load step to the symbol lookup.
                                                               // QFile::copy refuses to overwrite, so the folder
                                                               // has to start empty.
                                                               ASSERT_TRUE(QFile::copy(
                                                                   QStringLiteral(LUMORA_NO_ENTRY_LIBRARY),
                                                                   QDir(folder).filePath("libapp.so")));
                                                             },
                                                             "has no entry function lumora_app_main"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(EngineProject, ResolvesARelativeFolderBesideTheExecutable) {
  const engine::EngineProject project(QStringLiteral("data"));
  const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("data");
  EXPECT_EQ(project.resolvedFolder(), folder);
  EXPECT_EQ(project.appLibraryPath(), folder + "/libapp.so");
  EXPECT_EQ(project.icuDataPath(), folder + "/icudtl.dat");
  EXPECT_EQ(project.assetsPath(), folder + "/assets");
  // An absolute folder is kept and loses its trailing slash, so paths joined with a slash do not
  // get two.
  EXPECT_EQ(engine::EngineProject("/opt/lumora/data/").resolvedFolder(), "/opt/lumora/data");
}

}  // namespace
