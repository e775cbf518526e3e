#pragma once

// The generator page on the app test device: a principal of school_001 signed in, the page alone in a
// window (or the application's router at "/ai_auto_generator" for pictures), and the dialogs it opens.
#include "core/l10n/app_locale.h"
#include "core/l10n/locale_notifier.h"
#include "core/routing/presentation/app_router.h"
#include "features/timetable/data/generator_inputs.h"
#include "features/timetable/data/generator_storage.h"
#include "features/timetable/data/timetable_notifier.h"
#include "features/timetable/presentation/ai_auto_generator_page.h"
#include "kit/json.h"
#include "kit/router.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_field.h"

#include "support/app_test_device.h"
#include "support/window_util.h"

#include "session_as.h"
#include "timed_period.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>

#include <memory>
#include <nlohmann/json.hpp>

namespace generator_page_test {

using namespace lumora::test;

class GeneratorPageTest : public AppTestDevice {
 protected:
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<AppDialog*>(w)) delete w;
    }
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }

  // The page alone in a window, for a session of `role`.
  AiAutoGeneratorPage* open(UserRole role = UserRole::principal, QSize size = {1280, 720}) {
    lumora::test::signInAs(*container, role);
    window.reset();
    auto* page = new AiAutoGeneratorPage(*container);
    window = showInWindow(page, size.width(), size.height());
    drainEvents();
    return page;
  }

  // The page through the application's router, in its frame with the tabs in the app bar, in the language
  // shown now. That language is stored as the user's choice too: a page on the way (the settings page)
  // makes the locale notifier anew, which takes the stored choice, Hindi when none is stored.
  AiAutoGeneratorPage* openRoute(QSize size) {
    const bool hindi = AppLocale::isHindi();
    container->read(localeProvider).setLocale(hindi ? QStringLiteral("hi") : QStringLiteral("en"));
    if (!router) {
      lumora::test::signInAs(*container, UserRole::principal);
      router = createAppRouter(*container, buildAppRoutes(*container));
      router->setAnimationsEnabled(false);
      window = showInWindow(router->view(), size.width(), size.height());
      router->go("/ai_auto_generator");
    } else {
      // Another page in between, so that the generator's page is made anew.
      window->resize(size);
      router->go("/settings");
      drainEvents();
      router->go("/ai_auto_generator");
    }
    drainEvents(10);
    QWidget* top = router->currentPage();
    if (!top) return nullptr;
    if (auto* page = qobject_cast<AiAutoGeneratorPage*>(top)) return page;
    return top->findChild<AiAutoGeneratorPage*>();
  }

  static void showTab(AiAutoGeneratorPage* page, AiAutoGeneratorPage::Tab tab) {
    page->tabBar()->setCurrentIndex(tab);
    drainEvents();
  }

  // The dialog named `name` while it is open.
  static AppDialog* dialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<AppDialog*>(w);
      if (d && d->isVisible() && d->objectName() == name + QStringLiteral("Dialog")) return d;
    }
    return nullptr;
  }

  // Types `text` into the dialog's field `field` and gives the answer `button` (1: "Add").
  static void answer(AppDialog* d, const char* field, const QString& text, int button = 1) {
    ASSERT_TRUE(d);
    auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_TRUE(edit);
    edit->setText(text);
    d->button(button)->click();
    drainEvents();
  }

  template <class W>
  static W* child(QWidget* root, const char* name) {
    for (W* w : root->findChildren<W*>(QString::fromLatin1(name))) {
      if (w->isVisibleTo(root)) return w;
    }
    return nullptr;
  }

  void store(const QString& key, const QString& json) { settings().put(key, json); }
  void storeLoad(const QString& className, const QString& json) {
    store(SubjectRequirementsNotifier::_key("school_001", className), json);
  }
  // A stored week of `className` with one 45-minute lesson a day, Monday to Saturday.
  void storeOneLessonWeek(const QString& className) {
    WeeklyTimetable week{.className = className};
    for (int d = 0; d < 6; ++d) week.schedule.set(d, {timedPeriod(1, "Lesson", 9, 0, 9, 45)});
    store(TimetableNotifier::storageKey("school_001", className),
          QString::fromUtf8(kit::compactJson(week.toJson())));
  }

  QString snackText() const {
    AppSnackBar* bar = window ? AppSnackBar::current(window.get()) : nullptr;
    return bar ? bar->text() : QString();
  }
  QRgb snackColour() const {
    AppSnackBar* bar = window ? AppSnackBar::current(window.get()) : nullptr;
    return bar ? bar->background().rgba() : 0;
  }

  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace generator_page_test
