/*
 * Puts the same broken packages before the verifier service and the player's loader and demands
 * that both refuse them, with equal texts unless a case names a separate one. It also checks that
 * eviction obeys a budget given in bytes. Both tests judge the cache by its folder names and by
 * the sum of its file sizes, and measure that sum from a real load before they compare anything
 * with it.
 */
#include "chapter_package_test_fixture.h"

#include "core/content_distribution/package_verifier_service.h"
#include "kit/clock.h"
#include "kit/digest.h"

#include <QDirIterator>

#include <chrono>
#include <functional>

namespace {

using lumora::test::ChapterPackageBuilder;
using lumora::test::await;
using Json = ChapterPackageBuilder::Json;

class VerifierPlayerAgreement : public lumora::test::ChapterPackageTest {
 protected:
  static qint64 cacheBytes() {
    qint64 total = 0;
    // Hidden files count as well, so a dot file left behind by a failed extraction would change
    // the sum.
    QDirIterator it(cacheRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) total += it.nextFileInfo().size();
    return total;
  }
  PackageVerifierService verifier;
};

// Packages the player cannot open: the verifier refuses each in the player's words, and the player's
// refusal leaves the cache as it was, byte for byte.
TEST_F(VerifierPlayerAgreement, WhatThePlayerRefusesTheVerifierRefusesInTheSameWords) {
  struct Case {
    std::function<void(ChapterPackageBuilder&)> change;
    QString error;
    QString verifierError;  // when the verifier's own bound words it otherwise
  };
  // Each change spoils one aspect of a package that would otherwise load. In the last case 20 <<
  // 20 puts 20 MiB of text into manifest.json, above the 16 MiB bound that both messages name.
  const Case cases[] = {
      {[](auto& b) { b.removeFile("teacher.profile"); }, "Package could not be read: teacher.profile is missing"},
      {[](auto& b) { b.setFile("version.json", "[]"); },
       "Package could not be read: version.json: expected a JSON object"},
      {[](auto& b) { b.setFile("version.json", "version 2"); },
       "Package could not be read: version.json is not valid JSON"},
      {[](auto& b) { b.json("metadata.json")["language"] = 5; },
       "Package could not be read: metadata.json: \"language\" must be a text"},
      {[](auto& b) { b.setJson("word_map.json", Json::array()); },
       "Package has empty word/sentence maps — nothing to play."},
      {[](auto& b) { b.setJson("sentence_map.json", Json::object()); },
       "Package could not be read: sentence_map.json: expected a JSON array"},
      {[](auto& b) { b.removeFile("voice/timing/s2.json"); }, "Voiced sentence s2 is missing its audio/timing file."},
      {[](auto& b) {
         for (auto& s : b.json("sentence_map.json")) s["voiced"] = false;
       },
       "Package contains no voiced sentences — nothing to play."},
      {[](auto& b) { b.json("manifest.json")["notes"] = std::string(20 << 20, 'x'); },
       "Package could not be read: manifest.json is larger than 16 MiB",
       "Package too large to verify: manifest.json is larger than 16 MiB."},
  };
  // A good package goes in first. With an empty cache, a refusal that deleted or altered other
  // folders would go unseen.
  ASSERT_TRUE(loadBuilt(ChapterPackageBuilder()).ok());
  const QStringList folders = cacheFolders();
  const qint64 bytes = cacheBytes();
  int n = 0;
  for (const Case& c : cases) {
    ChapterPackageBuilder builder;
    c.change(builder);
    const QString path = write(builder, QStringLiteral("refused%1.chapterpkg").arg(n++));
    const PackageVerification v = await(verifier.verify(path));
    EXPECT_FALSE(v.ok) << c.error.toStdString();
    // A missing error reads as an empty text here and fails the comparison, where value() would
    // throw and end the test.
    EXPECT_EQ(v.error.value_or(QString()), c.verifierError.isEmpty() ? c.error : c.verifierError);
    // The hash is reported for a refused package too.
    EXPECT_EQ(v.sha256, kit::sha256HexOfFile(path));
    EXPECT_EQ(load(path).error, c.error);
    EXPECT_EQ(cacheFolders(), folders) << c.error.toStdString();
    EXPECT_EQ(cacheBytes(), bytes) << c.error.toStdString();
  }
}

TEST_F(VerifierPlayerAgreement, EvictionKeepsTheCacheUnderItsByteBudget) {
  kit::ScopedFakeClock clock;
  const ChapterPackageBuilder::Options big{.sentences = 2, .audioBytes = 100'000};
  const PackageLoadResult first = loadBuilt(ChapterPackageBuilder(big));
  ASSERT_TRUE(first.ok());
  const qint64 one = cacheBytes();
  // If one folder took 220'000 bytes, the budget would be 550'000: two folders need 440'000 and
  // fit, three would need 660'000. The extra half leaves room for small differences in size
  // between the packages.
  settings().put("chapterpkg_cache_max_bytes", 2 * one + one / 2);
  QStringList shas{first.package->sha256()};
  for (int i = 0; i < 3; ++i) {
    clock.clock.advance(std::chrono::seconds(10));
    const PackageLoadResult r = load(write(ChapterPackageBuilder(big), QStringLiteral("b%1.chapterpkg").arg(i)));
    ASSERT_TRUE(r.ok());
    shas << r.package->sha256();
    // The budget must hold after each load and not just at the end.
    EXPECT_LE(cacheBytes(), 2 * one + one / 2);
  }
  // The first two packages fit together. The third pushes out shas[0] and the fourth pushes out
  // shas[1], each being the least recently used at that moment.
  QStringList expected{shas[2], shas[3]};
  expected.sort();
  EXPECT_EQ(cacheFolders(), expected);
  // The package being loaded stays even when it alone is over the budget.
  settings().put("chapterpkg_cache_max_bytes", 1);
  const PackageLoadResult last = load(write(ChapterPackageBuilder(big), QStringLiteral("last.chapterpkg")));
  ASSERT_TRUE(last.ok());
  EXPECT_EQ(cacheFolders(), QStringList{last.package->sha256()});
  settings().remove("chapterpkg_cache_max_bytes");
}

}  // namespace
