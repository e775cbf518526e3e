/*
 * Checks the keychain-backed secure store against a live Secret Service: a key is absent, written,
 * read back, removed, and finally read while the keyring is locked. One test plays two roles. The
 * outer role looks for the tools, starts the child and judges its exit status and output; the
 * inner role runs the store checks. Their order matters, because the lock comes last and nothing
 * unlocks the collection again.
 */
#include "kit/secure_store.h"
#include "secure_store_test_util.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using namespace securestore_test;
using namespace std::chrono_literals;

// The real keyring runs on a session bus of its own, so the test runs itself again inside
// dbus-run-session with an unlocked gnome-keyring; this variable marks that inner run.
constexpr char kInnerRun[] = "LUMORA_SECURE_STORE_KEYRING_RUN";

bool lockLoginCollection() {
  QDBusMessage lock = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                     "org.freedesktop.Secret.Service", "Lock");
  // Lock takes an array of object paths, so even a single collection goes in as a list.
  lock << QVariant::fromValue(
      QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
  // An error reply or no answer within 5000 ms gives false, so the caller stops before it reads
  // from a keyring that may still be open.
  return QDBusConnection::sessionBus().call(lock, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

void exerciseRealKeyring() {
  ASSERT_TRUE(kit::secretServiceAnswers(5s));
  const QString dir = lumora::test::freshDir("real-keyring");
  EXPECT_TRUE(kit::createDefaultSecureStore(dir)->backendName().startsWith("keychain"));

  kit::KeychainSecureStore store(dir, kit::makeQtKeychainBackend("Lumora-test"),
                                 kit::KeychainSecureStore::Options{3000ms, nullptr});
  // The last write below is never removed, so a fresh random key keeps the first read Absent even
  // if the keyring outlives a run.
  const QString key = "k-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  // Devanagari beside ASCII shows whether the text encoding survives the round trip.
  const QString secret = QStringLiteral("कुंजी-value");
  EXPECT_EQ(await(store.read(key)).status, Status::Absent);
  ASSERT_EQ(await(store.write(key, secret)), std::nullopt);
  const kit::SecureResult r = await(store.read(key));
  EXPECT_EQ(r.status, Status::Ok);
  EXPECT_EQ(r.value, secret);
  ASSERT_EQ(await(store.remove(key)), std::nullopt);
  EXPECT_EQ(await(store.read(key)).status, Status::Absent);

  // A locked keyring must not make a stored key look absent.
  ASSERT_EQ(await(store.write(key, secret)), std::nullopt);
  ASSERT_TRUE(lockLoginCollection());
  EXPECT_TRUE(isError(await(store.read(key))));
}

TEST(KeychainSecureStoreRealKeyring, StoresReadsRemovesAndReportsALockedKeyring) {
  // This branch has to come first: without it the inner run would start yet another session of
  // itself.
  if (qEnvironmentVariableIsSet(kInnerRun)) {
    exerciseRealKeyring();
    return;
  }
  const QString runSession = QStandardPaths::findExecutable("dbus-run-session");
  const QString daemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
  // The second argument is the library's major version, so this tries to load libsecret-1.so.0 on
  // Linux.
  if (runSession.isEmpty() || daemon.isEmpty() || !QLibrary("secret-1", 0).load()) {
    GTEST_SKIP() << "needs dbus-run-session, gnome-keyring and libsecret";
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kInnerRun, "1");
  env.insert("LUMORA_TEST_KEEP_DBUS", "1");
  // The inner run is one test; a shard of the outer run would filter it away.
  env.remove("GTEST_TOTAL_SHARDS");
  env.remove("GTEST_SHARD_INDEX");
  QProcess inner;
  inner.setProcessEnvironment(env);
  inner.setProcessChannelMode(QProcess::MergedChannels);
  // After the script, sh takes the next argument as $0 (this test binary) and the one after as $1
  // (the daemon). The daemon reads the unlock password from the pipe, and && keeps the tests from
  // starting if it fails.
  inner.start(runSession,
              {"--", "sh", "-c",
               "printf lumora-test | \"$1\" --unlock --components=secrets >/dev/null && exec \"$0\" "
               "--gtest_filter=KeychainSecureStoreRealKeyring.*",
               QCoreApplication::applicationFilePath(), daemon});
  ASSERT_TRUE(inner.waitForStarted(10000));
  const bool ended = inner.waitForFinished(90000);
  if (!ended) inner.kill();
  // Output is read before the timeout is asserted, so a hung run still shows how far it came.
  const QByteArray output = inner.readAll();
  ASSERT_TRUE(ended) << output.toStdString();
  EXPECT_EQ(inner.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
  // Exit code 0 also comes from a skipped test or a filter that matches nothing; only this line
  // proves that one test ran and passed.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
