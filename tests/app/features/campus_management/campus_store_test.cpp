// The campus store against the embedded cloud: wallets and purchases (one transaction each), the menu's
// seed, the lists and what they leave out, and the refusals that write nothing.
#include "campus_fixture.h"

#include "core/admin/domain/state_error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using namespace campus_test;

// The prices fit a top-up of 100: the thali at 40 and the big lunch at 60 use it up exactly, and
// then even the samosa at 10 is too dear.
const CanteenMenuItem kSamosa{.name = "Samosa", .nameHi = "समोसा", .price = 10};
const CanteenMenuItem kThali{.name = "Lunch Thali", .nameHi = "थाली", .price = 40};
const CanteenMenuItem kBigLunch{.name = "Big Lunch", .price = 60};

class CampusStoreTest : public CampusTest {
 protected:
  // Asking for the balance of a student without a wallet gives 0 and creates no wallet document.
  double balance(const QString& student = "st1") { return await(campus.getWallet("s1", student)).balance; }
  bool buy(const CanteenMenuItem& item, const QString& student = "st1") {
    return await(campus.purchaseCanteenItem(item, "s1", student, "Asha"));
  }
  int purchases() { return countOf("schools/s1/canteen_transactions"); }
};

// The balance goes from 100 to 60 to 0. The second purchase costs exactly what is left and passes,
// so a sale is refused only when the price is above the balance.
TEST_F(CampusStoreTest, PurchasesPayFromTheWalletUntilTheBalanceIsTooLow) {
  EXPECT_EQ(balance(), 0.0);
  EXPECT_FALSE(buy(kSamosa));
  // Neither the balance query nor the refused sale may leave a wallet behind.
  EXPECT_FALSE(await(db().doc("schools/s1/canteen_wallets/st1").get()).exists());
  EXPECT_EQ(purchases(), 0);

  await(campus.addWalletBalance("s1", "st1", 100));
  EXPECT_EQ(balance(), 100.0);
  EXPECT_TRUE(buy(kThali));
  EXPECT_EQ(balance(), 60.0);
  EXPECT_TRUE(buy(kBigLunch));
  EXPECT_EQ(balance(), 0.0);
  EXPECT_FALSE(buy(kSamosa));
  EXPECT_EQ(purchases(), 2);

  // The history is newest first and holds the two sales that went through. The refused ones leave
  // no record.
  const CampusFeed<CanteenTransaction> mine = first(campus.watchCanteenTransactions("s1", "st1"));
  ASSERT_EQ(mine.error, std::nullopt);
  ASSERT_EQ(mine.items.size(), 2);
  EXPECT_EQ(mine.items[0].itemName, "Big Lunch");
  EXPECT_EQ(mine.items[0].amount, 60.0);
  EXPECT_EQ(mine.items[1].itemName, "Lunch Thali");
  EXPECT_EQ(mine.items[1].paymentMethod, "wallet");
}

// Two sales started together against one balance: the second sees the first's debit.
TEST_F(CampusStoreTest, TwoPurchasesStartedTogetherCannotBothPassOnOneBalance) {
  await(campus.addWalletBalance("s1", "st1", 100));
  // Every server call waits a little, so both sales read the wallet before either writes.
  cloudApp->faults().setDelay(std::chrono::milliseconds(20));
  // A QCoro task starts running when it is called, not when it is awaited, so both sales are under
  // way before the first wait.
  QCoro::Task<bool> a = campus.purchaseCanteenItem(kBigLunch, "s1", "st1", "Asha");
  QCoro::Task<bool> b = campus.purchaseCanteenItem(kBigLunch, "s1", "st1", "Asha");
  const bool first = await(std::move(a));
  const bool second = await(std::move(b));
  cloudApp->faults().setDelay(std::chrono::milliseconds(0));
  // Either sale may win, so the test asks only that the results differ. The winner takes 60 of
  // 100, and the other then finds 40, which is too little.
  EXPECT_NE(first, second);
  EXPECT_EQ(balance(), 40.0);
  EXPECT_EQ(purchases(), 1);
}

// The 55 sales of st2 come after the three of st1, so the newest fifty of the school are all
// st2's. The query must pick the student before it applies the limit, or st1's history would come
// back empty.
TEST_F(CampusStoreTest, AStudentsHistoryIsTheirsNotTheSchoolsNewestFifty) {
  await(campus.addWalletBalance("s1", "st1", 100));
  await(campus.addWalletBalance("s1", "st2", 1000));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(buy(kSamosa, "st1"));
  for (int i = 0; i < 55; ++i) ASSERT_TRUE(buy(kSamosa, "st2"));
  const CampusFeed<CanteenTransaction> mine = first(campus.watchCanteenTransactions("s1", "st1"));
  ASSERT_EQ(mine.error, std::nullopt);
  EXPECT_EQ(mine.items.size(), 3);
  // The limit still holds within one student's history: 50 of the 55 are given.
  EXPECT_EQ(first(campus.watchCanteenTransactions("s1", "st2")).items.size(), 50);
}

TEST_F(CampusStoreTest, RefusedTopUpsAndSalesWriteNothing) {
  // Not-a-number is listed because it compares false with everything, so a plain test for amounts
  // of zero or less would let it through. Infinity would pass such a test as well.
  for (double amount : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(amount);
    EXPECT_THROW(await(campus.addWalletBalance("s1", "st1", amount)), ArgumentError);
  }
  // The student id becomes one segment of the wallet's document path. An empty id leaves the
  // segment out, a slash adds another, and the dot names are not allowed as Firestore document
  // ids.
  for (const QString& student : {QString(), QString("a/b"), QString("."), QString("..")}) {
    SCOPED_TRACE(student.toStdString());
    EXPECT_THROW(await(campus.addWalletBalance("s1", student, 100)), std::invalid_argument);
    EXPECT_THROW(buy(kSamosa, student), std::invalid_argument);
  }
  // Top-ups and sales are the office's work: a teacher, parent or student is refused by the store itself.
  for (UserRole role : {UserRole::teacher, UserRole::teacherAdmin, UserRole::parent, UserRole::student}) {
    // The store looks at the caller on each call, so changing the role here takes effect without a
    // new sign-in.
    caller.role = role;
    EXPECT_THROW(await(campus.addWalletBalance("s1", "st1", 100)), StateError);
    EXPECT_THROW(buy(kSamosa), StateError);
  }
  // The principal is put back so that the free item is refused for its price and not for the
  // caller's role.
  caller.role = UserRole::principal;
  EXPECT_THROW(buy(CanteenMenuItem{.name = "Free", .price = 0}), ArgumentError);
  // Counting once at the end covers all the refusals above, since none of them may have created a
  // wallet or a sale.
  EXPECT_EQ(countOf("schools/s1/canteen_wallets"), 0);
  EXPECT_EQ(purchases(), 0);
}

TEST_F(CampusStoreTest, TheMenuIsSeededOnlyIntoAnEmptyMenu) {
  // A soft-deleted item still counts as content. The seed therefore adds nothing to a menu whose
  // items have all been hidden, and the count stays at 1.
  put("schools/s1/canteen_menu/old", {{"name", "Old"}, {"price", 5}, {"softDeleted", true}});
  await(campus.seedCanteenMenu("s1"));
  EXPECT_EQ(countOf("schools/s1/canteen_menu"), 1);

  await(db().doc("schools/s1/canteen_menu/old").remove());
  // The first call fills the empty menu and the second finds it filled, so there are four items
  // and not eight.
  await(campus.seedCanteenMenu("s1"));
  await(campus.seedCanteenMenu("s1"));
  const CampusFeed<CanteenMenuItem> menu = first(campus.watchCanteenMenu("s1"));
  ASSERT_EQ(menu.error, std::nullopt);
  ASSERT_EQ(menu.items.size(), 4);
  QStringList names;
  for (const CanteenMenuItem& item : menu.items) names << item.name + "=" + QString::number(item.price);
  names.sort();
  EXPECT_EQ(names, (QStringList{"Fruit Bowl=25", "Lunch Thali=40", "Milk=15", "Samosa=10"}));
  // The raw documents are read here because the model also accepts an integer price and would hide
  // a wrong stored type.
  const cloud::QuerySnapshot stored = await(db().collection("schools/s1/canteen_menu").get());
  for (const cloud::DocumentSnapshot& doc : stored.docs()) {
    EXPECT_EQ(doc.data().value("price").type(), cloud::Value::Type::Double);
    EXPECT_EQ(doc.data().value("isAvailable"), cloud::Value(true));
  }

  // One mistyped item turns the feed into an error instead of being skipped quietly.
  put("schools/s1/canteen_menu/bad", {{"name", "Tea"}, {"price", "10"}});
  EXPECT_TRUE(first(campus.watchCanteenMenu("s1")).error.has_value());
}

TEST_F(CampusStoreTest, ResolvedAlertsStayListedAndResolvedReportsLeaveTheBoard) {
  await(campus.createAlert("s1"));
  CampusFeed<CampusAlert> alerts = first(campus.watchAlerts("s1"));
  ASSERT_EQ(alerts.items.size(), 1);
  EXPECT_EQ(alerts.items[0].type, CampusAlertType::deviceFailure);
  EXPECT_EQ(alerts.items[0].channels.size(), 4);
  await(campus.resolveAlert("s1", alerts.items[0].id));
  alerts = first(campus.watchAlerts("s1"));
  ASSERT_EQ(alerts.items.size(), 1);
  EXPECT_TRUE(alerts.items[0].isResolved);
  // Resolving an id that does not exist fails rather than creating a half-filled alert.
  EXPECT_ANY_THROW(await(campus.resolveAlert("s1", "missing")));

  // Each status gets one report whose id and title are the status name, so the titles left on the
  // board show which statuses are listed.
  for (const char* status : {"reported", "claimed", "resolved", "found"}) {
    put(QString("schools/s1/lost_found/") + status,
        LostFoundItem{.schoolId = "s1", .title = status, .status = lostFoundStatusNamed(status)}.toFirestore());
  }
  QStringList titles;
  for (const LostFoundItem& item : first(campus.watchLostFound("s1")).items) titles << item.title;
  titles.sort();
  EXPECT_EQ(titles, (QStringList{"claimed", "found", "reported"}));

  // A title of blanks counts as empty. The count stays at the four reports stored above, the
  // resolved one included.
  EXPECT_THROW(await(campus.reportLostFound(LostFoundItem{.schoolId = "s1", .title = "  "})), ArgumentError);
  EXPECT_EQ(countOf("schools/s1/lost_found"), 4);
}

TEST_F(CampusStoreTest, TheVaultHidesSoftDeletedEntriesAndAMistypedEntryFailsTheList) {
  await(campus.saveVaultDocument(VaultDocument{.schoolId = "s1", .title = "Kept"}));
  put("schools/s1/document_vault/gone", VaultDocument{.schoolId = "s1", .title = "Gone", .softDeleted = true}.toFirestore());
  const CampusFeed<VaultDocument> vault = first(campus.watchVaultDocuments("s1"));
  ASSERT_EQ(vault.items.size(), 1);
  EXPECT_EQ(vault.items[0].title, "Kept");
  // The upload time is valid, so the version, a real where an integer is required, is the only
  // mistyped field. It fails the list as a whole.
  put("schools/s1/document_vault/bad",
      {{"title", "Bad"}, {"version", 1.0}, {"uploadedAt", cloud::Timestamp::fromMicros(kit::LocalDateTime::now().toUtcMicros())}});
  EXPECT_TRUE(first(campus.watchVaultDocuments("s1")).error.has_value());
}

}  // namespace
