/*
 * Converts inventory records to and from Firestore maps and gives their enums stored names and
 * English and Hindi labels. Each enum has one table, and an enumerator's numeric value is its row
 * index, so the shared templates serve all three. Reading goes through DocumentReader: absent
 * fields get defaults, and an unknown enum name becomes a fixed member instead of an error.
 * Writing stores enums by name, dates as UTC timestamps, and lets the server stamp the bookkeeping
 * times.
 */
#include "features/inventory_management/domain/models/inventory_models.h"

#include "core/cloud/document_reader.h"

#include <array>

namespace {

// One enumerator's row. The name is the key kept in documents, so changing it makes documents
// already stored read as the fallback; the two labels are only for display and can be reworded
// freely. All three point to string literals, which live as long as the program.
struct InventoryMember {
  const char* name;
  const char* english;
  const char* hindi;
};

// Rows must stand in the order of the AssetCategory enumerators, because the value is the index:
// value 3 is stored as "projector" and shown as "Projector". A row moved or inserted on one side
// alone would silently give assets another category's name.
constexpr std::array<InventoryMember, 10> kInventoryCategories{{
    {"smartBoard", "Smart Board", "स्मार्ट बोर्ड"},
    {"computer", "Computer", "कंप्यूटर"},
    {"printer", "Printer", "प्रिंटर"},
    {"projector", "Projector", "प्रोजेक्टर"},
    {"furniture", "Furniture", "फर्नीचर"},
    {"labEquipment", "Lab Equipment", "प्रयोगशाला उपकरण"},
    {"sportsEquipment", "Sports Equipment", "खेल उपकरण"},
    {"libraryAsset", "Library Asset", "पुस्तकालय संपत्ति"},
    {"electricalEquipment", "Electrical Equipment", "विद्युत उपकरण"},
    {"other", "Other", "अन्य"},
}};

// Same order rule as the categories. The disposed condition is separate from the isDisposed flag,
// which has its own field in the document; neither is derived from the other.
constexpr std::array<InventoryMember, 5> kInventoryConditions{{
    {"excellent", "Excellent", "उत्कृष्ट"},
    {"good", "Good", "अच्छा"},
    {"fair", "Fair", "ठीक"},
    {"damaged", "Damaged", "क्षतिग्रस्त"},
    {"disposed", "Disposed", "निष्पादित"},
}};

constexpr std::array<InventoryMember, 3> kInventoryMaintenanceTypes{{
    {"service", "Service", "सेवा"},
    {"repair", "Repair", "मरम्मत"},
    {"scheduled", "Scheduled", "निर्धारित"},
}};

// The table is passed only so that its size N can be deduced. The list therefore grows with the
// table: five rows give the values 0 to 4, in row order.
template <class E, size_t N>
QList<E> inventoryValues(const std::array<InventoryMember, N>&) {
  QList<E> out;
  for (size_t i = 0; i < N; ++i) out << static_cast<E>(i);
  return out;
}

// The index is not range-checked, so the value must be an enumerator that has a row. The reference
// points into a constant table and stays valid.
template <class E, size_t N>
const InventoryMember& inventoryMember(const std::array<InventoryMember, N>& table, E value) {
  return table[static_cast<size_t>(value)];
}

// The reverse lookup, by exact and case-sensitive match: "projector" is found, while "Projector"
// or an empty text gives the fallback.
template <class E, size_t N>
E inventoryFromName(const std::array<InventoryMember, N>& table, const QString& name, E fallback) {
  for (size_t i = 0; i < N; ++i) {
    if (name == QLatin1String(table[i].name)) return static_cast<E>(i);
  }
  return fallback;
}

// The labels are decoded as UTF-8 because the Hindi text has no Latin-1 form; the stored names are
// plain ASCII and can be read either way.
BiText inventoryLabel(const InventoryMember& m) {
  return BiText(QString::fromUtf8(m.english), QString::fromUtf8(m.hindi));
}

// An absent timestamp stays empty, so "no date" is never confused with a real one.
std::optional<kit::LocalDateTime> inventoryTime(const DocumentReader& reader, const QString& key) {
  const std::optional<cloud::Timestamp> stamp = reader.timestamp(key);
  if (!stamp) return std::nullopt;
  return kit::LocalDateTime::fromMicrosSinceEpoch(stamp->micros);
}

// Goes back to UTC microseconds, so the stored instant does not depend on the device's time zone.
cloud::Value inventoryStamp(const kit::LocalDateTime& at) {
  return cloud::Timestamp::fromMicros(at.toUtcMicros());
}

// A missing date still gives a value to write under its key. In a merge this replaces an earlier
// date, where leaving the key out would keep it.
cloud::Value inventoryNullableStamp(const std::optional<kit::LocalDateTime>& at) {
  return at ? inventoryStamp(*at) : cloud::Value();
}

}  // namespace

QList<AssetCategory> AssetCategoryX::values() { return inventoryValues<AssetCategory>(kInventoryCategories); }
QString AssetCategoryX::name(AssetCategory c) { return QString::fromLatin1(inventoryMember(kInventoryCategories, c).name); }
// An empty or unknown name reads as computer, not as other.
AssetCategory AssetCategoryX::fromName(const QString& name) {
  return inventoryFromName(kInventoryCategories, name, AssetCategory::computer);
}
BiText AssetCategoryX::label(AssetCategory c) { return inventoryLabel(inventoryMember(kInventoryCategories, c)); }
QString AssetCategoryX::english(AssetCategory c) {
  return QString::fromUtf8(inventoryMember(kInventoryCategories, c).english);
}

QString AssetCategoryX::hindi(AssetCategory c) { return QString::fromUtf8(inventoryMember(kInventoryCategories, c).hindi); }

QList<AssetCondition> AssetConditionX::values() { return inventoryValues<AssetCondition>(kInventoryConditions); }
QString AssetConditionX::name(AssetCondition c) {
  return QString::fromLatin1(inventoryMember(kInventoryConditions, c).name);
}
// An absent or unknown condition reads as good, which keeps the asset out of the damaged report.
AssetCondition AssetConditionX::fromName(const QString& name) {
  return inventoryFromName(kInventoryConditions, name, AssetCondition::good);
}
BiText AssetConditionX::label(AssetCondition c) { return inventoryLabel(inventoryMember(kInventoryConditions, c)); }
QString AssetConditionX::english(AssetCondition c) {
  return QString::fromUtf8(inventoryMember(kInventoryConditions, c).english);
}
QString AssetConditionX::hindi(AssetCondition c) {
  return QString::fromUtf8(inventoryMember(kInventoryConditions, c).hindi);
}
// Gives both languages at once, such as "Good / अच्छा", whatever the app language.
QString AssetConditionX::bothLabels(AssetCondition c) {
  const InventoryMember& m = inventoryMember(kInventoryConditions, c);
  return QString::fromUtf8(m.english) + QStringLiteral(" / ") + QString::fromUtf8(m.hindi);
}

QList<MaintenanceType> MaintenanceTypeX::values() {
  return inventoryValues<MaintenanceType>(kInventoryMaintenanceTypes);
}
QString MaintenanceTypeX::name(MaintenanceType t) {
  return QString::fromLatin1(inventoryMember(kInventoryMaintenanceTypes, t).name);
}
MaintenanceType MaintenanceTypeX::fromName(const QString& name) {
  return inventoryFromName(kInventoryMaintenanceTypes, name, MaintenanceType::service);
}
BiText MaintenanceTypeX::label(MaintenanceType t) {
  return inventoryLabel(inventoryMember(kInventoryMaintenanceTypes, t));
}

QString MaintenanceTypeX::english(MaintenanceType t) {
  return QString::fromUtf8(inventoryMember(kInventoryMaintenanceTypes, t).english);
}
QString MaintenanceTypeX::hindi(MaintenanceType t) {
  return QString::fromUtf8(inventoryMember(kInventoryMaintenanceTypes, t).hindi);
}

// Gives the qualified form, such as "AssetCategory.projector". Documents hold the bare name, and
// fromName does not match this longer one.
QString assetEnumText(AssetCategory category) {
  return QStringLiteral("AssetCategory.") + AssetCategoryX::name(category);
}
QString assetEnumText(AssetCondition condition) {
  return QStringLiteral("AssetCondition.") + AssetConditionX::name(condition);
}
QString assetEnumText(MaintenanceType type) { return QStringLiteral("MaintenanceType.") + MaintenanceTypeX::name(type); }

// The id comes from the caller because the map does not carry it. The updatedAt that toFirestore
// writes is not read back.
SchoolAsset SchoolAsset::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader r(data);
  SchoolAsset a;
  a.id = id;
  a.schoolId = r.text(QStringLiteral("schoolId"), {});
  a.name = r.text(QStringLiteral("name"), {});
  a.category = AssetCategoryX::fromName(r.text(QStringLiteral("category"), {}));
  a.assetCode = r.text(QStringLiteral("assetCode"), {});
  a.purchaseDate = inventoryTime(r, QStringLiteral("purchaseDate"));
  // An absent cost becomes 0, so the asset is still listed but adds nothing to a total.
  a.purchaseCost = r.number(QStringLiteral("purchaseCost")).value_or(0);
  a.supplierName = r.text(QStringLiteral("supplierName"), {});
  a.warrantyExpiry = inventoryTime(r, QStringLiteral("warrantyExpiry"));
  a.condition = AssetConditionX::fromName(r.text(QStringLiteral("condition"), {}));
  a.assignedLocation = r.text(QStringLiteral("assignedLocation"), {});
  a.assignedPerson = r.text(QStringLiteral("assignedPerson"), {});
  // Read without a default, unlike the other texts, so an absent payload stays distinct from an
  // empty one.
  a.qrPayload = r.text(QStringLiteral("qrPayload"));
  a.nextServiceDue = inventoryTime(r, QStringLiteral("nextServiceDue"));
  a.isDisposed = r.boolean(QStringLiteral("isDisposed")).value_or(false);
  a.createdAt = inventoryTime(r, QStringLiteral("createdAt"));
  return a;
}

// Leaves out the id, which is the document's own name, and createdAt, which a caller creating the
// document has to add. Every write of this map renews updatedAt from the server's clock, not the
// device's.
cloud::Map SchoolAsset::toFirestore() const {
  return cloud::Map{{"schoolId", schoolId},
                    {"name", name},
                    {"category", AssetCategoryX::name(category)},
                    {"assetCode", assetCode},
                    {"purchaseDate", inventoryNullableStamp(purchaseDate)},
                    {"purchaseCost", double(purchaseCost)},
                    {"supplierName", supplierName},
                    {"warrantyExpiry", inventoryNullableStamp(warrantyExpiry)},
                    {"condition", AssetConditionX::name(condition)},
                    {"assignedLocation", assignedLocation},
                    {"assignedPerson", assignedPerson},
                    {"qrPayload", nullableText(qrPayload)},
                    {"nextServiceDue", inventoryNullableStamp(nextServiceDue)},
                    {"isDisposed", isDisposed},
                    {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

// All four values are replaced, so a caller passes the current one to keep it. The rest, including
// id, code and QR payload, is carried over; a new condition of disposed does not set isDisposed.
SchoolAsset SchoolAsset::copyWith(QString newName, AssetCondition newCondition, QString newLocation,
                                  double newCost) const {
  SchoolAsset copy = *this;
  copy.name = std::move(newName);
  copy.condition = newCondition;
  copy.assignedLocation = std::move(newLocation);
  copy.purchaseCost = newCost;
  return copy;
}

// After two fixed parts come the school, the document id and the code, as in "s1|a9|AST-48213".
// The order matters because the lookup takes the document id from the fourth part. Nothing is
// escaped, so a "|" inside the school id would shift the parts after it.
QString SchoolAsset::buildQrPayload(const QString& schoolId, const QString& assetId, const QString& assetCode) {
  return QStringList{QStringLiteral("TESSARO"), QStringLiteral("asset"), schoolId, assetId, assetCode}.join(u'|');
}

// transferredAt is the time held by the record, while createdAt is when the server stored it, so
// the two can differ.
cloud::Map AssetTransferRecord::toFirestore() const {
  return cloud::Map{{"assetId", assetId},
                    {"fromLocation", fromLocation},
                    {"toLocation", toLocation},
                    {"fromPerson", fromPerson},
                    {"toPerson", toPerson},
                    {"transferredAt", inventoryStamp(transferredAt)},
                    {"note", nullableText(note)},
                    {"createdAt", cloud::FieldValue::serverTimestamp()}};
}

AssetMaintenanceRecord AssetMaintenanceRecord::fromFirestore(const cloud::Map& data) {
  const DocumentReader r(data);
  AssetMaintenanceRecord m;
  m.assetId = r.text(QStringLiteral("assetId"), {});
  m.assetName = r.text(QStringLiteral("assetName"), {});
  m.type = MaintenanceTypeX::fromName(r.text(QStringLiteral("type"), {}));
  m.description = r.text(QStringLiteral("description"), {});
  m.cost = r.number(QStringLiteral("cost")).value_or(0);
  // performedAt cannot be empty, so a job stored without it gets the moment of reading, and a
  // later read gives a later time.
  m.performedAt = inventoryTime(r, QStringLiteral("performedAt")).value_or(kit::LocalDateTime::now());
  m.nextDue = inventoryTime(r, QStringLiteral("nextDue"));
  m.performedBy = r.text(QStringLiteral("performedBy"));
  return m;
}

// Unlike the asset's map, this one sets createdAt itself, which suits a job that is added once;
// writing it again over the same document would move that time.
cloud::Map AssetMaintenanceRecord::toFirestore() const {
  return cloud::Map{{"assetId", assetId},
                    {"assetName", assetName},
                    {"type", MaintenanceTypeX::name(type)},
                    {"description", description},
                    {"cost", double(cost)},
                    {"performedAt", inventoryStamp(performedAt)},
                    {"nextDue", inventoryNullableStamp(nextDue)},
                    {"performedBy", nullableText(performedBy)},
                    {"createdAt", cloud::FieldValue::serverTimestamp()}};
}
