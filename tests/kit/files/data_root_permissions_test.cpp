/*
 * Checks that what the program puts under its data root is closed to other users, whatever the
 * umask or earlier modes were. The fixture points LUMORA_HOME at a root that does not exist yet,
 * and start then fills it the way a program start does. Tests loosen modes with chmod and expect
 * the next start, connection or helper call to tighten them again. The last test calls the file
 * helpers directly, where std::nullopt means success and anything else is an error.
 */
#include "kit/box_store.h"
#include "kit/paths.h"
#include "kit/private_files.h"
#include "kit/secure_store.h"
#include "kit/sqlite.h"
#include "support/file_modes.h"
#include "support/test_util.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using lumora::test::await;
using lumora::test::modeOf;

// An empty list is the wanted answer; comparing lists makes a failed check print the entries at
// fault.
QStringList openToOthers(const QString& root) {
  return lumora::test::modesBelow(root).openToOthers;
}

// Runs with the umask most desktops have, and a data root of its own.
class DataRootPermissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With 022, a folder made without special care ends up 0755 and a file 0644, so a missing
    // tightening step shows. The umask belongs to the whole process and is put back in TearDown.
    m_oldUmask = ::umask(022);
    m_oldHome = qEnvironmentVariable("LUMORA_HOME");
    m_above = lumora::test::freshDir(QStringLiteral("permissions"));
    // Two levels below the fresh folder, so that the test can tell the root itself from a parent
    // that had to be made on the way.
    m_root = QDir(m_above).filePath(QStringLiteral("made/lumora"));
    qputenv("LUMORA_HOME", m_root.toUtf8());
  }
  void TearDown() override {
    // The store is a single instance that outlives the test, so its boxes are closed before the
    // environment points elsewhere.
    kit::BoxStore::instance().closeAll();
    qputenv("LUMORA_HOME", m_oldHome.toUtf8());
    ::umask(m_oldUmask);
  }

  // What a start of the program does to the data root: boxes, a secret, a database of its own.
  void start() {
    kit::BoxStore& boxes = kit::BoxStore::instance();
    // On a restart the store may still have boxes open from the start before.
    boxes.closeAll();
    boxes.init(kit::dataPath(QStringLiteral("boxes")));
    kit::Box& settings = boxes.openBox(QStringLiteral("settings"));
    // Counts up, so each start really writes to the box: a missing value reads as 0 and becomes 1.
    settings.put(QStringLiteral("started"), settings.get(QStringLiteral("started")).toInt() + 1);
    kit::FileSecureStore secrets(kit::dataPath(QStringLiteral("secure")));
    ASSERT_EQ(await(secrets.write(QStringLiteral("token"), QStringLiteral("t"))), std::nullopt);
    // Called for the folders it makes; the path is not needed.
    kit::dataPath(QStringLiteral("fonts/cache"));
    const QString cloud = kit::dataPath(QStringLiteral("cloud"));
    // Closed when start returns, which is why the files beside it are checked within this method.
    kit::sql::Database db(QDir(cloud).filePath(QStringLiteral("cloud.db")));
    db.execScript(QStringLiteral("CREATE TABLE IF NOT EXISTS t(x); INSERT INTO t VALUES (1);"));
    // While open: the database with its -wal and -shm files.
    ASSERT_TRUE(QFileInfo::exists(QDir(cloud).filePath(QStringLiteral("cloud.db-wal"))));
    EXPECT_EQ(openToOthers(m_root), QStringList());
  }

  mode_t m_oldUmask = 0;
  QString m_oldHome;
  QString m_above;
  QString m_root;
};

TEST_F(DataRootPermissionsTest, EverythingIsPrivateAfterAFirstStartAndAfterARestart) {
  start();
  kit::BoxStore::instance().closeAll();
  EXPECT_EQ(openToOthers(m_root), QStringList());
  EXPECT_EQ(modeOf(m_root), 0700);
  EXPECT_EQ(modeOf(QDir(m_root).filePath("boxes")), 0700);
  EXPECT_EQ(modeOf(QDir(m_root).filePath("secure")), 0700);
  EXPECT_EQ(modeOf(QDir(m_root).filePath("boxes/") + kit::BoxStore::fileName()), 0600);
  EXPECT_EQ(modeOf(QDir(m_root).filePath("cloud/cloud.db")), 0600);
  // The folder above the root is the user's, made with the umask and left so.
  EXPECT_EQ(modeOf(QDir(m_above).filePath("made")), 0755);

  // An older version left the folders and databases with the umask's rights; the next start closes them.
  QDirIterator it(m_root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Opens each folder below the root to reading by others. The iterator does not visit the root,
    // which gets its own chmod after the loop.
    if (QFileInfo(path).isDir()) ::chmod(QFile::encodeName(path).constData(), 0755);
    if (path.endsWith(".db")) ::chmod(QFile::encodeName(path).constData(), 0644);
  }
  ::chmod(QFile::encodeName(m_root).constData(), 0755);
  // Without this, the check after the restart could pass merely because nothing had been loosened.
  ASSERT_FALSE(openToOthers(m_root).isEmpty());
  start();
  kit::BoxStore::instance().closeAll();
  EXPECT_EQ(openToOthers(m_root), QStringList());
}

TEST_F(DataRootPermissionsTest, FilesADatabaseLeftOpenBesideItAreTightenedByTheNextConnection) {
  const QString path = QDir(kit::dataPath(QStringLiteral("db"))).filePath(QStringLiteral("x.db"));
  // Stays open throughout, so its -wal and -shm files still exist when the second connection
  // arrives.
  kit::sql::Database first(path);
  first.execScript(QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1);"));
  for (const char* name : {"", "-wal", "-shm"}) {
    // The empty suffix stands for the database file itself.
    ASSERT_EQ(modeOf(path + name), 0600) << name;
    ::chmod(QFile::encodeName(path + name).constData(), 0644);
  }
  kit::sql::Database second(path);
  // The second connection also sees the row written through the first, so tightening did not
  // disturb the open database.
  EXPECT_EQ(second.scalar(QStringLiteral("SELECT count(*) FROM t"))->toInt(), 1);
  for (const char* name : {"", "-wal", "-shm"}) EXPECT_EQ(modeOf(path + name), 0600) << name;
}

TEST_F(DataRootPermissionsTest, PrivateFolderAndFileHelpers) {
  const QString base = kit::dataPath(QStringLiteral("helpers"));
  // A missing chain is made 0700 throughout; an existing folder is tightened, keeping the owner's rights.
  const QString deep = QDir(base).filePath("a/b/c");
  EXPECT_EQ(kit::privatefiles::ensurePrivateDir(deep), std::nullopt);
  for (const char* p : {"a", "a/b", "a/b/c"}) EXPECT_EQ(modeOf(QDir(base).filePath(p)), 0700) << p;
  ::chmod(QFile::encodeName(deep).constData(), 0555);
  EXPECT_EQ(kit::privatefiles::ensurePrivateDir(deep), std::nullopt);
  // 0555 limited to the owner's bits is 0500: access for others is taken away, but the owner's
  // missing write right is not added.
  EXPECT_EQ(modeOf(deep), 0500);
  ::chmod(QFile::encodeName(deep).constData(), 0700);

  const QString file = QDir(base).filePath("f");
  EXPECT_EQ(kit::privatefiles::ensurePrivateFile(file), std::nullopt);
  EXPECT_EQ(modeOf(file), 0600);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("kept");
  f.close();
  ::chmod(QFile::encodeName(file).constData(), 0664);
  // Goes from 0664 to 0600 on a file that has content, which the read below must find unchanged.
  EXPECT_EQ(kit::privatefiles::ensurePrivateFile(file), std::nullopt);
  EXPECT_EQ(modeOf(file), 0600);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "kept") << "an existing file is never emptied";

  // A missing file counts as success, and the call must not create it.
  EXPECT_EQ(kit::privatefiles::tightenIfPresent(QDir(base).filePath("absent")), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(QDir(base).filePath("absent")));
  // Unlike the folder helper, the file helper does not make missing parents.
  EXPECT_NE(kit::privatefiles::ensurePrivateFile(QDir(base).filePath("no/such/folder/f")), std::nullopt);
  // A regular file stands where a folder would be needed, so the chain cannot be made.
  EXPECT_NE(kit::privatefiles::ensurePrivateDir(QDir(file).filePath("below-a-file")), std::nullopt);

  // Appends make a new file 0600 whatever the umask, tighten an open one, and keep what was there.
  const QString log = QDir(base).filePath("log");
  EXPECT_EQ(kit::privatefiles::appendPrivateFile(log, "one\n"), std::nullopt);
  EXPECT_EQ(modeOf(log), 0600);
  ::chmod(QFile::encodeName(log).constData(), 0644);
  EXPECT_EQ(kit::privatefiles::appendPrivateFile(log, "two\n"), std::nullopt);
  EXPECT_EQ(modeOf(log), 0600);
  EXPECT_EQ(kit::privatefiles::readPrivateFile(log).bytes, "one\ntwo\n");
  EXPECT_NE(kit::privatefiles::appendPrivateFile(QDir(base).filePath("a"), "x"), std::nullopt) << "a folder";
  const QString link = QDir(base).filePath("link");
  // The link points at the file that holds "kept"; reading that file again at the end proves the
  // refused append did not reach it.
  ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
  EXPECT_NE(kit::privatefiles::appendPrivateFile(link, "x"), std::nullopt) << "a link is not followed";
  // Still open from the read above, and a QFile has to be closed before it can be opened again.
  f.close();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "kept");
}

}  // namespace
