/*
 * Checks that watched seconds add up in the settings box and are read back as rounded minutes.
 */
#include "core/stats/watch_time.h"

#include "support/app_fixture.h"

class WatchTimeTest : public lumora::test::BoxesFixture {};

TEST_F(WatchTimeTest, AddsSecondsAndRoundsMinutesHalfUp) {
  EXPECT_EQ(WatchTime::minutes(), 0);
  WatchTime::addSeconds(15);
  EXPECT_EQ(settings().get("watch_sec_total").toLongLong(), 15);
  EXPECT_EQ(WatchTime::minutes(), 0);
  WatchTime::addSeconds(15);
  EXPECT_EQ(WatchTime::minutes(), 1);  // 30 s is half a minute: away from zero

  // Halves go up: 89 s is 1.48 minutes and gives 1, 90 s is 1.5 and gives 2, 150 s is 2.5 and
  // gives 3, where rounding to even would give 2.
  for (auto [seconds, minutes] : std::vector<std::pair<int, int>>{{89, 1}, {90, 2}, {29, 0}, {150, 3}}) {
    settings().put("watch_sec_total", seconds);
    EXPECT_EQ(WatchTime::minutes(), minutes) << seconds;
  }
}

TEST_F(WatchTimeTest, NonNumberIsLeftAloneAndReadsAsZero) {
  settings().put("watch_sec_total", "lots");
  WatchTime::addSeconds(15);
  EXPECT_EQ(settings().get("watch_sec_total").toString(), "lots");
  EXPECT_EQ(WatchTime::minutes(), 0);
  kit::BoxStore::instance().closeAll();
  WatchTime::addSeconds(15);  // silently lost
  EXPECT_EQ(WatchTime::minutes(), 0);
}
