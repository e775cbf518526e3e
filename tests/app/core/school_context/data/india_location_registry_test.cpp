/*
 * Loads small JSON assets, and at the end the bundled one, into the static registry of Indian
 * states, districts and tehsils, then checks its lookups and lists. Lookups ignore case and go
 * through aliases, while lists fall back to a single entry when the registry knows nothing better.
 * A failed load must leave the registry empty and open to another try, and a finished one makes
 * later load calls do nothing. Registry and language are shared by the whole process, so the
 * fixture resets both after each test.
 */
#include "core/l10n/app_locale.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/india_locations.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>

using lumora::test::await;

namespace {

// The registry is static: every test starts from an unloaded one and may load an asset of its own.
class IndiaLocationRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { IndiaLocationRegistry::resetForTesting(); }
  // Some tests, such as BeforeLoadingEveryListFallsBack, expect the Hindi placeholder without
  // choosing a language, so Hindi is switched back on after a test that turned it off.
  void TearDown() override {
    IndiaLocationRegistry::resetForTesting();
    AppLocale::setHindi(true);
  }

  // The QFile is flushed and closed as it goes out of scope, so the asset is complete on disk by
  // the time the caller uses the path.
  QString writeAsset(const QByteArray& json) {
    const QString path = lumora::test::freshDir(QStringLiteral("locations")) + QStringLiteral("/asset.json");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
    return path;
  }
  // Blocks until the load has finished. A failed load throws out of await and so fails the test
  // that asked for it.
  void load(const QByteArray& json) { await(IndiaLocationRegistry::ensureLoaded(writeAsset(json))); }
};

// New Delhi has no tehsils, which brings out the fallback, and "Sri Perumbudur" has a prefix that
// its alias leaves off.
const QByteArray kDelhiAndTamilNadu = R"({
  "states": ["Delhi", "Tamil Nadu"],
  "hierarchy": {"Delhi": {"New Delhi": []}, "Tamil Nadu": {"Sri Perumbudur": ["A"]}}
})";

const std::optional<QString> none;

// Start-up budget of the load. Sanitizer and debug builds instrument every allocation and run the JSON
// parser several times slower, so they get a wider one; the release budget is what users see. Alone the
// sanitizer build needs 300 to 450 ms of processor time; on a machine running every test at once, with
// shared caches and hyper-threads, over 1000 was seen.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr qint64 kLoadBudgetMs = 2500;
#else
constexpr qint64 kLoadBudgetMs = 100;
#endif

struct ResolveCase {
  const char* state;
  const char* district;  // nullptr: resolve the state only
  std::optional<QString> expected;
};

}  // namespace

// A state that isn't known gives none, but an unknown district comes back as typed, as "Chennai"
// does; only an empty one gives none. "perumbudur" finds "Sri Perumbudur" because a district is
// also known without its "Sri", though just within its own state.
TEST_F(IndiaLocationRegistryTest, ResolvesNamesThroughTheAliasTables) {
  load(kDelhiAndTamilNadu);
  const ResolveCase cases[] = {
      {"nct of delhi", nullptr, "Delhi"},
      {"NCT of Delhi", nullptr, "Delhi"},
      {"Nct Of Delhi", nullptr, "Delhi"},
      {"Delhi", nullptr, "Delhi"},
      {"DELHI", nullptr, "Delhi"},
      {"tamil nadu", nullptr, "Tamil Nadu"},
      {"Tamil  Nadu", nullptr, none},  // extra spaces are not forgiven
      {" Delhi", nullptr, none},
      {"Kerala", nullptr, none},
      {"", nullptr, none},
      {"Tamil Nadu", "perumbudur", "Sri Perumbudur"},
      {"Tamil Nadu", "PERUMBUDUR", "Sri Perumbudur"},
      {"Tamil Nadu", "Sri Perumbudur", "Sri Perumbudur"},
      {"tamil nadu", "sri perumbudur", "Sri Perumbudur"},
      {"Tamil Nadu", "Chennai", "Chennai"},
      {"Nowhere", "perumbudur", "perumbudur"},
      {"Delhi", "perumbudur", "perumbudur"},  // aliases belong to their own state
      {"Tamil Nadu", "", none},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " / " + (c.district ? c.district : "-"));
    if (c.district) {
      EXPECT_EQ(IndiaLocationRegistry::resolveDistrict(c.state, c.district), c.expected);
    } else {
      EXPECT_EQ(IndiaLocationRegistry::resolveState(c.state), c.expected);
    }
  }
}

TEST_F(IndiaLocationRegistryTest, ListsDistrictsTehsilsAndBlocksWithTheirFallbacks) {
  load(kDelhiAndTamilNadu);
  AppLocale::setHindi(false);
  // The placeholder is translated when the list is asked for and not when the asset is loaded: the
  // same registry answers in English here and in Hindi once the flag has changed.
  EXPECT_EQ(IndiaLocationRegistry::districts(""), QStringList{"Main District"});
  EXPECT_EQ(IndiaLocationRegistry::districts("Kerala"), QStringList{"Main District"});
  AppLocale::setHindi(true);
  EXPECT_EQ(IndiaLocationRegistry::districts(""), QStringList{"मुख्य जिला"});
  EXPECT_EQ(IndiaLocationRegistry::districts("nct of delhi"), QStringList{"New Delhi"});

  // New Delhi's list in the asset is empty, so the district's own name stands in as its one
  // tehsil. Idukki, whose state isn't in the asset at all, is handled the same way.
  EXPECT_EQ(IndiaLocationRegistry::tehsils("Delhi", "New Delhi"), QStringList{"New Delhi"});
  EXPECT_EQ(IndiaLocationRegistry::tehsils("NCT of Delhi", "new delhi"), QStringList{"New Delhi"});
  EXPECT_EQ(IndiaLocationRegistry::tehsils("tamil nadu", "perumbudur"), QStringList{"A"});
  EXPECT_EQ(IndiaLocationRegistry::tehsils("Kerala", "Idukki"), QStringList{"Idukki"});

  // With no tehsil chosen the block falls back to the district's name; otherwise the tehsil itself
  // is the one block, even when it was typed in and isn't in the asset.
  EXPECT_EQ(IndiaLocations::blocks("Delhi", "New Delhi", ""), QStringList{"New Delhi"});
  EXPECT_EQ(IndiaLocations::blocks("Tamil Nadu", "Sri Perumbudur", "A"), QStringList{"A"});
  EXPECT_EQ(IndiaLocations::blocks("Tamil Nadu", "Sri Perumbudur", "Typed"), QStringList{"Typed"});
}

// Queries made before a load answer instead of throwing: a form can show the placeholder, and a
// district is handed back as typed, while a state can't be confirmed and gives none.
TEST_F(IndiaLocationRegistryTest, BeforeLoadingEveryListFallsBack) {
  EXPECT_FALSE(IndiaLocationRegistry::isLoaded());
  EXPECT_TRUE(IndiaLocationRegistry::states().isEmpty());
  EXPECT_EQ(IndiaLocationRegistry::resolveState("Delhi"), none);
  EXPECT_EQ(IndiaLocationRegistry::districts("Delhi"), QStringList{"मुख्य जिला"});
  EXPECT_EQ(IndiaLocationRegistry::tehsils("Delhi", "New Delhi"), QStringList{"New Delhi"});
  EXPECT_EQ(IndiaLocationRegistry::resolveDistrict("Delhi", "New Delhi"), "New Delhi");
}

// Delhi is listed under "states" but has no entry in the hierarchy. Its own name still resolves,
// yet the alias "NCT of Delhi" doesn't, and its districts are the placeholder.
TEST_F(IndiaLocationRegistryTest, FixedAliasesNeedTheirStateInTheHierarchy) {
  load(R"({"states": ["Delhi", "Goa"], "hierarchy": {"Goa": {"North Goa": ["Bardez"]}}})");
  EXPECT_EQ(IndiaLocationRegistry::resolveState("NCT of Delhi"), none);
  EXPECT_EQ(IndiaLocationRegistry::resolveState("Delhi"), "Delhi");
  EXPECT_EQ(IndiaLocationRegistry::districts("Delhi"), QStringList{"मुख्य जिला"});
}

// The registry returns states in file order, and IndiaLocations::states() sorts them. Numbers in a
// list are turned into text, 7 into "7", and an unknown top-level key is skipped without failing
// the load.
TEST_F(IndiaLocationRegistryTest, KeepsTheAssetOrderOfStatesAndSortsByCharacterCode) {
  load(R"({"states": ["Punjab", "Assam", 7], "ignored": true,
           "hierarchy": {"Assam": {"kamrup": [3, "Zeta", "alpha", "Beta"], "Cachar": [], "Barpeta": []}}})");
  EXPECT_EQ(IndiaLocationRegistry::states(), (QStringList{"Punjab", "Assam", "7"}));
  EXPECT_EQ(IndiaLocations::states(), (QStringList{"7", "Assam", "Punjab"}));
  EXPECT_EQ(IndiaLocationRegistry::districts("Assam"), (QStringList{"Barpeta", "Cachar", "kamrup"}));
  // By character code capitals come before small letters, so "Zeta" precedes "alpha"; a sort that
  // ignores case would put "alpha" ahead of "Beta".
  EXPECT_EQ(IndiaLocationRegistry::tehsils("Assam", "Kamrup"), (QStringList{"3", "Beta", "Zeta", "alpha"}));
}

// "Sri Nagar" without its prefix and "Nagar" both claim the alias "nagar", and the one written
// later wins. The loader therefore has to follow the order of the file, which a QJsonObject would
// lose because it sorts its keys.
TEST_F(IndiaLocationRegistryTest, TheLaterDistrictInTheFileKeepsASharedAlias) {
  load(R"({"states": ["A"], "hierarchy": {"A": {"Sri Nagar": [], "Nagar": []}}})");
  EXPECT_EQ(IndiaLocationRegistry::resolveDistrict("A", "nagar"), "Nagar");
  // Without the reset the second asset would be ignored, since a loaded registry doesn't load
  // again.
  IndiaLocationRegistry::resetForTesting();
  load(R"({"states": ["A"], "hierarchy": {"A": {"Nagar": [], "Sri Nagar": []}}})");
  EXPECT_EQ(IndiaLocationRegistry::resolveDistrict("A", "nagar"), "Sri Nagar");
  // Even the exact spelling goes through the shared alias, so "Nagar" leads to the later "Sri
  // Nagar".
  EXPECT_EQ(IndiaLocationRegistry::resolveDistrict("A", "Nagar"), "Sri Nagar");
}

TEST_F(IndiaLocationRegistryTest, EscapedAndNonAsciiDistrictNamesGetTheirAliases) {
  load(R"({"states": ["A"], "hierarchy": {"A": {"Sri Gang\u0061nagar": [], "Say \"Hi\"": [], "नई दिल्ली": []}}})");
  EXPECT_EQ(IndiaLocationRegistry::resolveDistrict("A", "GANGANAGAR"), "Sri Ganganagar");
  EXPECT_EQ(IndiaLocationRegistry::resolveDistrict("A", "say \"hi\""), "Say \"Hi\"");
  EXPECT_EQ(IndiaLocationRegistry::districts("A"), (QStringList{"Say \"Hi\"", "Sri Ganganagar", "नई दिल्ली"}));
}

TEST_F(IndiaLocationRegistryTest, AFailedLoadChangesNothingAndALaterCallLoadsAgain) {
  const struct {
    const char* what;
    QByteArray json;
  } cases[] = {
      {"not JSON", "{\"states\": ["},
      {"top level not an object", "[]"},
      {"no states", R"({"hierarchy": {}})"},
      {"states not an array", R"({"states": "Delhi", "hierarchy": {}})"},
      {"no hierarchy", R"({"states": ["Delhi"]})"},
      {"state not an object", R"({"states": ["Delhi"], "hierarchy": {"Delhi": []}})"},
      {"district not an array", R"({"states": ["Delhi"], "hierarchy": {"Delhi": {"New Delhi": "x"}}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(await(IndiaLocationRegistry::ensureLoaded(writeAsset(c.json))), std::runtime_error);
    EXPECT_FALSE(IndiaLocationRegistry::isLoaded());
    // Several cases have a valid "states" list and fail later, in the hierarchy. This check
    // catches a loader that stores the states before the rest has been accepted.
    EXPECT_TRUE(IndiaLocationRegistry::states().isEmpty());
  }
  EXPECT_THROW(await(IndiaLocationRegistry::ensureLoaded("/nonexistent/india_locations.json")),
               std::runtime_error);

  // There was no reset since the failures above, so this shows that a failed load isn't remembered
  // as the final result.
  load(kDelhiAndTamilNadu);
  EXPECT_TRUE(IndiaLocationRegistry::isLoaded());
  EXPECT_EQ(IndiaLocationRegistry::states(), (QStringList{"Delhi", "Tamil Nadu"}));
}

TEST_F(IndiaLocationRegistryTest, OverlappingFirstCallsShareOneLoadAndLaterCallsReturnAtOnce) {
  const QString good = writeAsset(kDelhiAndTamilNadu);
  QCoro::Task<> first = IndiaLocationRegistry::ensureLoaded(good);
  // Still loading the first asset: this call waits for that load instead of reading a file of its own.
  QCoro::Task<> second = IndiaLocationRegistry::ensureLoaded("/nonexistent/india_locations.json");
  // The second task is awaited first, so it has to complete through the load already under way,
  // before anything has waited for the first.
  EXPECT_NO_THROW(await(std::move(second)));
  EXPECT_NO_THROW(await(std::move(first)));
  EXPECT_EQ(IndiaLocationRegistry::states(), (QStringList{"Delhi", "Tamil Nadu"}));

  // Once loaded, the path isn't even opened: a missing file would throw here, as it does in the
  // test of failed loads.
  EXPECT_NO_THROW(await(IndiaLocationRegistry::ensureLoaded("/nonexistent/india_locations.json")));
  EXPECT_EQ(IndiaLocationRegistry::resolveState("nct of delhi"), "Delhi");
}

TEST_F(IndiaLocationRegistryTest, TheBundledAssetLoadsQuicklyAndEveryStateHasDistricts) {
  // The budget is checked against the processor time the load takes: wall time also counts the
  // waits of a machine busy with other tests.
  QElapsedTimer timer;
  timer.start();
  // std::clock counts the processor time of the whole process, so parsing done on another thread
  // is included.
  const std::clock_t cpuStart = std::clock();
  await(IndiaLocationRegistry::ensureLoaded());
  // Multiplied before dividing, because whole seconds would be too coarse: with 1000000 ticks a
  // second, 250000 ticks give 250 ms, but dividing first would give 0.
  const qint64 cpuMs = static_cast<qint64>((std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC);
  const qint64 elapsed = timer.elapsed();
  RecordProperty("load_ms", static_cast<int>(elapsed));
  std::printf("bundled India locations loaded in %lld ms (%lld ms of processor time)\n",
              static_cast<long long>(elapsed), static_cast<long long>(cpuMs));
  EXPECT_LT(cpuMs, kLoadBudgetMs);

  const QStringList states = IndiaLocationRegistry::states();
  EXPECT_EQ(states.size(), 36);  // 28 states and 8 union territories
  AppLocale::setHindi(false);
  for (const QString& state : states) {
    SCOPED_TRACE(state.toStdString());
    const QStringList districts = IndiaLocationRegistry::districts(state);
    ASSERT_FALSE(districts.isEmpty());
    // The placeholder here would mean that a state is listed without any districts in the
    // hierarchy. English was chosen above so that this spelling is the one to compare with.
    EXPECT_NE(districts, QStringList{"Main District"});
  }
  for (const char* alias : {"Andaman and Nicobar Islands", "Dadra and Nagar Haveli and Daman and Diu",
                            "jammu and kashmir", "NCT of Delhi"}) {
    SCOPED_TRACE(alias);
    const std::optional<QString> resolved = IndiaLocationRegistry::resolveState(alias);
    ASSERT_TRUE(resolved.has_value());
    // An alias has to lead to a name spelled exactly as in the bundled list, or the lists looked
    // up under that name would fall back.
    EXPECT_TRUE(states.contains(*resolved));
  }
  EXPECT_TRUE(IndiaLocationRegistry::tehsils("Tamil Nadu", "kanchipuram").contains("Sriperumbudur"));
}
