/*
 * Exercises the offline sync queue from end to end: a payload is turned into JSON, checksummed,
 * sealed with a key from the secure store and saved as a row in a real SQLite file, then read
 * back, retried or scrubbed. The fixture wires the queue to a key store that answers a turn late
 * and can fail on demand, and to a fake clock that makes retry times exact. Most checks read the
 * table directly rather than ask the queue. The key is created by the first enqueue, so tests that
 * count key writes or start with a failing store depend on what ran before.
 */
#include "core/database/sqlite/app_database.h"
#include "core/security/secure_settings_service.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/retry_scheduler.h"
#include "core/sync/sync_payload_crypto.h"
#include "core/sync/sync_queue_service.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/digest.h"
#include "support/app_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <coroutine>

namespace {

using namespace std::chrono_literals;
using lumora::test::await;

// Resumes on the next turn of the event loop, as a real keyring or file store answers.
struct NextTurn {
  // Forces a suspension on each await, so the caller really gives up control and other coroutines
  // can run in between.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { kit::resumeLater(h); }
  void await_resume() const noexcept {}
};

// A memory store that answers a turn later, counts its writes, and can behave as a locked keyring that
// reports a write as done and keeps nothing.
class TurnTakingStore final : public kit::SecureStore {
 public:
  // Waits before touching the inner store, which leaves a window where two callers can both be on
  // their way to a read.
  QCoro::Task<kit::SecureResult> read(QString key) override {
    co_await NextTurn{};
    co_return co_await inner.read(key);
  }
  QCoro::Task<std::optional<QString>> write(QString key, QString value) override {
    co_await NextTurn{};
    // Counted before the outcome is known, so refused and forgotten writes count as well.
    ++writes;
    // An empty optional means no error, so the caller is told the value was kept although the
    // inner store never saw it.
    if (forgetWrites) co_return std::nullopt;
    co_return co_await inner.write(key, value);
  }
  QCoro::Task<std::optional<QString>> remove(QString key) override {
    co_await NextTurn{};
    co_return co_await inner.remove(key);
  }
  QString backendName() const override { return QStringLiteral("turns"); }

  // Public so that tests can inject failures or plant a value directly, without the delay and
  // without raising the write count.
  kit::MemorySecureStore inner;
  int writes = 0;
  bool forgetWrites = false;
};

class SyncQueueServiceTest : public lumora::test::BoxesFixture {
 protected:
  // Answers the new entry's id, or an empty string when the same payload is already waiting.
  QString enqueue(const kit::OrderedMap& payload, const QString& entity = "stu-1",
                  SyncEntityType type = SyncEntityType::student) {
    return await(m_queue.enqueue(entity, type, SyncOperation::update, payload, "school_001"));
  }

  std::vector<SyncQueueEntry> all() {
    // Reads the table itself, so rows of any status show up. Ordering by rowid gives the order of
    // insertion, which is why tests can take front() as the first entry queued and back() as the
    // last.
    std::vector<SyncQueueEntry> out;
    const QStringList& columns = SyncQueueEntry::columns();
    for (const QVariantList& row :
         db().rows("SELECT " + columns.join(", ") + " FROM sync_queue ORDER BY rowid")) {
      QVariantMap map;
      // Pairs names with values by position, which holds because the SELECT was built from the
      // same column list.
      for (int i = 0; i < columns.size(); ++i) map.insert(columns[i], row[i]);
      out.push_back(SyncQueueEntry::fromMap(map));
    }
    return out;
  }

  // Looks straight into the inner store, past the delay and any injected read failure.
  std::optional<QString> storedKey() const {
    const auto& values = m_store->inner.values();
    const auto it = values.find(SyncPayloadCrypto::kKeyName);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }

  kit::sql::Database& db() { return *await(m_holder.database()); }

  // Tests compare times for equality, so time must stand still until a test advances it. Declared
  // first, it is in place before the services below are built and outlives them.
  kit::ScopedFakeClock m_clock;
  AppDatabase m_holder{lumora::test::freshDir("sync-queue-service") + "/tessaro.db"};
  std::shared_ptr<TurnTakingStore> m_store = std::make_shared<TurnTakingStore>();
  // Shares ownership of the store with the fixture, so a failure set through m_store reaches the
  // queue's key handling. The members from here on take references to earlier ones; keep the
  // declaration order.
  SecureSettingsService m_secure{m_store};
  OfflineSettingsService m_settings;
  SyncPayloadCrypto m_crypto{m_secure};
  SyncQueueService m_queue{m_holder, m_settings, m_crypto};
};

TEST_F(SyncQueueServiceTest, AnIdenticalPayloadIsStoredOnceWhileItWaits) {
  const kit::OrderedMap payload{{"name", "Asha"}, {"class", "Class_8"}};
  const QString first = enqueue(payload);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(enqueue(payload), "");
  // An entry being sent still blocks a duplicate, just as a pending one does.
  await(SyncQueueDao(m_holder).updateStatus(first, SyncRecordStatus::running));
  EXPECT_EQ(enqueue(payload), "");
  EXPECT_EQ(all().size(), 1u);

  // Other entity, other kind, other member order: other entries.
  EXPECT_FALSE(enqueue(payload, "stu-2").isEmpty());
  EXPECT_FALSE(enqueue(payload, "stu-1", SyncEntityType::attendance).isEmpty());
  // The same members in another order make a different JSON text, and therefore count as a
  // different payload.
  EXPECT_FALSE(enqueue(kit::OrderedMap{{"class", "Class_8"}, {"name", "Asha"}}).isEmpty());
  EXPECT_EQ(all().size(), 4u);

  // Once synced, the entry no longer blocks: the same payload may be queued again and gets a fresh
  // id.
  await(SyncQueueDao(m_holder).updateStatus(first, SyncRecordStatus::synced));
  const QString again = enqueue(payload);
  EXPECT_FALSE(again.isEmpty());
  EXPECT_NE(again, first);
  EXPECT_EQ(all().size(), 5u);
}

TEST_F(SyncQueueServiceTest, EntriesHoldTheProtectedPayloadItsChecksumAndThePriorityOfTheirKind) {
  const struct {
    SyncEntityType type;
    SyncPriority priority;
  } kinds[] = {
      {SyncEntityType::attendance, SyncPriority::critical},
      {SyncEntityType::timetable, SyncPriority::critical},
      {SyncEntityType::student, SyncPriority::high},
      {SyncEntityType::homework, SyncPriority::high},
      {SyncEntityType::quiz, SyncPriority::high},
      {SyncEntityType::school, SyncPriority::high},
      {SyncEntityType::marks, SyncPriority::normal},
      {SyncEntityType::fee, SyncPriority::normal},
      {SyncEntityType::library, SyncPriority::normal},
      {SyncEntityType::hostelAttendance, SyncPriority::normal},
  };
  const kit::OrderedMap sixteen{{"k", "abcdefgh"}};  // {"k":"abcdefgh"} is 16 bytes
  ASSERT_EQ(SyncQueueService::payloadJson(sixteen).toUtf8().size(), 16);
  // Entity and payload are the same for all kinds; the kind alone keeps these from being taken for
  // duplicates.
  for (const auto& kind : kinds) {
    ASSERT_FALSE(
        await(m_queue.enqueue("e-1", kind.type, SyncOperation::create, sixteen, "school_001")).isEmpty());
  }
  const kit::OrderedMap personal{{"name", "आशा वर्मा"}, {"temporaryPassword", "Secret123"}, {"fee", 500.0}};
  const QString personalId = enqueue(personal);

  const std::vector<SyncQueueEntry> rows = all();
  ASSERT_EQ(rows.size(), std::size(kinds) + 1);
  // The form is IV, colon, cipher text, both in Base64. Sixteen IV bytes take 22 characters and
  // two equals signs.
  const QRegularExpression protectedForm("^([A-Za-z0-9+/]{22}==):([A-Za-z0-9+/]+={0,2})$");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SyncQueueEntry& e = rows[i];
    SCOPED_TRACE(e.payloadJson.toStdString());
    const auto match = protectedForm.match(e.payloadJson);
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(QByteArray::fromBase64(match.captured(1).toLatin1()).size(), 16);
    const qsizetype cipher = QByteArray::fromBase64(match.captured(2).toLatin1()).size();
    EXPECT_EQ(cipher % 16, 0);
    EXPECT_EQ(e.status, SyncRecordStatus::pending);
    EXPECT_EQ(e.retryCount, 0);
    EXPECT_EQ(e.createdAt, kit::LocalDateTime::now());
    // Rows come back in insertion order, so index i matches kinds[i]; the personal entry follows
    // after them and is checked separately.
    if (i < std::size(kinds)) {
      // The JSON is exactly 16 bytes, so padding adds a whole block and the cipher text is 32
      // bytes. A length of 16 would mean the pad had been left out.
      EXPECT_EQ(cipher, 32);
      EXPECT_EQ(e.entityType, kinds[i].type);
      EXPECT_EQ(e.priority, kinds[i].priority);
      EXPECT_EQ(e.operation, SyncOperation::create);
    }
  }
  const SyncQueueEntry& last = rows.back();
  EXPECT_EQ(last.id, personalId);
  EXPECT_FALSE(last.payloadJson.contains("Secret123"));
  // The checksum covers the plain JSON and not the sealed text. The literal fixes what must stay
  // stable: member order, unescaped Devanagari, and 500.0 keeping its fraction.
  EXPECT_EQ(
      last.checksum,
      kit::sha256Hex(
          QStringLiteral(R"({"name":"आशा वर्मा","temporaryPassword":"Secret123","fee":500.0})").toUtf8()));
}

// The sealed copy of a school's one-time password must not outlive its removal in the database file or
// its write-ahead log while the program still has the database open.
TEST_F(SyncQueueServiceTest, AForgottenTemporaryPasswordLeavesNoSealedCopyInTheFiles) {
  const kit::OrderedMap school{{"name", "Adarsh Vidyalaya"}, {"temporaryPassword", "Secret123"}};
  enqueue(school, "sch-1", SyncEntityType::school);
  // Keeps the sealed text as it was first stored, since that exact text is searched for in the
  // files later.
  const SyncQueueEntry before = all().front();
  // Some later writes, so that the old row's page sits in the log more than once.
  for (int i = 0; i < 3; ++i) enqueue(kit::OrderedMap{{"n", i}}, QStringLiteral("stu-%1").arg(i));

  await(m_queue.forgetTemporaryPassword(before));

  const SyncQueueEntry after = all().front();
  // If the row had not been sealed anew, the search below would be looking for the current text.
  ASSERT_NE(after.payloadJson, before.payloadJson);
  EXPECT_FALSE(await(m_queue.decryptedPayload(after)).contains("temporaryPassword"));
  const QByteArray sealed = before.payloadJson.toUtf8();
  // Covers the main file and the write-ahead log beside it. The holder still has the database
  // open, so nothing here depends on the cleanup SQLite does on closing.
  for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
    QFile file(m_holder.path() + suffix);
    // SQLite may have no log file at this point, and then there is nothing to search.
    if (!file.exists()) continue;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_FALSE(file.readAll().contains(sealed)) << file.fileName().toStdString();
  }
}

TEST_F(SyncQueueServiceTest, ADecryptedPayloadEncodesBackToItsChecksum) {
  // Unsorted keys and a list of mixed types, to show that order and number kinds survive below the
  // top level too.
  kit::OrderedMap nested{{"z", 1}, {"a", QVariantList{1, 2.5, "तीन"}}};
  const kit::OrderedMap payload{{"amount", 500.0},
                                {"count", 500},
                                {"note", "टिप्पणी \"quoted\"\n"},
                                {"present", true},
                                {"absentReason", QVariant::fromValue(nullptr)},
                                {"detail", QVariant::fromValue(nested)}};
  enqueue(payload);
  const SyncQueueEntry entry = all().front();
  const kit::OrderedMap back = await(m_queue.decryptedPayload(entry));
  const QString json = SyncQueueService::payloadJson(back);
  EXPECT_EQ(json, SyncQueueService::payloadJson(payload));
  // The checksum is taken over text, so 500.0 must not come back as 500. The values are equal, but
  // the JSON would be two characters shorter and its checksum would no longer match.
  EXPECT_TRUE(json.contains("\"amount\":500.0,\"count\":500"));
  EXPECT_TRUE(m_queue.checksumValid(entry, json));
  EXPECT_FALSE(m_queue.checksumValid(entry, SyncQueueService::payloadJson({{"amount", 450.0}})));

  // An entry with a missing or empty checksum has nothing to compare with and passes for whatever
  // text it is given.
  SyncQueueEntry unsummed = entry;
  for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>("")}) {
    unsummed.checksum = none;
    EXPECT_TRUE(m_queue.checksumValid(unsummed, "anything"));
  }
}

TEST_F(SyncQueueServiceTest, PayloadsThatAreNotProtectedOrNotObjects) {
  // Built by hand and handed straight to the queue; it does not go through the table.
  SyncQueueEntry plain;
  plain.id = "plain";
  plain.payloadJson = R"({"a":1,"b":"x"})";  // as another tool might have written it
  plain.checksum = kit::sha256Hex(plain.payloadJson.toUtf8());
  const kit::OrderedMap read = await(m_queue.decryptedPayload(plain));
  EXPECT_EQ(read.keys(), QStringList({"a", "b"}));
  EXPECT_TRUE(m_queue.checksumValid(plain, SyncQueueService::payloadJson(read)));
  // Has to come before the enqueue below, which does create a key.
  EXPECT_EQ(m_store->writes, 0) << "no key is made for a payload that needs none";

  enqueue({{"a", 1}});
  // Borrows a well-formed IV from a real entry, so that the last two texts get past the IV and
  // fail on their cipher part.
  const QString iv = all().front().payloadJson.section(':', 0, 0);
  const QString sixteenZeros = QString::fromLatin1(QByteArray(16, '\0').toBase64());
  // Each text breaks a different step: JSON that is no object, no JSON at all, characters outside
  // Base64, an IV of 8 bytes instead of 16, a cipher text of 3 bytes, and a full block that was
  // not made by sealing. The error type may differ by step, so any throw is accepted.
  for (const QString& text :
       {QStringLiteral("[1,2]"), QStringLiteral("not json"), QStringLiteral("%%%:AAAA"),
        QStringLiteral("AAAAAAAAAAA=:") + sixteenZeros, iv + ":AAAA", iv + ":" + sixteenZeros}) {
    SCOPED_TRACE(text.toStdString());
    SyncQueueEntry damaged = plain;
    damaged.payloadJson = text;
    EXPECT_ANY_THROW(await(m_queue.decryptedPayload(damaged)));
  }
}

TEST_F(SyncQueueServiceTest, AFailedAttemptWaitsItsDelayUntilTheRetryLimit) {
  ASSERT_EQ(m_settings.setMaxRetries(3), std::nullopt);
  const QString id = enqueue({{"a", 1}});
  SyncQueueDao dao(m_holder);
  const kit::LocalDateTime start = kit::LocalDateTime::now();

  // The last argument is the attempt number. It becomes the retry count and picks the delay: 1 s
  // for the first attempt, 2 s for the second.
  await(m_queue.markFailed(id, "network down", 1));
  SyncQueueEntry e = all().front();
  EXPECT_EQ(e.status, SyncRecordStatus::pending);
  EXPECT_EQ(e.retryCount, 1);
  EXPECT_EQ(e.lastError, "network down");
  EXPECT_EQ(e.nextRetryAt, start + 1s);
  EXPECT_TRUE(await(m_queue.dueForRetry("school_001")).empty());
  // Moves to exactly the retry time, which shows that the entry is due at that moment and not just
  // after it.
  m_clock.clock.advance(1s);
  EXPECT_EQ(await(m_queue.dueForRetry("school_001")).size(), 1u);

  await(m_queue.markFailed(id, "timeout", 2));
  e = all().front();
  EXPECT_EQ(e.status, SyncRecordStatus::pending);
  EXPECT_EQ(e.retryCount, 2);
  // The delay runs from the time of the failure. The clock stands at start + 1 s and attempt 2
  // waits 2 s, so the entry is due at start + 3 s.
  EXPECT_EQ(e.nextRetryAt, start + 1s + 2s);

  // Attempt 3 reaches the limit of 3, so the entry turns failed instead of getting the 5 s wait
  // the table holds for that attempt.
  await(m_queue.markFailed(id, "refused", 3));
  e = all().front();
  EXPECT_EQ(e.status, SyncRecordStatus::failed);
  EXPECT_EQ(e.retryCount, 3);
  EXPECT_EQ(e.lastError, "refused");
  EXPECT_EQ(e.nextRetryAt, start + 1s + 2s) << "a failed entry keeps its last retry time";
  EXPECT_EQ(await(m_queue.counts("school_001")), (SyncCounts{.failed = 1}));
}

// Covers both ends of the table: attempts of zero or less wait 0 s, and from the tenth on the
// delay stays at 3600 s.
TEST(RetrySchedulerTest, DelaysFollowTheAttemptTable) {
  const std::pair<int, int> table[] = {{-1, 0},   {0, 0},     {1, 1},     {2, 2},    {3, 5},
                                       {4, 10},   {5, 30},    {6, 60},    {7, 300},  {8, 900},
                                       {9, 1800}, {10, 3600}, {11, 3600}, {50, 3600}};
  for (const auto& [attempt, seconds] : table) {
    EXPECT_EQ(RetryScheduler::delayFor(attempt), std::chrono::seconds(seconds)) << attempt;
  }
  kit::ScopedFakeClock clock;
  EXPECT_EQ(RetryScheduler::nextRetryAt(9), kit::LocalDateTime::now() + 1800s);
}

// The queue key: made only when the store says it holds none, stored and read back before first use,
// made once for callers that race, never replaced.
TEST_F(SyncQueueServiceTest, TheKeyIsMadeOnceAndKeptAsBase64OfThirtyTwoBytes) {
  QString first;
  QString second;
  // Both start now and meet at the store before either has written a key.
  auto racer = [](SyncQueueService& q, QString entity, kit::OrderedMap payload,
                  QString* out) -> QCoro::Task<> {
    *out =
        co_await q.enqueue(entity, SyncEntityType::attendance, SyncOperation::update, payload, "school_001");
  };
  // A QCoro task starts running when it is called, so the first racer goes as far as the store's
  // delayed answer before the second starts. The payloads are temporaries that end with their
  // statement, which is why the racer takes them by value; the queue and the two result strings
  // outlive both tasks.
  auto a = racer(m_queue, "att-1", kit::OrderedMap{{"p", 1}}, &first);
  auto b = racer(m_queue, "att-2", kit::OrderedMap{{"p", 2}}, &second);
  await(std::move(a));
  await(std::move(b));
  EXPECT_FALSE(first.isEmpty());
  EXPECT_FALSE(second.isEmpty());
  // One write for two callers means the second used the key of the first. Two keys would leave one
  // of the entries unreadable.
  EXPECT_EQ(m_store->writes, 1);
  ASSERT_TRUE(storedKey());
  // Base64 turns 32 bytes into 11 groups of four characters, 44 with padding.
  EXPECT_EQ(storedKey()->size(), 44);
  EXPECT_EQ(QByteArray::fromBase64(storedKey()->toLatin1()).size(), 32);
  for (const SyncQueueEntry& e : all()) EXPECT_NO_THROW(await(m_queue.decryptedPayload(e)));

  const QString key = *storedKey();
  enqueue({{"later", true}});
  EXPECT_EQ(m_store->writes, 1);
  EXPECT_EQ(storedKey(), key);
}

TEST_F(SyncQueueServiceTest, AKeyThatCannotBeReadOrKeptFailsTheEnqueueAndStoresNothing) {
  enqueue({{"before", 1}});
  const QString key = *storedKey();
  const SyncQueueEntry before = all().front();

  // From here the store reports an error, which must not be taken for an empty store: a new key
  // would make the existing entry unreadable.
  m_store->inner.failReads("keyring locked");
  try {
    enqueue({{"during", 1}});
    ADD_FAILURE() << "enqueue passed without its key";
  } catch (const SyncPayloadError& e) {
    // The store's own message has to reach the caller inside the error.
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("keyring locked")) << e.what();
  }
  // Decryption fails as well, although this key was used a moment ago, so an earlier read does not
  // stand in for the store.
  EXPECT_ANY_THROW(await(m_queue.decryptedPayload(before)));
  m_store->inner.failReads(std::nullopt);
  // Still just the entry from before the failure; the key is needed before a row can be written.
  EXPECT_EQ(all().size(), 1u);
  EXPECT_EQ(storedKey(), key);
  EXPECT_EQ(m_store->writes, 1);
  // With the store readable again the old entry opens, which proves that the key was left alone.
  EXPECT_NO_THROW(await(m_queue.decryptedPayload(before)));

  // A key that is there but damaged is an error too, and stays as it is.
  ASSERT_EQ(await(m_store->inner.write(SyncPayloadCrypto::kKeyName, "c2hvcnQ=")), std::nullopt);
  // The planted value has 8 characters where a key has 44. It is refused rather than replaced,
  // since overwriting would destroy whatever could still be recovered.
  EXPECT_THROW(enqueue({{"damaged", 1}}), SyncPayloadError);
  EXPECT_EQ(storedKey(), "c2hvcnQ=");
  EXPECT_EQ(all().size(), 1u);
}

TEST_F(SyncQueueServiceTest, ALockedKeyringOnAFreshInstallationFailsTheEnqueue) {
  struct Row {
    const char* name;
    bool refuseWrite;
    bool forgetWrite;
  };
  // A refused write is reported at once. A lost one looks like success and shows up when the key
  // is read back, so the enqueue must fail before any payload is sealed with a key nobody holds.
  for (const Row& row : {Row{"write refused", true, false}, Row{"write accepted and lost", false, true}}) {
    SCOPED_TRACE(row.name);
    m_store->inner.failWrites(row.refuseWrite ? std::optional<QString>("locked") : std::nullopt);
    m_store->forgetWrites = row.forgetWrite;
    EXPECT_THROW(enqueue({{"first", 1}}), SyncPayloadError);
    EXPECT_TRUE(all().empty());
    // Both rounds have to end with an empty store, so that the next one starts as a fresh
    // installation again.
    EXPECT_EQ(storedKey(), std::nullopt);
  }
  m_store->inner.failWrites(std::nullopt);
  m_store->forgetWrites = false;
  // The same payload as in the failed rounds goes through, because those left no row behind that
  // would make it a duplicate.
  EXPECT_FALSE(enqueue({{"first", 1}}).isEmpty());
  EXPECT_NO_THROW(await(m_queue.decryptedPayload(all().front())));
}

}  // namespace
