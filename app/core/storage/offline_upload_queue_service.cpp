/*
 * Reads the waiting uploads from their box and tries to send them. Both pending and flush decode
 * an entry's JSON text the same way, but pending then builds checked QueuedUpload values, while
 * flush takes the members it needs straight from the map, because it also needs the bytes and may
 * write the map back with a higher count. In flush an entry leaves the box after its upload
 * succeeds or after its last counted failure; otherwise it stays for a later call.
 */
#include "core/storage/offline_upload_queue_service.h"

#include "cloud/cloud_exception.h"
#include "core/logging/app_logger.h"
#include "core/storage/firebase_storage_service.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <stdexcept>

const kit::Provider<OfflineUploadQueueService> offlineUploadQueueServiceProvider{
    "offlineUploadQueueServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<OfflineUploadQueueService>(ref.read(firebaseStorageServiceProvider));
    }};

namespace {

const QString kQueueTag = QStringLiteral("OfflineUploadQueue");

bool isMissingValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

[[noreturn]] void badEntry(const QString& key, const QString& problem) {
  throw std::runtime_error((QStringLiteral("entry \"") + key + QStringLiteral("\" ") + problem).toStdString());
}

// The stored type is checked before toString, so a number is refused instead of being converted to
// text. Valid JSON that is not an object, such as an array, fails the second check.
kit::OrderedMap decodeEntry(const QString& key, const QVariant& raw) {
  std::optional<QVariant> decoded;
  if (raw.typeId() == QMetaType::QString) decoded = kit::decodeJson(raw.toString(), kit::JsonObjects::Ordered);
  if (!decoded || decoded->typeId() != qMetaTypeId<kit::OrderedMap>()) {
    badEntry(key, QStringLiteral("is not JSON text of an object"));
  }
  return decoded->value<kit::OrderedMap>();
}

// A failed attempt of an entry whose count is unreadable starts the count again rather than stopping
// the queue.
qint64 attemptsSoFar(const kit::OrderedMap& entry) {
  // A count held as the text "3" falls to the default and reads as 0, so the next failure is
  // stored as 1.
  const QVariant v = entry.value(QStringLiteral("retryCount"));
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: return v.toLongLong();
    default: return 0;
  }
}

// The network being away is no attempt: the entry waits for it unchanged.
bool isUnreachable(std::exception_ptr error) {
  try {
    // An exception_ptr cannot be inspected directly, so it is rethrown for the catch clauses to
    // sort by type. The pointer must not be null; flush tests that before it calls.
    std::rethrow_exception(error);
  } catch (const cloud::CloudException& e) {
    return e.code() == u"unavailable" || e.code() == u"deadline-exceeded";
  } catch (const kit::TimeoutError&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::vector<QueuedUpload> OfflineUploadQueueService::pending() const {
  const kit::Box& box = kit::BoxStore::instance().box(QString::fromLatin1(kBoxName));
  std::vector<QueuedUpload> uploads;
  for (const QString& key : box.keys()) {
    const QVariant raw = box.get(key);
    if (isMissingValue(raw)) continue;
    const kit::OrderedMap entry = decodeEntry(key, raw);
    // The message from fromJson names the member but not the entry, so it is wrapped again to add
    // the box key.
    try {
      uploads.push_back(QueuedUpload::fromJson(entry.toMap()));
    } catch (const std::runtime_error& e) {
      badEntry(key, QString::fromUtf8(e.what()));
    }
  }
  return uploads;
}

QCoro::Task<int> OfflineUploadQueueService::flush() {
  kit::Box& box = kit::BoxStore::instance().box(QString::fromLatin1(kBoxName));
  // The loop runs over its own copy of the keys, because entries are removed on the way and the
  // box can change during an awaited upload. Keys added meanwhile wait for the next call.
  const QStringList keys = box.keys();
  int sent = 0;
  for (const QString& key : keys) {
    const QVariant raw = box.get(key);
    if (isMissingValue(raw)) continue;
    kit::OrderedMap entry = decodeEntry(key, raw);
    const QVariant path = entry.value(QStringLiteral("storagePath"));
    // This check comes before the one for bytes, so even an entry holding only metadata must have
    // a text path.
    if (path.typeId() != QMetaType::QString) badEntry(key, QStringLiteral("has no text \"storagePath\""));
    const QString storagePath = path.toString();
    const QVariant base64 = entry.value(QStringLiteral("bytesBase64"));
    if (isMissingValue(base64)) continue;  // metadata only: nothing to send
    if (base64.typeId() != QMetaType::QString) badEntry(key, QStringLiteral("has a \"bytesBase64\" that is not text"));
    const QString base64Text = base64.toString();
    QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(base64Text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns characters beyond Latin-1 into "?", which is no Base64 either.
    if (!bytes) badEntry(key, QStringLiteral("has a \"bytesBase64\" that is not valid Base64"));

    std::exception_ptr failure;
    try {
      const QVariant contentType = entry.value(QStringLiteral("contentType"));
      FirebaseStorageService::UploadOptions options;
      if (!isMissingValue(contentType)) {
        // Thrown inside the try, so a content type of the wrong kind counts as a failed attempt of
        // this entry, whereas the checks above end the whole flush.
        if (contentType.typeId() != QMetaType::QString) throw std::runtime_error("\"contentType\" is not text");
        options.contentType = contentType.toString();
      }
      co_await m_storage.uploadWithPolicy(*bytes, storagePath, options);
      // The entry is removed only once the upload has finished, so a failed upload still has its
      // bytes in the box.
      box.remove(key);
      ++sent;
    } catch (...) {
      failure = std::current_exception();
    }
    // With the network away the loop still goes on to the remaining keys; the entry keeps its old
    // count.
    if (!failure || isUnreachable(failure)) continue;
    // Another flush may have sent or dropped the entry meanwhile: never bring it back.
    if (box.get(key) != raw) continue;
    const qint64 attempts = attemptsSoFar(entry) + 1;
    // A stored count of 3 becomes 4 and is written back; a stored 4 becomes 5, which is no longer
    // below the limit, and the entry is dropped.
    if (attempts < kMaxAttempts) {
      entry.insert(QStringLiteral("retryCount"), QVariant::fromValue<qint64>(attempts));
      // The new text differs from the one another running flush may still hold, so the comparison
      // above also keeps that flush from counting on from an outdated number.
      box.put(key, kit::encodeJson(QVariant::fromValue(entry)));
    } else {
      box.remove(key);
      AppLogger::warning(QStringLiteral("dropped upload ") + storagePath + QStringLiteral(" after ") +
                             QString::number(kMaxAttempts) + QStringLiteral(" failed attempts: ") +
                             kit::describeException(failure),
                         kQueueTag);
    }
  }
  co_return sent;
}
