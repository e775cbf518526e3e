// Pictures of the screen a failed start-up shows, for a person to look at: both languages, a laptop and
// a smart board.
#include "core/l10n/app_locale.h"
#include "core/startup/presentation/bootstrap_error_screen.h"
#include "core/theme/app_theme.h"

#include "support/test_util.h"
#include "support/window_util.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Makes four pictures, two sizes in two languages. The width chooses the suffix: 1920 is above
// 1400, so Hindi gives "bootstrap_error_hi_smart_board", while 1280 in English gives
// "bootstrap_error_en".
TEST(BootstrapErrorScreenTest, Pictures) {
  const QString oldSheet = qApp->styleSheet();
  AppTheme::light().apply(*qApp);
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    for (const bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      // Built anew in each round, after the language is set, so its texts are made in that
      // language.
      auto* screen = new BootstrapErrorScreen(QStringLiteral("location list unreadable"), [] {});
      auto window = lumora::test::showInWindow(screen, size.width(), size.height());
      lumora::test::drainEvents();
      EXPECT_EQ(screen->findChild<QLabel*>("bootstrapFailure")->text(), "location list unreadable");
      const QString name = QStringLiteral("bootstrap_error_%1%2")
                               .arg(hindi ? "hi" : "en", size.width() > 1400 ? "_smart_board" : "");
      EXPECT_FALSE(lumora::test::savePicture(*window, name).isEmpty());
    }
  }
  // The loop ends in English with the theme still applied to the whole application, so both are
  // put back for the tests that follow.
  AppLocale::setHindi(true);
  qApp->setStyleSheet(oldSheet);
}

}  // namespace
