#pragma once

#include "kit/date_time.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// How far a lesson package download got. Stored by its code; fallback: pending.
enum class LessonPackageStatus { pending, downloading, paused, completed, failed };

QString lessonPackageCode(LessonPackageStatus status);
// The member stored under `code`; pending for none and for any other text.
LessonPackageStatus lessonPackageStatusFromCode(const QVariant& code);

// One row of lesson_package_queue: the local record of one lesson package download of a school.
struct LessonPackageEntry {
  QString id;
  QString schoolId;
  QString packageId;
  std::optional<QString> title;  // the page shows the package id without one
  QString url;
  QString localPath;
  qint64 totalBytes = 0;
  qint64 downloadedBytes = 0;
  LessonPackageStatus status = LessonPackageStatus::pending;
  int retryCount = 0;
  std::optional<QString> lastError;
  kit::LocalDateTime createdAt;
  kit::LocalDateTime updatedAt;
  std::optional<kit::LocalDateTime> completedAt;

  bool operator==(const LessonPackageEntry&) const = default;

  // The fourteen columns, in table order.
  static const QStringList& columns();
  // Throws std::invalid_argument naming the column when id, school_id, package_id, url or local_path is
  // not a text, title or last_error is neither a text nor null, a count is neither a whole number nor
  // null, or created_at or updated_at is not an ISO-8601 date-time. A completed_at that does not read as
  // a date-time reads as none.
  static LessonPackageEntry fromMap(const QVariantMap& row);
};
