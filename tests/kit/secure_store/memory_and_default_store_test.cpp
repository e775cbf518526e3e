/*
 * Exercises two stores that need no keyring: the in-memory one, whose operations can be told to
 * fail, and the default one, which falls back to a file when no session bus is there. Both go
 * through the same asynchronous read, write and remove calls, which await turns into plain
 * results.
 */
#include "kit/secure_store.h"
#include "secure_store_test_util.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace securestore_test;
using namespace std::chrono_literals;

TEST(MemorySecureStore, RoundTripsAndFailsOnDemand) {
  kit::MemorySecureStore store;
  EXPECT_EQ(await(store.read("k")).status, Status::Absent);
  ASSERT_EQ(await(store.write("k", "v")), std::nullopt);
  EXPECT_EQ(await(store.read("k")).value, "v");

  // "v" is already stored, so the failures below cannot be mistaken for an absent key.
  store.failReads("read broke");
  store.failWrites("write broke");
  store.failRemoves("remove broke");
  const kit::SecureResult r = await(store.read("k"));
  EXPECT_EQ(r.status, Status::Error);
  EXPECT_EQ(r.error, "read broke");
  EXPECT_EQ(await(store.write("k", "other")), std::optional<QString>("write broke"));
  EXPECT_EQ(await(store.remove("k")), std::optional<QString>("remove broke"));
  // The refused write of "other" and the refused remove both left the old value in place.
  EXPECT_EQ(store.values().at("k"), "v");

  // Passing nullopt ends a forced failure. Writes stay broken, which the remaining steps do not
  // touch.
  store.failReads(std::nullopt);
  store.failRemoves(std::nullopt);
  EXPECT_EQ(await(store.read("k")).value, "v");
  ASSERT_EQ(await(store.remove("k")), std::nullopt);
  EXPECT_EQ(await(store.read("k")).status, Status::Absent);
}

TEST(DefaultSecureStore, WithoutASessionBusChoosesTheFileStoreAndWarnsOnce) {
  // With a bus address set, a real keyring could answer and the fallback would not be tested.
  ASSERT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
  EXPECT_FALSE(kit::secretServiceAnswers(500ms));

  const QString dir = lumora::test::freshDir("default-store");
  QStringList warnings;
  kit::DefaultSecureStoreOptions options;
  options.warn = [&](const QString& w) { warnings << w; };
  auto store = kit::createDefaultSecureStore(dir, options);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->backendName(), "file");
  EXPECT_EQ(warnings.size(), 1);

  ASSERT_EQ(await(store->write("gemini_api_key", "abc")), std::nullopt);
  EXPECT_EQ(await(store->read("gemini_api_key")).value, "abc");
  EXPECT_TRUE(QFileInfo::exists(QDir(dir).filePath(kit::FileSecureStore::dataFileName())));
  // Still one: using the store adds no warning to the one given at creation.
  EXPECT_EQ(warnings.size(), 1);
}

}  // namespace
