/*
 * Tests the store that keeps encrypted secrets in a data file next to a key file. Writes and
 * removes give nullopt on success or an error text, and reads give a status with a value or an
 * error. The central rule is that a stored secret which can no longer be read is reported as an
 * error and not as absent, because a caller could take absence as leave to start afresh. The
 * parameterised suite writes a secret, damages the files on disk and reads through a second store
 * object.
 */
#include "kit/secure_store.h"
#include "secure_store_test_util.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace securestore_test;
using kit::FileSecureStore;

// Mixes ASCII with Devanagari, so the round trips also cover characters that take several bytes in
// UTF-8.
const QString kSecret = QStringLiteral("s3cr3t-पासवर्ड");

class FileSecureStoreTest : public ::testing::Test {
 protected:
  QString dir = lumora::test::freshDir(QStringLiteral("file-secure-store"));
  QString dataPath() const { return QDir(dir).filePath(FileSecureStore::dataFileName()); }
  QString keyPath() const { return QDir(dir).filePath(FileSecureStore::keyFileName()); }
};

TEST_F(FileSecureStoreTest, RoundTripsOverwritesAndRemoves) {
  FileSecureStore store(dir);
  EXPECT_EQ(await(store.read("never")).status, Status::Absent);

  EXPECT_EQ(await(store.write("a", kSecret)), std::nullopt);
  // An empty value is still a stored entry: it must read back as Ok with an empty string, not as
  // Absent.
  EXPECT_EQ(await(store.write("empty", QString())), std::nullopt);
  kit::SecureResult a = await(store.read("a"));
  EXPECT_EQ(a.status, Status::Ok);
  EXPECT_EQ(a.value, kSecret);
  kit::SecureResult empty = await(store.read("empty"));
  EXPECT_EQ(empty.status, Status::Ok);
  EXPECT_EQ(empty.value, QString());

  EXPECT_EQ(await(store.write("a", "second")), std::nullopt);
  EXPECT_EQ(await(store.read("a")).value, "second");

  EXPECT_EQ(await(store.remove("a")), std::nullopt);
  EXPECT_EQ(await(store.read("a")).status, Status::Absent);
  // Removing a key that is already gone counts as success, so callers need not check first.
  EXPECT_EQ(await(store.remove("a")), std::nullopt);
  EXPECT_EQ(await(store.read("empty")).status, Status::Ok);
}

TEST_F(FileSecureStoreTest, MissingFolderReadsAbsentAndIsCreatedOwnerOnly) {
  const QString nested = QDir(dir).filePath("not/yet");
  FileSecureStore store(nested);
  // Neither a read nor a remove may create the folder; the first write does, including the missing
  // parent.
  EXPECT_EQ(await(store.read("a")).status, Status::Absent);
  EXPECT_EQ(await(store.remove("a")), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(nested));

  EXPECT_EQ(await(store.write("a", kSecret)), std::nullopt);
  EXPECT_EQ(modeOf(nested), 0700);
}

TEST_F(FileSecureStoreTest, FilesAreOwnerOnlyHoldNoPlainTextAndLeaveNoTemporaries) {
  {
    FileSecureStore store(dir);
    ASSERT_EQ(await(store.write("a", kSecret)), std::nullopt);
    ASSERT_EQ(await(store.write("a", kSecret + "2")), std::nullopt);  // replaced by rename
  }
  EXPECT_EQ(modeOf(dataPath()), 0600);
  EXPECT_EQ(modeOf(keyPath()), 0600);
  const QByteArray data = contentOf(dataPath());
  EXPECT_FALSE(data.contains(kSecret.toUtf8()));
  // The ASCII part is searched for separately, so a copy whose other characters were escaped in
  // the JSON would be caught as well.
  EXPECT_FALSE(data.contains("s3cr3t"));
  // Without QDir::Hidden the listing would skip leftovers whose names begin with a dot.
  EXPECT_TRUE(QDir(dir).entryList({"*.tmp-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(FileSecureStoreTest, SurvivesReopen) {
  {
    FileSecureStore store(dir);
    ASSERT_EQ(await(store.write("saved_login_password", kSecret)), std::nullopt);
  }
  FileSecureStore reopened(dir);
  kit::SecureResult r = await(reopened.read("saved_login_password"));
  EXPECT_EQ(r.status, Status::Ok);
  EXPECT_EQ(r.value, kSecret);
}

TEST_F(FileSecureStoreTest, SameValueEncryptsDifferentlyEachTime) {
  FileSecureStore store(dir);
  ASSERT_EQ(await(store.write("a", kSecret)), std::nullopt);
  const QByteArray first = contentOf(dataPath());
  // Key, name and value are the same as before, so the files can differ only if something fresh
  // goes into each encryption. Equal bytes would reveal that a value had not changed.
  ASSERT_EQ(await(store.write("a", kSecret)), std::nullopt);
  EXPECT_NE(contentOf(dataPath()), first);
}

TEST_F(FileSecureStoreTest, OperationsStartedTogetherLoseNothing) {
  FileSecureStore store(dir);
  std::vector<kit::Future<std::optional<QString>>> writes;
  for (int i = 0; i < 20; ++i) {
    // Each task starts without waiting for the one before. If the writes each loaded the file,
    // added their key and saved it without taking turns, a later save would drop keys that an
    // earlier one had added.
    writes.push_back(kit::Future<std::optional<QString>>::fromTask(store.write(QString("k%1").arg(i), "v")));
  }
  for (auto& w : writes) {
    ASSERT_TRUE(lumora::test::spinUntil([&] { return w.isDone(); }));
    EXPECT_EQ(*w.peek(), std::nullopt);
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(await(store.read(QString("k%1").arg(i))).status, Status::Ok) << i;
}

TEST_F(FileSecureStoreTest, WarnsOnceThatOnlyFilePermissionsProtectTheSecrets) {
  kit::Log log(kit::Log::Options{true, false, 100});
  FileSecureStore store(dir, kit::secureStoreWarningsTo(log));
  ASSERT_EQ(await(store.write("a", kSecret)), std::nullopt);
  ASSERT_EQ(await(store.read("a")).status, Status::Ok);
  ASSERT_EQ(await(store.remove("a")), std::nullopt);

  const auto history = log.history();
  // Three operations, one warning: it belongs to the store object and not to each call.
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].level, kit::LogLevel::Warning);
  EXPECT_TRUE(history[0].message.contains("permissions"));
  EXPECT_FALSE(history[0].message.contains(kSecret));
}

// Damage done after "k" holds kSecret; the read of `readKey` must fail, never report absence.
struct DamageCase {
  const char* name;
  std::function<void(const QString& dir)> damage;
  // Differs from k in the one case that copies the entry to another name.
  QString readKey = QStringLiteral("k");
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; otherwise
// it would dump the raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

QString fileIn(const QString& dir, const QString& name) {
  return QDir(dir).filePath(name);
}

// A missing or malformed file gives an empty object, since each Qt JSON step falls back to an
// empty value instead of failing.
QJsonObject entriesIn(const QString& dir) {
  return QJsonDocument::fromJson(contentOf(fileIn(dir, FileSecureStore::dataFileName())))
      .object()
      .value("entries")
      .toObject();
}

// Writes the root anew with its version, so the damage lies in the entries alone and the file
// stays valid JSON.
void writeEntries(const QString& dir, const QJsonObject& entries) {
  const QJsonObject root{{"version", 1}, {"entries", entries}};
  replaceContent(fileIn(dir, FileSecureStore::dataFileName()), QJsonDocument(root).toJson());
}

const std::vector<DamageCase> kDamageCases = {
    {"GarbageDataFile",
     [](const QString& d) { replaceContent(fileIn(d, FileSecureStore::dataFileName()), "{not json"); }},
    {"TruncatedDataFile",
     [](const QString& d) { replaceContent(fileIn(d, FileSecureStore::dataFileName()), QByteArray()); }},
    {"FlippedCipherText",
     [](const QString& d) {
       QJsonObject e = entriesIn(d);
       QByteArray blob = QByteArray::fromBase64(e.value("k").toString().toLatin1());
       // XOR with 1 is certain to change the byte. The blob is encoded as base64 again afterwards,
       // so the entry is still well-formed text and the fault has to be noticed when decrypting.
       blob[14] = static_cast<char>(blob[14] ^ 0x01);
       e.insert("k", QString::fromLatin1(blob.toBase64()));
       writeEntries(d, e);
     }},
    {"EntryThatIsNotText",
     [](const QString& d) {
       QJsonObject e = entriesIn(d);
       // QJsonValue::toString() gives an empty string for a number, which must not pass for a
       // stored empty secret.
       e.insert("k", 42);
       writeEntries(d, e);
     }},
    {"ValueMovedUnderAnotherName",
     [](const QString& d) {
       QJsonObject e = entriesIn(d);
       // The copied blob is intact and the key is right, so the read can fail only if the
       // encrypted value is tied to the name it was stored under.
       e.insert("other", e.value("k"));
       writeEntries(d, e);
     },
     QStringLiteral("other")},
    {"WrongKeyFile",
     [](const QString& d) {
       // Has the full key length, so the mismatch must show up in decryption; the next case is one
       // byte short and covers the length itself.
       replaceContent(fileIn(d, FileSecureStore::keyFileName()), QByteArray(32, 'x'));
     }},
    {"ShortKeyFile",
     [](const QString& d) {
       replaceContent(fileIn(d, FileSecureStore::keyFileName()), QByteArray(31, 'x'));
     }},
    {"MissingKeyFile", [](const QString& d) { QFile::remove(fileIn(d, FileSecureStore::keyFileName())); }},
    {"DataFileReplacedByFolder",
     [](const QString& d) {
       const QString p = fileIn(d, FileSecureStore::dataFileName());
       QFile::remove(p);
       // The path now exists but cannot be opened as a file. Treating every failed open as a
       // missing file would wrongly give Absent here.
       QDir().mkpath(p);
     }},
};

class FileSecureStoreDamage : public FileSecureStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(FileSecureStoreDamage, ReadsAsErrorWithoutTheSecret) {
  {
    FileSecureStore store(dir);
    ASSERT_EQ(await(store.write("k", kSecret)), std::nullopt);
  }
  GetParam().damage(dir);
  // A new store object has to load both files again, so nothing held in memory by the first one
  // can hide the damage.
  FileSecureStore store(dir);
  const kit::SecureResult r = await(store.read(GetParam().readKey));
  EXPECT_TRUE(isError(r));
  EXPECT_FALSE(r.error.contains(kSecret));
  EXPECT_TRUE(r.value.isEmpty());
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FileSecureStoreDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSecureStoreTest, DamagedDataFileIsNeverOverwritten) {
  FileSecureStore store(dir);
  ASSERT_EQ(await(store.write("k", kSecret)), std::nullopt);
  replaceContent(dataPath(), "{not json");
  // The existing entries cannot be parsed at this point. Going on from an empty table would save a
  // valid file and lose them for good, so both changes must fail and leave the bytes as they are.
  EXPECT_NE(await(store.write("other", "v")), std::nullopt);
  EXPECT_NE(await(store.remove("k")), std::nullopt);
  EXPECT_EQ(contentOf(dataPath()), "{not json");
}

TEST_F(FileSecureStoreTest, UnreadableKeyFileIsNotReplaced) {
  FileSecureStore store(dir);
  ASSERT_EQ(await(store.write("k", kSecret)), std::nullopt);
  const QByteArray key = contentOf(keyPath());
  ASSERT_TRUE(QFile::remove(keyPath()));
  ASSERT_TRUE(QDir().mkpath(keyPath()));  // unreadable as a key, and not missing
  // Making a new key here would leave k undecryptable even after the old key came back, so the
  // write has to fail.
  EXPECT_NE(await(store.write("k", "new")), std::nullopt);
  // rmdir() succeeds only on an empty folder, so this also shows that the failed write left
  // nothing inside.
  ASSERT_TRUE(QDir().rmdir(keyPath()));
  replaceContent(keyPath(), key);
  EXPECT_EQ(await(store.read("k")).value, kSecret);
}

TEST_F(FileSecureStoreTest, LostKeyFileGetsANewKeyAndOldEntriesStayErrors) {
  FileSecureStore store(dir);
  ASSERT_EQ(await(store.write("old", kSecret)), std::nullopt);
  ASSERT_TRUE(QFile::remove(keyPath()));
  // Unlike an unreadable key file, a missing one does not block writes: a new key is made. The old
  // entry stays in the data file but no longer decrypts, hence an error and not Absent.
  EXPECT_EQ(await(store.write("new", "v")), std::nullopt);
  EXPECT_EQ(await(store.read("new")).value, "v");
  EXPECT_TRUE(isError(await(store.read("old"))));
}

TEST_F(FileSecureStoreTest, FileWithoutReadPermissionIsAnError) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
  FileSecureStore store(dir);
  ASSERT_EQ(await(store.write("k", kSecret)), std::nullopt);
  ASSERT_TRUE(QFile::setPermissions(dataPath(), QFileDevice::WriteOwner));
  EXPECT_TRUE(isError(await(store.read("k"))));
  // Restores read access, so the test does not leave an unreadable file behind.
  QFile::setPermissions(dataPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace
