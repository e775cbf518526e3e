#include "core/attendance/available_classes.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <exception>

namespace {

// "Class_8" of "Class_8_2026-03-07"; empty when the key does not end in "_" and a date.
QString availableClassBeforeDay(const QString& rest) {
  constexpr int kDayLength = 10;  // yyyy-MM-dd
  if (rest.size() < kDayLength + 2 || rest.at(rest.size() - kDayLength - 1) != QLatin1Char('_')) return {};
  if (!QDate::fromString(rest.right(kDayLength), QStringLiteral("yyyy-MM-dd")).isValid()) return {};
  return rest.left(rest.size() - kDayLength - 1);
}

}  // namespace

QStringList availableClasses(const QString& schoolId) {
  QSet<QString> found;
  for (int n = 1; n <= 12; ++n) found.insert(QStringLiteral("Class_") + QString::number(n));
  try {
    const QString students = QStringLiteral("students_") + schoolId + QLatin1Char('_');
    const QString attendance = QStringLiteral("attendance_") + schoolId + QLatin1Char('_');
    const QStringList keys = kit::BoxStore::instance().box(QStringLiteral("settings")).keys();
    for (const QString& key : keys) {
      QString name;
      if (key.startsWith(students)) {
        name = key.mid(students.size());
      } else if (key.startsWith(attendance)) {
        name = availableClassBeforeDay(key.mid(attendance.size()));
      }
      if (!name.isEmpty()) found.insert(name);
    }
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Classes not read: ") + QString::fromUtf8(e.what()),
                       QStringLiteral("availableClasses"));
  }
  QStringList out(found.begin(), found.end());
  std::sort(out.begin(), out.end());
  return out;
}
