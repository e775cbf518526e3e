/*
 * Pins down which chapter packages load, what their records then hold, and which error text a
 * refused one gives. Packages come from the builder, with parts changed in memory before they are
 * written to the test's folder and loaded from there. A change made after the write would not
 * reach the file. The two tables of refusals also hand the same file to PackageVerifierService, so
 * that a package the loader refuses is refused by the verifier as well.
 */
#include "chapter_package_test_fixture.h"

#include "core/content_distribution/package_verifier_service.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace {

using lumora::test::ChapterPackageBuilder;
using Json = kit::OrderedJson;

class ChapterPackageFormat : public lumora::test::ChapterPackageTest {
 protected:
  // Gives a second verdict on the refused packages; a case fails if the verifier accepts what the
  // loader rejects.
  PackageVerifierService verifier;
};

TEST_F(ChapterPackageFormat, AValidPackageLoadsIntoItsRecords) {
  ChapterPackageBuilder builder;
  const PackageLoadResult result = loadBuilt(builder);
  // Ends the test on a refusal, because result.package is dereferenced right below and the error
  // text is the useful part of the failure.
  ASSERT_TRUE(result.ok()) << result.error.toStdString();
  EXPECT_TRUE(result.error.isEmpty());
  const LoadedChapterPackage& p = *result.package;
  EXPECT_EQ(p.sha256(), kit::sha256HexOfFile(dir + "/chapter.chapterpkg"));
  // The extraction folder is named after the digest of the package file, so the same bytes lead to
  // the same folder and changed bytes to another.
  EXPECT_EQ(p.rootDir(), cacheRoot() + "/" + p.sha256());
  EXPECT_EQ(p.metadata().className, "Class_8");
  EXPECT_EQ(p.metadata().subject, "Science");
  EXPECT_EQ(p.metadata().chapter, "Light");
  // The builder's defaults are two sentences of three words each. Words of all sentences share one
  // list, so index 1 is s1w2 and index 3 is s2w1.
  ASSERT_EQ(p.words().size(), 6);
  EXPECT_EQ(p.words()[1].id, "s1w2");
  EXPECT_EQ(p.words()[1].rect, (PkgRect{20, 20, 28.5, 32}));
  ASSERT_EQ(p.sentences().size(), 2);
  EXPECT_EQ(p.sentences()[1].wordIds, (QStringList{"s2w1", "s2w2", "s2w3"}));
  EXPECT_EQ(p.sentences()[1].paragraphId, "p1");
  EXPECT_EQ(p.sentences()[1].start, 1.0);
  EXPECT_EQ(p.paragraphs()[0].rect, (PkgRect{5, 5, 500, 700}));
  EXPECT_EQ(p.diagrams()[0].page, 2);
  // Timings are looked up by sentence id, not by position, and there is one for each voiced
  // sentence.
  ASSERT_EQ(p.timings().size(), 2);
  const PkgSentenceTiming& timing = p.timings().value("s2");
  EXPECT_EQ(timing.durationMs, 900);
  ASSERT_EQ(timing.words.size(), 3);
  EXPECT_EQ(timing.words[2].wordId, "s2w3");
  // The last of three words in a clip of 900 ms starts at 600 and ends at 899, one millisecond
  // before the clip does.
  EXPECT_EQ(timing.words[2].startMs, 600);
  EXPECT_EQ(timing.words[2].endMs, 899);
  EXPECT_EQ(p.voicedSentences().size(), 2);
  EXPECT_EQ(p.audioPathFor("s1"), p.rootDir() + "/voice/audio/s1.opus");
  EXPECT_TRUE(QFileInfo(p.audioPathFor("s1")).isFile());
  EXPECT_EQ(p.wordById().value("s2w1").rect.left, 10);
}

TEST_F(ChapterPackageFormat, OptionalKeysAndEmptyMapsLoad) {
  // Three sentences, so that the middle one can lose its voice and still leave a voiced one on
  // either side.
  ChapterPackageBuilder builder({.sentences = 3});
  builder.json("metadata.json").erase("chapter");
  // Read as page 3: the fraction is cut, not rounded.
  builder.json("sentence_map.json")[0]["page"] = 3.9;
  builder.json("sentence_map.json")[1].erase("voiced");  // not voiced
  // For an optional key an explicit null counts as a missing one, so the paragraph id comes out
  // empty.
  builder.json("sentence_map.json")[2]["paragraph_id"] = nullptr;
  builder.json("word_map.json")[0].erase("text");
  builder.json("word_map.json")[1]["start"] = nullptr;
  builder.setJson("paragraph_map.json", Json::array());
  // f1 has a start but no end, f2 has neither, which shows that the two keys are optional
  // independently of each other.
  builder.setJson("formula_map.json",
                  Json::array({Json{{"id", "f1"}, {"page", 1}, {"start", 2.5}}, Json{{"id", "f2"}, {"page", 1}}}));
  builder.setJson("diagram_map.json", Json::array());
  // A timing without its word list still loads and simply has no words. Missing numbers in s3
  // become 0 instead of making the package unreadable.
  builder.json("voice/timing/s1.json").erase("words");
  builder.json("voice/timing/s3.json").erase("duration_ms");
  builder.json("voice/timing/s3.json")["words"][0].erase("end_ms");
  // version.json may be absent, unlike formula_map.json or teacher.profile, whose removal is
  // refused in the table of wrong types below.
  builder.removeFile("version.json");
  const PackageLoadResult result = loadBuilt(builder);
  ASSERT_TRUE(result.ok()) << result.error.toStdString();
  const LoadedChapterPackage& p = *result.package;
  EXPECT_EQ(p.metadata().chapter, "");
  EXPECT_EQ(p.sentences()[0].page, 3);
  EXPECT_FALSE(p.sentences()[1].voiced);
  EXPECT_EQ(p.sentences()[2].paragraphId, "");
  EXPECT_TRUE(p.paragraphs().isEmpty());
  EXPECT_TRUE(p.diagrams().isEmpty());
  ASSERT_EQ(p.formulas().size(), 2);
  EXPECT_EQ(p.formulas()[0].start, 2.5);
  EXPECT_EQ(p.formulas()[0].end, std::nullopt);  // the single point at its start
  // A missing start stays nullopt and does not become 0, so that no position can be told from a
  // position of zero.
  EXPECT_EQ(p.formulas()[1].start, std::nullopt);
  EXPECT_EQ(p.formulas()[0].paragraphId, "");
  // The unvoiced s2 gets no timing, so the two entries belong to s1 and s3. For the same reason
  // the second voiced sentence is s3, although s2 comes second in the map.
  EXPECT_EQ(p.timings().size(), 2);
  EXPECT_FALSE(p.timings().contains("s2"));
  EXPECT_TRUE(p.timings().value("s1").words.isEmpty());
  EXPECT_EQ(p.timings().value("s3").durationMs, 0);
  EXPECT_EQ(p.timings().value("s3").words[0].endMs, 0);
  ASSERT_EQ(p.voicedSentences().size(), 2);
  EXPECT_EQ(p.voicedSentences()[1].id, "s3");
}

TEST_F(ChapterPackageFormat, IntegerFieldsCutTheFractionAndLaterIdsWin) {
  ChapterPackageBuilder builder;
  // The cut goes towards zero, so -2.7 gives -2 and not -3. A negative page is no reason to refuse
  // the package.
  builder.json("sentence_map.json")[0]["page"] = -2.7;
  builder.json("voice/timing/s1.json")["duration_ms"] = 1234.99;
  builder.json("word_map.json")[3]["id"] = "s1w1";  // repeats the first word's id
  const PackageLoadResult result = loadBuilt(builder);
  ASSERT_TRUE(result.ok()) << result.error.toStdString();
  EXPECT_EQ(result.package->sentences()[0].page, -2);
  EXPECT_EQ(result.package->timings().value("s1").durationMs, 1234);
  // A repeated id is accepted, and the lookup by id then returns the later word. Left 10 alone
  // would not prove that as clearly as the pair does: the top of 40 tells the second sentence's
  // line from the first.
  EXPECT_EQ(result.package->wordById().value("s1w1").rect.left, 10);  // the fourth word: s2w1's rectangle
  EXPECT_EQ(result.package->wordById().value("s1w1").rect.top, 40);
  EXPECT_EQ(result.package->sentenceById().value("s2").page, 1);
}

// Every key the format lists is checked for its type, also the ones nothing uses.
TEST_F(ChapterPackageFormat, AValueOfTheWrongTypeMakesThePackageUnreadable) {
  struct Case {
    const char* what;
    std::function<void(ChapterPackageBuilder&)> change;
  };
  // Each change makes one value unreadable in an otherwise valid package. Missing and null are
  // refused here for keys that must be present, such as a sentence's page, while the optional ones
  // pass in the test above. 1e300 is a proper JSON number but fits no integer, so it is refused
  // where 3.9 is merely cut.
  const Case cases[] = {
      {"x0 as a text", [](auto& b) { b.json("word_map.json")[0]["x0"] = "x0"; }},
      {"word without y1", [](auto& b) { b.json("word_map.json")[0].erase("y1"); }},
      {"word id as a number", [](auto& b) { b.json("word_map.json")[0]["id"] = 7; }},
      {"word page as a bool", [](auto& b) { b.json("word_map.json")[0]["page"] = true; }},
      {"unused word text as a number", [](auto& b) { b.json("word_map.json")[0]["text"] = 1; }},
      {"sentence page missing", [](auto& b) { b.json("sentence_map.json")[0].erase("page"); }},
      {"sentence page null", [](auto& b) { b.json("sentence_map.json")[0]["page"] = nullptr; }},
      {"page beyond any integer", [](auto& b) { b.json("sentence_map.json")[0]["page"] = 1e300; }},
      {"voiced as a text", [](auto& b) { b.json("sentence_map.json")[0]["voiced"] = "yes"; }},
      {"word_ids holding a number", [](auto& b) { b.json("sentence_map.json")[0]["word_ids"][1] = 2; }},
      {"word_ids as a text", [](auto& b) { b.json("sentence_map.json")[0]["word_ids"] = "s1w1"; }},
      {"sentence as an array", [](auto& b) { b.json("sentence_map.json")[1] = Json::array(); }},
      {"sentence map as an object", [](auto& b) { b.setJson("sentence_map.json", Json::object()); }},
      {"paragraph sentence_ids as a number", [](auto& b) { b.json("paragraph_map.json")[0]["sentence_ids"] = 1; }},
      {"formula raw as a number", [](auto& b) { b.json("formula_map.json")[0]["raw"] = 3; }},
      {"formula end as a text", [](auto& b) { b.json("formula_map.json")[0]["end"] = "2"; }},
      {"diagram caption as an object", [](auto& b) { b.json("diagram_map.json")[0]["caption"] = Json::object(); }},
      {"metadata class as a number", [](auto& b) { b.json("metadata.json")["class"] = 8; }},
      {"metadata voiced_sentences as a text", [](auto& b) { b.json("metadata.json")["voiced_sentences"] = "2"; }},
      {"metadata as an array", [](auto& b) { b.setJson("metadata.json", Json::array()); }},
      {"teacher name as a number", [](auto& b) { b.json("teacher.profile")["teacher_name"] = 5; }},
      {"manifest files as a text", [](auto& b) { b.json("manifest.json")["files"] = "all"; }},
      {"version as a number", [](auto& b) { b.json("version.json")["package_version"] = 2; }},
      {"a digest as a number", [](auto& b) { b.checksums = Json{{"word_map.json", 1}}; }},
      {"timing without sentence_id", [](auto& b) { b.json("voice/timing/s1.json").erase("sentence_id"); }},
      {"timing word without word_id", [](auto& b) { b.json("voice/timing/s2.json")["words"][0].erase("word_id"); }},
      {"timing start_ms as a text", [](auto& b) { b.json("voice/timing/s2.json")["words"][0]["start_ms"] = "0"; }},
      {"map file that is no JSON", [](auto& b) { b.setFile("diagram_map.json", "[{"); }},
      {"map file missing", [](auto& b) { b.removeFile("formula_map.json"); }},
      {"teacher profile missing", [](auto& b) { b.removeFile("teacher.profile"); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new builder for each case, so that the damage of one case cannot be the reason why the
    // next is refused.
    ChapterPackageBuilder builder;
    c.change(builder);
    lumora::test::LogCapture log(AppLogger::instance());
    // The running number gives each case a file of its own: p0.chapterpkg, p1.chapterpkg and so
    // on.
    const QString path = write(builder, QStringLiteral("p%1.chapterpkg").arg(n++));
    EXPECT_FALSE(lumora::test::await(verifier.verify(path)).ok) << c.what;  // School Mode never installs it
    const PackageLoadResult result = load(path);
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_TRUE(result.error.startsWith("Package could not be read: ")) << c.what << ": " << result.error.toStdString();
    EXPECT_TRUE(log.has(kit::LogLevel::Error, "[ChapterPackageLoader] Package load failed")) << c.what;
  }
}

// These refusals come without the opening words "Package could not be read: ", so the whole error
// text is compared and not just its start.
TEST_F(ChapterPackageFormat, RefusalsWithTheirOwnTexts) {
  struct Case {
    std::function<void(ChapterPackageBuilder&)> change;
    QString error;
  };
  // A manifest without a format is reported like one with an empty format name. A missing
  // manifest.json and a missing checksum.json share one text, so the error does not tell which of
  // them is absent.
  const Case cases[] = {
      {[](auto& b) { b.json("manifest.json").erase("format"); },
       QStringLiteral("Unsupported package format \"\" — this runtime reads chapterpkg-v1.")},
      {[](auto& b) { b.json("manifest.json")["format"] = "chapterpkg-v2"; },
       QStringLiteral("Unsupported package format \"chapterpkg-v2\" — this runtime reads chapterpkg-v1.")},
      {[](auto& b) { b.removeFile("manifest.json"); },
       QStringLiteral("Package is missing manifest.json/checksum.json — not a chapterpkg.")},
      {[](auto& b) { b.writeChecksum = false; },
       QStringLiteral("Package is missing manifest.json/checksum.json — not a chapterpkg.")},
      {[](auto& b) {
         // checksumJson() supplies the list that fits the entries as they stand. Set as checksums,
         // the altered copy is written in place of the computed one, while the files themselves
         // stay intact.
         Json sums = b.checksumJson();
         // Digests are compared with regard to case: the right digest in capital letters still
         // counts as a mismatch.
         sums["word_map.json"] = QString::fromStdString(sums["word_map.json"].get<std::string>()).toUpper().toStdString();
         b.checksums = sums;
       },
       QStringLiteral("Corrupted package: checksum mismatch in word_map.json.")},
      {[](auto& b) {
         // Of two damaged entries the first listed is named.
         Json sums = b.checksumJson();
         // Giving an existing key a new value leaves its place in the ordered JSON unchanged, so
         // assigning sentence_map.json first does not move it ahead of word_map.json.
         sums["sentence_map.json"] = std::string(64, '0');
         sums["word_map.json"] = std::string(64, '0');
         b.checksums = sums;
       },
       QStringLiteral("Corrupted package: checksum mismatch in word_map.json.")},
      {[](auto& b) {
         Json sums = b.checksumJson();
         // The builder makes clips for s1 and s2 only, so the list names a file that the package
         // lacks. That is reported as missing, not as a mismatch.
         sums["voice/audio/s9.opus"] = std::string(64, '0');
         b.checksums = sums;
       },
       QStringLiteral("Corrupted package: voice/audio/s9.opus missing.")},
      {[](auto& b) { b.checksums = Json{{"../manifest.json", std::string(64, '0')}}; },
       QStringLiteral("Corrupted package: ../manifest.json missing.")},
      {[](auto& b) { b.setJson("word_map.json", Json::array()); },
       QStringLiteral("Package has empty word/sentence maps — nothing to play.")},
      {[](auto& b) { b.setJson("sentence_map.json", Json::array()); },
       QStringLiteral("Package has empty word/sentence maps — nothing to play.")},
      {[](auto& b) {
         // The maps stay filled and only the voice flags change, so the refusal comes from the
         // check for voiced sentences and not from the one for empty maps.
         for (auto& s : b.json("sentence_map.json")) s["voiced"] = false;
       },
       QStringLiteral("Package contains no voiced sentences — nothing to play.")},
      {[](auto& b) { b.removeFile("voice/timing/s2.json"); },
       QStringLiteral("Voiced sentence s2 is missing its audio/timing file.")},
      {[](auto& b) { b.removeFile("voice/audio/s1.opus"); },
       QStringLiteral("Voiced sentence s1 is missing its audio/timing file.")},
      {[](auto& b) {
         // An id that climbs out of the folder counts as a clip that does not exist.
         b.json("sentence_map.json")[0]["id"] = "../../s1";
       },
       QStringLiteral("Voiced sentence ../../s1 is missing its audio/timing file.")},
  };
  int n = 0;
  for (const Case& c : cases) {
    ChapterPackageBuilder builder;
    c.change(builder);
    const QString path = write(builder, QStringLiteral("r%1.chapterpkg").arg(n++));
    // The verifier only has to refuse; the texts in the table are the loader's, so its own wording
    // is not compared.
    EXPECT_FALSE(lumora::test::await(verifier.verify(path)).ok) << c.error.toStdString();
    const PackageLoadResult result = load(path);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, c.error);
  }
  // A path that leads to no file has its own text, which repeats the full path.
  EXPECT_EQ(load(dir + "/absent.chapterpkg").error, "Package file not found: " + dir + "/absent.chapterpkg");
}

TEST_F(ChapterPackageFormat, AnEmptyChecksumListPassesAndUnlistedEntriesStayUnchecked) {
  ChapterPackageBuilder builder;
  // The list is present but empty, so there is no digest to check and the log counts 0 checksums.
  // Leaving checksum.json out altogether is refused in the table above.
  builder.checksums = Json::object();
  builder.setFile("notes.txt", "not listed");
  lumora::test::LogCapture log(AppLogger::instance());
  const PackageLoadResult result = loadBuilt(builder);
  ASSERT_TRUE(result.ok()) << result.error.toStdString();
  EXPECT_TRUE(log.contains("Package Loaded: Light (6 words, 2 voiced sentences, 0 checksums OK)"));
  EXPECT_TRUE(log.contains("Package version "));
}

TEST_F(ChapterPackageFormat, AnArchiveThatDoesNotDecodeIsUnreadable) {
  QFile file(dir + "/broken.chapterpkg");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Written by hand, since the builder would produce a real archive.
  file.write("this is not a zip archive");
  file.close();
  const PackageLoadResult result = load(file.fileName());
  EXPECT_TRUE(result.error.startsWith("Package could not be read: ")) << result.error.toStdString();
  // SetUp emptied the cache and cacheFolders() lists hidden names too, so an empty list means that
  // not even a temporary folder was left behind.
  EXPECT_EQ(cacheFolders(), QStringList());
}

}  // namespace
