// The cash book's service: totals added up in whole paise, entries read with their defaults, merged
// updates, the cash-book spreadsheet oldest first, the stream newest first, the one-page balance sheet
// and who may touch a school's book.
#include "accounts_fixture.h"

#include "features/accounts_finance/presentation/accounts_finance_page.h"
#include "kit/clock.h"

#include "support/qpdf_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using namespace accounts_test;

// Day and month differ, so a cell reading 5/4/2025 can only have the day first. The time of day,
// 10:30, has no place in that cell.
const kit::LocalDateTime kServiceApril5 = kit::LocalDateTime(2025, 4, 5, 10, 30);

// A cash-book row as its cells read (an empty description reads as no cell).
QStringList cashBookRowTexts(const QVariantList& row) {
  // An invalid QVariant turns into an empty string, so a missing cell and an empty text compare
  // alike. Numbers become text too (1234.5 gives "1234.5"), which hides the kind of cell; a test
  // that cares about the kind has to look at typeId() itself.
  QStringList texts;
  for (const QVariant& cell : row) texts << cell.toString();
  return texts;
}

// The four amounts all differ, so a type added to the wrong total shows up in the comparison. The
// balance is 1000 + 200 + 300 - 400 = 1100: donations and CSR money count as money in, and only
// expenses are taken off.
TEST_F(AccountsTest, EachTypeHasItsTotalAndTheBalanceSheetPrintsThem) {
  signIn();
  putEntry("a", entryOf(AccountEntryType::income, 1000, kServiceApril5));
  putEntry("b", entryOf(AccountEntryType::donation, 200, kServiceApril5));
  putEntry("c", entryOf(AccountEntryType::csrFund, 300, kServiceApril5));
  putEntry("d", entryOf(AccountEntryType::expense, 400, kServiceApril5, "Salary / वेतन"));
  const FinancialSummary summary = await(accounts().getSummary("s1"));
  EXPECT_EQ(summary, (FinancialSummary{
                         .income = 1000, .expense = 400, .donations = 200, .csr = 300, .balance = 1100}));

  await(accounts().exportBalanceSheet("s1", summary));
  const QString path = sharedPath("Balance Sheet");
  // sharedPath gives an empty string when nothing was shared under that text, so the test stops
  // here and prints what was shared instead of trying to read a file that has no path.
  ASSERT_TRUE(path.endsWith("/balance_sheet_s1.pdf")) << share->shared.join(", ").toStdString();
  const AccountsPdf pdf(path);
  ASSERT_EQ(pdf.pages(), 1);
  // A4 is 210 x 297 mm, which is 595.2756 x 841.8898 points. pdfinfo shows only six significant
  // digits, so the next check looks for the finer figures in the bytes of the file.
  EXPECT_EQ(pdf.pdfinfoPageSize(), "595.276 x 841.89 pts (A4)");
  EXPECT_TRUE(pdf.bytes.contains("/MediaBox [ 0 0 595.275591 841.889764 ]"));
  const QString text = pdf.text();
  // The title in the language shown (Hindi here), and every amount with its rupee sign.
  for (const char* line : {"तुलन पत्र", "School", "Income: ₹1000.00", "Donations: ₹200.00",
                           "CSR Funds: ₹300.00", "Expenses: ₹400.00", "Balance: ₹1100.00"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << " in " << text.toStdString();
  pdf.picture("accounts_finance/balance_sheet");
  LUMORA_EXPECT_QPDF_PASSES(pdf.bytes);
}

TEST_F(AccountsTest, AnEmptyBookIsAllZeros) {
  // Nothing is put into the book here: the summary must equal a default-built one, and both
  // exports must still share a file.
  signIn();
  const FinancialSummary summary = await(accounts().getSummary("s1"));
  EXPECT_EQ(summary, FinancialSummary{});

  await(accounts().exportCashBook("s1"));
  const XlsxReadResult book = readXlsxFile(sharedPath("Cash Book"));
  ASSERT_TRUE(book.workbook) << book.error.toStdString();
  const XlsxSheet* sheet = book.workbook->find("CashBook");
  ASSERT_TRUE(sheet);
  // The heading row is written even when no entry follows it, and it stays in English although the
  // language shown has not been switched yet.
  ASSERT_EQ(sheet->rows().size(), 1u);
  EXPECT_EQ(sheet->rows()[0], (QVariantList{"Date", "Type", "Category", "Description", "Amount"}));

  // The language is switched before the export because the title is written while the sheet is
  // made. The summary is the same all-zero one as before.
  AppLocale::setHindi(false);
  await(accounts().exportBalanceSheet("s1", summary));
  const QString text = AccountsPdf(sharedPath("Balance Sheet")).text();
  EXPECT_TRUE(text.contains("Balance Sheet")) << text.toStdString();
  // One zero each for income, donations, CSR funds, expenses and balance; leaving out a line whose
  // amount is zero would lower the count.
  EXPECT_EQ(text.count("₹0.00"), 5) << text.toStdString();
}

// 100.10 + 0.05 + 0.35 added as reals gives 100.49999999999999 in four of the six orders, shown as ₹100.
TEST_F(AccountsTest, SmallAmountsAddUpInWholePaiseInAnyOrder) {
  signIn();
  // The amounts must start in ascending order: next_permutation returns false once it wraps back
  // to sorted order, so any other start would skip some orders. Three different amounts give 3! =
  // 6 rounds, which the count after the loop confirms.
  std::vector<double> amounts{0.05, 0.35, 100.10};
  int orders = 0;
  do {
    QList<AccountEntry> entries;
    for (double a : amounts) entries << entryOf(AccountEntryType::income, a, kServiceApril5);
    const FinancialSummary summary = FinancialSummary::of(entries);
    // In paise the sum is 10010 + 5 + 35 = 10050, that is 100.5, which a double holds exactly, so
    // plain equality is right here. The rupee text rounds the half up to 101, while a sum even
    // slightly below 100.5 would round down to 100.
    EXPECT_EQ(summary.income, 100.5);
    EXPECT_EQ(summary.balance, 100.5);
    EXPECT_EQ(AccountsFinancePage::rupeeText(summary.income), "₹101");
    ++orders;
  } while (std::next_permutation(amounts.begin(), amounts.end()));
  EXPECT_EQ(orders, 6);

  // A stored amount beyond any school's saturates instead of wrapping round to a negative total.
  const FinancialSummary huge =
      FinancialSummary::of({entryOf(AccountEntryType::income, 1e300, kServiceApril5),
                            entryOf(AccountEntryType::income, 1e300, kServiceApril5),
                            entryOf(AccountEntryType::expense, -1e300, kServiceApril5)});
  // The two incomes test both a single amount that is too large and the adding of two such
  // amounts. The expense is negative, so taking it off pushes the balance further up, and that
  // step must not wrap either. Only the sign is checked, so the exact ceiling may change.
  EXPECT_GT(huge.income, 0);
  EXPECT_GT(huge.balance, 0);
}

TEST_F(AccountsTest, EntriesReadWithTheirDefaults) {
  // The clock is faked before now is read, so that the time the test reads and the time
  // fromFirestore fills in for a missing date are the same. With a running clock the equality
  // below could fail by the moments between the two calls.
  kit::ScopedFakeClock clock;
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  // No type, or one that names no member, is income; a whole number is a real; no date is now.
  const AccountEntry bare = AccountEntry::fromFirestore("e1", cloud::Map{{"amount", 500}});
  EXPECT_EQ(bare.id, "e1");
  EXPECT_EQ(bare.type, AccountEntryType::income);
  EXPECT_EQ(bare.amount, 500.0);
  EXPECT_EQ(bare.entryDate, now);
  EXPECT_EQ(bare.category, "");
  // The two optional fields stay without a value, whereas a missing category becomes an empty
  // text.
  EXPECT_EQ(bare.referenceNo, std::nullopt);
  EXPECT_EQ(bare.enteredBy, std::nullopt);
  // An unknown name, a null, a number and a known name in the wrong case. The last shows that
  // names match by case: "Expense" is not "expense" and so reads as income. Unlike the fields
  // tried further down, a type of another kind never fails the record.
  for (const cloud::Value& type :
       {cloud::Value("bonus"), cloud::Value(), cloud::Value(3), cloud::Value("Expense")})
    EXPECT_EQ(AccountEntry::fromFirestore("e", cloud::Map{{"type", type}}).type, AccountEntryType::income);
  // A name that does match keeps its own type, so the checks above cannot pass merely because
  // everything reads as income.
  EXPECT_EQ(AccountEntry::fromFirestore("e", cloud::Map{{"type", "csrFund"}}).type,
            AccountEntryType::csrFund);

  // A field of another kind fails the record, naming the field.
  const struct {
    const char* key;
    cloud::Value value;
  } mistyped[] = {{"amount", cloud::Value("many")},
                  {"description", cloud::Value(4)},
                  {"entryDate", cloud::Value("5/4/2025")},
                  {"referenceNo", cloud::Value(true)}};
  for (const auto& m : mistyped) {
    try {
      AccountEntry::fromFirestore("e", cloud::Map{{m.key, m.value}});
      // Reached only when nothing was thrown. An exception of another class than invalid_argument
      // is not caught here and fails the test as well.
      ADD_FAILURE() << m.key << " of another kind was read";
    } catch (const std::invalid_argument& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(m.key)) << e.what();
    }
  }
}

TEST_F(AccountsTest, AnEntryOfNoKnownTypeIsListedAndWrittenBackAsIncome) {
  signIn();
  // Written as a raw map, since an AccountEntry could hold neither the type "bonus" nor the extra
  // field "note". The amount is a whole number and createdAt is the epoch, so that the update
  // further down has something visible to change.
  putDocument("odd", cloud::Map{{"schoolId", "s1"},
                                {"type", "bonus"},
                                {"category", "Fees / शुल्क"},
                                {"amount", 250},
                                {"entryDate", cloud::Timestamp::fromMicros(kServiceApril5.toUtcMicros())},
                                {"note", "kept"},
                                {"createdAt", cloud::Timestamp::fromMicros(0)}});
  putDocument("undated", cloud::Map{{"schoolId", "s1"}, {"type", "expense"}, {"amount", 50.5}});
  const FinancialSummary summary = await(accounts().getSummary("s1"));
  EXPECT_EQ(summary.income, 250);
  // The undated entry counts too.
  EXPECT_EQ(summary.expense, 50.5);

  await(accounts().exportCashBook("s1"));
  const QString path = sharedPath("Cash Book");
  const XlsxReadResult book = readXlsxFile(path);
  ASSERT_TRUE(book.workbook) << book.error.toStdString();
  const std::vector<QVariantList> rows = book.workbook->find("CashBook")->rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(cashBookRowTexts(rows[1]), (QStringList{"5/4/2025", "Income", "Fees / शुल्क", "", "250"}));
  // The undated entry takes the time of reading as its date, which puts it after April 2025 and so
  // in the last row. That date changes with every run, so only the type is compared.
  EXPECT_EQ(rows[2][1], "Expense");

  // An update writes the type back by name, keeps the fields it does not name, and stamps createdAt.
  AccountEntry odd = AccountEntry::fromFirestore("odd", storedEntry("odd"));
  odd.description = "Term fees";
  await(accounts().updateEntry(odd));
  const cloud::Map stored = storedEntry("odd");
  EXPECT_EQ(stored.value("type"), cloud::Value("income"));
  EXPECT_EQ(stored.value("description"), cloud::Value("Term fees"));
  EXPECT_EQ(stored.value("note"), cloud::Value("kept"));
  // The document held the whole number 250; writing it back through the entry turns it into a
  // real.
  EXPECT_EQ(stored.value("amount").type(), cloud::Value::Type::Double);
  EXPECT_EQ(stored.value("amount").toDouble(), 250.0);
  EXPECT_EQ(stored.value("referenceNo"), cloud::Value());
  ASSERT_TRUE(stored.value("createdAt").toTimestamp());
  // The document was put with createdAt at 0, so any later time proves that the update wrote a new
  // stamp.
  EXPECT_GT(stored.value("createdAt").toTimestamp()->micros, 0);
}

TEST_F(AccountsTest, TheCashBookListsOldestFirstAndTheStreamNewestFirst) {
  signIn();
  // Put in the order mid, new, old, which is also the alphabetical order of the ids. Neither
  // expected order (old, mid, new in the spreadsheet; new, mid, old in the stream) can therefore
  // come out right without sorting by date.
  putEntry("mid",
           entryOf(AccountEntryType::expense, 1234.5, kServiceApril5, "Books / पुस्तकें", "Library books"));
  putEntry("new",
           entryOf(AccountEntryType::donation, 700, kit::LocalDateTime(2025, 11, 12), "Donation / दान"));
  putEntry("old", entryOf(AccountEntryType::csrFund, 90000, kit::LocalDateTime(2024, 1, 1),
                          "Government Grant / सरकारी अनुदान"));

  await(accounts().exportCashBook("s1"));
  const QString path = sharedPath("Cash Book");
  EXPECT_TRUE(path.endsWith("/cash_book_s1.xlsx")) << path.toStdString();
  const XlsxReadResult book = readXlsxFile(path);
  ASSERT_TRUE(book.workbook) << book.error.toStdString();
  const XlsxSheet* sheet = book.workbook->find("CashBook");
  ASSERT_TRUE(sheet);
  const std::vector<QVariantList> rows = sheet->rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(cashBookRowTexts(rows[1]),
            (QStringList{"1/1/2024", "CSR Fund", "Government Grant / सरकारी अनुदान", "", "90000"}));
  EXPECT_EQ(cashBookRowTexts(rows[2]),
            (QStringList{"5/4/2025", "Expense", "Books / पुस्तकें", "Library books", "1234.5"}));
  EXPECT_EQ(cashBookRowTexts(rows[3]), (QStringList{"12/11/2025", "Donation", "Donation / दान", "", "700"}));
  // Amounts are number cells, everything else text.
  for (size_t r = 1; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r][0].typeId(), QMetaType::QString) << r;
    EXPECT_EQ(rows[r][4].typeId(), QMetaType::Double) << r;
  }

  kit::BroadcastStream<AccountEntriesFeed> stream = accounts().watchEntries("s1");
  std::optional<AccountEntriesFeed> feed;
  // The callback writes into feed by reference, so feed is declared before the subscription and
  // outlives it.
  kit::Subscription listening = stream.listen([&feed](const AccountEntriesFeed& f) { feed = f; });
  ASSERT_TRUE(spinUntil([&feed] { return feed.has_value(); }));
  ASSERT_FALSE(feed->error);
  QStringList ids;
  for (const AccountEntry& e : feed->entries) ids << e.id;
  EXPECT_EQ(ids, (QStringList{"new", "mid", "old"}));

  // A new entry comes with the next list; a document that reads as no entry fails that list only.
  const QString added =
      await(accounts().addEntry(entryOf(AccountEntryType::income, 5, kit::LocalDateTime(2026, 1, 2))));
  // The list is renewed while events are being handled, so the test waits for the fourth entry
  // before looking at the front. Its date in January 2026 is the newest, so it must come first.
  ASSERT_TRUE(spinUntil([&feed] { return feed->entries.size() == 4; }));
  EXPECT_EQ(feed->entries.front().id, added);
  putDocument("broken", cloud::Map{{"amount", "a lot"}});
  ASSERT_TRUE(spinUntil([&feed] { return feed->error.has_value(); }));
  EXPECT_TRUE(feed->error->contains("amount")) << feed->error->toStdString();
  // Removing the unreadable document must bring the full list back on the same subscription, so an
  // error may not end the stream.
  await(accounts().deleteEntry("s1", "broken"));
  ASSERT_TRUE(spinUntil([&feed] { return !feed->error && feed->entries.size() == 4; }));
}

// Only the school's principal (and the administrators above schools) may read or write its book; a
// school id that would reach another path is refused before any call.
TEST_F(AccountsTest, OnlyThePrincipalOfTheSchoolReachesItsBook) {
  putEntry("a", entryOf(AccountEntryType::income, 10, kServiceApril5));
  // The two halves of the rule are tried apart: first the right school with the wrong role, then
  // the right role with the wrong school.
  signIn("teacher", "s1", "ravi@s1.in");
  EXPECT_THROW(await(accounts().getSummary("s1")), std::exception);
  EXPECT_THROW(await(accounts().addEntry(entryOf(AccountEntryType::income, 10, kServiceApril5))),
               std::exception);
  await(container->read(authSessionProvider).signOut());

  signIn("principal", "s2", "meena@s2.in");
  EXPECT_THROW(await(accounts().getSummary("s1")), std::exception);
  EXPECT_THROW(await(accounts().deleteEntry("s1", "a")), std::exception);
  // Still the one entry put at the start: a teacher's addition that got through would make it two,
  // a foreign deletion none.
  EXPECT_EQ(storedCount(), 1);
  // The id becomes a segment of schools/<id>/account_entries, so an empty one, a slash or a ".."
  // would change which path is meant. Asking for invalid_argument, and not just any exception,
  // tells this early refusal from one by the access rules.
  for (const char* school : {"", "s1/account_entries/x/y", "..", "s2/../s1"}) {
    EXPECT_THROW(await(accounts().getSummary(school)), std::invalid_argument) << school;
    EXPECT_THROW(await(accounts().exportBalanceSheet(school, {})), std::invalid_argument) << school;
  }
}

}  // namespace
