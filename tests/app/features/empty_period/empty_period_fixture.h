#pragma once

// The empty-period screen in the application's router on the school-day device, opened once its first frame
// has switched the AI teacher.
#include "core/navigation/app_page_scaffold.h"
#include "features/ai_teacher/presentation/providers/ai_teacher_notifier.h"
#include "features/ai_teacher/presentation/widgets/ai_teacher_panel.h"
#include "features/empty_period/domain/empty_period_session.h"
#include "features/empty_period/presentation/empty_period_page.h"
#include "shared/widgets/app_text.h"
#include "../calendar/school_day_fixture.h"
#include <QAbstractButton>
#include <QSet>

#include <gtest/gtest.h>

#include <QTest>

namespace empty_period_test {

using namespace lumora::test;
using school_day_test::SchoolDayTest;

class EmptyPeriodPageTest : public SchoolDayTest {
 protected:
  EmptyPeriodPage* openEmptyPeriod(QSize size = {1280, 720}) {
    openRoute("/empty_period", size, UserRole::teacher);
    EmptyPeriodPage* page = shown<EmptyPeriodPage>();
    // The mode is switched after the first frame.
    spinUntil([&] {
      return container->exists(aiTeacherProvider) &&
             read(aiTeacherProvider).state().mode == AITeacherMode::freeLearning;
    });
    return page;
  }
  static QWidget* sessionsAction(EmptyPeriodPage* page) {
    return page->findChild<QWidget*>("emptyPeriodSessions");
  }
  static QStringList activities(EmptyPeriodPage* page) {
    QStringList texts;
    for (int n = 1; n <= 5; ++n) {
      auto* text = page->findChild<AppText*>("emptyPeriodActivityText:" + QString::number(n));
      texts << (text ? text->text() : QString());
    }
    return texts;
  }
};

}  // namespace empty_period_test
