// The inventory records as stored: fallbacks of the three enumerations, costs that stay reals, the
// asset map's 15 keys in order with explicit nulls, and the QR payload's five parts.
#include "features/inventory_management/domain/models/inventory_models.h"

#include "kit/clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Turns literal maps into records and records back into maps, with no store or page involved.
// Missing fields and unknown enumeration names give defaults, while a value of the wrong kind
// throws. Key names, their order and the stored names are compared exactly, so renaming a member
// or moving a key shows up here. The last test replaces the clock, because one default is taken
// from the current time.
TEST(InventoryRecordsTest, MissingAndUnknownMembersReadAsTheirFallbacks) {
  const SchoolAsset bare = SchoolAsset::fromFirestore("d1", {});
  EXPECT_EQ(bare.id, "d1");
  EXPECT_EQ(bare.category, AssetCategory::computer);
  EXPECT_EQ(bare.condition, AssetCondition::good);
  EXPECT_FALSE(bare.qrPayload.has_value());
  EXPECT_FALSE(bare.isDisposed);
  // "tablet" is no category, and "Fair" differs from the member "fair" in its first letter, so
  // both fall back, to computer and good.
  const SchoolAsset tablet = SchoolAsset::fromFirestore("d2", {{"category", "tablet"}, {"condition", "Fair"}});
  EXPECT_EQ(tablet.category, AssetCategory::computer);
  EXPECT_EQ(tablet.condition, AssetCondition::good);  // member names match exactly
  const SchoolAsset lab = SchoolAsset::fromFirestore("d3", {{"category", "labEquipment"}, {"condition", "fair"}});
  EXPECT_EQ(lab.category, AssetCategory::labEquipment);
  EXPECT_EQ(lab.condition, AssetCondition::fair);
  EXPECT_EQ(AssetMaintenanceRecord::fromFirestore({{"type", "overhaul"}}).type, MaintenanceType::service);
  // This text carries the type's name in front, unlike the stored form, which is the bare member
  // name such as "good".
  EXPECT_EQ(assetEnumText(AssetCondition::fair), "AssetCondition.fair");
  EXPECT_EQ(assetEnumText(AssetCategory::smartBoard), "AssetCategory.smartBoard");
  EXPECT_EQ(assetEnumText(MaintenanceType::repair), "MaintenanceType.repair");
}

TEST(InventoryRecordsTest, AWholeCostReadsAsARealAndIsWrittenBackAsOne) {
  // Stored as an integer, 1200 has to come in as 1200.0 and go out as a double, so the field does
  // not change kind with the amount.
  const SchoolAsset a = SchoolAsset::fromFirestore("d1", {{"purchaseCost", qint64(1200)}});
  EXPECT_DOUBLE_EQ(a.purchaseCost, 1200.0);
  const cloud::Value cost = a.toFirestore().value("purchaseCost");
  // The kind is checked apart from the number, since comparing 1200.0 alone would not prove how it
  // is stored.
  EXPECT_EQ(cost.type(), cloud::Value::Type::Double);
  EXPECT_DOUBLE_EQ(cost.toDouble(), 1200.0);
  const cloud::Value jobCost = AssetMaintenanceRecord{.cost = 300}.toFirestore().value("cost");
  EXPECT_EQ(jobCost.type(), cloud::Value::Type::Double);
}

// Absent fields are forgiven, but present ones of the wrong kind are not: the text "1200" is not
// turned into a number, and a bare 5 is not taken for a date.
TEST(InventoryRecordsTest, ValuesOfTheWrongKindFailTheRead) {
  EXPECT_THROW(SchoolAsset::fromFirestore("d1", {{"purchaseCost", "1200"}}), std::invalid_argument);
  EXPECT_THROW(SchoolAsset::fromFirestore("d1", {{"warrantyExpiry", qint64(5)}}), std::invalid_argument);
  EXPECT_THROW(AssetMaintenanceRecord::fromFirestore({{"performedAt", "today"}}), std::invalid_argument);
}

TEST(InventoryRecordsTest, TheAssetMapHoldsItsFifteenKeysInOrderWithExplicitNulls) {
  SchoolAsset a;
  a.schoolId = "s1";
  a.name = "Projector";
  a.category = AssetCategory::projector;
  a.purchaseDate = kit::LocalDateTime(2025, 4, 1, 10, 0);
  const cloud::Map map = a.toFirestore();
  EXPECT_EQ(map.keys(), (QStringList{"schoolId", "name", "category", "assetCode", "purchaseDate", "purchaseCost",
                                     "supplierName", "warrantyExpiry", "condition", "assignedLocation",
                                     "assignedPerson", "qrPayload", "nextServiceDue", "isDisposed", "updatedAt"}));
  // A missing key might also read as null, so the key's presence is checked before its value.
  EXPECT_TRUE(map.contains("warrantyExpiry"));
  EXPECT_TRUE(map.value("warrantyExpiry").isNull());
  EXPECT_TRUE(map.value("qrPayload").isNull());
  EXPECT_TRUE(map.value("nextServiceDue").isNull());
  EXPECT_EQ(map.value("category").toString(), "projector");
  // The condition was never set above, so this is the record's default.
  EXPECT_EQ(map.value("condition").toString(), "good");
  EXPECT_EQ(map.value("purchaseDate").type(), cloud::Value::Type::Timestamp);
  // Read back, the date is the same instant.
  cloud::Map stored = map;
  // updatedAt is replaced by null before reading back, so the comparison rests on the purchase
  // date and not on what the map carries for the time of writing.
  stored.insert("updatedAt", cloud::Value());
  EXPECT_EQ(SchoolAsset::fromFirestore("d1", stored).purchaseDate, a.purchaseDate);
}

TEST(InventoryRecordsTest, CopyWithChangesOnlyItsFourFields) {
  SchoolAsset a;
  a.id = "d1";
  a.assetCode = "AST-7";
  a.qrPayload = "TESSARO|asset|s1|d1|AST-7";
  a.assignedPerson = "Meena";
  // The arguments are name, condition, place and cost, in that order; id, code, payload and person
  // must come through unchanged.
  const SchoolAsset b = a.copyWith("Board", AssetCondition::fair, "Room 4", 999.5);
  EXPECT_EQ(b.id, "d1");
  EXPECT_EQ(b.assetCode, "AST-7");
  EXPECT_EQ(b.qrPayload, a.qrPayload);
  EXPECT_EQ(b.assignedPerson, "Meena");
  EXPECT_EQ(b.name, "Board");
  EXPECT_EQ(b.condition, AssetCondition::fair);
  EXPECT_EQ(b.assignedLocation, "Room 4");
  EXPECT_DOUBLE_EQ(b.purchaseCost, 999.5);
}

// Two fixed parts, then school, asset id and asset code, joined by bars. The lookup page accepts
// this same text when typed.
TEST(InventoryRecordsTest, ThePayloadIsFivePartsWithNothingAround) {
  EXPECT_EQ(SchoolAsset::buildQrPayload("s1", "d1", "AST-7"), "TESSARO|asset|s1|d1|AST-7");
}

TEST(InventoryRecordsTest, AJobWithoutItsTimeReadsWithTheTimeOfReading) {
  // The fake clock moves only when advanced, so the 1.5 seconds between the two reads are certain
  // and their times must differ. With the real clock both could fall on the same instant.
  kit::ScopedFakeClock clock;
  const AssetMaintenanceRecord first = AssetMaintenanceRecord::fromFirestore({{"assetName", "Printer"}});
  clock.clock.advance(std::chrono::milliseconds(1500));
  const AssetMaintenanceRecord second = AssetMaintenanceRecord::fromFirestore({{"assetName", "Printer"}});
  EXPECT_NE(first.performedAt, second.performedAt);

  // The next due date and the person are left out, and must still appear in the map as nulls.
  const AssetMaintenanceRecord job{.assetId = "d1", .assetName = "Printer", .type = MaintenanceType::repair,
                                   .description = "Roller", .cost = 450, .performedAt = kit::LocalDateTime(2025, 3, 7)};
  const cloud::Map map = job.toFirestore();
  EXPECT_EQ(map.keys(), (QStringList{"assetId", "assetName", "type", "description", "cost", "performedAt", "nextDue",
                                     "performedBy", "createdAt"}));
  EXPECT_EQ(map.value("type").toString(), "repair");
  EXPECT_TRUE(map.value("nextDue").isNull());
  EXPECT_TRUE(map.value("performedBy").isNull());

  // The two persons and the note are left out here, yet all eight keys must be written.
  const AssetTransferRecord move{.assetId = "d1", .fromLocation = "Lab 1", .toLocation = "Lab 2",
                                 .transferredAt = kit::LocalDateTime(2025, 3, 7)};
  const cloud::Map moved = move.toFirestore();
  EXPECT_EQ(moved.keys(), (QStringList{"assetId", "fromLocation", "toLocation", "fromPerson", "toPerson",
                                       "transferredAt", "note", "createdAt"}));
  EXPECT_TRUE(moved.value("note").isNull());
}

}  // namespace
