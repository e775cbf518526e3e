/*
 * Builds a spending record from a stored document, with fallbacks for fields that may be absent.
 */
#include "core/donations/utilization_record.h"

#include "core/cloud/document_reader.h"
#include "core/donations/donation_fields.h"

UtilizationRecord UtilizationRecord::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  read.text(QStringLiteral("ngoId"));  // a wrong type still fails the read
  UtilizationRecord u;
  u.schoolId = read.text(QStringLiteral("schoolId"));
  u.projectName = read.text(QStringLiteral("projectName"), {});
  u.description = read.text(QStringLiteral("description"), {});
  // A document without an amount gives 0, so here a missing amount and a stored zero look the
  // same.
  u.amount = read.number(QStringLiteral("amount")).value_or(0);
  u.expenseDate = donation_fields::timeOrNow(read, QStringLiteral("expenseDate"));
  return u;
}
