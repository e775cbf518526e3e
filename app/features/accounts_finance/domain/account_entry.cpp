/*
 * Turns cash-book entries into cloud documents and back, and adds them up into a school's totals.
 * One constant table ties each entry type to its stored name and two labels: writing finds a row
 * by the enum's value, reading searches the names. Totals are added as whole paise in 128-bit
 * integers and become rupees only in the last step, so the errors of binary fractions do not pile
 * up.
 */
#include "features/accounts_finance/domain/account_entry.h"

#include "core/cloud/document_reader.h"
#include "kit/money.h"

#include <limits>

namespace {

struct AccountEntryTypeRow {
  AccountEntryType type;
  const char* name;
  const char* english;
  const char* hindi;
};

// The rows must stand in the enum's order, because accountEntryTypeRow uses the enum's value as
// the index: csrFund is 3 and so takes the fourth row. Documents store the names, so a renamed one
// would make entries already saved read as income.
constexpr AccountEntryTypeRow kAccountEntryTypes[] = {
    {AccountEntryType::income, "income", "Income", "आय"},
    {AccountEntryType::expense, "expense", "Expense", "व्यय"},
    {AccountEntryType::donation, "donation", "Donation", "दान"},
    {AccountEntryType::csrFund, "csrFund", "CSR Fund", "सीएसआर फंड"},
};

const AccountEntryTypeRow& accountEntryTypeRow(AccountEntryType type) {
  return kAccountEntryTypes[static_cast<int>(type)];
}

// Totals are kept wider than one amount: a stored amount far beyond any school's (1e300 rupees) reads as
// the largest paise count, and adding such counts must not wrap round to a negative total.
using AccountPaiseTotal = __int128;

// Limits the wide total to what qint64 can hold before converting, since a plain cast would lose
// the upper bits. Three totals at the largest paise count add up to about three times the limit
// and still come out as the limit.
double accountRupeesOf(AccountPaiseTotal paise) {
  constexpr qint64 kMost = std::numeric_limits<qint64>::max();
  constexpr qint64 kLeast = std::numeric_limits<qint64>::min();
  return kit::rupeesOf(paise > kMost ? kMost : paise < kLeast ? kLeast : static_cast<qint64>(paise));
}

}  // namespace

const QList<AccountEntryType>& AccountEntryTypeX::all() {
  static const QList<AccountEntryType> kAll{AccountEntryType::income, AccountEntryType::expense,
                                            AccountEntryType::donation, AccountEntryType::csrFund};
  return kAll;
}

QString AccountEntryTypeX::name(AccountEntryType type) {
  return QString::fromLatin1(accountEntryTypeRow(type).name);
}

AccountEntryType AccountEntryTypeX::fromName(const QString& name) {
  // The comparison is case-sensitive, so "Expense" finds no row and ends as income.
  for (const AccountEntryTypeRow& row : kAccountEntryTypes) {
    if (name == QLatin1String(row.name)) return row.type;
  }
  return AccountEntryType::income;
}

QString AccountEntryTypeX::englishLabel(AccountEntryType type) {
  return QString::fromUtf8(accountEntryTypeRow(type).english);
}

QString AccountEntryTypeX::hindiLabel(AccountEntryType type) {
  return QString::fromUtf8(accountEntryTypeRow(type).hindi);
}

cloud::Map AccountEntry::toFirestore() const {
  return cloud::Map{{"schoolId", schoolId},
                    {"type", AccountEntryTypeX::name(type)},
                    {"category", category},
                    {"description", description},
                    {"amount", cloud::Value(amount)},
                    {"entryDate", cloud::Timestamp::fromMicros(entryDate.toUtcMicros())},
                    {"referenceNo", nullableText(referenceNo)},
                    {"enteredBy", nullableText(enteredBy)},
                    {"createdAt", cloud::FieldValue::serverTimestamp()}};
}

AccountEntry AccountEntry::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  AccountEntry entry;
  entry.id = id;
  entry.schoolId = read.text(QStringLiteral("schoolId"), {});
  // Taken from the map directly, not through the reader, so a number or null here gives income
  // instead of an error.
  const cloud::Value type = data.value(QStringLiteral("type"));
  entry.type = type.isString() ? AccountEntryTypeX::fromName(type.toString()) : AccountEntryType::income;
  entry.category = read.text(QStringLiteral("category"), {});
  entry.description = read.text(QStringLiteral("description"), {});
  entry.amount = read.number(QStringLiteral("amount")).value_or(0);
  const std::optional<cloud::Timestamp> at = read.timestamp(QStringLiteral("entryDate"));
  entry.entryDate = at ? kit::LocalDateTime::fromMicrosSinceEpoch(at->micros) : kit::LocalDateTime::now();
  entry.referenceNo = read.text(QStringLiteral("referenceNo"));
  entry.enteredBy = read.text(QStringLiteral("enteredBy"));
  return entry;
}

FinancialSummary FinancialSummary::of(const QList<AccountEntry>& entries) {
  // One slot for each enum value; a fifth type would need a fifth slot here and its place in the
  // balance.
  AccountPaiseTotal totals[4] = {0, 0, 0, 0};
  for (const AccountEntry& entry : entries)
    totals[static_cast<int>(entry.type)] += kit::paiseOf(entry.amount);
  const auto total = [&totals](AccountEntryType type) { return totals[static_cast<int>(type)]; };
  // Worked out in paise before any limit or conversion: income 100.50, donation 20.25 and expense
  // 50.75 give 10050 + 2025 - 5075 = 7000 paise, so 70 rupees.
  const AccountPaiseTotal balance = total(AccountEntryType::income) + total(AccountEntryType::donation) +
                                    total(AccountEntryType::csrFund) - total(AccountEntryType::expense);
  return FinancialSummary{.income = accountRupeesOf(total(AccountEntryType::income)),
                          .expense = accountRupeesOf(total(AccountEntryType::expense)),
                          .donations = accountRupeesOf(total(AccountEntryType::donation)),
                          .csr = accountRupeesOf(total(AccountEntryType::csrFund)),
                          .balance = accountRupeesOf(balance)};
}
