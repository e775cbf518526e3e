#pragma once

#include "kit/date_time.h"

#include <QString>
#include <QVariantMap>

// What one waiting upload of the offline upload queue says about itself; the file's bytes stay in the box.
struct QueuedUpload {
  QString id;
  QString storagePath;
  QString contentType = QStringLiteral("image/jpeg");
  qint64 byteLength = 0;
  kit::LocalDateTime queuedAt;
  int retryCount = 0;

  // "id", "storagePath" and "queuedAt" (ISO-8601) are required; throws std::runtime_error naming the
  // member that is missing or of the wrong kind.
  static QueuedUpload fromJson(const QVariantMap& json);
};
