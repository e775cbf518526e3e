#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_screens.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Every entry that can lead to a screen (a drawer leaf, a tile, a hub card, a breadcrumb) may name it
// by its declaration, so every built screen carries a title in both languages and an icon; aliases
// show nothing of their own.
TEST(AppScreensTest, EveryBuiltScreenHasItsTitleInBothLanguagesAndAnIcon) {
  const bool hindi = AppLocale::isHindi();
  for (const AppScreen& screen : AppScreens::all()) {
    if (!screen.build) continue;
    SCOPED_TRACE(screen.path.toStdString());
    EXPECT_FALSE(screen.icon.isNull());
    for (const bool inHindi : {false, true}) {
      AppLocale::setHindi(inHindi);
      EXPECT_FALSE(screen.title.text().trimmed().isEmpty()) << (inHindi ? "hi" : "en");
    }
  }
  AppLocale::setHindi(hindi);
}

// Two features joining the same list would declare a screen twice: the router takes the first,
// and every drawer shows its leaf twice.
TEST(AppScreensTest, EachPathIsDeclaredOnce) {
  QSet<QString> seen;
  for (const AppScreen& screen : AppScreens::all()) {
    EXPECT_FALSE(seen.contains(screen.path)) << screen.path.toStdString();
    seen.insert(screen.path);
  }
}

}  // namespace
