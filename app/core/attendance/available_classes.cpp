/*
 * Builds the class list from the keys of the settings box alone, without reading a value. Names
 * from roster and day keys meet in one set with twelve fixed ones, and the set is sorted at the
 * end.
 */
#include "core/attendance/available_classes.h"

#include "core/attendance/attendance_keys.h"
#include "core/logging/app_logger.h"
#include "kit/box_store.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>

QStringList availableClasses(const QString& schoolId) {
  QSet<QString> found;
  try {
    // The class is whatever stands before the last "_" and a day of digits ("Class 10 A_2026-03-01").
    static const QRegularExpression classBeforeDay(QStringLiteral("^(.*)_\\d{4}-\\d{2}-\\d{2}$"));
    const QStringList keys = kit::BoxStore::instance().box(QStringLiteral("settings")).keys();
    const AttendanceSchoolKeys school(schoolId, keys);
    for (const QString& key : keys) {
      if (const std::optional<QString> roster = school.rest(key, QStringLiteral("students_"))) {
        found.insert(*roster);
      } else if (const std::optional<QString> day = school.rest(key, QStringLiteral("attendance_"))) {
        const QRegularExpressionMatch match = classBeforeDay.match(*day);
        if (match.hasMatch()) found.insert(match.captured(1));
      }
    }
  } catch (const std::exception& e) {
    // What was inserted before the throw stays, as the set lives outside the try.
    AppLogger::warning(QStringLiteral("Classes not read: ") + QString::fromUtf8(e.what()),
                       QStringLiteral("availableClasses"));
  }
  // Outside the try, so a failed read still gives these; a name already found is not doubled.
  for (int n = 1; n <= 12; ++n) found.insert(QStringLiteral("Class_") + QString::number(n));
  QStringList out(found.begin(), found.end());
  std::sort(out.begin(), out.end());
  return out;
}
