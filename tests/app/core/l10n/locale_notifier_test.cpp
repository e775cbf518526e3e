/*
 * Drives the stored language choice through localeProvider and checks three places that must
 * agree: the notifier's own code, the static AppLocale flag and the "app_locale" entry of the
 * settings box. A new ProviderContainer stands for a restarted app, because it builds its notifier
 * afresh from that box.
 */
#include "core/l10n/app_locale.h"
#include "core/l10n/locale_notifier.h"

#include "support/app_fixture.h"

class LocaleNotifierTest : public lumora::test::BoxesFixture {
 protected:
  void TearDown() override {
    // The flag is static and outlives the fixture, so an English run would otherwise leak into the
    // next test.
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }
};

TEST_F(LocaleNotifierTest, StartsInHindiWithNothingStored) {
  kit::ProviderContainer c;
  EXPECT_EQ(c.read(localeProvider).languageCode(), "hi");
  EXPECT_TRUE(AppLocale::isHindi());
}

TEST_F(LocaleNotifierTest, SetLocaleSwitchesAtOnceAndRemembers) {
  kit::ProviderContainer c;
  auto& n = c.read(localeProvider);
  EXPECT_TRUE(n.setLocale("en"));
  EXPECT_EQ(::tr("Settings", "सेटिंग्स"), "Settings");
  EXPECT_EQ(n.languageCode(), "en");
  EXPECT_EQ(settings().get("app_locale").toString(), "en");
  n.toggleLocale();
  EXPECT_EQ(n.languageCode(), "hi");
  n.toggleLocale();
  EXPECT_EQ(n.languageCode(), "en");

  kit::ProviderContainer restarted;
  EXPECT_EQ(restarted.read(localeProvider).languageCode(), "en");
  EXPECT_FALSE(AppLocale::isHindi());
}

TEST_F(LocaleNotifierTest, OtherStoredCodesKeepHindiOnAndBadValuesFallBack) {
  settings().put("app_locale", "fr");
  {
    kit::ProviderContainer c;
    EXPECT_EQ(c.read(localeProvider).languageCode(), "fr");
    EXPECT_TRUE(AppLocale::isHindi());
  }
  // Starting from English shows that reading the bad value, a number, actively turns Hindi on.
  AppLocale::setHindi(false);
  settings().put("app_locale", 12);
  kit::ProviderContainer c;
  EXPECT_EQ(c.read(localeProvider).languageCode(), "hi");
  EXPECT_TRUE(AppLocale::isHindi());
}

TEST_F(LocaleNotifierTest, FailedWriteKeepsTheNewLanguageForThisRunAndFails) {
  kit::ProviderContainer c;
  auto& n = c.read(localeProvider);
  // Closed boxes make the write fail, while the in-memory switch still happens.
  kit::BoxStore::instance().closeAll();
  EXPECT_FALSE(n.setLocale("en"));
  EXPECT_EQ(n.languageCode(), "en");
  EXPECT_FALSE(AppLocale::isHindi());
}
