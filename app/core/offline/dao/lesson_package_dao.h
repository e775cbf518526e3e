#pragma once

#include "core/offline/models/lesson_package_entry.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppDatabase;

// The reader of lesson_package_queue. Nothing in the program writes the table: it is only listed.
class LessonPackageDao {
 public:
  explicit LessonPackageDao(AppDatabase& database) : m_database(database) {}

  // The rows of one school (every school's without one), newest first by created_at. A row that cannot be
  // read fails the whole listing, as database errors do.
  QCoro::Task<QList<LessonPackageEntry>> all(std::optional<QString> schoolId = std::nullopt);

 private:
  AppDatabase& m_database;
};

extern const kit::Provider<LessonPackageDao> lessonPackageDaoProvider;

// The listing of `all` per school id (or none), made on first use and then kept.
extern const kit::Family<kit::AsyncNotifier<QList<LessonPackageEntry>>, std::optional<QString>>
    lessonPackageQueueProvider;
