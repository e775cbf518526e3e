#include "plugins/connectivity/connectivity_plugin.h"

#include <gtest/gtest.h>

namespace {

using engine::ConnectionKind;
using Medium = QNetworkInformation::TransportMedium;
using Reach = QNetworkInformation::Reachability;

struct Case {
  const char* name;
  Reach reachability;
  Medium medium;
  QList<ConnectionKind> interfaces;
  QList<ConnectionKind> expected;
};

// A backend that knows the network is reachable but not its medium (GLib's monitor, the backend
// this machine loads) must not make a connected machine look as if it had no transport.
TEST(ConnectivityKindsTest, BackendAnswersBecomeConnectionKinds) {
  const Case cases[] = {
      {"medium known", Reach::Online, Medium::WiFi, {ConnectionKind::ethernet}, {ConnectionKind::wifi}},
      {"medium unknown takes the interfaces", Reach::Online, Medium::Unknown, {ConnectionKind::ethernet},
       {ConnectionKind::ethernet}},
      {"site reach, medium unknown", Reach::Site, Medium::Unknown, {ConnectionKind::wifi, ConnectionKind::vpn},
       {ConnectionKind::wifi, ConnectionKind::vpn}},
      {"reachable but no interface shows", Reach::Online, Medium::Unknown, {ConnectionKind::none},
       {ConnectionKind::other}},
      {"disconnected", Reach::Disconnected, Medium::Unknown, {ConnectionKind::ethernet}, {ConnectionKind::none}},
      {"reachability unknown asks the interfaces", Reach::Unknown, Medium::Ethernet, {ConnectionKind::wifi},
       {ConnectionKind::wifi}},
  };
  for (const Case& c : cases) {
    int asked = 0;
    const auto interfaces = [&] {
      ++asked;
      return c.interfaces;
    };
    EXPECT_EQ(plugins::ConnectionKindsFromBackend(c.reachability, c.medium, interfaces), c.expected) << c.name;
    if (c.medium != Medium::Unknown && c.reachability != Reach::Unknown) EXPECT_EQ(asked, 0) << c.name;
  }
}

}  // namespace
