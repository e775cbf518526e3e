#pragma once

// The attendance screen in the application's router, signed in as a teacher of school s1, on the
// attendance device's clock, store and cloud.
#include "core/attendance/attendance_keys.h"
#include "core/routing/presentation/app_router.h"
#include "features/attendance/presentation/attendance_page.h"
#include "kit/json.h"
#include "kit/router.h"

#include "support/attendance_device.h"
#include "support/window_util.h"

#include <QVariantList>

#include <memory>

namespace attendance_test {

using namespace lumora::test;

class AttendancePageDevice : public AttendanceDevice {
 protected:
  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    AttendanceDevice::TearDown();
  }

  // A roster cache of `count` students of Class_8 in school s1: ids c01..., roll numbers 1... .
  void cacheClass(int count) {
    static const char* const names[] = {"Aarav Sharma",   "Priya Verma",  "Rohan Gupta",   "Ananya Singh",
                                        "Vivaan Yadav",   "Diya Patel",   "Arjun Kumar",   "Kavya Mishra",
                                        "Ishaan Chauhan", "Saanvi Joshi", "Aditya Tiwari", "Meera Pandey"};
    static const char* const hindi[] = {"आरव शर्मा",   "प्रिया वर्मा", "रोहन गुप्ता",    "अनन्या सिंह",
                                        "विवान यादव", "दिया पटेल",   "अर्जुन कुमार",    "काव्या मिश्रा",
                                        "ईशान चौहान", "सान्वी जोशी", "आदित्य तिवारी", "मीरा पांडे"};
    QVariantList list;
    for (int i = 0; i < count; ++i) {
      const QString n = QString::number(i + 1).rightJustified(2, '0');
      list << QVariant::fromValue(Student{.id = "c" + n,
                                          .name = QString::fromUtf8(names[i % 12]),
                                          .nameHindi = QString::fromUtf8(hindi[i % 12]),
                                          .className = "Class_8",
                                          .rollNumber = n}
                                      .toJson());
    }
    settings().put(AttendanceKeys::rosterKey("s1", "Class_8"), kit::encodeJson(list));
  }

  // The attendance page in a window of `size`, the teacher signed in the first time.
  AttendancePage* open(QSize size = {1280, 720}) { return pageAt<AttendancePage>("/attendance", size); }

  // The page of type P that `route` shows, once the class's roster has arrived.
  template <class P>
  P* pageAt(const QString& route, QSize size) {
    if (!router) {
      signInTeacher();
      router = createAppRouter(*container, buildAppRoutes(*container));
      router->setAnimationsEnabled(false);
      window = showInWindow(router->view(), size.width(), size.height());
    } else if (window->size() != size) {
      window->resize(size);
    }
    router->go(route);
    drainEvents(10);
    rosterLoaded();
    drainEvents(10);
    QWidget* top = router->currentPage();
    if (!top) return nullptr;
    if (auto* page = qobject_cast<P*>(top)) return page;
    return top->findChild<P*>();
  }

  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace attendance_test
