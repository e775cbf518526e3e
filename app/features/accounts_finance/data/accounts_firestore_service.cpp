/*
 * Stores and reads a school's cash book entries in Firestore and exports them as an Excel workbook
 * or a PDF balance sheet. Every database path comes from one helper that checks the school id, and
 * every read passes through one function that parses and sorts the documents. The live feed runs
 * newest first, while the fetch and the workbook run oldest first. Both exports build their
 * document in memory, save it to a file and then share that file. The drawing and formatting
 * functions do not touch the database.
 */
#include "features/accounts_finance/data/accounts_firestore_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/live_list.h"
#include "core/export/erp_export_service.h"
#include "core/export/xlsx_workbook.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_flow.h"
#include "core/pdf/pdf_font_service.h"
#include "kit/async.h"
#include "kit/format.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

// The service gets its Firestore handle from the cloud app provider when the container creates it.
const kit::Provider<AccountsFirestoreService> accountsFirestoreServiceProvider{
    "accountsFirestoreServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<AccountsFirestoreService>(ref.read(cloudAppProvider).firestore());
    }};

namespace {

// 2 cm on every side of the balance sheet.
constexpr double kBalanceSheetMargin = 20 / 25.4 * 72;

// Throws on a bad id. Inside the coroutines that call it, the exception reaches the caller when
// the task is awaited.
QString accountEntriesPath(const QString& schoolId) {
  // An id with a slash, or none, would address another school's documents.
  if (schoolId.isEmpty() || schoolId.contains(u'/') || schoolId == u"." || schoolId == u"..")
    throw std::invalid_argument(QStringLiteral("Not a valid school id: \"%1\"").arg(schoolId).toStdString());
  return QStringLiteral("schools/") + schoolId + QStringLiteral("/account_entries");
}

// The whole collection, by date: documents without a date read as now and still count, which an
// ordered query would leave out. Equal dates keep the document order.
QList<AccountEntry> accountEntriesOf(const cloud::QuerySnapshot& snapshot, bool newestFirst) {
  QList<AccountEntry> entries;
  for (const cloud::DocumentSnapshot& doc : snapshot.docs())
    entries << AccountEntry::fromFirestore(doc.id(), doc.data());
  // Newest first swaps the operands rather than reversing a sorted list, which would also turn
  // round the entries that share a date.
  std::stable_sort(entries.begin(), entries.end(),
                   [newestFirst](const AccountEntry& a, const AccountEntry& b) {
                     return newestFirst ? b.entryDate < a.entryDate : a.entryDate < b.entryDate;
                   });
  return entries;
}

}  // namespace

kit::BroadcastStream<AccountEntriesFeed> AccountsFirestoreService::watchEntries(
    const QString& schoolId) const {
  // A document that does not read as an entry fails the delivery, not the listener.
  return watchLiveList<AccountEntriesFeed>(
      [this, &schoolId] { return cloud::Query(m_db.collection(accountEntriesPath(schoolId))); },
      [](const cloud::QuerySnapshot& snap, AccountEntriesFeed& feed) { feed.entries = accountEntriesOf(snap, true); });
}

QCoro::Task<QString> AccountsFirestoreService::addEntry(AccountEntry entry) {
  // Calling doc() without an argument picks a fresh document id on the client, so the entry's own
  // id plays no part in the address.
  const cloud::DocumentReference ref = m_db.collection(accountEntriesPath(entry.schoolId)).doc();
  co_await ref.set(entry.toFirestore());
  // The id is returned only after the write has completed; a failed write throws instead.
  co_return ref.id();
}

// The entry id is checked first: an empty one names no document, and a slash would turn it into a
// longer path.
QCoro::Task<> AccountsFirestoreService::updateEntry(AccountEntry entry) {
  if (entry.id.isEmpty() || entry.id.contains(u'/'))
    throw std::invalid_argument(QStringLiteral("Not a valid entry id: \"%1\"").arg(entry.id).toStdString());
  const cloud::DocumentReference ref = m_db.collection(accountEntriesPath(entry.schoolId)).doc(entry.id);
  // Merging leaves fields of the stored document that the entry does not write as they are. It
  // also creates the document if it does not exist.
  co_await ref.set(entry.toFirestore(), cloud::SetOptions::merged());
}

// Both ids are checked before the request, the entry's here and the school's in
// accountEntriesPath.
QCoro::Task<> AccountsFirestoreService::deleteEntry(QString schoolId, QString entryId) {
  if (entryId.isEmpty() || entryId.contains(u'/'))
    throw std::invalid_argument(QStringLiteral("Not a valid entry id: \"%1\"").arg(entryId).toStdString());
  co_await m_db.collection(accountEntriesPath(schoolId)).doc(entryId).remove();
}

// The one-time read behind the fetch, the summary and the cash book export. The id is taken by
// value because the coroutine can outlive the caller's string.
QCoro::Task<QList<AccountEntry>> AccountsFirestoreService::_entries(QString schoolId, bool newestFirst) {
  const cloud::CollectionReference entries = m_db.collection(accountEntriesPath(schoolId));
  const cloud::QuerySnapshot snapshot = co_await entries.get();
  co_return accountEntriesOf(snapshot, newestFirst);
}

QCoro::Task<QList<AccountEntry>> AccountsFirestoreService::fetchEntries(QString schoolId) {
  return _entries(std::move(schoolId), false);
}

// The totals are computed here from all the entries, so each call reads the whole collection.
QCoro::Task<FinancialSummary> AccountsFirestoreService::getSummary(QString schoolId) {
  const QList<AccountEntry> entries = co_await _entries(std::move(schoolId), false);
  co_return FinancialSummary::of(entries);
}

// Keeps the order of the entries it is given. Each row must list its values in the order of the
// column titles below.
XlsxWorkbook AccountsFirestoreService::cashBookWorkbook(const QList<AccountEntry>& entries) {
  std::vector<QVariantList> rows;
  rows.reserve(entries.size());
  for (const AccountEntry& entry : entries) {
    // The amount goes in as its own value, not through amountText, so the cell holds no rupee
    // sign.
    rows.push_back({dateText(entry.entryDate), AccountEntryTypeX::englishLabel(entry.type), entry.category,
                    entry.description, entry.amount});
  }
  return ErpExportService::tableExcel(
      QStringLiteral("CashBook"),
      {QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Category"),
       QStringLiteral("Description"), QStringLiteral("Amount")},
      rows);
}

QCoro::Task<> AccountsFirestoreService::exportCashBook(QString schoolId) {
  // The id is copied, not moved, because the file name below still needs it. A refused id throws
  // here, before it can become part of a file name.
  const QList<AccountEntry> entries = co_await _entries(schoolId, false);
  const QString fileName = QStringLiteral("cash_book_") + schoolId + QStringLiteral(".xlsx");
  const QString path = co_await ErpExportService::saveExcel(cashBookWorkbook(entries), fileName);
  co_await ErpExportService::shareFile(path, QStringLiteral("Cash Book"));
}

// Draws only the figures in the summary and computes none, so the balance printed is the one the
// summary carries.
void AccountsFirestoreService::drawBalanceSheet(PdfDocument& document, const FinancialSummary& summary) {
  PdfFlow flow(document, PdfPageSize::a4,
               QMarginsF(kBalanceSheetMargin, kBalanceSheetMargin, kBalanceSheetMargin, kBalanceSheetMargin));
  flow.add(ErpExportService::reportHeader(::tr("Balance Sheet", "तुलन पत्र"), QStringLiteral("School")));
  const PdfTextStyle plain = PdfFontService::textStyle();
  flow.paragraph(QStringLiteral("Income: ") + amountText(summary.income), plain);
  flow.paragraph(QStringLiteral("Donations: ") + amountText(summary.donations), plain);
  flow.paragraph(QStringLiteral("CSR Funds: ") + amountText(summary.csr), plain);
  flow.paragraph(QStringLiteral("Expenses: ") + amountText(summary.expense), plain);
  // A divider takes room of its own above and below its line.
  flow.space(8);
  flow.rule();
  flow.space(8);
  flow.paragraph(QStringLiteral("Balance: ") + amountText(summary.balance), PdfFontService::textStyle(true));
}

// Prints the summary the caller passes in and does not read the entries again, so the sheet
// matches the caller's figures even if the book has changed since.
QCoro::Task<> AccountsFirestoreService::exportBalanceSheet(QString schoolId, FinancialSummary summary) {
  // The school id names the file; a refused one fails before anything is drawn.
  accountEntriesPath(schoolId);
  // Must finish before drawing, as drawBalanceSheet takes its text styles from the font service.
  co_await PdfFontService::ensureLoaded();
  PdfDocument document;
  drawBalanceSheet(document, summary);
  const QString fileName = QStringLiteral("balance_sheet_") + schoolId + QStringLiteral(".pdf");
  const QString path = co_await ErpExportService::savePdf(document, fileName);
  co_await ErpExportService::shareFile(path, QStringLiteral("Balance Sheet"));
}

// Always two decimals: 1500.5 becomes "₹1500.50".
QString AccountsFirestoreService::amountText(double rupees) {
  return QStringLiteral("₹") + kit::fixed(rupees, 2);
}

// Day before month, without leading zeros: 5 March starts with "5/3/".
QString AccountsFirestoreService::dateText(const kit::LocalDateTime& at) {
  return kit::formatDate(at, u"d/M/yyyy");
}
