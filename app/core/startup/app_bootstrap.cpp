/*
 * Runs start-up in two phases. The three tasks that the first screen depends on are created
 * together and joined; the steps after the join only launch work. A failure in the first phase
 * therefore leaves run as an exception before any later step is reached. The steps are plain
 * function objects, and those that need services find them through the container passed in.
 */
#include "core/startup/app_bootstrap.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/content_distribution/install_journal.h"
#include "core/database/sqlite/app_database.h"
#include "core/school_context/data/india_location_registry.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/paths.h"
#include "kit/provider.h"

QCoro::Task<> AppBootstrap::startCloudClient(kit::ProviderContainer& container) {
  cloud::CloudApp& app = container.read(cloudAppProvider);
  // The local copy stays on and unbounded; a client that refuses the settings keeps its defaults.
  try {
    // Starting from the client's current settings keeps the fields not set here. The provider read
    // above stands outside the try, so a failure there still fails start-up.
    cloud::FirestoreSettings settings = app.firestore().settings();
    settings.persistenceEnabled = true;
    settings.cacheSizeBytes = -1;
    app.firestore().setSettings(settings);
  } catch (...) {
  }
  co_return;
}

QCoro::Task<> AppBootstrap::openStartupBoxes(QString directory) {
  kit::BoxStore& store = kit::BoxStore::instance();
  // Closing comes before init so that a retry, or a start in another directory, does not carry on
  // with boxes left open by the previous attempt.
  store.closeAll();
  store.init(directory.isEmpty() ? kit::dataPath(QStringLiteral("boxes")) : directory);
  for (const char* name : kStartupBoxes) store.openBox(QString::fromLatin1(name));
  co_return;
}

QCoro::Task<> AppBootstrap::loadLocationList() { return IndiaLocationRegistry::ensureLoaded(); }

namespace {
// A failed open is reported once, by the local database's status check of the offline start-up;
// the next reader tries again.
QCoro::Task<> awaitLocalDatabase(QCoro::Task<kit::sql::Database*> opening) {
  try {
    co_await std::move(opening);
  } catch (...) {
  }
}
}  // namespace

void AppBootstrap::startLocalDatabaseOpen(kit::ProviderContainer& container) {
  // The wrapper coroutine takes the opening task by value, so the task lives on in its frame after
  // this function has returned.
  kit::detached(awaitLocalDatabase(container.read(appDatabaseProvider).database()),
                QStringLiteral("AppDatabase"));
}

void AppBootstrap::startInstallSettling(kit::ProviderContainer& container) {
  container.read(installJournalProvider).startSettling();
}

AppBootstrap::Steps AppBootstrap::defaultSteps() {
  // The boxes step needs a lambda because a function pointer would not carry the default directory
  // argument. The empty fifth entry is the link import, which run skips unless the caller fills it
  // in.
  return Steps{startCloudClient,       [] { return openStartupBoxes(); }, loadLocationList, startLocalDatabaseOpen, {},
               startInstallSettling};
}

QCoro::Task<> AppBootstrap::run(kit::ProviderContainer& container) { return run(container, defaultSteps()); }

QCoro::Task<> AppBootstrap::run(kit::ProviderContainer& container, Steps steps) {
  std::vector<QCoro::Task<>> together;
  // A QCoro task begins to run when it is created, so each of these calls already starts its step;
  // the await below only joins them.
  together.push_back(steps.startCloud(container));
  together.push_back(steps.openBoxes());
  together.push_back(steps.loadLocations());
  co_await kit::whenAll(std::move(together));
  if (steps.startLocalDatabase) steps.startLocalDatabase(container);
  if (steps.startLinkImport) steps.startLinkImport();
  if (steps.startInstallSettling) steps.startInstallSettling(container);
}
