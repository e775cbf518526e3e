/*
 * Runs school discovery against an embedded cloud, both by free text and by place. Tests write
 * plain documents into `schools`, the projection installed in SetUp carries them over to what the
 * service reads, and the answers are compared as lists of ids. The order of the ids matters in
 * these comparisons: text search keeps query order, while the place lookups sort by name.
 */
#include "core/school_context/data/school_discovery_service.h"
#include "core/school_context/server/public_school_projection.h"

#include "cloud/firestore.h"

#include "support/cloud_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QStringList>

using lumora::test::await;

namespace {

class SchoolDiscoveryServiceTest : public ::testing::Test {
 protected:
  void put(const QString& id, const cloud::Map& data) {
    await(m_cloud->firestore().collection(QStringLiteral("schools")).doc(id).set(data));
  }
  // A school of one place; fields given in `extra` are added or replace the defaults.
  void putSchool(const QString& id, const QString& name, const cloud::Map& extra = {}) {
    cloud::Map data{{"name", name},          {"state", "Uttar Pradesh"}, {"district", "Lucknow"},
                    {"tehsil", "Malihabad"}, {"block", "Malihabad"},     {"active", true}};
    for (const auto& [key, value] : extra) data.insert(key, value);
    put(id, data);
  }

  QStringList idsOf(const QList<School>& schools) {
    QStringList ids;
    for (const School& s : schools) ids << s.id;
    return ids;
  }
  QStringList search(const QString& text) { return idsOf(await(m_service.search(text))); }
  QStringList place(const QString& tehsil, const QString& block, const QString& district = "Lucknow") {
    return idsOf(await(m_service.byLocation("Uttar Pradesh", district, tehsil, block)));
  }

  // The server keeps the public projection the service reads.
  void SetUp() override { PublicSchoolProjection::install(*m_cloud); }

  // Must stay declared before the service, which is built from its Firestore; members are
  // constructed in declaration order.
  std::shared_ptr<cloud::CloudApp> m_cloud = lumora::test::makeEmbeddedCloud();
  SchoolDiscoveryService m_service{m_cloud->firestore()};
};

struct SearchCase {
  const char* text;
  QStringList expected;
};

TEST_F(SchoolDiscoveryServiceTest, SearchMatchesEachFieldAndListsOnlyActiveSchools) {
  putSchool("s1", "GOVT PRIMARY SCHOOL RAMPUR",
            {{"village", "Rampur"}, {"udiseCode", "09123400101"}, {"schoolCode", "GPS-001"}});
  putSchool("s2", "Kendriya Vidyalaya", {{"city", "Aliganj"}, {"udiseCode", "09120000777"}});
  putSchool("ab_xyz9", "Shanti Niketan");  // no school code: the id in capitals stands in
  putSchool("s3", "Rampur Inactive", {{"status", "inactive"}});
  putSchool("s4", "Rampur Closed", {{"active", false}});
  putSchool("s5", "Rampur Removed", {{"status", "deleted"}});
  putSchool("s6", "Rampur Unknown Status", {{"status", "paused"}});  // unknown names read as active

  // Matching ignores case and surrounding blanks and accepts any part of a field. "0000777" is the
  // tail of s2's UDISE code 09120000777, and "00101" the tail of s1's 09123400101.
  const SearchCase cases[] = {
      {"rampur", {"s1", "s6"}}, {"  RamPur  ", {"s1", "s6"}},
      {"aliganj", {"s2"}},                          // village falls back to the city
      {"0000777", {"s2"}},      {"gps-0", {"s1"}},  // part of the school code
      {"XYZ9", {"ab_xyz9"}},    {"00101", {"s1"}},
      {"nowhere", {}},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(search(QString::fromUtf8(c.text)), c.expected) << c.text;
  }
}

TEST_F(SchoolDiscoveryServiceTest, BlankSearchReadsNothingAndAFailedReadFails) {
  // Two failures for two real reads: one for the text search and one for the place lookup at the
  // end. If a blank search touched the database it would use one up and throw here instead.
  m_cloud->faults().failNext(QStringLiteral("permission-denied"), 2);
  EXPECT_TRUE(search(QString()).isEmpty());
  EXPECT_TRUE(search(QStringLiteral(" \t  ")).isEmpty());
  // The queued failures are still waiting for the first reads.
  EXPECT_ANY_THROW(search(QStringLiteral("school")));
  EXPECT_ANY_THROW(place("Malihabad", "Malihabad"));
}

TEST_F(SchoolDiscoveryServiceTest, SearchGivesAtMostFiftyInQueryOrderFromTheFirstTwoHundredRead) {
  // Zero padding makes id order equal number order, so a000 to a059 are the 60 matches and a060 to
  // a199 fill the read up to 200 documents.
  for (int i = 0; i < 60; ++i) putSchool(QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0')), "Vidyalaya");
  for (int i = 60; i < 200; ++i) putSchool(QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0')), "Other");
  putSchool("z999", "Vidyalaya Beyond The Read");

  const QStringList found = search(QStringLiteral("vidyalaya"));
  ASSERT_EQ(found.size(), SchoolDiscoveryService::kSearchResultLimit);
  EXPECT_EQ(found.front(), "a000");
  // Of 60 matches the first 50 are kept, a000 to a049.
  EXPECT_EQ(found.back(), "a049");
  // z999 sorts after the 200 padded ids, so it is document 201 and is never examined although its
  // name matches.
  EXPECT_TRUE(search(QStringLiteral("beyond")).isEmpty());
}

TEST_F(SchoolDiscoveryServiceTest, ByLocationMatchesThePlaceExactlyAndSortsByName) {
  putSchool("p1", "banyan School");
  putSchool("p2", "Zenith School");
  putSchool("p3", "Apple School");
  // From here each school differs from the default place or state in one respect, so a wrong
  // result points at the condition that failed.
  putSchool("other-tehsil", "A", {{"tehsil", "Bakshi Ka Talab"}});
  putSchool("other-case", "B", {{"block", "malihabad"}});
  putSchool("other-district", "C", {{"district", "Kanpur"}});
  putSchool("inactive", "D", {{"status", "inactive"}});
  putSchool("closed", "E", {{"active", false}});
  putSchool("no-block", "F", {{"block", ""}});
  put("missing-block", cloud::Map{{"name", "G"},
                                  {"state", "Uttar Pradesh"},
                                  {"district", "Lucknow"},
                                  {"tehsil", "Malihabad"},
                                  {"active", true}});

  // Names sort by character code: "Apple", "Zenith", "banyan", because capital Z (90) comes before
  // small b (98).
  EXPECT_EQ(place("Malihabad", "Malihabad"), (QStringList{"p3", "p2", "p1"}));
  // An empty block is a value to match, not a wildcard: it finds the school with an empty block
  // and the one without the field, but none of the Malihabad ones.
  EXPECT_EQ(place("Malihabad", ""), (QStringList{"no-block", "missing-block"}));
  EXPECT_TRUE(place("Malihabad", "Malihabad", "lucknow").isEmpty());
  // The district lookup ignores tehsil and block but still drops inactive and closed schools. "A"
  // sorts ahead of "Apple" because it is a prefix of it.
  EXPECT_EQ(idsOf(await(m_service.byDistrict("Uttar Pradesh", "Lucknow"))),
            (QStringList{"other-tehsil", "p3", "other-case", "no-block", "missing-block", "p2", "p1"}));
}

TEST_F(SchoolDiscoveryServiceTest, ADamagedDocumentIsLeftOutInsteadOfFailingTheSearch) {
  putSchool("good", "Saraswati Vidya Mandir");
  // The UDISE code is a number where text belongs. Name and place match both queries below, so the
  // damaged field is the only reason for its absence.
  putSchool("bad", "Saraswati Shishu Mandir", {{"udiseCode", 9123400101LL}});

  EXPECT_EQ(search(QStringLiteral("saraswati")), QStringList{"good"});
  EXPECT_EQ(place("Malihabad", "Malihabad"), QStringList{"good"});
}

}  // namespace
