#pragma once

// The homework screen in the application's router on the school-day device (a fixed clock, a teacher signed
// in), with a chapter to select and a way to make the store refuse the homework key.
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/homework/domain/homework_item.h"
#include "features/homework/presentation/homework_page.h"
#include "core/navigation/app_bar_actions.h"
#include "kit/box_store.h"
#include "kit/sqlite.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "../calendar/school_day_fixture.h"
#include <QDir>

#include <gtest/gtest.h>

#include <QTest>

namespace homework_test {

using namespace lumora::test;
using school_day_test::SchoolDayTest;

inline const QString kLightAndShadowNote =
    "Write a short note (5-7 sentences) on the importance of \"Light and Shadow\" in Science.";

inline ChapterContent lightAndShadow() {
  return {.className = "Class_7", .subject = "Science", .chapterName = "Light_and_Shadow"};
}

inline QString storedSet(const QVariantList& items) {
  return kit::encodeJson(items);
}

inline QVariantMap storedItem(const QString& question, int level) {
  return {{"question", question},
          {"level", level},
          {"subject", "Maths"},
          {"chapterName", "Fractions"},
          {"assignedDate", "2026-02-27T15:10:00.000"}};
}

class HomeworkPageTest : public SchoolDayTest {
 protected:
  HomeworkPage* openHomework(QSize size = {1280, 720}) {
    openRoute("/homework", size, UserRole::teacher);
    return shown<HomeworkPage>();
  }
  void selectChapter() { read(selectedChapterProvider).select(lightAndShadow()); }
  QVariant storedValue() { return settings().get("homework_today"); }
  static AppBarIconButton* renew(HomeworkPage* page) {
    return page->findChild<AppBarIconButton*>("homeworkRegenerate");
  }
  static CommonPrimaryButton* generateButton(HomeworkPage* page) {
    return page->findChild<CommonPrimaryButton*>("homeworkGenerate");
  }
  // Every later write of the homework key fails in the store's file, as a full disk would make it.
  static void refuseHomeworkWrites() {
    kit::sql::Database db(QDir(kit::BoxStore::instance().directory()).filePath(kit::BoxStore::fileName()));
    for (const char* event : {"INSERT", "UPDATE"}) {
      db.exec(QStringLiteral("CREATE TRIGGER refuse_homework_%1 BEFORE %1 ON box_entries "
                             "WHEN NEW.key = 'homework_today' BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                  .arg(QString::fromLatin1(event)));
    }
  }
  static void tick(HomeworkPage* page, int index) {
    auto* box = page->findChild<IconButton*>("homeworkTick:" + QString::number(index));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
    drainEvents();
  }
};

}  // namespace homework_test
