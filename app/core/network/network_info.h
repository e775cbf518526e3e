#pragma once

#include "core/network/internet_connection_checker.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>

#include <memory>
#include <optional>

// Whether the internet is reachable now, and a stream of its changes.
class NetworkInfo {
 public:
  virtual ~NetworkInfo() = default;
  // A fresh reachability check; never fails.
  virtual QCoro::Task<bool> isConnected() = 0;
  virtual kit::BroadcastStream<InternetStatus>& onStatusChange() = 0;
  // The status the stream last reported while listened to (none before its first check). The stream
  // tells a new listener only later changes, so one that joins late starts from this.
  virtual std::optional<InternetStatus> lastStatus() const { return std::nullopt; }
};

class NetworkInfoImpl final : public NetworkInfo {
 public:
  // `checker` is the program-wide checker; the caller keeps it alive.
  explicit NetworkInfoImpl(InternetConnectionChecker& checker) : m_checker(checker) {}

  QCoro::Task<bool> isConnected() override;
  kit::BroadcastStream<InternetStatus>& onStatusChange() override { return m_checker.onStatusChange(); }
  std::optional<InternetStatus> lastStatus() const override { return m_checker.lastStatus(); }

 private:
  InternetConnectionChecker& m_checker;
};

extern const kit::Provider<NetworkInfo> networkInfoProvider;

// Whether the cloud the program talks to answers: the embedded cloud lives on this machine and always
// does; a cloud project is reached over the internet, so then this is networkInfoProvider. Its changes
// are the internet's either way. Work that only needs the cloud (the sync run, a direct write) asks
// this, not the internet.
extern const kit::Provider<NetworkInfo> cloudReachabilityProvider;

// True while the internet is reachable, false while it is not; loading until the first check.
// Holding the value keeps the reachability checks running (at once, on every change the
// operating system reports and 10 s after each check).
extern const kit::Provider<kit::AsyncNotifier<bool>> connectivityStreamProvider;
