#pragma once

#include "core/l10n/bi_text.h"
#include "cloud/value.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

#include <optional>

// What an asset is; stored by member name, an unknown or missing name reads as computer.
enum class AssetCategory {
  smartBoard,
  computer,
  printer,
  projector,
  furniture,
  labEquipment,
  sportsEquipment,
  libraryAsset,
  electricalEquipment,
  other,
};

// The state an asset is in; stored by member name, read fallback good.
enum class AssetCondition { excellent, good, fair, damaged, disposed };

// The kind of a maintenance job; stored by member name, read fallback service.
enum class MaintenanceType { service, repair, scheduled };

namespace AssetCategoryX {
QList<AssetCategory> values();
QString name(AssetCategory category);  // the member name, "labEquipment"
AssetCategory fromName(const QString& name);
BiText label(AssetCategory category);
QString english(AssetCategory category);  // the spreadsheets' label
QString hindi(AssetCategory category);
}  // namespace AssetCategoryX

namespace AssetConditionX {
QList<AssetCondition> values();
QString name(AssetCondition condition);
AssetCondition fromName(const QString& name);
BiText label(AssetCondition condition);
QString english(AssetCondition condition);
QString hindi(AssetCondition condition);
// Both labels, "Fair / ठीक", as the edit dialog's choice shows them.
QString bothLabels(AssetCondition condition);
}  // namespace AssetConditionX

namespace MaintenanceTypeX {
QList<MaintenanceType> values();
QString name(MaintenanceType type);
MaintenanceType fromName(const QString& name);
BiText label(MaintenanceType type);
QString english(MaintenanceType type);
QString hindi(MaintenanceType type);
}  // namespace MaintenanceTypeX

// The text form of a member: the enumeration's name, a dot and the member ("AssetCondition.fair").
QString assetEnumText(AssetCategory category);
QString assetEnumText(AssetCondition condition);
QString assetEnumText(MaintenanceType type);

// One physical asset of a school. Costs are rupee reals.
struct SchoolAsset {
  QString id;  // the document id; empty for an asset not yet saved
  QString schoolId;
  QString name;
  AssetCategory category = AssetCategory::computer;
  QString assetCode;
  std::optional<kit::LocalDateTime> purchaseDate;
  double purchaseCost = 0;
  QString supplierName;
  std::optional<kit::LocalDateTime> warrantyExpiry;
  AssetCondition condition = AssetCondition::good;
  QString assignedLocation;
  QString assignedPerson;
  std::optional<QString> qrPayload;
  std::optional<kit::LocalDateTime> nextServiceDue;
  bool isDisposed = false;
  std::optional<kit::LocalDateTime> createdAt;

  // A value of the wrong kind (a cost stored as text, a date as a number) raises std::invalid_argument.
  static SchoolAsset fromFirestore(const QString& id, const cloud::Map& data);
  // The 15 keys in their order, optional dates as explicit nulls, the cost always a real.
  cloud::Map toFirestore() const;
  SchoolAsset copyWith(QString name, AssetCondition condition, QString assignedLocation, double purchaseCost) const;
  // "TESSARO|asset|<school>|<document>|<code>".
  static QString buildQrPayload(const QString& schoolId, const QString& assetId, const QString& assetCode);
};

// One move of an asset; written, never read back.
struct AssetTransferRecord {
  QString assetId;
  QString fromLocation;
  QString toLocation;
  QString fromPerson;
  QString toPerson;
  kit::LocalDateTime transferredAt;
  std::optional<QString> note;

  cloud::Map toFirestore() const;
};

// One maintenance job on one asset. It keeps no document id.
struct AssetMaintenanceRecord {
  QString assetId;
  QString assetName;
  MaintenanceType type = MaintenanceType::service;
  QString description;
  double cost = 0;
  kit::LocalDateTime performedAt;  // the time of reading when not stored
  std::optional<kit::LocalDateTime> nextDue;
  std::optional<QString> performedBy;

  static AssetMaintenanceRecord fromFirestore(const cloud::Map& data);
  cloud::Map toFirestore() const;
};
