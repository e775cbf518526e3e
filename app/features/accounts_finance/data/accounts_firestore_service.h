#pragma once

#include "features/accounts_finance/domain/account_entry.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class PdfDocument;
class XlsxWorkbook;

namespace cloud {
class Firestore;
}

// One delivery of a school's cash book, newest date first, or why it could not be read.
struct AccountEntriesFeed {
  QList<AccountEntry> entries;
  std::optional<QString> error;
};

// A school's cash book in the cloud: its entries, their totals, the cash-book spreadsheet and the
// one-page balance sheet. Nothing here catches an error: cloud, conversion, file and share failures
// reach the caller.
class AccountsFirestoreService {
 public:
  explicit AccountsFirestoreService(cloud::Firestore& db) : m_db(db) {}

  // The school's entries by "entryDate", newest first, delivered whole at every change.
  kit::BroadcastStream<AccountEntriesFeed> watchEntries(const QString& schoolId) const;
  // Writes the entry into a new document (generated id) under its school; gives the id.
  QCoro::Task<QString> addEntry(AccountEntry entry);
  // Merges the entry into the document of its id under its school: fields it does not write stay.
  QCoro::Task<> updateEntry(AccountEntry entry);
  QCoro::Task<> deleteEntry(QString schoolId, QString entryId);
  // Every entry of the school, oldest date first, from one read.
  QCoro::Task<QList<AccountEntry>> fetchEntries(QString schoolId);
  // The totals of every entry of the school, from one read.
  QCoro::Task<FinancialSummary> getSummary(QString schoolId);
  // Writes "cash_book_<school id>.xlsx" into the documents folder and shares it with "Cash Book".
  QCoro::Task<> exportCashBook(QString schoolId);
  // Writes "balance_sheet_<school id>.pdf" of the given totals and shares it with "Balance Sheet".
  QCoro::Task<> exportBalanceSheet(QString schoolId, FinancialSummary summary);

  // The sheet "CashBook": "Date", "Type", "Category", "Description", "Amount", then one row an entry
  // in the order given (date as 5/4/2025, the type's English label, the amount as a number).
  static XlsxWorkbook cashBookWorkbook(const QList<AccountEntry>& entries);
  // Draws the one A4 page of the totals into the empty `document`, the title in the language shown
  // (fonts must be loaded).
  static void drawBalanceSheet(PdfDocument& document, const FinancialSummary& summary);
  // "₹" and the amount with two decimals.
  static QString amountText(double rupees);
  // The entry date as day/month/year without leading zeros (5/4/2025).
  static QString dateText(const kit::LocalDateTime& at);

 private:
  // Every entry of the school, by date (oldest first unless `newestFirst`).
  QCoro::Task<QList<AccountEntry>> _entries(QString schoolId, bool newestFirst);

  cloud::Firestore& m_db;
};

extern const kit::Provider<AccountsFirestoreService> accountsFirestoreServiceProvider;
