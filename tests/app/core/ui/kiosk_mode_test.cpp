/*
 * Checks that switching kiosk mode changes the notifier's state, the stored flag and the screen in
 * a fixed order, with a fake screen that logs each request. State and flag change first, then the
 * immersive step is awaited and after it the wake lock, so a failure or a shutdown in between
 * leaves the later step undone. The kiosk tests build their own provider containers, and the first
 * read of the provider creates the notifier and restores the stored flag. Two short tests at the
 * end cover the teaching flag and the screen-saver inhibitor.
 */
#include "core/ui/kiosk_mode_notifier.h"
#include "core/ui/teaching_focus_mode.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/task_scope.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class FakeScreen : public PlatformScreen {
 public:
  QCoro::Task<> setImmersive(bool on) override {
    // Logged before the step can fail or wait, so calls shows what was asked for and not what was
    // finished.
    calls << (on ? QStringLiteral("immersive") : QStringLiteral("edgeToEdge"));
    if (failImmersive) throw std::runtime_error("no system UI");
    if (hold) co_await *hold;
  }
  QCoro::Task<> setKeepAwake(bool on) override {
    calls << (on ? QStringLiteral("awake") : QStringLiteral("sleep"));
    // Makes the function a coroutine; without any co_ keyword it would have to return a task
    // itself.
    co_return;
  }
  QStringList calls;
  bool failImmersive = false;
  // When set, the immersive step waits for it.
  std::optional<kit::Future<kit::Unit>> hold;
};

class KioskModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is shared by the whole process, so each test points it at a fresh directory.
    kit::BoxStore::instance().init(lumora::test::freshDir(QStringLiteral("kiosk")));
    settings().clear();
  }
  static kit::Box& settings() { return kit::BoxStore::instance().openBox(QStringLiteral("settings")); }

  // Shared with the container, so the log can still be read after the container is gone.
  std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
};

TEST_F(KioskModeTest, StartsOffAndTogglesThroughTheScreenInOrder) {
  kit::ProviderContainer container({platformScreenProvider.overrideWithValue(screen)});
  auto& kiosk = container.read(kioskModeProvider);
  EXPECT_FALSE(kiosk.isEnabled());
  // With nothing stored, the first read leaves the screen alone.
  EXPECT_TRUE(screen->calls.isEmpty());

  lumora::test::await(kiosk.toggle());
  EXPECT_TRUE(kiosk.isEnabled());
  EXPECT_TRUE(settings().get(QStringLiteral("kiosk_mode_enabled")).toBool());
  lumora::test::await(kiosk.toggle());
  EXPECT_FALSE(kiosk.isEnabled());
  EXPECT_FALSE(settings().get(QStringLiteral("kiosk_mode_enabled")).toBool());
  EXPECT_EQ(screen->calls, (QStringList{"immersive", "awake", "edgeToEdge", "sleep"}));
}

TEST_F(KioskModeTest, StoredFlagTurnsKioskOnAgainAtFirstRead) {
  settings().put(QStringLiteral("kiosk_mode_enabled"), true);
  kit::ProviderContainer container({platformScreenProvider.overrideWithValue(screen)});
  auto& kiosk = container.read(kioskModeProvider);
  // Nobody awaits the restoring that the first read starts, so the event loop has to run before
  // the result is checked.
  lumora::test::drainEvents();
  EXPECT_TRUE(kiosk.isEnabled());
  EXPECT_EQ(screen->calls, (QStringList{"immersive", "awake"}));
}

TEST_F(KioskModeTest, FailingStepStopsTheRest) {
  screen->failImmersive = true;
  kit::ProviderContainer container({platformScreenProvider.overrideWithValue(screen)});
  auto& kiosk = container.read(kioskModeProvider);
  // The exception thrown inside the fake's coroutine travels through enableKiosk() and comes out
  // of await().
  EXPECT_ANY_THROW(lumora::test::await(kiosk.enableKiosk()));
  // The flag and the stored value changed before the failing step; the wake lock was never asked.
  EXPECT_TRUE(kiosk.isEnabled());
  EXPECT_TRUE(settings().get(QStringLiteral("kiosk_mode_enabled")).toBool());
  EXPECT_EQ(screen->calls, (QStringList{"immersive"}));
}

TEST_F(KioskModeTest, AStartedChangeIsTheNotifiersOwnAndEndsQuietlyWithIt) {
  // An unfinished future holds the change in the middle of its immersive step.
  screen->hold.emplace();
  {
    kit::ProviderContainer container({platformScreenProvider.overrideWithValue(screen)});
    auto& kiosk = container.read(kioskModeProvider);
    kiosk.startSetEnabled(true);
    EXPECT_TRUE(kiosk.isEnabled());
    // The change is now suspended, and the container is destroyed at the end of this block; the
    // kiosk reference must not be used after it.
    EXPECT_EQ(screen->calls, (QStringList{"immersive"}));
  }
  // The program closed while the screen was still going full screen: the wake lock is not asked for.
  screen->hold->complete(kit::Unit{});
  // A count of zero shows that the interrupted change has ended and is not left waiting.
  ASSERT_TRUE(lumora::test::spinUntil([] { return kit::TaskScope::runningInAnyScope() == 0; }));
  EXPECT_EQ(screen->calls, (QStringList{"immersive"}));

  screen->hold.reset();
  screen->calls.clear();
  // The first half stored true, which would switch kiosk on at the next read and add calls to the
  // log.
  settings().put(QStringLiteral("kiosk_mode_enabled"), false);
  kit::ProviderContainer container({platformScreenProvider.overrideWithValue(screen)});
  auto& kiosk = container.read(kioskModeProvider);
  // Switching off what is already off still sends both requests to the screen.
  kiosk.startSetEnabled(false);
  ASSERT_TRUE(lumora::test::spinUntil([] { return kit::TaskScope::runningInAnyScope() == 0; }));
  EXPECT_FALSE(kiosk.isEnabled());
  EXPECT_EQ(screen->calls, (QStringList{"edgeToEdge", "sleep"}));
}

TEST(TeachingFocusModeTest, SharedFlagStartsFalse) {
  kit::ProviderContainer container;
  auto& flag = container.read(teachingFocusModeProvider);
  EXPECT_FALSE(flag.state());
  flag.setState(true);
  // A second read gives the same object, so the flag set through the first reference is seen here.
  EXPECT_TRUE(container.read(teachingFocusModeProvider).state());
}

TEST(ScreenSaverInhibitorTest, WithoutSessionBusEveryCallIsANoOp) {
  ScreenSaverInhibitor inhibitor;
  // Holds only where no session bus can be reached; the awaits below must then finish by
  // themselves, and release() must cope with nothing being held.
  EXPECT_FALSE(ScreenSaverInhibitor::available());
  lumora::test::await(inhibitor.inhibit(QStringLiteral("test")));
  EXPECT_FALSE(inhibitor.isInhibiting());
  lumora::test::await(inhibitor.release());
}

}  // namespace
