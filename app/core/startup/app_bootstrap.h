#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace kit {
class ProviderContainer;
}

// The five boxes every part of the program may assume open after start-up.
inline constexpr const char* kStartupBoxes[] = {"settings", "user", "ai_content", "offline_queue",
                                                "quiz_results"};

// Brings up what the first screen needs: the cloud client, the boxes and the India location list,
// started together and awaited together; then the document database's local settings; last it
// starts opening the local database, the one-time import of online-class links and the settling of
// chapter-package installs a killed run left in progress, which nobody
// waits for here. Fails when any of the three fails (after all three have finished), so the root
// application never starts on stores that are not ready.
class AppBootstrap {
 public:
  // The steps; tests replace one to see how a failure is handled. The last three start work and return
  // at once (none: nothing is started). The link import belongs to a feature: the composition root
  // supplies it.
  struct Steps {
    std::function<QCoro::Task<>(kit::ProviderContainer&)> startCloud;
    std::function<QCoro::Task<>()> openBoxes;
    std::function<QCoro::Task<>()> loadLocations;
    std::function<void(kit::ProviderContainer&)> startLocalDatabase;
    std::function<void()> startLinkImport;
    // Settles the chapter-package installs a killed run left in progress.
    std::function<void(kit::ProviderContainer&)> startInstallSettling;
  };
  static Steps defaultSteps();

  static QCoro::Task<> run(kit::ProviderContainer& container);
  static QCoro::Task<> run(kit::ProviderContainer& container, Steps steps);

  static QCoro::Task<> startCloudClient(kit::ProviderContainer& container);
  // Initialises the box store in `directory` (default: "boxes" under the data root) and opens the
  // five boxes; a second call (a retry) starts from a closed store.
  static QCoro::Task<> openStartupBoxes(QString directory = {});
  static QCoro::Task<> loadLocationList();
  // Starts the first open of the local database (appDatabaseProvider), not awaited: its users
  // each await the same open, and a failure here is reported and retried by the next user.
  static void startLocalDatabaseOpen(kit::ProviderContainer& container);
  static void startInstallSettling(kit::ProviderContainer& container);
};
