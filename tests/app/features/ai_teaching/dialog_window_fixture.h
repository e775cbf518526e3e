#pragma once

#include "support/app_test_device.h"

#include <QApplication>

#include <memory>

namespace ai_teaching_test {

// A plain 1280x720 window for dialogs to open over, on the app test device.
class DialogWindowTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    window = lumora::test::showInWindow(new QWidget, 1280, 720);
    lumora::test::drainEvents();
  }
  void TearDown() override {
    window.reset();
    lumora::test::drainEvents();
    AppTestDevice::TearDown();
  }

  // The dialog of type D on screen, or null.
  template <class D>
  static D* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) return d;
    }
    return nullptr;
  }

  std::unique_ptr<QWidget> window;
};

}  // namespace ai_teaching_test
