/*
 * Builds a QueuedUpload from a decoded JSON map, stopping at the first unfit member with an error
 * that names it. An absent or null optional member keeps its default, but a value of the wrong
 * kind is refused for required and optional members alike.
 */
#include "core/storage/queued_upload.h"

#include <stdexcept>

namespace {

[[noreturn]] void badMember(const char* key, const char* problem) {
  throw std::runtime_error(std::string("queued upload: \"") + key + "\" " + problem);
}

bool isAbsent(const QVariant& v) { return !v.isValid() || v.isNull(); }

QString requiredText(const QVariantMap& json, const char* key) {
  const QVariant v = json.value(QString::fromLatin1(key));
  if (isAbsent(v)) badMember(key, "is missing");
  if (v.typeId() != QMetaType::QString) badMember(key, "is not text");
  return v.toString();
}

qint64 wholeNumberOr(const QVariantMap& json, const char* key, qint64 fallback) {
  const QVariant v = json.value(QString::fromLatin1(key));
  if (isAbsent(v)) return fallback;
  // A number held as a double is refused even when it is whole, such as 3.0.
  if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int) badMember(key, "is not a whole number");
  return v.toLongLong();
}

}  // namespace

QueuedUpload QueuedUpload::fromJson(const QVariantMap& json) {
  QueuedUpload upload;
  upload.id = requiredText(json, "id");
  upload.storagePath = requiredText(json, "storagePath");
  const QVariant contentType = json.value(QStringLiteral("contentType"));
  if (!isAbsent(contentType)) {
    if (contentType.typeId() != QMetaType::QString) badMember("contentType", "is not text");
    upload.contentType = contentType.toString();
  }
  upload.byteLength = wholeNumberOr(json, "byteLength", 0);
  // The text is required first, so an absent time is reported as missing and only a present but
  // unparsable one reaches the message below.
  const std::optional<kit::LocalDateTime> queuedAt = kit::LocalDateTime::parseLenient(requiredText(json, "queuedAt"));
  if (!queuedAt) badMember("queuedAt", "is not an ISO-8601 date and time");
  upload.queuedAt = *queuedAt;
  upload.retryCount = static_cast<int>(wholeNumberOr(json, "retryCount", 0));
  return upload;
}
