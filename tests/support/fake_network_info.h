#pragma once

// The network probe of app tests: answers what the test sets, at once (app tests only: it needs the
// app library).
#include "core/network/network_info.h"
#include "kit/async.h"

namespace lumora::test {

class FakeNetworkInfo final : public NetworkInfo {
 public:
  explicit FakeNetworkInfo(bool connected = false) : connected(connected) {}
  QCoro::Task<bool> isConnected() override {
    if (++calls == holdAt) {
      kit::Future<kit::Unit> wait = gate;
      co_await wait;
    }
    co_return connected;
  }
  kit::BroadcastStream<InternetStatus>& onStatusChange() override { return m_changes; }

  bool connected;
  int calls = 0;    // checks asked so far
  int holdAt = -1;  // the check that waits for `gate`
  kit::Future<kit::Unit> gate;

 private:
  kit::BroadcastStream<InternetStatus> m_changes;
};

}  // namespace lumora::test
