#pragma once

// The timetable builder in a router under a plain home page: a signed-in session of a chosen role, the
// content scan holding one chapter (so that opening the page starts no scan of the disk), and helpers
// that store a class's week and drive the page's dialogs.
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "core/routing/presentation/app_screens.h"
#include "core/theme/app_fonts.h"
#include "features/academic_planning/domain/syllabus_notifier.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/timetable/data/timetable_notifier.h"
#include "features/timetable/presentation/pages/timetable_builder/auto_timetable_builder_page.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"

#include "session_as.h"
#include "support/app_test_device.h"
#include "timed_period.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

namespace timetable_builder_test {

using namespace lumora::test;

class TimetableBuilderFixture : public AppTestDevice {
 protected:
  void SetUp() override {
    clock.clock.setNowMicros(kit::LocalDateTime(2026, 7, 6, 9, 0).toUtcMicros());
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
    read(contentScanProvider)
        .setState(ScanState{ScanStatus::done,
                            {ChapterContent{.className = "Class_8",
                                            .subject = "Maths",
                                            .chapterName = "Numbers",
                                            .chapterPath = "C:/content/Class_8/Maths/Numbers"}}});
  }

  void TearDown() override {
    closeDialogs();
    window.reset();
    router.reset();
    drainEvents();
    ScreenEntries::setCheck({});
    AppTestDevice::TearDown();
  }

  // The builder pushed over the home page, as `role`, in a window of `size`.
  AutoTimetableBuilderPage* open(UserRole role = UserRole::teacher, QSize size = {1280, 720}) {
    if (!router) {
      lumora::test::signInAs(*container, role);
      std::vector<kit::Route> routes;
      routes.push_back(slidePage("/home", "home", [](const kit::RouterState&) -> QWidget* {
        auto* home = new QLabel(QStringLiteral("home"));
        home->setObjectName(QStringLiteral("plainPage"));
        return home;
      }));
      routes.push_back(slidePage("/timetable", "timetable", [this](const kit::RouterState&) -> QWidget* {
        return new AutoTimetableBuilderPage(*container);
      }));
      router = createAppRouter(*container, std::move(routes));
      router->setAnimationsEnabled(false);
      window = showInWindow(router->view(), size.width(), size.height());
    }
    router->go("/home");
    drainEvents();
    // The builder's week is read when its notifier is made: made again, it reads what a test stored.
    container->invalidate(timetableBuilderProvider);
    router->push("/timetable");
    drainEvents(10);
    return page();
  }

  AutoTimetableBuilderPage* page() const {
    QWidget* top = router ? router->currentPage() : nullptr;
    if (!top) return nullptr;
    if (auto* p = qobject_cast<AutoTimetableBuilderPage*>(top)) return p;
    return top->findChild<AutoTimetableBuilderPage*>();
  }

  // Stores `days` (day index, periods) as the week of `className` of the default school.
  void storeWeek(const QString& className, const QList<std::pair<int, QList<Period>>>& days) {
    WeeklyTimetable week{.className = className};
    for (const auto& [day, periods] : days) week.schedule.set(day, periods);
    settings().put(TimetableNotifier::storageKey("school_001", className),
                   QString::fromUtf8(kit::compactJson(week.toJson())));
  }
  std::optional<WeeklyTimetable> storedWeek(const QString& className) {
    const QVariant stored = settings().get(TimetableNotifier::storageKey("school_001", className));
    if (!stored.isValid()) return std::nullopt;
    const std::optional<kit::OrderedJson> json = kit::parseJson(stored.toString().toUtf8());
    if (!json) return std::nullopt;
    return WeeklyTimetable::fromJson(*json);
  }

  // The open dialog named `name` (AppDialog's `name`Dialog), or null.
  static AppDialog* dialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<AppDialog*>(w);
      if (d && d->isVisible() && d->objectName() == name + "Dialog") return d;
    }
    return nullptr;
  }
  static void answer(AppDialog* d, int index) {
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->button(index));
    d->button(index)->click();
    drainEvents();
  }
  static void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    }
    drainEvents();
  }
  static void click(QAbstractButton* b) {
    ASSERT_TRUE(b);
    b->click();
    drainEvents();
  }

  kit::ScopedFakeClock clock;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace timetable_builder_test
