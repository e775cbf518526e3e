/*
 * Reads the queued lesson packages from the local database, newest first, for one school or for
 * all. The family provider runs the query for the school id it is keyed by and offers the result
 * as an asynchronous list.
 */
#include "core/offline/dao/lesson_package_dao.h"

#include "core/database/sqlite/app_database.h"

#include <QVariantList>
#include <QVariantMap>

const kit::Provider<LessonPackageDao> lessonPackageDaoProvider{
    "lessonPackageDaoProvider",
    [](kit::Ref& ref) { return std::make_shared<LessonPackageDao>(ref.read(appDatabaseProvider)); }};

const kit::Family<kit::AsyncNotifier<QList<LessonPackageEntry>>, std::optional<QString>> lessonPackageQueueProvider =
    kit::futureFamily<QList<LessonPackageEntry>, std::optional<QString>>(
        "lessonPackageQueueProvider", [](kit::Ref& ref, std::optional<QString> schoolId) {
          return ref.read(lessonPackageDaoProvider).all(schoolId);
        });

QCoro::Task<QList<LessonPackageEntry>> LessonPackageDao::all(std::optional<QString> schoolId) {
  kit::sql::Database* db = co_await m_database.database();
  QString sql = QStringLiteral("SELECT ") + LessonPackageEntry::columns().join(QStringLiteral(", ")) +
                QStringLiteral(" FROM lesson_package_queue");
  QVariantList values;
  // No value means all schools; an empty text is still a value and filters by it.
  if (schoolId) {
    sql += QStringLiteral(" WHERE school_id = ?");
    values << *schoolId;
  }
  sql += QStringLiteral(" ORDER BY created_at DESC");
  const QStringList& columns = LessonPackageEntry::columns();
  QList<LessonPackageEntry> entries;
  for (const QVariantList& cells : db->rows(sql, values)) {
    QVariantMap row;
    // The SELECT was built from this same column list, so position i in a row belongs to name i. A
    // missing cell would give an invalid QVariant instead of an out-of-range access.
    for (qsizetype i = 0; i < columns.size(); ++i) row.insert(columns[i], cells.value(i));
    entries << LessonPackageEntry::fromMap(row);
  }
  co_return entries;
}
