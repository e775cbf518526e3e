/*
 * Runs the storage dashboard page against a database, network and documents folders that the test
 * controls. SetUp() signs in and clears the folders; a test then lays out files with writeFile()
 * or queued uploads with queuePhoto() and calls open(), which returns after waiting for the page's
 * first load. Database and network reach the page through provider overrides, so what is put in
 * them has to be there before the load that should see it.
 */
#pragma once

// The storage monitor on the app test device: its own database, a network that answers, and documents
// folders emptied of the program's folders before each test.
#include "core/database/sqlite/app_database.h"
#include "core/network/network_info.h"
#include "features/storage_monitor/presentation/storage_monitoring_dashboard_page.h"
#include "kit/json.h"
#include "kit/paths.h"

#include "support/app_test_device.h"
#include "support/fake_network_info.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <memory>

namespace storage_dashboard_test {

using lumora::test::await;
using lumora::test::drainEvents;
using lumora::test::spinUntil;

class StorageDashboardTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    actAs("principal", "school_001");  // the queued photos go up in the school principal's name
    qunsetenv("USERPROFILE");
    // Files left here by an earlier test would count towards the sizes shown. A folder that does
    // not exist is no error.
    for (const char* name : {"TESSARO_CCTV", "TESSARO_FACE", "TESSARO_DOCUMENTS", "TESSARO_CONTENT"})
      QDir(docs(name)).removeRecursively();
  }
  void TearDown() override {
    // A load still running uses the page and the container, so it gets up to 20 seconds to finish
    // before either goes away.
    if (pagePtr) spinUntil([this] { return !pagePtr->isLoading(); }, 20000);
    window.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    // One network object answers for both providers, so changing it in a test changes both
    // together.
    return {appDatabaseProvider.overrideWithValue(database), networkInfoProvider.overrideWithValue(network),
            cloudReachabilityProvider.overrideWithValue(network)};
  }
  static QString docs(const QString& relative) { return QDir(kit::documentsFolder()).filePath(relative); }
  static void writeFile(const QString& path, qint64 size) {
    // Missing parent folders are made first, and opening for writing empties an existing file, so
    // the file ends up with the given size.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(static_cast<qsizetype>(size), 'x'));
  }
  // A photo waiting in the upload queue, as the storage policy's callers leave one.
  void queuePhoto(const QString& key) {
    // The path lies under school_001, the school SetUp() signs in to; the key "p1" gives
    // schools/school_001/student_photos/p1.jpg.
    const kit::OrderedMap entry{{"id", key},
                                {"storagePath", "schools/school_001/student_photos/" + key + ".jpg"},
                                {"contentType", "image/jpeg"},
                                {"byteLength", QVariant::fromValue<qint64>(4)},
                                {"queuedAt", "2026-03-05T09:07:00.000"},
                                {"retryCount", QVariant::fromValue<qint64>(0)},
                                {"bytesBase64", "/9j/2Q=="}};
    kit::BoxStore::instance().box("offline_queue").put(key, kit::encodeJson(QVariant::fromValue(entry)));
  }

  StorageMonitoringDashboardPage* open(int width = 1280, int height = 720) {
    // A second call closes the earlier page first, so pointers from the call before are no longer
    // valid.
    window.reset();
    drainEvents();
    auto* page = new StorageMonitoringDashboardPage(*container);
    pagePtr = page;
    window = lumora::test::showInWindow(page, width, height);
    spinUntil([page] { return page->completedLoads() > 0; }, 20000);
    drainEvents(10);
    return page;
  }

  // The folder name holds a fresh UUID, so no two tests open the same database file.
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      lumora::test::freshDir("storage-page-" + QUuid::createUuid().toString(QUuid::Id128)) + "/tessaro.db");
  std::shared_ptr<lumora::test::FakeNetworkInfo> network = std::make_shared<lumora::test::FakeNetworkInfo>(true);
  std::unique_ptr<QWidget> window;
  // Turns null by itself when the window deletes the page, which is what TearDown() checks.
  QPointer<StorageMonitoringDashboardPage> pagePtr;
};

}  // namespace storage_dashboard_test
