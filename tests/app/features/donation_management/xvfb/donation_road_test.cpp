// A signed-out donor's road on a real X server: the donation page as the route table builds it, the
// order, the payment and the completion on the embedded backend, both documents left behind.
#include "../donation_pages_fixture.h"

#include <QGuiApplication>

namespace {

using namespace donation_pages_test;

class DonationRoadUnderX : public DonationPagesTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    DonationPagesTest::SetUp();
  }
  void TearDown() override {
    if (QGuiApplication::platformName() == "offscreen") return;
    DonationPagesTest::TearDown();
  }
};

TEST_F(DonationRoadUnderX, ASignedOutDonationEndsWithItsReceiptAndBothDocuments) { donateSignedOut(); }

}  // namespace
