/*
 * Exercises a process-wide language flag together with the two sources of text that follow it: the
 * global tr pair lookup and the label tables of AppLocalizations. The flag is static state shared
 * by the tests, so each one that switches it to English puts Hindi back before it ends. The first
 * test asserts Hindi before setting anything, so it relies on nothing having switched the language
 * earlier in the process.
 */
#include "core/l10n/app_locale.h"
#include "l10n/app_localizations.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(AppLocale, HindiIsTheDefaultAndTrFollowsTheSwitch) {
  EXPECT_TRUE(AppLocale::isHindi());
  EXPECT_EQ(::tr("Settings", "सेटिंग्स"), "सेटिंग्स");
  AppLocale::setFromLanguageCode("en");
  EXPECT_EQ(::tr("Settings", "सेटिंग्स"), "Settings");
  EXPECT_EQ(::tr(QString("Save"), QString("सहेजें")), "Save");
  // Anything but exactly "en" is Hindi.
  for (const char* code : {"hi", "fr", "EN", ""}) {
    // Returning to English first makes every code prove that it switches to Hindi, instead of
    // passing on the value left by the round before.
    AppLocale::setFromLanguageCode("en");
    AppLocale::setFromLanguageCode(code);
    EXPECT_TRUE(AppLocale::isHindi()) << code;
  }
}

TEST(AppLocale, SettingTheSameValueNotifiesNobody) {
  AppLocale::setHindi(true);
  QSignalSpy spy(&AppLocale::hindiListenable(), &AppLocale::changed);
  AppLocale::setHindi(true);
  EXPECT_EQ(spy.count(), 0);
  AppLocale::setHindi(false);
  // Only the step from Hindi to English signals; this repeat changes nothing, so the count stays
  // at one.
  AppLocale::setHindi(false);
  EXPECT_EQ(spy.count(), 1);
  AppLocale::setHindi(true);
}

TEST(AppLocalizations, GivesTheLabelsOfEachLanguageAndRefusesOthers) {
  EXPECT_EQ(AppLocalizations::forLanguage("en").pickFolder(), "Pick Folder (USB/Storage)");
  EXPECT_EQ(AppLocalizations::forLanguage("hi").pickFolder(), "फोल्डर चुनें (USB/Storage)");
  EXPECT_EQ(AppLocalizations::forLanguage("hi").english(), "English");
  EXPECT_EQ(AppLocalizations::forLanguage("hi").noFilesFound(), "कोई फाइल नहीं मिली");
  EXPECT_TRUE(AppLocalizations::isSupported("en"));
  EXPECT_FALSE(AppLocalizations::isSupported("fr"));
  try {
    AppLocalizations::forLanguage("fr");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("fr"), std::string::npos);
  }
  AppLocale::setHindi(false);
  EXPECT_EQ(AppLocalizations::of().settings(), "Settings");
  AppLocale::setHindi(true);
  EXPECT_EQ(AppLocalizations::of().settings(), "सेटिंग्स");
}
