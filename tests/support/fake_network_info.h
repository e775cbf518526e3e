#pragma once

// The network probe of app tests: answers what the test sets, at once (app tests only: it needs the
// app library).
#include "core/network/network_info.h"

namespace lumora::test {

class FakeNetworkInfo final : public NetworkInfo {
 public:
  explicit FakeNetworkInfo(bool connected = false) : connected(connected) {}
  QCoro::Task<bool> isConnected() override { co_return connected; }
  kit::BroadcastStream<InternetStatus>& onStatusChange() override { return m_changes; }

  bool connected;

 private:
  kit::BroadcastStream<InternetStatus> m_changes;
};

}  // namespace lumora::test
