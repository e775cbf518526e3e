/*
 * Checks the desktop notification client against a real message bus that belongs to the test, with
 * a fake notification service at the other end. A test gives the server its capabilities, puts it
 * on the bus, initialises the client, and then reads the requests that arrived. The service has to
 * be on the bus before initialize is called, since initialising fails without one.
 */
#include "core/notifications/desktop_notification_client.h"

#include "fake_notification_server.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

using lumora::test::await;

namespace {

class DesktopNotifications : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so a machine without
    // dbus-daemon reports skipped tests and not failures.
    if (!m_bus.started()) GTEST_SKIP() << "dbus-daemon could not be started";
  }

  // A client and a server with these capabilities on the private bus.
  DesktopNotificationClient clientWith(FakeNotificationServer& server) {
    // The server goes on the bus under a connection of its own, so requests really travel between
    // two connections. It is taken by reference and has to outlive the client's calls.
    EXPECT_TRUE(server.serveOn(m_bus.connect("server")));
    return DesktopNotificationClient("Lumora", m_bus.connect("client"));
  }

  PrivateBus m_bus;
};

}  // namespace

TEST_F(DesktopNotifications, ShowsThroughTheServiceAndReplacesUnderTheSameId) {
  FakeNotificationServer server({"body"});
  DesktopNotificationClient client = clientWith(server);
  await(client.initialize());
  await(client.show(100, "📅 गणित परीक्षा", "परीक्षा — Maths <test> & quiz"));
  await(client.show(101, "📅 दीवाली अवकाश", "अवकाश — Diwali Holiday"));
  await(client.show(100, "📅 गणित परीक्षा", "परीक्षा — Maths <test> & quiz"));
  ASSERT_EQ(server.requests.size(), 3u);
  EXPECT_EQ(server.requests[0].appName, "Lumora");
  EXPECT_EQ(server.requests[0].summary, "📅 गणित परीक्षा");
  EXPECT_EQ(server.requests[0].body, "परीक्षा — Maths <test> & quiz");  // no markup: sent as is
  EXPECT_EQ(server.requests[0].replacesId, 0u);
  EXPECT_EQ(server.requests[1].replacesId, 0u);
  // The fake server hands out 7 for our 100 and 8 for our 101. Showing 100 again must therefore
  // carry 7, the number the service knows, and not 100.
  EXPECT_EQ(server.requests[2].replacesId, 7u);  // the service's id for our 100
}

TEST_F(DesktopNotifications, BodiesAreEscapedWhereTheServiceReadsMarkup) {
  FakeNotificationServer server({"body", "body-markup"});
  DesktopNotificationClient client = clientWith(server);
  await(client.initialize());
  await(client.show(100, "📅 <b>x</b>", "परीक्षा — <a href='x'>Maths</a> & quiz"));
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0].summary, "📅 <b>x</b>");  // summaries are never markup
  // The characters &, < and > are replaced while the apostrophes stay as they are. Escaping must
  // happen once only, or &lt; would turn into &amp;lt;.
  EXPECT_EQ(server.requests[0].body, "परीक्षा — &lt;a href='x'&gt;Maths&lt;/a&gt; &amp; quiz");
}

TEST_F(DesktopNotifications, ARefusalOrAMissingServiceIsAFailure) {
  FakeNotificationServer server({"body"});
  DesktopNotificationClient client = clientWith(server);
  await(client.initialize());
  // Switched on only after initialising, so the failure expected below comes from the Notify call
  // itself.
  server.refuse = true;
  EXPECT_THROW(await(client.show(100, "t", "b")), std::runtime_error);

  PrivateBus other;
  DesktopNotificationClient elsewhere("Lumora", other.connect("elsewhere"));
  EXPECT_THROW(await(elsewhere.initialize()), std::runtime_error);  // no service on that bus
}

TEST(DesktopNotificationsWithoutBus, InitialisingFails) {
  // Naming a connection that was never opened gives a QDBusConnection that is not connected, so
  // this test needs no daemon.
  DesktopNotificationClient client("Lumora", QDBusConnection(QStringLiteral("not connected")));
  EXPECT_THROW(await(client.initialize()), std::runtime_error);
}
