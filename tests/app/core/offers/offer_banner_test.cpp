/*
 * Checks the offer strip: the rule for when an announcement shows, the movement of its badge and
 * shine, and how the strip combines a cached copy with the web site document in the cloud. The
 * rule tests call static functions with plain values. The others use an embedded cloud, the
 * settings box and a fake clock, and all of it has to be prepared before the strip is built,
 * because building it shows the cached text and starts the read. They then wait for isRefreshed
 * and compare the strip with what the settings hold.
 */
#include "core/offers/presentation/offer_banner.h"

#include "cloud/cloud_app.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/theme/app_fonts.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/provider.h"

#include "support/app_fixture.h"
#include "support/cloud_fixture.h"
#include "support/window_util.h"

#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace {

const kit::LocalDateTime kNow(2026, 12, 15, 10, 0);  // a morning; "today" is 15 December 2026

// A fixed "now", the five boxes, an embedded cloud holding the web site document and a container over it.
class OfferBannerTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    AppFonts::ensureLoaded();
    m_clock.clock.setNowMicros(kNow.toUtcMicros());
  }

  // Waits until the document is stored, so a strip made afterwards is sure to read it. Calling
  // this after placedBanner would be too late for that strip's read.
  void publish(const cloud::Map& site) {
    lumora::test::await(m_cloud->firestore().doc("website_config/main").set(site));
  }

  // A strip placed in a page, once its cloud read has finished.
  OfferBanner* placedBanner() {
    m_page = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(m_page.get());
    column->setContentsMargins(0, 0, 0, 0);
    // The page owns the strip, so the returned pointer is valid only until m_page is replaced or
    // destroyed.
    auto* banner = new OfferBanner(m_container, m_page.get());
    column->addWidget(banner);
    // The stretch takes up the spare height and leaves the strip at its natural size at the top; a
    // hidden strip leaves the page empty.
    column->addStretch(1);
    m_page->resize(900, 60);
    m_page->show();
    EXPECT_TRUE(lumora::test::spinUntil([&] { return banner->isRefreshed(); }));
    return banner;
  }

  kit::ScopedFakeClock m_clock;
  std::shared_ptr<cloud::CloudApp> m_cloud = lumora::test::makeEmbeddedCloud();
  kit::ProviderContainer m_container{{cloudAppProvider.overrideWithValue(m_cloud)}};
  // Declared last and so destroyed first: the page and its strip go before the container, the
  // cloud and the clock that the strip was built on.
  std::unique_ptr<QWidget> m_page;
};

}  // namespace

TEST(OfferBannerRule, ShowsANonBlankAnnouncementUntilTheEndOfItsLastDay) {
  // The end is the given moment plus 24 hours, compared with 15 December 10:00. "2026-12-14" ends
  // at midnight, ten hours ago. "2026-12-14T11:00:00" ends at 11:00 today, an hour ahead.
  // "2026-12-14T09:59:59.999" ended one millisecond ago. Text that gives no date counts as having
  // no end.
  const struct {
    const char* announcement;
    const char* end;
    bool shown;
  } cases[] = {
      {"Free till Sunday", "2026-12-15", true},           // today: until midnight
      {"Free till Sunday", "2026-12-14", false},          // yesterday
      {"Free till Sunday", "2026-12-14T11:00:00", true},  // a moment's day lasts 24 hours from it
      {"Free till Sunday", "2026-12-14T09:59:59.999", false},
      {"Free till Sunday", "", true},             // no end
      {"Free till Sunday", "next Sunday", true},  // unreadable: no end
      {"Free till Sunday", "2026-02-30", true},   // no such day: no end
      {"   ", "2030-01-01", false},               // blank announcements never show
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OfferBanner::isShownAt(c.announcement, c.end, kNow), c.shown)
        << c.announcement << " / " << c.end;
  }
  // The last moment of today still shows a plain date of today; the first of tomorrow does not.
  const kit::LocalDateTime lastMoment = kit::LocalDateTime(2026, 12, 16) - std::chrono::milliseconds(1);
  EXPECT_TRUE(OfferBanner::isShownAt("Offer", "2026-12-15", lastMoment));
  // The end itself is already outside: a plain 15 December runs up to but not including 16
  // December 00:00.
  EXPECT_FALSE(OfferBanner::isShownAt("Offer", "2026-12-15", kit::LocalDateTime(2026, 12, 16)));
}

TEST(OfferBannerRule, BadgeGrowsOverTheFirstFortyPercentAndShineCrossesTheWindow) {
  EXPECT_DOUBLE_EQ(OfferBanner::badgeScaleAt(0), 0.95);
  // 0.2 is halfway through the growing part, which ends at 0.4, so the scale is halfway too:
  // 1.035.
  EXPECT_NEAR(OfferBanner::badgeScaleAt(0.2), (0.95 + 1.12) / 2, 1e-9);  // an ease in and out is symmetric
  // 0.05 is an eighth of the growing part. Steady growth would give 0.97125 there, and a slow
  // start has to stay below that.
  EXPECT_LT(OfferBanner::badgeScaleAt(0.05), 0.95 + (1.12 - 0.95) * 0.125);
  EXPECT_DOUBLE_EQ(OfferBanner::badgeScaleAt(0.4), 1.12);
  EXPECT_DOUBLE_EQ(OfferBanner::badgeScaleAt(0.99), 1.12);
  // The shine's left edge runs evenly from half a width before the window to one and a half
  // widths: for 800 that is -400, then 400 in the middle, then 1200.
  EXPECT_DOUBLE_EQ(OfferBanner::shineLeftAt(0, 800), -400);
  EXPECT_DOUBLE_EQ(OfferBanner::shineLeftAt(0.5, 800), 400);
  EXPECT_DOUBLE_EQ(OfferBanner::shineLeftAt(1, 800), 1200);
}

TEST_F(OfferBannerTest, AnOfferEndingTodayShowsAndIsKeptForTheNextStart) {
  publish(
      {{"announcement", "  Free access for every school till 15 December!  "}, {"freeUntil", "2026-12-15"}});
  OfferBanner* banner = placedBanner();
  EXPECT_TRUE(banner->isOfferVisible());
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->text(), "Free access for every school till 15 December!");
  // The settings keep the text exactly as published, spaces included; only the text on the strip
  // is trimmed.
  EXPECT_EQ(settings().get("offer_text"), "  Free access for every school till 15 December!  ");
  EXPECT_EQ(settings().get("offer_until"), "2026-12-15");

  EXPECT_TRUE(banner->isAnimating());
  // Moves the animation on by 600 ms, so that the picture shows a moment after its start.
  m_clock.clock.advance(std::chrono::milliseconds(600));
  EXPECT_FALSE(lumora::test::savePicture(*m_page, "offer_banner").isEmpty());
}

TEST_F(OfferBannerTest, AnOfferThatEndedYesterdayIsHiddenAndRunsNoClock) {
  publish({{"announcement", "Free till yesterday"}, {"freeUntil", "2026-12-14"}});
  OfferBanner* banner = placedBanner();
  EXPECT_FALSE(banner->isOfferVisible());
  EXPECT_FALSE(banner->isVisible());
  EXPECT_FALSE(banner->isAnimating());
  // A hidden strip must leave no timer waiting on the clock; otherwise it would go on waking the
  // program for nothing.
  EXPECT_EQ(m_clock.clock.pendingTimers(), 0);
}

TEST_F(OfferBannerTest, TheCachedAnnouncementShowsAtOnceAndStaysWhenOffline) {
  settings().put("offer_text", "Cached offer");
  settings().put("offer_until", "");
  // The read fails the way an unreachable service without a local copy fails.
  m_cloud->faults().failNext("deadline-exceeded", 1);
  // The fault is set before this line because the constructor starts the read. The strip has no
  // page and is never shown, so the test asks isOfferVisible and not the widget's own isVisible.
  OfferBanner banner(m_container);
  EXPECT_TRUE(banner.isOfferVisible());  // before the cloud has answered
  EXPECT_EQ(banner.text(), "Cached offer");
  EXPECT_TRUE(lumora::test::spinUntil([&] { return banner.isRefreshed(); }));
  EXPECT_TRUE(banner.isOfferVisible());
  EXPECT_EQ(banner.text(), "Cached offer");
  EXPECT_EQ(settings().get("offer_text"), "Cached offer");
}

TEST_F(OfferBannerTest, ADeletedDocumentClearsTheCopyAndHidesTheStrip) {
  settings().put("offer_text", "Old offer");
  settings().put("offer_until", "2030-01-01");
  // Nothing was published, so the read succeeds and finds no document. That differs from a failed
  // read, which keeps the cached copy: here both settings are overwritten with empty text,
  // although the old end date lies years ahead.
  OfferBanner* banner = placedBanner();
  EXPECT_FALSE(banner->isOfferVisible());
  EXPECT_FALSE(banner->isVisible());
  EXPECT_EQ(settings().get("offer_text"), "");
  EXPECT_EQ(settings().get("offer_until"), "");
}

TEST_F(OfferBannerTest, AFieldOfAnotherKindKeepsTheCachedState) {
  settings().put("offer_text", "Old offer");
  // The announcement is a number and not text. The valid end date beside it is not stored either,
  // so a document is taken as a whole or left alone, and old text is not paired with a new date.
  publish({{"announcement", 42}, {"freeUntil", "2030-01-01"}});
  OfferBanner* banner = placedBanner();
  EXPECT_TRUE(banner->isOfferVisible());
  EXPECT_EQ(banner->text(), "Old offer");
  EXPECT_EQ(settings().get("offer_text"), "Old offer");
  EXPECT_FALSE(settings().contains("offer_until"));
}

TEST_F(OfferBannerTest, ADamagedCacheLeavesTheStripHidden) {
  // The cached value is a list where text is expected. Building the strip has to cope with that,
  // and the failed read below brings no good value to replace it.
  settings().put("offer_text", QVariantList{1, 2});
  m_cloud->faults().failNext("permission-denied", 1);
  OfferBanner banner(m_container);
  EXPECT_FALSE(banner.isOfferVisible());
  EXPECT_TRUE(lumora::test::spinUntil([&] { return banner.isRefreshed(); }));
  EXPECT_FALSE(banner.isOfferVisible());
}

TEST_F(OfferBannerTest, ANewAnnouncementReplacesTheCachedOne) {
  settings().put("offer_text", "Old offer");
  publish({{"announcement", "New offer"}});
  OfferBanner* banner = placedBanner();
  EXPECT_EQ(banner->text(), "New offer");
  EXPECT_EQ(settings().get("offer_text"), "New offer");
  // The document has no freeUntil, which is stored as empty text and means no end. Leaving the
  // setting alone could let an earlier offer's date cut the new one short.
  EXPECT_EQ(settings().get("offer_until"), "");
}
