#pragma once

#include "kit/provider.h"
#include "kit/stream.h"

#include <QList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace engine {
class ConnectivityStatus;
}
namespace kit {
class TaskScope;
}

enum class InternetStatus { connected, disconnected };

// Tells whether the internet answers: HEAD requests to a few public addresses at once, the
// first 200 wins. While its status stream is listened to it re-checks on every change the
// operating system reports and some seconds after each check, and emits only changes.
class InternetConnectionChecker {
 public:
  struct Options {
    QList<QUrl> addresses;
    std::chrono::milliseconds timeout{3000};    // per address
    std::chrono::milliseconds interval{10000};  // from the end of one check to the next
  };

  // `platform` may be null (no operating-system change events then).
  InternetConnectionChecker(Options options, engine::ConnectivityStatus* platform);
  ~InternetConnectionChecker();
  InternetConnectionChecker(const InternetConnectionChecker&) = delete;
  InternetConnectionChecker& operator=(const InternetConnectionChecker&) = delete;

  // One fresh check; never fails.
  QCoro::Task<InternetStatus> checkNow() const;

  // The first status after a subscription is always emitted, later ones only when they differ.
  kit::BroadcastStream<InternetStatus>& onStatusChange();

  // The last status the stream saw while listened to; forgotten when the last listener leaves.
  std::optional<InternetStatus> lastStatus() const;

  const Options& options() const;
  // The checks the status stream started (tests wait for it to be idle).
  const kit::TaskScope& backgroundTasks() const;

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

// One checker for the whole program, over the deployment's probe addresses and the host's
// connectivity plugin.
extern const kit::Provider<InternetConnectionChecker> internetConnectionCheckerProvider;
