// The inventory store against the embedded cloud: codes that clash with no other asset, the lookup of
// typed or scanned text (in the caller's school only, a bad id looked up as a code), the reminder
// window in whole days, transfers and write-offs of assets that may be missing, and the live lists.
#include "inventory_fixture.h"

#include "kit/clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace inventory_test;

// Each test starts signed in with its own fixture and works on school s1 unless it names another.
class InventoryStoreTest : public InventoryTest {
 protected:
  // Adds elapsed time on the UTC count, not on the calendar, so the result is exactly that many
  // seconds later. A negative count goes back.
  static kit::LocalDateTime laterBy(const kit::LocalDateTime& at, qint64 seconds) {
    return kit::LocalDateTime::fromMicrosSinceEpoch(at.toUtcMicros() + seconds * 1'000'000);
  }
  void SetUp() override {
    InventoryTest::SetUp();
    signIn();
  }
  // The school searched is the caller's choice and is separate from any school written inside the
  // text.
  std::optional<SchoolAsset> lookUp(const QString& text, const QString& school = "s1") {
    return await(inventory().getAssetByQrPayload(school, text));
  }
};

TEST_F(InventoryStoreTest, AnAddedAssetGetsACodeItsPayloadAndItsFirstTime) {
  // Codes are made from the current millisecond, so the clock is held still to make them
  // predictable.
  kit::ScopedFakeClock clock;
  // The code takes the last five digits of the milliseconds: 1767225648213 % 100000 = 48213.
  clock.clock.setNowMicros(1'767'225'648'213'000);  // ...48213 ms
  SchoolAsset projector = asset("Projector", "");
  const QString id = await(inventory().addAsset(projector));
  const cloud::Map stored = await(db().doc("schools/s1/inventory_assets/" + id).get()).data();
  EXPECT_EQ(stored.value("assetCode").toString(), "AST-48213");
  // The payload contains the document id, so the id has to be known before the asset is stored.
  EXPECT_EQ(stored.value("qrPayload").toString(), "TESSARO|asset|s1|" + id + "|AST-48213");
  EXPECT_TRUE(stored.contains("createdAt"));
  // addAsset leaves the caller's object as it was; the new id comes back only as the result.
  EXPECT_TRUE(projector.id.isEmpty());

  // A second asset in the same millisecond is given the next free code; a code given is kept.
  const QString second = await(inventory().addAsset(asset("Printer", "")));
  EXPECT_EQ(await(db().doc("schools/s1/inventory_assets/" + second).get()).data().value("assetCode").toString(),
            "AST-48214");
  // A code typed by the caller is not checked for clashes: AST-48213 is now held by two assets.
  const QString given = await(inventory().addAsset(asset("Desk", "AST-48213")));
  EXPECT_EQ(await(db().doc("schools/s1/inventory_assets/" + given).get()).data().value("assetCode").toString(),
            "AST-48213");
  // 100 seconds on, the code of the first one comes round again and is passed over as well.
  clock.clock.advance(std::chrono::seconds(100));
  // 100 seconds are 100000 ms, so the last five digits are 48213 again. 48213 and 48214 are both
  // taken, which leaves 48215.
  const QString later = await(inventory().addAsset(asset("Almirah", "")));
  EXPECT_EQ(await(db().doc("schools/s1/inventory_assets/" + later).get()).data().value("assetCode").toString(),
            "AST-48215");
  // 100007 % 100000 = 7, and the number is not padded with zeros.
  EXPECT_EQ(InventoryFirestoreService::assetCodeAt(100007), "AST-7");
}

TEST_F(InventoryStoreTest, AnUpdateMergesAndKeepsTheFirstTime) {
  const QString id = await(inventory().addAsset(asset("Projector", "AST-1")));
  db();
  // The asset is read before the tag is written, so the copy sent back by the update cannot carry
  // the tag. It survives only if the update merges into the document; a full overwrite would drop
  // it.
  SchoolAsset read = SchoolAsset::fromFirestore(id, await(db().doc("schools/s1/inventory_assets/" + id).get()).data());
  await(db().doc("schools/s1/inventory_assets/" + id).update({{"tag", "blue"}}));
  await(inventory().updateAsset(read.copyWith("Projector HD", AssetCondition::fair, "Hall", 32000)));
  const cloud::Map stored = await(db().doc("schools/s1/inventory_assets/" + id).get()).data();
  EXPECT_EQ(stored.value("name").toString(), "Projector HD");
  EXPECT_EQ(stored.value("tag").toString(), "blue");
  // The time read from the store must go back as a timestamp, not as text or a number.
  EXPECT_TRUE(stored.value("createdAt").type() == cloud::Value::Type::Timestamp);
}

TEST_F(InventoryStoreTest, TextIsLookedUpInTheCallersSchoolAndABadIdAsACode) {
  // The plain target: payloads that name d1 and the bare code AST-7 should both lead here.
  const SchoolAsset board = put(asset("Smart Board", "AST-7"), "d1");
  // Lives in school s2, so a search of s1 must not reach it by id or by code.
  put(asset("Other school's board", "AST-9"), "d9", "s2");
  // This code and the next two look like payloads. They show when the whole text is searched as a
  // code and not taken apart.
  put(asset("Odd code", "TESSARO|asset|s1"), "d2");
  put(asset("Lower", "tessaro|asset|s1|d1|AST-7"), "d3");
  put(asset("Dotted", "TESSARO|asset|s1|../x|AST-7"), "d4");

  EXPECT_EQ(lookUp("TESSARO|asset|s1|d1|AST-7")->id, "d1");
  EXPECT_EQ(lookUp("AST-7")->id, "d1");
  // The payload read back equals the one held by the asset that was put in, so a printed label
  // stays valid.
  EXPECT_EQ(lookUp("TESSARO|asset|s1|d1|AST-7")->qrPayload, board.qrPayload);
  // Too few parts, or a first part of another case: the whole text is a code.
  EXPECT_EQ(lookUp("TESSARO|asset|s1")->id, "d2");
  EXPECT_EQ(lookUp("tessaro|asset|s1|d1|AST-7")->id, "d3");
  // The school named inside is not the one searched.
  EXPECT_EQ(lookUp("TESSARO|asset|s2|d1|AST-7")->id, "d1");
  // Neither the id d9 nor the code AST-9 exists in s1, and the s2 in the text does not widen the
  // search.
  EXPECT_FALSE(lookUp("TESSARO|asset|s2|d9|AST-9").has_value());
  // A fourth part that is no plain segment names no document.
  EXPECT_EQ(lookUp("TESSARO|asset|s1|../x|AST-7")->id, "d4");
  // The id is refused because of its slash, and no asset has this whole text as its code.
  EXPECT_FALSE(lookUp("TESSARO|asset|s1|a/b|AST-7").has_value());
  // A well-formed id with no document behind it gives an empty result, not an exception.
  EXPECT_FALSE(lookUp("TESSARO|asset|s1|gone|AST-8").has_value());
  EXPECT_FALSE(lookUp("AST-700").has_value());

  // The parser alone, without the store. Four parts are enough and further ones are ignored. The
  // first two must match in case, and an id that is empty, a dot, two dots or has a slash gives
  // nothing.
  const struct {
    const char* text;
    std::optional<QString> id;
  } cases[] = {{"TESSARO|asset|s1|d1|AST-7", QString("d1")},
               {"TESSARO|asset|s1|d1", QString("d1")},
               {"TESSARO|asset|s1|d1|AST-7|more", QString("d1")},
               {"TESSARO|asset|s1||AST-7", std::nullopt},
               {"TESSARO|asset|s1|.|AST-7", std::nullopt},
               {"TESSARO|asset|s1|..|AST-7", std::nullopt},
               {"TESSARO|asset|s1|../x|AST-7", std::nullopt},
               {"TESSARO|Asset|s1|d1|AST-7", std::nullopt},
               {"TESSARO|asset|s1", std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(InventoryFirestoreService::payloadDocumentId(c.text), c.id) << c.text;
}

TEST_F(InventoryStoreTest, RemindersCountWholeDaysAndNeverADisposedAsset) {
  // Several dates sit right on a limit, so time must not move between storing the assets and
  // asking for the reminders.
  kit::ScopedFakeClock clock;
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const auto warranty = [&](const QString& name, kit::LocalDateTime at, bool disposed = false) {
    SchoolAsset a = asset(name, "AST-" + name);
    a.warrantyExpiry = at;
    a.isDisposed = disposed;
    return a;
  };
  const auto service = [&](const QString& name, kit::LocalDateTime at) {
    SchoolAsset a = asset(name, "AST-" + name);
    a.nextServiceDue = at;
    return a;
  };
  // Warranties are due up to 30 whole days ahead. 30 days and 23 hours still count as 30, so a2 is
  // in while a3, at 31, is out.
  put(warranty("w30", now.addDays(30)), "a1");
  put(warranty("w30h23", laterBy(now.addDays(30), 23 * 3600)), "a2");
  put(warranty("w31", now.addDays(31)), "a3");
  // An expired warranty still needs a reminder; the same date on a disposed asset, next, does not.
  put(warranty("past", now.addDays(-5)), "a4");
  put(warranty("gone", now.addDays(-5), true), "a5");
  // A service has the shorter limit of 7 days: 7 days and 1 hour count as 7, and 8 days are too
  // far off.
  put(service("s7", laterBy(now.addDays(7), 3600)), "a6");
  put(service("s8", now.addDays(8)), "a7");
  // An asset with neither date set is left out and causes no error.
  put(asset("none", "AST-none"), "a8");
  const QList<SchoolAsset> due = await(inventory().assetsNeedingReminder("s1"));
  EXPECT_EQ(names(due), (QStringList{"w30", "w30h23", "past", "s7"}));
  EXPECT_EQ(InventoryFirestoreService::daysUntil(now, now.addDays(-5)), -5);
  // Part days are cut towards zero: 4 days and 23 hours ago gives -4, where rounding down would
  // give -5.
  EXPECT_EQ(InventoryFirestoreService::daysUntil(now, laterBy(now.addDays(-5), 3600)), -4);
}

TEST_F(InventoryStoreTest, MovesAndWriteOffsOfMissingAssets) {
  // Moving an unknown asset ends quietly and must leave neither a transfer record nor a
  // half-filled asset behind.
  await(inventory().transferAsset("nobody", "s1", "Lab 2", "Meena"));
  EXPECT_EQ(documentIds("inventory_transfers"), QStringList());
  EXPECT_EQ(documentIds("inventory_assets"), QStringList());
  // Disposing of an unknown asset fails instead, and the write must not create the document.
  EXPECT_THROW(await(inventory().disposeAsset("s1", "nobody")), std::exception);
  EXPECT_EQ(documentIds("inventory_assets"), QStringList());
  // Ids that cannot be a path segment are refused as bad arguments, which differs from an asset
  // that is merely missing. An empty school id is refused in the same way.
  EXPECT_THROW(await(inventory().transferAsset("../x", "s1", "Lab 2", "Meena")), std::invalid_argument);
  EXPECT_THROW(await(inventory().disposeAsset("", "d1")), std::invalid_argument);

  SchoolAsset board = asset("Smart Board", "AST-7");
  board.assignedPerson = "Ravi";
  put(board, "d1");
  await(inventory().transferAsset("d1", "s1", "Room 9", "Meena"));
  const QStringList moves = documentIds("inventory_transfers");
  // Stops the test here if the record is missing, since moves[0] below would read past the end.
  ASSERT_EQ(moves.size(), 1);
  const cloud::Map move = await(db().doc("schools/s1/inventory_transfers/" + moves[0]).get()).data();
  // The old place and person come from the stored asset; the call passed only the new ones.
  EXPECT_EQ(move.value("fromLocation").toString(), "Lab 1");
  EXPECT_EQ(move.value("fromPerson").toString(), "Ravi");
  EXPECT_EQ(move.value("toLocation").toString(), "Room 9");
  // No note was given, and it reads back as null, not as empty text.
  EXPECT_TRUE(move.value("note").isNull());
  const cloud::Map moved = await(db().doc("schools/s1/inventory_assets/d1").get()).data();
  EXPECT_EQ(moved.value("assignedLocation").toString(), "Room 9");
  EXPECT_EQ(moved.value("assignedPerson").toString(), "Meena");
}

TEST_F(InventoryStoreTest, TheListsFollowTheStoreSortedAndWithoutWriteOffs) {
  // Stored out of name order, so the sorted lists below cannot come from the order of writing.
  put(asset("projector", "AST-3"), "d3");
  put(asset("Almirah", "AST-1"), "d1");
  put(asset("Bench", "AST-2"), "d2");
  // Write-offs are left out by default; passing true keeps them in.
  kit::BroadcastStream<InventoryFeed<SchoolAsset>> shown = inventory().watchAssets("s1");
  kit::BroadcastStream<InventoryFeed<SchoolAsset>> all = inventory().watchAssets("s1", true);
  // Declared before the subscriptions, whose callbacks write to these lists, so the lists are
  // destroyed after them.
  QList<SchoolAsset> latest;
  QList<SchoolAsset> latestAll;
  kit::Subscription a = shown.listen([&latest](const InventoryFeed<SchoolAsset>& f) { latest = f.items; });
  kit::Subscription b = all.listen([&latestAll](const InventoryFeed<SchoolAsset>& f) { latestAll = f.items; });
  // Feeds arrive through the event loop, so the test spins until both lists are full.
  ASSERT_TRUE(spinUntil([&] { return latest.size() == 3 && latestAll.size() == 3; }));
  EXPECT_EQ(names(latest), (QStringList{"Almirah", "Bench", "projector"}));
  await(inventory().disposeAsset("s1", "d2"));
  ASSERT_TRUE(spinUntil([&] { return latest.size() == 2; }));
  EXPECT_EQ(names(latest), (QStringList{"Almirah", "projector"}));
  ASSERT_EQ(latestAll.size(), 3);
  // Index 1 is Bench by name order. The write-off sets both the flag and the condition.
  EXPECT_TRUE(latestAll[1].isDisposed);
  EXPECT_EQ(latestAll[1].condition, AssetCondition::disposed);

  // A document of the wrong shape fails the whole list; an id that is no segment fails at once.
  await(db().doc("schools/s1/inventory_assets/bad").set({{"purchaseCost", "lots"}}));
  // The good assets go as well: a feed that failed carries no items, and its error tells it from
  // an empty store.
  ASSERT_TRUE(spinUntil([&] { return latest.isEmpty(); }));
  EXPECT_TRUE(firstFeed(inventory().watchAssets("s1")).error.has_value());
  EXPECT_TRUE(firstFeed(inventory().watchAssets("a/b")).error.has_value());
}

TEST_F(InventoryStoreTest, MaintenanceIsNewestFirstAndADueDateMovesTheNextService) {
  put(asset("Printer", "AST-4"), "d1");
  // Jobs have no next due date unless a test sets one.
  const auto job = [](const QString& what, kit::LocalDateTime at) {
    return AssetMaintenanceRecord{.assetId = "d1", .assetName = "Printer", .type = MaintenanceType::repair,
                                  .description = what, .cost = 450, .performedAt = at};
  };
  // The older job is stored first, so a list in order of writing would fail the check for newest
  // first.
  await(inventory().addMaintenance("s1", job("Roller", kit::LocalDateTime(2025, 3, 7))));
  AssetMaintenanceRecord toner = job("Toner", kit::LocalDateTime(2025, 4, 1));
  toner.nextDue = kit::LocalDateTime(2025, 10, 1);
  await(inventory().addMaintenance("s1", toner));
  const InventoryFeed<AssetMaintenanceRecord> feed = firstFeed(inventory().watchMaintenance("s1"));
  ASSERT_EQ(feed.items.size(), 2);
  EXPECT_EQ(feed.items[0].description, "Toner");
  EXPECT_EQ(feed.items[1].description, "Roller");
  const SchoolAsset printer =
      SchoolAsset::fromFirestore("d1", await(db().doc("schools/s1/inventory_assets/d1").get()).data());
  // The date comes from the toner job, the one of the two that has a next due date.
  EXPECT_EQ(printer.nextServiceDue, kit::LocalDateTime(2025, 10, 1));
}

}  // namespace
