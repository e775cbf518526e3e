#pragma once

// The bell's screens over the app test device, on the bell's fakes and clock: a principal signed in,
// English, and the screen shown in a window of its own.
#include "core/theme/app_fonts.h"
#include "features/school_bell/presentation/bell_announcement_page.h"
#include "features/school_bell/presentation/emergency_siren_button.h"
#include "shared/widgets/app_bottom_sheet.h"

#include "support/app_test_device.h"
#include "support/window_util.h"

#include "bell_fixture.h"

#include <QAbstractButton>
#include <QTest>

namespace bell_test {

using namespace lumora::test;

class BellScreenFixture : public AppTestDevice, protected BellFakes {
 protected:
  void SetUp() override {
    installBellFakes();
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
    signInAs("principal", "principal@school.in");
  }
  void TearDown() override {
    window.reset();
    settleBellWork();
    AppTestDevice::TearDown();
    removeBellFakes();
  }
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(bellPlugins())};
  }

  SchoolAnnouncementService& bell() { return read(schoolAnnouncementServiceProvider); }
  QStringList loggedTexts() {
    QStringList texts;
    for (const QVariantMap& entry : bell().log()) texts << entry.value(QStringLiteral("text")).toString();
    return texts;
  }

  // `content` alone in a window of `size`.
  template <class W>
  W* show(W* content, QSize size = {1280, 720}) {
    window = showInWindow(content, size.width(), size.height());
    drainEvents();
    return content;
  }
  BellAnnouncementPage* openPage(QSize size = {1280, 720}) {
    return show(new BellAnnouncementPage(*container), size);
  }

  static void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drainEvents();
  }
  // The open sheet over the window, or null.
  AppBottomSheet* openSheet() const {
    for (auto* sheet : window->findChildren<AppBottomSheet*>()) {
      if (sheet->isVisible()) return sheet;
    }
    return nullptr;
  }

  std::unique_ptr<QWidget> window;
};

}  // namespace bell_test
