/*
 * Builds an offline control page for a test and takes it down again. SetUp installs the fake
 * plugins and the network snapshot before the base device starts, and extraOverrides puts them,
 * with the database and the network, in place of the app's own providers. A test adds rows with
 * addPackage, calls open, and then looks at the page or, through raw pointers, at what the fakes
 * were asked. TearDown lets the page's started actions end before the window and then the device
 * go.
 */
#pragma once

// The offline control page on the app test device: its own database, a network that answers, a fixed
// network snapshot, and fake file picker and share sheet plugins.
#include "core/database/sqlite/app_database.h"
#include "core/database/sqlite/sql_rows.h"
#include "core/network/network_info.h"
#include "core/network/network_quality_service.h"
#include "core/offline/dao/lesson_package_dao.h"
#include "core/platform/app_plugins.h"
#include "core/sync/sync_dashboard_providers.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/sharing.h"
#include "features/offline_control/presentation/offline_control_page.h"

#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/fake_network_info.h"

#include <QFileInfo>
#include <QUuid>

#include <memory>

namespace offline_control_test {

using lumora::test::await;
using lumora::test::drainEvents;
using lumora::test::spinUntil;

// Keeps what the page hands to the share sheet.
class RecordingSharing : public engine::Sharing {
 public:
  // Keeps each call's paths and text in call order and reports success, so the caller goes on as
  // after a finished share.
  bool shareFiles(const QStringList& paths, const QString& text) override {
    shared << qMakePair(paths, text);
    return true;
  }
  bool shareText(const QString&) override { return true; }
  QList<QPair<QStringList, QString>> shared;
};

class OfflineControlTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    auto picker = std::make_unique<lumora::test::FakeFileSelector>();
    // Taken before the move, since `picker` is null after it; the plugin's ownership passes to the
    // registrar and `selector` only points at it.
    selector = picker.get();
    registry.registrarForPlugin("file_selector").addPlugin(std::move(picker));
    auto share = std::make_unique<RecordingSharing>();
    sharing = share.get();
    registry.registrarForPlugin("sharing").addPlugin(std::move(share));
    snapshot->setState(kit::AsyncValue<NetworkQualitySnapshot>::data(
        {.transport = NetworkTransport::wifi, .qualityTier = NetworkQualityTier::good, .latencyMs = 42}));
    AppTestDevice::SetUp();
  }
  void TearDown() override {
    // An action still running may use the page and the database, so it gets up to 20 seconds to
    // end. pagePtr turns null when the page is destroyed, and then there is nothing to wait for.
    if (pagePtr) spinUntil([this] { return pagePtr->endedActions() >= pagePtr->startedActions(); }, 20000);
    window.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    // One fake stands behind both the network and the cloud reachability providers, so a change to
    // it reaches both.
    return {appDatabaseProvider.overrideWithValue(database), networkInfoProvider.overrideWithValue(network),
            cloudReachabilityProvider.overrideWithValue(network),
            networkQualitySnapshotProvider.overrideWithValue(snapshot),
            appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }

  OfflineControlPage* open(int width = 1280, int height = 720) {
    window.reset();
    drainEvents();
    auto* page = new OfflineControlPage(*container);
    pagePtr = page;
    window = lumora::test::showInWindow(page, width, height);
    // The providers' first values arrive from the database.
    spinUntil([this] {
      // An error ends this wait just as data does, so a test can also open a page whose queue
      // cannot be listed.
      return !read(syncCountsProvider).state().isLoading() && !read(syncEventSummaryProvider).state().isLoading() &&
             !container->read(lessonPackageQueueProvider, std::optional<QString>("school_001")).state().isLoading();
    });
    drainEvents(20);
    return page;
  }
  void closePage() {
    window.reset();
    drainEvents();
  }

  // A lesson package row as a download manager writes it.
  void addPackage(const QString& id, const QVariantMap& extra = {}) {
    QVariantMap row{{"id", id},
                    {"school_id", "school_001"},
                    {"package_id", "pkg-" + id},
                    {"url", "https://example.org/" + id},
                    {"local_path", "/packages/" + id},
                    {"created_at", "2026-03-01T08:00:00.000"},
                    {"updated_at", "2026-03-01T08:00:00.000"}};
    // Extra values replace the defaults: {"school_id", "s9"} moves the row out of school_001, the
    // school whose queue open() waits for.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) row.insert(it.key(), it.value());
    // One key list orders both the columns and the values, so each value lands under its own
    // column.
    const QStringList columns = row.keys();
    await(database->database())
        ->exec(sql_rows::insertStatement("lesson_package_queue", columns), sql_rows::valuesOf(row, columns));
  }

  std::shared_ptr<AppDatabase> database =
      std::make_shared<AppDatabase>(lumora::test::freshDir("offline-page-" + QUuid::createUuid().toString(QUuid::Id128)) +
                                    "/tessaro.db");
  std::shared_ptr<lumora::test::FakeNetworkInfo> network = std::make_shared<lumora::test::FakeNetworkInfo>(true);
  std::shared_ptr<kit::AsyncNotifier<NetworkQualitySnapshot>> snapshot =
      std::make_shared<kit::AsyncNotifier<NetworkQualitySnapshot>>();
  engine::PluginRegistry registry;
  lumora::test::FakeFileSelector* selector = nullptr;
  RecordingSharing* sharing = nullptr;
  std::unique_ptr<QWidget> window;
  QPointer<OfflineControlPage> pagePtr;
};

}  // namespace offline_control_test
