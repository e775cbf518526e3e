/*
 * Tests the store that puts secrets into a keyring and keeps a marker file for each stored key. A
 * locked keyring answers "not found" just as it does for an unknown key, and the marker is what
 * lets a read tell the two apart. To keep that reliable, the marker is written before the secret
 * and goes away after the keyring confirms a removal. FakeKeyring plays locked, refusing or silent
 * keyrings through its flags, and FakeClock passes the time limit without real waiting. The last
 * test uses the QtKeychain backend instead.
 */
#include "kit/secure_store.h"
#include "secure_store_test_util.h"

#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace securestore_test;
using namespace std::chrono_literals;
using kit::KeychainSecureStore;
using kit::KeyringReply;
using Outcome = KeyringReply::Outcome;

const QString kSecret = QStringLiteral("cipher-key-सुरक्षित");

// A keyring that answers on a later turn of the event loop, as a real one does. When locked it
// behaves like the desktop keyrings: reads say "not found", deletes say success.
class FakeKeyring final : public kit::KeyringBackend {
 public:
  std::map<QString, QString> entries;
  bool locked = false;
  // Holds replies back until answerLateCalls(); a write or remove made meanwhile leaves the
  // entries unchanged.
  bool hang = false;
  std::optional<QString> refuse;  // error for every call
  int calls = 0;

  // This and the two calls below are plain functions that return the task of answer(), so the map
  // is used at once and just the reply comes later.
  QCoro::Task<KeyringReply> read(QString key) override {
    auto found = entries.find(key);
    if (locked || found == entries.end()) return answer({Outcome::NotFound, {}, {}});
    return answer({Outcome::Ok, found->second, {}});
  }
  QCoro::Task<KeyringReply> write(QString key, QString value) override {
    if (locked) return answer({Outcome::Error, {}, "locked"});
    if (!refuse && !hang) entries[key] = value;
    // This Ok is provisional: answer() replaces it with the refusal, or withholds it when hang is
    // set.
    return answer({Outcome::Ok, {}, {}});
  }
  QCoro::Task<KeyringReply> remove(QString key) override {
    if (!locked && !refuse && !hang) entries.erase(key);
    return answer({Outcome::Ok, {}, {}});
  }
  QString name() const override { return "fake"; }

 private:
  QCoro::Task<KeyringReply> answer(KeyringReply reply) {
    ++calls;
    if (refuse) reply = {Outcome::Error, {}, *refuse};
    kit::Future<KeyringReply> later;
    // The copy kept here or in the timer shares its state with the one awaited below, so
    // completing it resumes this coroutine.
    if (hang) {
      m_unanswered.push_back(later);
    } else {
      QTimer::singleShot(0, [later, reply]() mutable { later.complete(reply); });
    }
    co_return co_await later;
  }

 public:
  // Lets calls that the store gave up on end, so that nothing outlives the test.
  void answerLateCalls() {
    for (auto& f : m_unanswered) f.complete({Outcome::Error, {}, "too late"});
    m_unanswered.clear();
    lumora::test::drainEvents();
  }

 private:
  std::vector<kit::Future<KeyringReply>> m_unanswered;
};

class KeychainSecureStoreTest : public ::testing::Test {
 protected:
  // A subfolder that the fixture does not create, so the store has to make it before its first
  // marker.
  QString markerDir = QDir(lumora::test::freshDir("keychain-store")).filePath("keyring_markers");
  std::shared_ptr<FakeKeyring> keyring = std::make_shared<FakeKeyring>();
  kit::FakeClock clock;
  // Must stay below keyring and clock: members are initialised in order of declaration, and
  // destroyed in reverse, so the store is gone before the clock it points to.
  KeychainSecureStore store{markerDir, keyring, KeychainSecureStore::Options{5000ms, &clock}};

  // Runs while the members still exist, so coroutines left waiting can finish before the store and
  // keyring go away.
  void TearDown() override { keyring->answerLateCalls(); }

  QStringList markerFiles() const { return QDir(markerDir).entryList(QDir::Files); }
};

TEST_F(KeychainSecureStoreTest, RoundTripKeepsAMarkerWithoutTheSecret) {
  EXPECT_EQ(await(store.read("k")).status, Status::Absent);
  ASSERT_EQ(await(store.write("k", kSecret)), std::nullopt);
  EXPECT_EQ(keyring->entries["k"], kSecret);

  const kit::SecureResult r = await(store.read("k"));
  EXPECT_EQ(r.status, Status::Ok);
  EXPECT_EQ(r.value, kSecret);

  ASSERT_EQ(markerFiles().size(), 1);
  const QString marker = QDir(markerDir).filePath(markerFiles()[0]);
  EXPECT_EQ(modeOf(marker), 0600);
  EXPECT_FALSE(contentOf(marker).contains(kSecret.toUtf8()));

  ASSERT_EQ(await(store.remove("k")), std::nullopt);
  EXPECT_TRUE(markerFiles().isEmpty());
  EXPECT_EQ(await(store.read("k")).status, Status::Absent);
  EXPECT_EQ(store.backendName(), "keychain (fake)");
}

TEST_F(KeychainSecureStoreTest, LockedKeyringIsAnErrorForStoredKeysOnly) {
  ASSERT_EQ(await(store.write("stored", kSecret)), std::nullopt);
  keyring->locked = true;

  const kit::SecureResult stored = await(store.read("stored"));
  EXPECT_TRUE(isError(stored));
  EXPECT_TRUE(stored.error.contains("locked"));
  EXPECT_FALSE(stored.error.contains(kSecret));
  // No marker exists for this key, so the locked keyring's "not found" can be believed.
  EXPECT_EQ(await(store.read("never")).status, Status::Absent);

  keyring->locked = false;
  EXPECT_EQ(await(store.read("stored")).value, kSecret);
}

TEST_F(KeychainSecureStoreTest, FailedRemoveKeepsTheMarker) {
  ASSERT_EQ(await(store.write("k", kSecret)), std::nullopt);
  keyring->refuse = "access denied";
  EXPECT_EQ(await(store.remove("k")), std::optional<QString>("access denied"));
  keyring->refuse.reset();
  // With the keyring locked, the fake reports "not found", so an error from the next read can come
  // only from a marker that is still there. Later tests use the same trick.
  keyring->locked = true;
  EXPECT_TRUE(isError(await(store.read("k"))));
}

TEST_F(KeychainSecureStoreTest, RefusedWriteOfANewKeyLeavesItAbsent) {
  keyring->refuse = "no backend";
  EXPECT_EQ(await(store.write("k", kSecret)), std::optional<QString>("no backend"));
  keyring->refuse.reset();
  // A marker left over from the refused write would make k read as an error although nothing was
  // stored.
  EXPECT_TRUE(markerFiles().isEmpty());
  EXPECT_EQ(await(store.read("k")).status, Status::Absent);
}

TEST_F(KeychainSecureStoreTest, RefusedOverwriteKeepsTheEarlierMarker) {
  ASSERT_EQ(await(store.write("k", kSecret)), std::nullopt);
  keyring->refuse = "no backend";
  // The keyring still holds the first value, so undoing this write must not take away the marker
  // that belongs to it.
  EXPECT_NE(await(store.write("k", "other")), std::nullopt);
  keyring->refuse.reset();
  keyring->locked = true;
  EXPECT_TRUE(isError(await(store.read("k"))));
}

TEST_F(KeychainSecureStoreTest, ReadErrorIsPassedOn) {
  keyring->refuse = "dbus failure";
  const kit::SecureResult r = await(store.read("k"));
  EXPECT_EQ(r.status, Status::Error);
  EXPECT_EQ(r.error, "dbus failure");
}

// Starts the call, lets the fake clock pass the time limit and returns the outcome.
template <class T>
T afterTimeLimit(kit::FakeClock& clock, QCoro::Task<T> task) {
  auto f = kit::Future<T>::fromTask(std::move(task));
  // Lets the call get as far as waiting before the clock moves, so the limit is measured from
  // here: still pending after 4999 ms, ended at 5000 ms.
  lumora::test::drainEvents();
  EXPECT_FALSE(f.isDone());
  clock.advance(4999ms);
  lumora::test::drainEvents();
  EXPECT_FALSE(f.isDone());
  clock.advance(1ms);
  EXPECT_TRUE(lumora::test::spinUntil([&] { return f.isDone(); }));
  return *f.peek();
}

TEST_F(KeychainSecureStoreTest, UnansweredCallsEndAsErrorsAtTheTimeLimit) {
  keyring->hang = true;
  const kit::SecureResult r = afterTimeLimit(clock, store.read("k"));
  EXPECT_TRUE(isError(r));
  EXPECT_TRUE(r.error.contains("5 s"));
  EXPECT_NE(afterTimeLimit(clock, store.remove("k")), std::nullopt);
}

TEST_F(KeychainSecureStoreTest, UnansweredWriteKeepsItsMarkerAsItMayStillLand) {
  keyring->hang = true;
  // A timeout is not a refusal, as the keyring may still store the value. The marker therefore
  // stays, whereas a refused write of a new key withdraws it.
  EXPECT_NE(afterTimeLimit(clock, store.write("k", kSecret)), std::nullopt);
  keyring->hang = false;
  keyring->locked = true;
  EXPECT_TRUE(isError(await(store.read("k"))));
}

TEST_F(KeychainSecureStoreTest, NoSecretIsWrittenWhenTheMarkerCannotBe) {
  QDir().mkpath(QFileInfo(markerDir).absolutePath());
  // A regular file at this path keeps the marker folder from being created.
  replaceContent(markerDir, "a file where the marker folder belongs");
  EXPECT_NE(await(store.write("k", kSecret)), std::nullopt);
  // Zero calls show that the marker comes first: when it fails, the secret is not even offered to
  // the keyring.
  EXPECT_EQ(keyring->calls, 0);
  EXPECT_TRUE(keyring->entries.empty());
  // Whether "k" was stored cannot be told either.
  EXPECT_TRUE(isError(await(store.read("k"))));
}

TEST_F(KeychainSecureStoreTest, OverlappingRemoveAndWriteLeaveMarkerMatchingTheKeyring) {
  ASSERT_EQ(await(store.write("k", "old")), std::nullopt);
  auto removing = kit::Future<std::optional<QString>>::fromTask(store.remove("k"));
  // Started while the remove is still under way. If the remove deleted the marker after this write
  // had made its own, the keyring would hold a value without a marker, and the locked read below
  // would say Absent.
  auto writing = kit::Future<std::optional<QString>>::fromTask(store.write("k", kSecret));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return removing.isDone() && writing.isDone(); }));
  ASSERT_EQ(keyring->entries["k"], kSecret);
  keyring->locked = true;
  EXPECT_TRUE(isError(await(store.read("k"))));
}

TEST(KeychainSecureStoreQtKeychain, WithoutASessionBusEveryCallFailsInTime) {
  // Stops the test when a session bus is configured, since the calls below could then reach a real
  // keyring.
  ASSERT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
  const QString dir = lumora::test::freshDir("keychain-real");
  KeychainSecureStore store(dir, kit::makeQtKeychainBackend(), KeychainSecureStore::Options{2000ms, nullptr});
  EXPECT_NE(await(store.write("k", kSecret)), std::nullopt);
  EXPECT_TRUE(isError(await(store.read("k"))));
}

}  // namespace
