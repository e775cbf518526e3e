/*
 * Checks the catalogue of built-in learning packs and the service that remembers which of them are
 * installed. The installed ids are kept under one settings key as a JSON list of texts, so the
 * tests go through the service and also read or overwrite that raw value. Damaged content must
 * read as an empty list and must not block later installs.
 */
#include "core/offline/learning_packs/offline_learning_pack.h"
#include "core/offline/learning_packs/offline_learning_pack_service.h"
#include "core/school_context/data/india_location_registry.h"
#include "kit/json.h"

#include "support/app_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QFile>

#include <stdexcept>

namespace {

using lumora::test::await;

class OfflineLearningPackServiceTest : public lumora::test::BoxesFixture {
 protected:
  // Returns the raw setting, so a test can check the exact text written and not just what the
  // service reads back.
  QVariant stored() { return settings().get(OfflineLearningPackService::kInstalledKey); }

  OfflineLearningPackService m_service;
};

TEST_F(OfflineLearningPackServiceTest, TheFivePacksInTheirOrderAndTheAlphabetPacksOneAssetIsTheLocationList) {
  QStringList ids;
  for (const OfflineLearningPack& pack : OfflineLearningPack::builtIn()) ids << pack.id;
  EXPECT_EQ(ids, QStringList({"alphabet", "numbers", "basic_english", "handwriting", "quiz"}));
  const OfflineLearningPack* alphabet = OfflineLearningPack::find("alphabet");
  ASSERT_TRUE(alphabet);
  EXPECT_EQ(alphabet->titleHi, "वर्णमाला सीखें");
  ASSERT_EQ(alphabet->assets.size(), 1);
  EXPECT_EQ(OfflineLearningPack::resourcePath(alphabet->assets[0]), IndiaLocationRegistry::kAssetPath);
  EXPECT_TRUE(QFile::exists(IndiaLocationRegistry::kAssetPath));
  EXPECT_EQ(OfflineLearningPack::find("numbers")->assets, QStringList());
  EXPECT_EQ(OfflineLearningPack::find("science"), nullptr);
}

TEST_F(OfflineLearningPackServiceTest, InstallsAreRecordedOnceInTheirOrder) {
  EXPECT_EQ(m_service.installedPackIds(), QStringList());
  await(m_service.installPack("numbers"));
  await(m_service.installPack("alphabet"));
  // Installing a pack again neither adds a second entry nor moves the first one to the end.
  await(m_service.installPack("numbers"));
  EXPECT_EQ(m_service.installedPackIds(), QStringList({"numbers", "alphabet"}));
  EXPECT_EQ(stored(), QVariant(R"(["numbers","alphabet"])"));
}

TEST_F(OfflineLearningPackServiceTest, AnUnknownIdFailsAndRecordsNothing) {
  await(m_service.installPack("quiz"));
  EXPECT_THROW(await(m_service.installPack("science")), std::invalid_argument);
  EXPECT_THROW(await(m_service.installPack("")), std::invalid_argument);
  // The refused ids leave the earlier install untouched, so the check comes before any write.
  EXPECT_EQ(m_service.installedPackIds(), QStringList{"quiz"});
}

TEST_F(OfflineLearningPackServiceTest, AnUnreadableValueCountsAsNoneAndTheNextInstallWritesAFreshList) {
  // One wrong element spoils the whole list: in the case with "numbers" and 3, the readable
  // "numbers" is not kept either. A real list value is refused too, because the setting has to be
  // JSON text.
  const struct {
    const char* what;
    QVariant value;
  } cases[] = {
      {"a number", QVariant::fromValue<qint64>(7)},
      {"not JSON", QVariant("[numbers")},
      {"a JSON object", QVariant(R"({"numbers":true})")},
      {"a list with a number", QVariant(R"(["numbers",3])")},
      {"a list of texts in a list", QVariant::fromValue(QVariantList{"numbers"})},
  };
  for (const auto& c : cases) {
    // Overwrites what the previous case installed, behind the service's back. The same service
    // object must notice, so it cannot answer from a list it remembered.
    settings().put(OfflineLearningPackService::kInstalledKey, c.value);
    EXPECT_EQ(m_service.installedPackIds(), QStringList()) << c.what;
    await(m_service.installPack("handwriting"));
    EXPECT_EQ(stored(), QVariant(R"(["handwriting"])")) << c.what;
  }
}

}  // namespace
