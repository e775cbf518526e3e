#pragma once

// The four ways a screen test pictures a page for a person to look at (app tests only).
#include "core/l10n/app_locale.h"
#include "core/ui/ui_scale.h"
#include "shared/widgets/clock_ticker.h"
#include "support/cut_text.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QTest>
#include <QWidget>
#include <QString>

#include <functional>
#include <string>

namespace lumora::test {

struct ScreenShot {
  bool hindi;
  bool board;  // the smart-board display mode on a 1920x1080 window

  QSize windowSize() const { return board ? QSize(1920, 1080) : QSize(1280, 720); }
  // "hi", "en", "hi_board", "en_board": the end of the picture's name.
  QString suffix() const { return QString(hindi ? "hi" : "en") + (board ? "_board" : ""); }
};

// Runs `take` in Hindi and English, in the standard and the smart-board display mode, with the language
// and the mode set; the mode is standard again afterwards.
inline void forEachScreenShot(const std::function<void(const ScreenShot&)>& take) {
  for (const ScreenShot shot :
       {ScreenShot{true, false}, ScreenShot{false, false}, ScreenShot{true, true}, ScreenShot{false, true}}) {
    SCOPED_TRACE(shot.suffix().toStdString());
    AppLocale::setHindi(shot.hindi);
    if (shot.board) await(UiScale::setMode(UiDisplayMode::smartBoard));
    take(shot);
    if (shot.board) await(UiScale::setMode(UiDisplayMode::standard));
  }
}

// Buttons ease to a new width over 150 ms after a change of language, display mode or size, and answers
// blend into their marking colours: waits until nothing eases any more, then lets the layout follow. At
// most 250 ms, for a tween on a clock the test holds still.
inline void waitForEasing() {
  drainEvents(10);
  spinUntil([] { return ClockTween::movingCount() == 0; }, 250);
  drainEvents(10);
}

// Pictures `shown` as `name` + "_" + the shot's suffix, checked for cut text first, once nothing eases.
inline void takeScreenShot(QWidget& shown, const QString& name, const ScreenShot& shot) {
  waitForEasing();
  EXPECT_EQ(settledCutTexts(&shown), QStringList()) << name.toStdString();
  EXPECT_FALSE(savePicture(shown, name + "_" + shot.suffix()).isEmpty()) << name.toStdString();
}

}  // namespace lumora::test
