/*
 * Runs the UDISE directory service against an embedded cloud backend, so searches and writes pass
 * through Firestore calls. The fixture stores entries with upsert and reduces a search to its list
 * of codes, which lets a case compare matches and order together. The lookup of a state by code is
 * a plain function and needs neither.
 */
#include "core/school_context/data/udise_directory_service.h"

#include "cloud/cloud_app.h"
#include "cloud/fault_injector.h"
#include "cloud/firestore.h"

#include "support/cloud_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QStringList>

using lumora::test::await;

namespace {

class UdiseDirectoryTest : public ::testing::Test {
 protected:
  void add(const QString& code, const QString& name) {
    UdiseDirectoryEntry e;
    e.code = code;
    e.name = name;
    e.state = "Uttar Pradesh";
    await(m_service.upsert(e));
  }
  // Keeps the order of the result, so comparing two lists also checks the sorting.
  QStringList codesOf(const QList<UdiseDirectoryEntry>& entries) {
    QStringList codes;
    for (const auto& e : entries) codes << e.code;
    return codes;
  }
  QStringList search(const QString& text) { return codesOf(await(m_service.search(text))); }

  // Must stay above m_service: members are initialised in declaration order, and the service takes
  // its Firestore from this app.
  std::shared_ptr<cloud::CloudApp> m_cloud = lumora::test::makeEmbeddedCloud();
  UdiseDirectoryService m_service{m_cloud->firestore()};
};

}  // namespace

TEST_F(UdiseDirectoryTest, DigitsSearchTheCodesAndAnythingElseTheNamesByPrefix) {
  add("09120000001", "Govt Sr Sec School Rampur");
  add("09120000002", "GOVT SR BASIC SCHOOL");
  add("09130000003", "Govt Primary School");
  add("0912A", "0912a Academy");
  add("10120000004", "Kendriya Vidyalaya");
  // A name search trims and lowers the text: " Govt Sr " becomes "govt sr", which finds "govt sr
  // basic school" before "govt sr sec school rampur" and leaves out "govt primary school".
  const struct {
    const char* text;
    QStringList codes;
  } cases[] = {
      {"0912", {"09120000001", "09120000002", "0912A"}},  // codes compare as text
      {"0912A", {"0912A"}},                               // not digits only: the name "0912a..."
      {" Govt Sr ", {"09120000002", "09120000001"}},      // both cases, in "nameLower" order
      {"kendriya", {"10120000004"}},
      {"101", {"10120000004"}},
      {"वि", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(search(c.text), c.codes) << c.text;
}

TEST_F(UdiseDirectoryTest, BlankTextMakesNoQuery) {
  m_cloud->faults().failNext("internal", 10);  // any query would fail
  for (const char* text : {"", "   "}) {
    EXPECT_TRUE(await(m_service.search(text)).isEmpty());
    EXPECT_TRUE(await(m_service.searchByName(text)).isEmpty());
    EXPECT_TRUE(await(m_service.searchByCode(text)).isEmpty());
  }
}

TEST_F(UdiseDirectoryTest, ASearchGivesAtMostTwelveInIndexOrder) {
  // Added from 13 down to 1, so the expected order cannot come from insertion. Padding turns 13
  // into 09120000013, the one entry that the limit drops.
  for (int i = 13; i >= 1; --i) add(QString("0912%1").arg(i, 7, 10, QChar('0')), "School");
  const QStringList found = search("0912");
  ASSERT_EQ(found.size(), 12);
  EXPECT_EQ(found.front(), "09120000001");
  EXPECT_EQ(found.back(), "09120000012");
}

TEST_F(UdiseDirectoryTest, UpsertMergesUnderTheTrimmedCodeAndSkipsABlankOne) {
  await(m_cloud->firestore().doc("udise_directory/09120000001").set(cloud::Map{{"note", "kept"}}));
  UdiseDirectoryEntry e;
  e.code = " 09120000001 ";
  e.name = "Govt School";
  await(m_service.upsert(e));
  const cloud::Map doc = await(m_cloud->firestore().doc("udise_directory/09120000001").get()).data();
  EXPECT_EQ(doc.value("note").toString(), "kept");
  // Only the document path uses the trimmed code; the field keeps its spaces.
  EXPECT_EQ(doc.value("code").toString(), " 09120000001 ");
  EXPECT_EQ(doc.value("nameLower").toString(), "govt school");
  EXPECT_TRUE(doc.value("updatedAt").toTimestamp().has_value());

  e.code = "   ";
  await(m_service.upsert(e));
  EXPECT_TRUE(await(m_cloud->firestore().collection("udise_directory").get()).size() == 1);

  // The map has no "code", so the document id is used.
  const UdiseDirectoryEntry read = UdiseDirectoryEntry::fromMap("09129", cloud::Map{{"name", "X"}});
  EXPECT_EQ(read.code, "09129");
  EXPECT_EQ(read.address, "");
  EXPECT_EQ(read.label(), "09129 • X");
}

TEST(UdiseStateTest, TheFirstTwoCharactersNameTheState) {
  // Outer spaces go before the two characters are taken, so " 10123 " gives 10 and Bihar. Fewer
  // than two characters, or a number without a state such as 38 or 00, gives no value.
  const struct {
    const char* code;
    std::optional<QString> state;
  } cases[] = {
      {"1", std::nullopt},
      {"", std::nullopt},
      {"37123456789", QString("Ladakh")},
      {"38123456789", std::nullopt},
      {" 10123 ", QString("Bihar")},
      {"09", QString("Uttar Pradesh")},
      {"00123", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(stateFromUdiseCode(c.code), c.state) << c.code;
}
