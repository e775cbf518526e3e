#pragma once

#include "cloud/value.h"
#include "core/l10n/bi_text.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

#include <optional>

// What a cash-book entry records, stored by member name.
enum class AccountEntryType { income, expense, donation, csrFund };

struct AccountEntryTypeX {
  // Every type in its order.
  static const QList<AccountEntryType>& all();
  static QString name(AccountEntryType type);
  // The member named exactly `name`; income for any other text, none or null.
  static AccountEntryType fromName(const QString& name);
  // "Income" / "आय", "Expense" / "व्यय", "Donation" / "दान", "CSR Fund" / "सीएसआर फंड".
  static QString englishLabel(AccountEntryType type);
  static QString hindiLabel(AccountEntryType type);
  // Money in: everything but an expense.
  static bool isMoneyIn(AccountEntryType type) { return type != AccountEntryType::expense; }
};

// One entry of a school's cash book ("account_entries" below the school's document). Amounts are
// rupees as the documents hold them.
struct AccountEntry {
  QString id;
  QString schoolId;
  AccountEntryType type = AccountEntryType::income;
  QString category;
  QString description;
  double amount = 0;
  kit::LocalDateTime entryDate;
  std::optional<QString> referenceNo;
  std::optional<QString> enteredBy;

  // schoolId to enteredBy in field order (absent texts as null, the date as a timestamp, the amount as
  // a real), then "createdAt" as the server's time: every save stamps it anew. The id is the document's.
  cloud::Map toFirestore() const;
  // Missing or null fields take their defaults: empty texts, income, 0, the clock's now, absent. Any
  // other type than the field's raises std::invalid_argument naming the field; an integer amount is
  // read as a real, and "type" reads as income whatever else it holds.
  static AccountEntry fromFirestore(const QString& id, const cloud::Map& data);

  bool operator==(const AccountEntry&) const = default;
};

// The totals of one school's cash book, in rupees; not stored. All zeros stands in while the real one
// is awaited.
struct FinancialSummary {
  double income = 0;
  double expense = 0;
  double donations = 0;
  double csr = 0;
  // income + donations + csr - expense.
  double balance = 0;

  // The entries' amounts added up in whole paise, each to its type's total, so that many small entries
  // never leave a total a paisa off.
  static FinancialSummary of(const QList<AccountEntry>& entries);

  bool operator==(const FinancialSummary&) const = default;
};
