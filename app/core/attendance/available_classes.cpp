#include "core/attendance/available_classes.h"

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
    const QString students = QStringLiteral("students_") + schoolId + QLatin1Char('_');
    const QString attendance = QStringLiteral("attendance_") + schoolId + QLatin1Char('_');
    const QStringList keys = kit::BoxStore::instance().box(QStringLiteral("settings")).keys();
    for (const QString& key : keys) {
      if (key.startsWith(students)) {
        found.insert(key.mid(students.size()));
      } else if (key.startsWith(attendance)) {
        const QRegularExpressionMatch match = classBeforeDay.match(key.mid(attendance.size()));
        if (match.hasMatch()) found.insert(match.captured(1));
      }
    }
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Classes not read: ") + QString::fromUtf8(e.what()),
                       QStringLiteral("availableClasses"));
  }
  for (int n = 1; n <= 12; ++n) found.insert(QStringLiteral("Class_") + QString::number(n));
  QStringList out(found.begin(), found.end());
  std::sort(out.begin(), out.end());
  return out;
}
