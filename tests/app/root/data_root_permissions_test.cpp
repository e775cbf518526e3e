/*
 * Starts the whole program twice in a data folder of its own and reads the access modes of
 * everything below it, while running and after each stop. Between the two starts the folders are
 * opened up on purpose, so the second start has to close existing folders and not merely create
 * new ones properly. The umask and LUMORA_HOME belong to the whole process, so the fixture saves
 * them and puts them back.
 */
#include "root/app_startup.h"
#include "root/tessaro_app.h"
#include "kit/box_store.h"
#include "kit/router.h"
#include "support/file_modes.h"
#include "support/test_util.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The whole start of the program, up to the login page, in a fresh data root with the usual umask.
class DataRootPermissionsTest : public ::testing::Test {
 protected:
  // With umask 022 an ordinary folder comes out as 0755 and an ordinary file as 0644, so the
  // program must restrict them itself. The "data" folder is only named here, not created, so its
  // mode is the program's doing too.
  void SetUp() override {
    m_oldUmask = ::umask(022);
    m_oldHome = qEnvironmentVariable("LUMORA_HOME");
    m_root = QDir(lumora::test::freshDir(QStringLiteral("permissions"))).filePath(QStringLiteral("data"));
    qputenv("LUMORA_HOME", m_root.toUtf8());
  }
  // The program is stopped while LUMORA_HOME still names the test folder, so nothing it does on
  // closing lands elsewhere. A test that has already called stop() makes this a harmless repeat.
  void TearDown() override {
    stop();
    qputenv("LUMORA_HOME", m_oldHome.toUtf8());
    ::umask(m_oldUmask);
  }

  // A failed ASSERT here leaves only this helper, not the test that called it.
  void startToLogin() {
    m_startup = std::make_unique<AppStartup>(nullptr);
    m_startup->resize(1280, 720);
    m_startup->show();
    m_startup->start();
    ASSERT_TRUE(lumora::test::spinUntil(
        [&] { return m_startup->currentWidget()->objectName() == "tessaroApp"; }, 20000));
    auto* app = static_cast<TessaroApp*>(m_startup->currentWidget());
    ASSERT_TRUE(lumora::test::spinUntil([&] { return app->router().currentLocation() == "/login"; }, 20000));
  }
  void stop() {
    m_startup.reset();
    lumora::test::drainEvents();
    kit::BoxStore::instance().closeAll();
  }

  mode_t m_oldUmask = 0;
  QString m_oldHome;
  QString m_root;
  std::unique_ptr<AppStartup> m_startup;
};

TEST_F(DataRootPermissionsTest, NothingIsOpenToOthersAfterAFirstStartAndAfterARestart) {
  startToLogin();
  // Taken while the program runs, to include files that exist only while the databases are open.
  const lumora::test::TreeModes running = lumora::test::modesBelow(m_root);
  EXPECT_EQ(running.openToOthers, QStringList()) << running.all.join(", ").toStdString();
  stop();
  const lumora::test::TreeModes first = lumora::test::modesBelow(m_root);
  EXPECT_EQ(first.openToOthers, QStringList()) << first.all.join(", ").toStdString();
  for (const char* expected :
       {". 0700", "boxes 0700", "boxes/boxes.db 0600", "cloud 0700", "cloud/cloud.db 0600"})
    EXPECT_TRUE(first.all.contains(expected)) << expected << " in " << first.all.join(", ").toStdString();

  // Folders an older version made with the umask's rights are closed by the next start.
  QDirIterator it(m_root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) ::chmod(QFile::encodeName(it.next()).constData(), 0755);
  ::chmod(QFile::encodeName(m_root).constData(), 0755);
  startToLogin();
  stop();
  const lumora::test::TreeModes restarted = lumora::test::modesBelow(m_root);
  EXPECT_EQ(restarted.openToOthers, QStringList()) << restarted.all.join(", ").toStdString();
  std::printf("modes after a restart: %s\n", restarted.all.join(", ").toUtf8().constData());
}

}  // namespace
