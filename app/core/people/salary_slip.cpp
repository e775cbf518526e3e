/*
 * Converts salary structures and monthly slips to Firestore documents and back. Both reads go
 * through the same two helpers, which replace a missing or mistyped value with a default instead
 * of failing, so one bad field does not hide the rest of the record. The document id is passed in
 * separately on a read and is not among the written fields. No amount is calculated here: the
 * figures are stored and read as they stand.
 */
#include "core/people/salary_slip.h"

namespace {

// Texts read as empty text and amounts (any number) as 0 when missing or of another kind.
QString salaryText(const cloud::Map& data, const char* key) {
  const cloud::Value v = data.value(QString::fromLatin1(key));
  return v.isString() ? v.toString() : QString();
}

double salaryAmount(const cloud::Map& data, const char* key) {
  const cloud::Value v = data.value(QString::fromLatin1(key));
  return v.isNumber() ? v.toDouble() : 0.0;
}

}  // namespace

cloud::Map SalaryStructure::toFirestore() const {
  // updatedAt has no member in the struct, so fromFirestore does not bring it back.
  return cloud::Map{{"schoolId", schoolId},
                    {"staffId", staffId},
                    {"staffName", staffName},
                    {"basicSalary", basicSalary},
                    {"hra", hra},
                    {"transportAllowance", transportAllowance},
                    {"otherAllowances", otherAllowances},
                    {"pfDeduction", pfDeduction},
                    {"taxDeduction", taxDeduction},
                    {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

SalaryStructure SalaryStructure::fromFirestore(const QString& id, const cloud::Map& data) {
  const auto text = [&data](const char* key) { return salaryText(data, key); };
  const auto amount = [&data](const char* key) { return salaryAmount(data, key); };
  // Designated initializers must follow the order in which the struct declares its members;
  // reordering the fields there without doing so here stops the build.
  return SalaryStructure{.id = id,
                         .schoolId = text("schoolId"),
                         .staffId = text("staffId"),
                         .staffName = text("staffName"),
                         .basicSalary = amount("basicSalary"),
                         .hra = amount("hra"),
                         .transportAllowance = amount("transportAllowance"),
                         .otherAllowances = amount("otherAllowances"),
                         .pfDeduction = amount("pfDeduction"),
                         .taxDeduction = amount("taxDeduction")};
}

cloud::Map SalarySlip::toFirestore() const {
  // netPay is written as it stands, not derived from the other amounts, so code that changes
  // basicSalary, allowances, bonus or deductions must set netPay as well.
  return cloud::Map{{"schoolId", schoolId},
                    {"staffId", staffId},
                    {"staffName", staffName},
                    {"monthYear", monthYear},
                    {"basicSalary", basicSalary},
                    {"allowances", allowances},
                    {"bonus", bonus},
                    {"deductions", deductions},
                    {"netPay", netPay},
                    {"generatedAt", cloud::Timestamp::fromMicros(generatedAt.toUtcMicros())},
                    {"sentToStaff", sentToStaff}};
}

SalarySlip SalarySlip::fromFirestore(const QString& id, const cloud::Map& data) {
  const auto text = [&data](const char* key) { return salaryText(data, key); };
  const auto amount = [&data](const char* key) { return salaryAmount(data, key); };
  SalarySlip slip;
  slip.id = id;
  slip.schoolId = text("schoolId");
  slip.staffId = text("staffId");
  slip.staffName = text("staffName");
  slip.monthYear = text("monthYear");
  slip.basicSalary = amount("basicSalary");
  slip.allowances = amount("allowances");
  slip.bonus = amount("bonus");
  slip.deductions = amount("deductions");
  slip.netPay = amount("netPay");
  const cloud::Value at = data.value(QStringLiteral("generatedAt"));
  const std::optional<cloud::Timestamp> stamp = at.toTimestamp();
  // Without a usable timestamp the slip gets the moment of reading. Two reads of such a document
  // can then differ in generatedAt and compare unequal, and writing the slip back stores that
  // moment as its time.
  slip.generatedAt =
      stamp ? kit::LocalDateTime::fromMicrosSinceEpoch(stamp->micros) : kit::LocalDateTime::now();
  const cloud::Value sent = data.value(QStringLiteral("sentToStaff"));
  slip.sentToStaff = sent.toBool(false);
  return slip;
}

QString SalarySlip::monthKeyOf(const kit::LocalDateTime& day) {
  // The numbers are not padded, so March gives "3/2026" and not "03/2026"; a key built in another
  // way would not match. As text the keys do not sort by date, since "10/2026" comes before
  // "3/2026". The slash also separates Firestore path segments, so the key cannot serve as a
  // document id as it is.
  return QStringLiteral("%1/%2").arg(day.month()).arg(day.year());
}
