#include "core/content_distribution/backup_engine_service.h"
#include "core/content_distribution/content_index_service.h"
#include "core/content_distribution/content_library_service.h"
#include "core/content_distribution/deployment_log_service.h"
#include "core/content_distribution/file_copier.h"
#include "core/content_distribution/install_journal.h"
#include "core/content_distribution/package_installer_service.h"
#include "core/content_distribution/sync_planner.h"
#include "core/content_distribution/version_manager.h"
#include "kit/box_store.h"
#include "kit/digest.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

namespace {

using lumora::test::await;

constexpr int kChapters = 4;
constexpr int kLastVersion = 40;

QString keyOf(int chapter) { return QStringLiteral("Class 8|Science|Ch%1").arg(chapter); }
QString versionText(int version) { return QString::number(version) + QStringLiteral(".0"); }
int versionNumber(const QString& text) { return text.section(u'.', 0, 0).toInt(); }

// The package of one chapter and version: the same bytes in the child and the parent.
QByteArray packageBytes(int chapter, int version) {
  QByteArray bytes = QStringLiteral("chapter %1 version %2\n").arg(chapter).arg(version).toUtf8();
  quint32 x = static_cast<quint32>(chapter * 7919 + version * 104729 + 1);
  while (bytes.size() < 48 * 1024) {
    x = x * 1664525u + 1013904223u;
    bytes.append(static_cast<char>(x >> 24));
  }
  return bytes;
}

void openBoxes(const QString& folder) {
  kit::BoxStore& store = kit::BoxStore::instance();
  store.closeAll();
  store.init(folder);
  store.openBox(QStringLiteral("settings"));
}

// The real copier, announcing each copy to the parent and taking a little while before it, so that the
// parent's kill lands inside an install.
class AnnouncingCopier : public FileCopier {
 public:
  QCoro::Task<QString> copyHashed(QString source, QString target) override {
    std::printf("copy\n");
    std::fflush(stdout);
    QThread::msleep(25);
    const QString digest = co_await FileCopier::copyHashed(source, target);
    co_return digest;
  }
};

struct Installs {
  explicit Installs(QString libraryRoot) : root(std::move(libraryRoot)) {}
  QString target(int chapter) const {
    return ContentLibraryService::installPathFor(root, "Class 8", "Science", QStringLiteral("Ch%1").arg(chapter),
                                                 "ch.chapterpkg");
  }

  QString root;
  ContentLibraryService library;
  ContentIndexService index;
  DeploymentLogService log;
  AnnouncingCopier copier;
  BackupEngineService backups{root, copier};
  InstallJournal journal{index, log};
  VersionManager versions;
  SyncPlanner planner{versions, index};
  PackageInstallerService installer{library, backups, index, log, nullptr, copier, journal};
};

// Run only as the child of the test below: settles what the last run left, then installs the next
// version of every chapter, round after round, until it is killed.
TEST(InstallCrash, DISABLED_InstallCycles) {
  openBoxes(qEnvironmentVariable("LUMORA_CHILD_BOXES"));
  Installs lib(qEnvironmentVariable("LUMORA_CHILD_ROOT"));
  const QString drive = qEnvironmentVariable("LUMORA_CHILD_DRIVE");
  await(lib.journal.settle());
  for (int round = 0; round < kLastVersion; ++round) {
    for (int c = 0; c < kChapters; ++c) {
      const QString installed = lib.index.loadAll().value(keyOf(c)).version;
      const int next = installed.isEmpty() ? 1 : versionNumber(installed) + 1;
      if (next > kLastVersion) return;
      const QString path = QStringLiteral("%1/ch%2/v%3/ch.chapterpkg").arg(drive).arg(c).arg(next);
      QDir().mkpath(QFileInfo(path).absolutePath());
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(packageBytes(c, next));
      file.close();
      PackageVerification v;
      v.packagePath = path;
      v.ok = true;
      v.packageVersion = versionText(next);
      v.className = QStringLiteral("Class 8");
      v.subject = QStringLiteral("Science");
      v.chapter = QStringLiteral("Ch%1").arg(c);
      v.sha256 = kit::sha256Hex(packageBytes(c, next));
      await(lib.installer.install(lib.planner.plan({v}).first(), "CONTENT (E:\\)", lib.root, "school_001"));
    }
  }
}

// After a kill and a restart: the index names exactly what each chapter's file holds, every version
// replaced is kept as a backup with its own bytes, and no copy is left beside a target.
void expectLibraryAgrees(Installs& lib) {
  const QMap<QString, IndexedPackage> index = lib.index.loadAll();
  for (int c = 0; c < kChapters; ++c) {
    SCOPED_TRACE(keyOf(c).toStdString());
    const QString target = lib.target(c);
    int installed = 0;
    if (index.contains(keyOf(c))) {
      const IndexedPackage entry = index.value(keyOf(c));
      installed = versionNumber(entry.version);
      EXPECT_EQ(entry.sha256, kit::sha256Hex(packageBytes(c, installed)));
      EXPECT_EQ(entry.installedPath, target);
      EXPECT_EQ(kit::sha256HexOfFile(target), entry.sha256);
    } else {
      EXPECT_FALSE(QFileInfo::exists(target));
    }
    for (int v = 1; v < installed; ++v) {
      const QString backup =
          QStringLiteral("%1/_backups/Class 8_Science_Ch%2/%3/ch.chapterpkg").arg(lib.root).arg(c).arg(versionText(v));
      EXPECT_TRUE(QFileInfo(backup).isFile()) << "no backup of v" << v;
      if (QFileInfo(backup).isFile()) EXPECT_EQ(kit::sha256HexOfFile(backup), kit::sha256Hex(packageBytes(c, v)));
    }
    QDirIterator backups(QStringLiteral("%1/_backups/Class 8_Science_Ch%2").arg(lib.root).arg(c),
                         {"ch.chapterpkg"}, QDir::Files, QDirIterator::Subdirectories);
    while (backups.hasNext()) {
      const QFileInfo backup(backups.next());
      const int version = versionNumber(backup.dir().dirName());
      EXPECT_LE(version, installed) << backup.filePath().toStdString();  // an update cut off keeps its backup
      EXPECT_EQ(kit::sha256HexOfFile(backup.filePath()), kit::sha256Hex(packageBytes(c, version)))
          << backup.filePath().toStdString();
    }
    if (QFileInfo::exists(target)) {
      EXPECT_EQ(QFileInfo(target).dir().entryList(QDir::Files | QDir::Hidden), QStringList{"ch.chapterpkg"});
    }
  }
  EXPECT_TRUE(lib.journal.loadAll().isEmpty());
}

TEST(InstallCrash, KilledInstallsNeverCostTheOldVersionAndAreSettledAtRestart) {
  const QString boxes = lumora::test::freshDir(QStringLiteral("install-crash-boxes"));
  const QString root = lumora::test::freshDir(QStringLiteral("install-crash-library"));
  const QString drive = lumora::test::freshDir(QStringLiteral("install-crash-drive"));
  int settledInAll = 0;
  for (int round = 0; round < 2; ++round) {
    kit::BoxStore::instance().closeAll();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMORA_CHILD_BOXES", boxes);
    env.insert("LUMORA_CHILD_ROOT", root);
    env.insert("LUMORA_CHILD_DRIVE", drive);
    // A sharded parent would hand its shard to the child, which would then run nothing.
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=InstallCrash.DISABLED_InstallCycles"});
    ASSERT_TRUE(child.waitForStarted());
    // The first kill lands inside a copy for certain; later ones anywhere in an install.
    const int copies = 1 + QRandomGenerator::global()->bounded(kChapters + 2);
    QByteArray out;
    while (out.count("copy\n") < copies && child.state() == QProcess::Running) {
      child.waitForReadyRead(10'000);
      out += child.readAllStandardOutput();
    }
    ASSERT_EQ(child.state(), QProcess::Running) << out.toStdString();
    if (round > 0) QThread::msleep(QRandomGenerator::global()->bounded(30));
    child.kill();
    child.waitForFinished(10'000);

    // The restart: the store as the disk holds it, then the settling that start-up runs.
    openBoxes(boxes);
    Installs lib(root);
    const QMap<QString, InstallJournalEntry> open = lib.journal.loadAll();
    const qsizetype logged = lib.log.loadAll().size();
    const int settled = await(lib.journal.settle());
    EXPECT_EQ(settled, open.size());
    settledInAll += settled;
    const QList<DeploymentLogEntry> log = lib.log.loadAll();
    ASSERT_EQ(log.size(), logged + settled);
    for (qsizetype i = logged; i < log.size(); ++i) {
      EXPECT_TRUE(open.contains(log[i].packageKey));
      EXPECT_TRUE(log[i].error.value_or(QString()).startsWith("Interrupted install settled: "));
    }
    expectLibraryAgrees(lib);
  }
  EXPECT_GT(settledInAll, 0);
  kit::BoxStore::instance().closeAll();
}

}  // namespace
