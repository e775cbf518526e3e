/*
 * Converts a fee structure to its Firestore map and back, and splits its total into instalments.
 * Reading fills in missing keys but is strict about the instalment count, which has a helper of
 * its own because it must be a stored integer that fits an int. The count may still be zero or
 * negative after reading, and installmentPaise deals with that itself.
 */
#include "features/fees_management/data/fee_structure.h"

#include "core/cloud/document_reader.h"
#include "kit/money.h"

#include <limits>
#include <stdexcept>

QString FeeScopeX::name(FeeScope scope) {
  return scope == FeeScope::studentWise ? QStringLiteral("studentWise") : QStringLiteral("classWise");
}

// Any text other than exactly "studentWise", an absent one included, means classWise.
FeeScope FeeScopeX::fromName(const std::optional<QString>& name) {
  return name == QStringLiteral("studentWise") ? FeeScope::studentWise : FeeScope::classWise;
}

namespace {

// "installments" is a whole number as stored: a real, even 4.0, is a document of another shape.
int feeStructureInstallments(const cloud::Map& data) {
  const cloud::Value* v = data.find(QStringLiteral("installments"));
  if (!v || v->isNull()) return 1;
  if (v->type() != cloud::Value::Type::Integer)
    throw std::invalid_argument("field \"installments\" is not an integer");
  const qint64 n = v->toInt();
  // A stored integer has 64 bits, so the range is tested before the cast: 3'000'000'000 raises
  // instead of turning into another number.
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
    throw std::invalid_argument("field \"installments\" is out of range");
  return static_cast<int>(n);
}

}  // namespace

// The count is widened to qint64 so that it is stored as an integer, which reading insists on.
// "createdAt" is left out because the same map also serves updates.
cloud::Map FeeStructure::toFirestore() const {
  return cloud::Map{{"schoolId", schoolId},
                    {"title", title},
                    {"scope", FeeScopeX::name(scope)},
                    {"className", nullableText(className)},
                    {"studentId", nullableText(studentId)},
                    {"totalAmount", totalAmount},
                    {"installments", qint64(installments)},
                    {"dueDate", cloud::Timestamp::fromMicros(dueDate.toUtcMicros())},
                    {"lateFeePerDay", lateFeePerDay},
                    {"discountPercent", discountPercent},
                    {"scholarshipAmount", scholarshipAmount},
                    {"academicYear", academicYear},
                    {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

FeeStructure FeeStructure::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  FeeStructure s;
  s.id = id;
  s.schoolId = read.text(QStringLiteral("schoolId"), {});
  s.title = read.text(QStringLiteral("title"), {});
  s.scope = FeeScopeX::fromName(read.text(QStringLiteral("scope")));
  s.className = read.text(QStringLiteral("className"));
  s.studentId = read.text(QStringLiteral("studentId"));
  s.totalAmount = read.number(QStringLiteral("totalAmount")).value_or(0);
  s.installments = feeStructureInstallments(data);
  const std::optional<cloud::Timestamp> due = read.timestamp(QStringLiteral("dueDate"));
  s.dueDate = due ? kit::LocalDateTime::fromMicrosSinceEpoch(due->micros) : kit::LocalDateTime::now();
  // The fallback is for a missing key only: a stored 0 stays 0 and means no late fee, while a
  // missing key means 10 rupees a day.
  s.lateFeePerDay = read.number(QStringLiteral("lateFeePerDay")).value_or(10);
  s.discountPercent = read.number(QStringLiteral("discountPercent")).value_or(0);
  s.scholarshipAmount = read.number(QStringLiteral("scholarshipAmount")).value_or(0);
  s.academicYear = read.text(QStringLiteral("academicYear"), QStringLiteral("2025-26"));
  return s;
}

qint64 FeeStructure::installmentPaise() const {
  const qint64 total = kit::paiseOf(totalAmount);
  // This also keeps a count of zero away from the divisions below.
  if (installments < 1) return total;
  // Halves away from zero, as every amount the system shows.
  const qint64 whole = total / installments;
  // The remainder has the sign of the total, so its size is compared and the step follows the
  // total's sign. 100000 paise in 3 leaves 1, and 2 < 3 keeps 33333; 200000 in 3 leaves 2, and 4
  // >= 3 raises 66666 to 66667. The instalments need not add up to the total: 3 * 33333 is 99999.
  const qint64 rest = total % installments;
  return 2 * (rest < 0 ? -rest : rest) >= installments ? whole + (total < 0 ? -1 : 1) : whole;
}
