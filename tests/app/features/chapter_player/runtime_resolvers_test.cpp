// The pure parts of the chapter-package runtime: the voice's rates, the timeline, the highlight resolver
// with its memo and indexes, and the mapping of PDF rectangles onto the page-stack viewer.
#include "features/chapter_player/runtime/highlight/package_highlight_resolver.h"
#include "features/chapter_player/runtime/sync/page_sync_service.h"
#include "features/chapter_player/runtime/timeline/runtime_timeline.h"
#include "features/chapter_player/runtime/voice/sentence_voice_player.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

PkgRect rectAt(double x, double y) {
  return PkgRect{x, y, x + 10, y + 12};
}

// A package of two sentences in paragraph "p1" (three words each, spoken 100-300, 400-600, 700-900),
// a third sentence without timing, formulas and diagrams as each test sets them.
struct PackageParts {
  QString sha256 = QStringLiteral("a").repeated(64);
  QList<PkgWord> words;
  QList<PkgSentence> sentences;
  QList<PkgParagraph> paragraphs{{QStringLiteral("p1"), PkgRect{5, 5, 500, 300}},
                                 {QStringLiteral("p2"), PkgRect{5, 310, 500, 600}}};
  QList<PkgFormula> formulas;
  QList<PkgDiagram> diagrams;
  QHash<QString, PkgSentenceTiming> timings;

  PackageParts() {
    for (int s = 1; s <= 3; ++s) {
      const QString sid = QStringLiteral("s%1").arg(s);
      PkgSentence sentence{sid, s == 3 ? 2 : 1, QStringLiteral("p1"), {}, true, s - 1.0, double(s)};
      PkgSentenceTiming timing{900, {}};
      for (int w = 1; w <= 3; ++w) {
        const QString wid = sid + QStringLiteral("w%1").arg(w);
        words.append({wid, rectAt(20.0 * w, 30.0 * s)});
        sentence.wordIds << wid;
        timing.words.append({wid, 100 + (w - 1) * 300, 300 + (w - 1) * 300});
      }
      sentences.append(sentence);
      if (s != 3) timings.insert(sid, timing);
    }
  }

  std::shared_ptr<const LoadedChapterPackage> build() const {
    return std::make_shared<const LoadedChapterPackage>(sha256, QStringLiteral("/cache/") + sha256,
                                                        PkgMetadata{"Class_8", "Science", "Light"}, words, sentences,
                                                        paragraphs, formulas, diagrams, timings);
  }
};

class RuntimeResolversTest : public ::testing::Test {
 protected:
  void SetUp() override { PackageHighlightResolver::reset(); }
  void TearDown() override { PackageHighlightResolver::reset(); }
};

TEST_F(RuntimeResolversTest, SpeedsMoveToTheNearestSupportedRateAndTiesGoFaster) {
  const struct {
    double asked;
    double given;
  } cases[] = {{1.1, 1.0}, {1.125, 1.25}, {1.75, 2.0}, {0.625, 0.75}, {0.2, 0.5}, {3.0, 2.0}, {1.5, 1.5}, {0.0, 0.5}};
  SentenceVoicePlayer voice(nullptr);
  for (const auto& c : cases) {
    lumora::test::await(voice.setSpeed(c.asked));
    EXPECT_EQ(voice.speed(), c.given) << c.asked;
  }
  // Without a media engine no clip starts, and nothing else fails.
  EXPECT_FALSE(lumora::test::await(voice.playFile(QStringLiteral("/no/such/clip.opus"))));
}

TEST_F(RuntimeResolversTest, TheWordIsTheOneSpokenOrTheLastOneStarted) {
  const auto package = PackageParts().build();
  const PkgSentence& s1 = package->voicedSentences()[0];
  const struct {
    qint64 ms;
    std::optional<QString> word;
  } cases[] = {{0, std::nullopt}, {99, std::nullopt}, {100, "s1w1"}, {300, "s1w1"}, {301, "s1w1"},
               {399, "s1w1"},     {400, "s1w2"},      {650, "s1w2"}, {900, "s1w3"}, {5000, "s1w3"}};
  for (const auto& c : cases) {
    const TimelineState t = RuntimeTimeline::resolve(*package, std::chrono::milliseconds(c.ms), s1, 0);
    EXPECT_EQ(t.wordId, c.word) << c.ms;
    EXPECT_EQ(t.sentenceId, "s1");
    EXPECT_EQ(t.paragraphId, "p1");
    EXPECT_EQ(t.page, 1);
    EXPECT_EQ(t.sentenceIndex, 0);
    EXPECT_EQ(t.sentenceCount, 3);
  }
  // A sentence without a timing has no word at any position.
  const PkgSentence& s3 = package->voicedSentences()[2];
  for (qint64 ms : {0, 200, 800, 100000}) {
    const TimelineState t = RuntimeTimeline::resolve(*package, std::chrono::milliseconds(ms), s3, 2);
    EXPECT_EQ(t.wordId, std::nullopt) << ms;
    EXPECT_EQ(t.page, 2);
  }
}

TEST_F(RuntimeResolversTest, AFormulaGoesWithASentenceOfItsParagraphWhoseSpanItMeets) {
  // The sentence: paragraph `para`, span 1..2.
  const struct {
    const char* name;
    QString sentencePara;
    std::optional<double> sentenceStart;
    QString formulaPara;
    std::optional<double> start;
    std::optional<double> end;
    bool matches;
  } cases[] = {
      {"inside", "p1", 1.0, "p1", 1.2, 1.4, true},
      {"both paragraph ids empty", "", 1.0, "", 1.5, 1.6, true},
      {"a point at the sentence's end", "p1", 1.0, "p1", 2.0, std::nullopt, true},
      {"ends where the sentence starts", "p1", 1.0, "p1", 0.5, 1.0, true},
      {"starts after the sentence's end", "p1", 1.0, "p1", 2.1, 3.0, false},
      {"ends before the sentence's start", "p1", 1.0, "p1", 0.1, 0.9, false},
      {"no start", "p1", 1.0, "p1", std::nullopt, 1.5, false},
      {"another paragraph", "p1", 1.0, "p2", 1.2, 1.4, false},
      {"an empty paragraph id is no wildcard", "p1", 1.0, "", 1.2, 1.4, false},
      {"a sentence without a span", "p1", std::nullopt, "p1", 1.2, 1.4, false},
  };
  for (const auto& c : cases) {
    PackageParts parts;
    parts.sentences[1].paragraphId = c.sentencePara;
    parts.sentences[1].start = c.sentenceStart;
    parts.sentences[1].end = 2.0;
    parts.formulas = {{"f0", "elsewhere", 1.0, 2.0}, {"f1", c.formulaPara, c.start, c.end}, {"f2", c.formulaPara, 1.0, 2.0}};
    if (!c.matches) parts.formulas.removeLast();
    const auto package = parts.build();
    const TimelineState t = RuntimeTimeline::resolve(*package, 500ms, package->voicedSentences()[1], 1);
    EXPECT_EQ(t.formulaId, c.matches ? std::optional<QString>("f1") : std::nullopt) << c.name;
  }
}

TEST_F(RuntimeResolversTest, TheDiagramIsTheFirstOnTheSentencesPage) {
  PackageParts parts;
  parts.diagrams = {{"d1", 2, rectAt(1, 1)}, {"d2", 1, rectAt(2, 2)}, {"d3", 1, rectAt(3, 3)}};
  const auto package = parts.build();
  EXPECT_EQ(RuntimeTimeline::resolve(*package, 0ms, package->voicedSentences()[0], 0).diagramId, "d2");
  EXPECT_EQ(RuntimeTimeline::resolve(*package, 0ms, package->voicedSentences()[2], 2).diagramId, "d1");
  parts.diagrams = {{"d1", 5, rectAt(1, 1)}};
  const auto none = parts.build();
  EXPECT_EQ(RuntimeTimeline::resolve(*none, 0ms, none->voicedSentences()[0], 0).diagramId, std::nullopt);
}

TEST_F(RuntimeResolversTest, TheFrameHoldsTheWordItsSentenceAndTheRecordsRectangles) {
  PackageParts parts;
  parts.sentences[0].wordIds.insert(1, QStringLiteral("no-such-word"));
  parts.formulas = {{"f1", "p2", 0.0, 5.0}, {"f-lost", "p9", 0.0, 5.0}};
  parts.diagrams = {{"d1", 1, PkgRect{50, 60, 70, 80}}};
  const auto package = parts.build();
  const PkgSentence& s1 = package->voicedSentences()[0];

  TimelineState t = RuntimeTimeline::resolve(*package, 450ms, s1, 0);
  t.formulaId = QStringLiteral("f1");
  auto frame = PackageHighlightResolver::resolve(*package, t);
  EXPECT_EQ(frame->wordRect, rectAt(40, 30));
  // Ids of the sentence without a word are skipped.
  EXPECT_EQ(frame->sentenceRects, (QList<PkgRect>{rectAt(20, 30), rectAt(40, 30), rectAt(60, 30)}));
  EXPECT_EQ(frame->paragraphRect, (PkgRect{5, 5, 500, 300}));
  // A formula is shown by the rectangle of the paragraph it stands in.
  EXPECT_EQ(frame->formulaRect, (PkgRect{5, 310, 500, 600}));
  EXPECT_EQ(frame->diagramRect, (PkgRect{50, 60, 70, 80}));
  EXPECT_EQ(frame->page, 1);

  // Before the first word: no word, the sentence still there.
  const auto early = PackageHighlightResolver::resolve(*package, RuntimeTimeline::resolve(*package, 50ms, s1, 0));
  EXPECT_EQ(early->wordRect, std::nullopt);
  EXPECT_EQ(early->sentenceRects.size(), 3);

  // Ids that match nothing give missing rectangles.
  TimelineState lost;
  lost.wordId = "w?";
  lost.sentenceId = "s?";
  lost.paragraphId = "";
  lost.formulaId = "f-lost";
  lost.diagramId = "d?";
  const auto empty = PackageHighlightResolver::resolve(*package, lost);
  EXPECT_FALSE(empty->wordRect || empty->paragraphRect || empty->formulaRect || empty->diagramRect);
  EXPECT_TRUE(empty->sentenceRects.isEmpty());
}

TEST_F(RuntimeResolversTest, EqualInputsGiveTheSameFrameAndAPageAloneANewOne) {
  const auto package = PackageParts().build();
  const PkgSentence& s1 = package->voicedSentences()[0];
  const auto a = PackageHighlightResolver::resolve(*package, RuntimeTimeline::resolve(*package, 400ms, s1, 0));
  // Another position on the same word: the very same object.
  const auto b = PackageHighlightResolver::resolve(*package, RuntimeTimeline::resolve(*package, 550ms, s1, 0));
  EXPECT_EQ(a.get(), b.get());
  TimelineState moved = RuntimeTimeline::resolve(*package, 550ms, s1, 0);
  moved.page = 2;
  const auto c = PackageHighlightResolver::resolve(*package, moved);
  EXPECT_NE(c.get(), b.get());
  EXPECT_EQ(c->page, 2);
  EXPECT_EQ(c->wordRect, b->wordRect);
  // Another package with equal ids is another input.
  PackageParts other;
  other.sha256 = QStringLiteral("b").repeated(64);
  const auto otherPackage = other.build();
  EXPECT_NE(PackageHighlightResolver::resolve(*otherPackage, moved).get(), c.get());
}

TEST_F(RuntimeResolversTest, AFourthPackageDropsTheLeastRecentlyUsedIndex) {
  QList<std::shared_ptr<const LoadedChapterPackage>> packages;
  for (const char* sha : {"a", "b", "c", "d"}) {
    PackageParts parts;
    parts.sha256 = QString::fromLatin1(sha).repeated(64);
    // Each package puts its paragraph elsewhere: a stale index would give another package's rectangle.
    parts.paragraphs = {{"p1", rectAt(packages.size() * 100.0, 0)}};
    packages.append(parts.build());
  }
  const auto frameOf = [](const LoadedChapterPackage& p) {
    return PackageHighlightResolver::resolve(p, RuntimeTimeline::resolve(p, 400ms, p.voicedSentences()[0], 0));
  };
  const auto sha = [&](int i) { return packages[i]->sha256(); };
  frameOf(*packages[0]);
  frameOf(*packages[1]);
  frameOf(*packages[2]);
  frameOf(*packages[0]);  // used again: now the most recent
  EXPECT_EQ(PackageHighlightResolver::indexedPackages(), (QStringList{sha(1), sha(2), sha(0)}));
  frameOf(*packages[3]);
  EXPECT_EQ(PackageHighlightResolver::indexedPackages(), (QStringList{sha(2), sha(0), sha(3)}));
  // The dropped one is indexed again when it returns, with its own records.
  EXPECT_EQ(frameOf(*packages[1])->paragraphRect, rectAt(100, 0));
  EXPECT_EQ(PackageHighlightResolver::indexedPackages(), (QStringList{sha(0), sha(3), sha(1)}));
}

TEST_F(RuntimeResolversTest, PdfRectanglesFollowTheViewersWidthZoomAndScroll) {
  const PkgRect word{100, 200, 150, 220};
  const QSizeF viewport(800, 600);
  // A 400 x 600 page at 800 px: scale 2, pages 1200 px high and 4 px apart.
  EXPECT_EQ(PageSyncService::screenRectFor(1, word, viewport, 600, 400, 0, 1), QRectF(200, 400, 100, 40));
  EXPECT_EQ(PageSyncService::screenRectFor(2, word, viewport, 600, 400, 0, 1), QRectF(200, 1604, 100, 40));
  EXPECT_EQ(PageSyncService::screenRectFor(2, word, viewport, 600, 400, 1000, 1), QRectF(200, 604, 100, 40));
  // At zoom 2 it doubles and moves with the offset; no horizontal offset is ever applied.
  EXPECT_EQ(PageSyncService::screenRectFor(1, word, viewport, 600, 400, 300, 2), QRectF(400, 500, 200, 80));
  for (const auto& [size, width, height] : {std::tuple{QSizeF(0, 600), 400.0, 600.0},
                                            std::tuple{viewport, 0.0, 600.0}, std::tuple{viewport, 400.0, 0.0}}) {
    EXPECT_EQ(PageSyncService::screenRectFor(1, word, size, height, width, 0, 1), std::nullopt);
    EXPECT_EQ(PageSyncService::scrollYFor(1, word, 3, size, height, width, 1), std::nullopt);
  }

  // The middle of the word at 45 % of the viewport's height, within 0 and the stack's end.
  EXPECT_DOUBLE_EQ(*PageSyncService::scrollYFor(2, word, 3, viewport, 600, 400, 1), 1604 + 20 - 270);
  EXPECT_DOUBLE_EQ(*PageSyncService::scrollYFor(1, word, 3, viewport, 600, 400, 1), 150);
  EXPECT_DOUBLE_EQ(*PageSyncService::scrollYFor(1, PkgRect{0, 10, 10, 20}, 3, viewport, 600, 400, 1), 0);
  EXPECT_DOUBLE_EQ(*PageSyncService::scrollYFor(3, PkgRect{0, 590, 10, 600}, 3, viewport, 600, 400, 1),
                   3 * 1204.0 - 600);
  // A stack shorter than the viewport never scrolls.
  EXPECT_DOUBLE_EQ(*PageSyncService::scrollYFor(1, word, 1, QSizeF(800, 2000), 600, 400, 1), 0);
}

}  // namespace
