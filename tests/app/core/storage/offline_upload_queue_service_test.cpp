/*
 * Checks how queued uploads are sent, retried and dropped. Entries lie in the offline_queue box as
 * JSON text, and the tests write them there directly to reach any state they need. A flush goes
 * through them in key order, removes what was sent, raises the retry count of what was refused and
 * returns how many went up. Network trouble leaves an entry untouched, and an unreadable entry
 * ends the flush with an exception.
 */
#include "core/storage/offline_upload_queue_service.h"

#include "core/logging/app_logger.h"
#include "kit/async.h"
#include "kit/json.h"

#include "storage_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <chrono>

using lumora::test::await;

namespace {

class OfflineUploadQueueServiceTest : public lumora::test::StorageFixture {
 protected:
  OfflineUploadQueueService& queue() { return read(offlineUploadQueueServiceProvider); }
  // Fetched anew on each call, so no reference to the box is held between calls.
  kit::Box& box() { return kit::BoxStore::instance().box(QStringLiteral("offline_queue")); }

  // An entry as the queue keeps it; `extra` adds or replaces members.
  static kit::OrderedMap entry(const QString& id, const QString& path, const QByteArray& bytes,
                               const kit::OrderedMap& extra = {}) {
    kit::OrderedMap e{{"id", id},
                      {"storagePath", path},
                      {"contentType", "image/png"},
                      {"byteLength", QVariant::fromValue<qint64>(bytes.size())},
                      {"queuedAt", "2026-03-05T09:07:00.000"},
                      {"retryCount", QVariant::fromValue<qint64>(0)},
                      {"bytesBase64", QString::fromLatin1(bytes.toBase64())}};
    // Runs after the defaults are set, so a member of the same name replaces the default.
    for (const auto& [key, value] : extra) e.insert(key, value);
    return e;
  }
  // The box key is separate from the entry's own id; the tests give them different values, so a
  // mix-up of the two would show.
  void put(const QString& key, const kit::OrderedMap& e) { box().put(key, kit::encodeJson(QVariant::fromValue(e))); }
  kit::OrderedMap entryAt(const QString& key) {
    // Decoded with the member order kept, which the test of the order after a retry relies on.
    const std::optional<QVariant> decoded = kit::decodeJson(box().get(key).toString(), kit::JsonObjects::Ordered);
    EXPECT_TRUE(decoded) << "no entry under " << key.toStdString();
    return decoded ? decoded->value<kit::OrderedMap>() : kit::OrderedMap{};
  }
  // -1 when the entry is gone.
  qint64 retryCountAt(const QString& key) { return entryAt(key).value("retryCount", -1).toLongLong(); }

  // The eight bytes of the PNG signature and twelve of text; the length of 20 leaves out the
  // terminating null.
  const QByteArray png = QByteArray("\x89PNG\r\n\x1a\nqueued photo", 20);
};

TEST_F(OfflineUploadQueueServiceTest, AnEmptyQueueSendsNothing) {
  EXPECT_EQ(await(queue().flush()), 0);
  EXPECT_TRUE(queue().pending().empty());
}

TEST_F(OfflineUploadQueueServiceTest, ARefusedEntryStaysWithOneAttemptWhileTheOthersGoUp) {
  put("k1", entry("a", "schools/s1/student_photos/a.jpg", png));
  put("k2", entry("b", "schools/s1/videos/b.jpg", png));  // outside the whitelist
  put("k3", entry("c", "schools/s1/branding/c.png", png));
  EXPECT_EQ(await(queue().flush()), 2);
  // The refused entry in the middle does not hold up k3 behind it.
  EXPECT_EQ(box().keys(), QStringList{"k2"});
  EXPECT_EQ(retryCountAt("k2"), 1);
  EXPECT_EQ(entryAt("k2").keys(), entry("b", "", png).keys());  // members keep their order
  EXPECT_EQ(stored("schools/s1/student_photos/a.jpg"), png);
  EXPECT_EQ(stored("schools/s1/branding/c.png"), png);
  // Just the two sent photos count: 2 x 20 = 40 bytes.
  EXPECT_EQ(policy().getTrackedFirebaseBytes(), 2 * png.size());
}

TEST_F(OfflineUploadQueueServiceTest, TheFifthFailedAttemptDropsTheEntryWithAWarning) {
  // The counts lie on both sides of the limit: this one goes from 3 to 4 and stays, the next would
  // go from 4 to 5 and is dropped.
  put("k1", entry("a", "schools/s1/videos/a.jpg", png, {{"retryCount", 3}}));
  put("k2", entry("b", "schools/s1/videos/b.jpg", png, {{"retryCount", 4}}));
  lumora::test::LogCapture log(AppLogger::instance());
  EXPECT_EQ(await(queue().flush()), 0);
  EXPECT_EQ(box().keys(), QStringList{"k1"});
  EXPECT_EQ(retryCountAt("k1"), 4);
  // Dropping loses the upload for good, so the warning has to name both the path and the reason.
  bool warned = false;
  for (const kit::LogEntry& e : log.entries) {
    if (e.level == kit::LogLevel::Warning && e.message.contains("[OfflineUploadQueue]") &&
        e.message.contains("schools/s1/videos/b.jpg") &&
        e.message.contains("Path not in storage policy whitelist: schools/s1/videos/b.jpg")) {
      warned = true;
    }
  }
  EXPECT_TRUE(warned);
}

TEST_F(OfflineUploadQueueServiceTest, AFailureOfTheStoreIsAnAttemptButAnUnreachableNetworkIsNot) {
  put("k1", entry("a", "schools/s1/student_photos/a.jpg", png, {{"retryCount", 2}}));
  // The whole stored text is compared later, so any rewriting of the entry would show, not just a
  // changed count.
  const QVariant before = box().get("k1");

  cloudApp->faults().setOffline(true);
  EXPECT_EQ(await(queue().flush()), 0);
  EXPECT_EQ(box().get("k1"), before);
  cloudApp->faults().failNext("deadline-exceeded");
  EXPECT_EQ(await(queue().flush()), 0);
  EXPECT_EQ(box().get("k1"), before);
  cloudApp->faults().setOffline(false);

  // Here the store itself has answered, so the attempt counts and 2 becomes 3. The fault holds for
  // one call, and the next flush sends the entry.
  cloudApp->faults().failNext("permission-denied");
  EXPECT_EQ(await(queue().flush()), 0);
  EXPECT_EQ(retryCountAt("k1"), 3);
  EXPECT_EQ(await(queue().flush()), 1);
  EXPECT_TRUE(box().keys().isEmpty());
}

TEST_F(OfflineUploadQueueServiceTest, AnEntryWithoutAContentTypeGoesUpAsJpeg) {
  kit::OrderedMap e = entry("a", "schools/s1/student_photos/a.jpg", png);
  e.remove("contentType");
  put("k1", e);
  EXPECT_EQ(await(queue().flush()), 1);
  const QString url = await(cloudApp->storage().downloadUrl("schools/s1/student_photos/a.jpg"));
  // The default is used although the bytes are a PNG: the type is not worked out from the content.
  EXPECT_EQ(fetch(url).contentType, "image/jpeg");
}

TEST_F(OfflineUploadQueueServiceTest, AContentTypeThatIsNoTextIsAFailedAttempt) {
  put("k1", entry("a", "schools/s1/student_photos/a.jpg", png, {{"contentType", 42}}));
  // The wrong type is a fault of this one entry: it costs an attempt and does not end the flush as
  // unreadable bytes do.
  EXPECT_EQ(await(queue().flush()), 0);
  EXPECT_EQ(retryCountAt("k1"), 1);
  EXPECT_EQ(stored("schools/s1/student_photos/a.jpg"), std::nullopt);
}

TEST_F(OfflineUploadQueueServiceTest, AnEntryWithoutBytesIsListedButNeverSent) {
  kit::OrderedMap e = entry("a", "schools/s1/student_photos/a.jpg", png);
  e.remove("bytesBase64");
  put("k1", e);
  // Six rounds are more than the five attempts after which a failing entry is dropped, so this
  // shows that skipping is not counted as an attempt.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(await(queue().flush()), 0);
  EXPECT_EQ(box().keys(), QStringList{"k1"});
  EXPECT_EQ(retryCountAt("k1"), 0);
  const std::vector<QueuedUpload> pending = queue().pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].id, "a");
}

TEST_F(OfflineUploadQueueServiceTest, PendingReadsEveryEntryInKeyOrderWithItsDefaults) {
  // Stored before "a" but listed after it, so the order comes from the keys and not from the time
  // of storing.
  put("b", entry("second", "schools/s1/student_photos/b.jpg", png, {{"retryCount", 2}}));
  put("a", kit::OrderedMap{{"id", "first"}, {"storagePath", "p"}, {"queuedAt", "2026-03-05T09:07:00.000123"}});
  // A null value is passed over without an error and gives no entry.
  box().put("c", QVariant::fromValue(nullptr));
  const std::vector<QueuedUpload> pending = queue().pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].id, "first");
  EXPECT_EQ(pending[0].contentType, "image/jpeg");
  EXPECT_EQ(pending[0].byteLength, 0);
  EXPECT_EQ(pending[0].retryCount, 0);
  // The microseconds survive reading and writing back.
  EXPECT_EQ(pending[0].queuedAt.toIso8601(), "2026-03-05T09:07:00.000123");
  EXPECT_EQ(pending[1].id, "second");
  EXPECT_EQ(pending[1].storagePath, "schools/s1/student_photos/b.jpg");
  EXPECT_EQ(pending[1].contentType, "image/png");
  EXPECT_EQ(pending[1].byteLength, png.size());
  EXPECT_EQ(pending[1].retryCount, 2);

  put("d", kit::OrderedMap{{"id", "no time"}, {"storagePath", "p"}});
  // The queue time has no default, so a single entry without it makes the whole listing fail.
  EXPECT_THROW(queue().pending(), std::runtime_error);
}

TEST_F(OfflineUploadQueueServiceTest, AnUnreadableEntryStopsTheFlushAfterTheEntriesBeforeIt) {
  // One kind of unreadable entry, with a name for the trace and the raw value to put into the box.
  struct Bad {
    const char* name;
    QVariant value;
  };
  const Bad bad[] = {
      {"not JSON", QStringLiteral("{not json")},
      {"a JSON array", QStringLiteral("[1,2]")},
      {"not text", QVariantMap{{"id", "x"}}},
      {"no storage path", kit::encodeJson(QVariant::fromValue(kit::OrderedMap{{"id", "x"}, {"bytesBase64", "AAAA"}}))},
      {"bytes not text", kit::encodeJson(QVariant::fromValue(entry("x", "p", png, {{"bytesBase64", 12}})))},
      {"bytes not Base64", kit::encodeJson(QVariant::fromValue(entry("x", "p", png, {{"bytesBase64", "@@@@"}})))},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // Each kind starts from the same four keys; without this, the entries and counts of the round
    // before would carry over.
    box().clear();
    put("k1", entry("a", "schools/s1/student_photos/a.jpg", png));
    put("k2", entry("b", "schools/s1/videos/b.jpg", png));
    box().put("k3", b.value);
    put("k4", entry("d", "schools/s1/student_photos/d.jpg", png));
    EXPECT_THROW(await(queue().flush()), std::runtime_error);
    // Only k1 was sent. k2 was refused and has its attempt saved already, k3 stays as it was, and
    // k4 was never reached.
    EXPECT_EQ(box().keys(), (QStringList{"k2", "k3", "k4"}));
    EXPECT_EQ(retryCountAt("k2"), 1);
    EXPECT_EQ(retryCountAt("k4"), 0);
    EXPECT_EQ(stored("schools/s1/student_photos/d.jpg"), std::nullopt);
  }
}

TEST_F(OfflineUploadQueueServiceTest, AnEntryRemovedDuringItsFailedUploadIsNotBroughtBack) {
  put("k1", entry("a", "schools/s1/student_photos/a.jpg", png));
  // The delay keeps the upload under way while the entry is removed below.
  cloudApp->faults().setDelay(std::chrono::milliseconds(50));
  cloudApp->faults().failNext("permission-denied");
  kit::Future<int> flushing = kit::Future<int>::fromTask(queue().flush());
  // Saving the raised retry count without looking again would put the removed entry back, so the
  // queue has to check that the key still exists after the upload has failed.
  box().remove("k1");  // sent or dropped meanwhile by another flush
  // The small coroutine turns the future into a task for await. It takes the future by value, so
  // its copy lives as long as the coroutine does.
  EXPECT_EQ(await([](kit::Future<int> f) -> QCoro::Task<int> { co_return co_await f; }(flushing)), 0);
  EXPECT_FALSE(box().contains("k1"));
}

}  // namespace
