// The chapter player page on the fake PDF viewer and media engine: what it shows for each package state,
// its overlay, its automatic scrolling, its transport bar, its debug panel and its route.
#include "runtime_fixture.h"

#include "core/classroom_snapshot/registries/current_chapter_registry_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "features/chapter_player/presentation/chapter_player_page.h"
#include "features/chapter_player/presentation/runtime_debug_panel.h"
#include "features/chapter_player/presentation/transport_bar.h"
#include "support/log_capture.h"

#include <QFile>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace runtime_test;
using lumora::test::drainEvents;
using lumora::test::FakePdfPageView;
using Json = ChapterPackageBuilder::Json;

QCoro::Task<> pdfFontsReady() {
  co_await PdfFontService::ensureLoaded();
}

// A PDF of `pages` blank pages of 400 x 600 points.
QString writeBlankPdf(int pages) {
  await(pdfFontsReady());
  PdfDocument document;
  for (int i = 0; i < pages; ++i) document.addPage(QSizeF(400, 600));
  const QString path = lumora::test::freshDir("pdf-" + QUuid::createUuid().toString(QUuid::Id128)) + "/chapter.pdf";
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(document.finish());
  return path;
}

// Two sentences of three words, each word 300 ms; the words of s1 stand at y 300, those of s2 at y 500
// (a word every 10 points across). `leadMs` of silence before each sentence's first word.
ChapterPackageBuilder placedBuilder(int leadMs = 0) {
  ChapterPackageBuilder builder;
  Json& words = builder.json("word_map.json");
  for (Json& w : words) {
    const std::string id = w["id"].get<std::string>();
    const double y = id.rfind("s1", 0) == 0 ? 300 : 500;
    const double shift = id.back() == '2' ? 3 : 0;  // the second word sits a little lower
    w["y0"] = y + shift;
    w["y1"] = y + shift + 12;
  }
  for (const char* sid : {"s1", "s2"}) {
    Json& timing = builder.json(QStringLiteral("voice/timing/%1.json").arg(sid));
    for (Json& w : timing["words"]) {
      w["start_ms"] = w["start_ms"].get<int>() + leadMs;
      w["end_ms"] = w["end_ms"].get<int>() + leadMs;
    }
  }
  return builder;
}

class ChapterPlayerPageTest : public RuntimeFixture {
 protected:
  void TearDown() override {
    m_window.reset();
    drainEvents();
    RuntimeFixture::TearDown();
  }

  // The page in a window; the PDF area is 800 px wide (at a 400-point page: scale 2).
  // The viewer reports its document (when `loadPdf`) before the package has loaded, as a small PDF does.
  ChapterPlayerPage* open(const QString& pkg, const QString& pdfPath, bool loadPdf = true) {
    m_window.reset();
    auto* page = new ChapterPlayerPage(*container, pkg, pdfPath);
    m_window = lumora::test::showInWindow(page, 800, 700);
    if (loadPdf && !pdfPath.isEmpty() && view()) view()->finishLoading(3);
    drainEvents(1);  // the page asks for its package after its first frame
    lumora::test::spinUntil([&] { return !state().package->loading && page->shownBody() != "loading"; }, 10000);
    drainEvents();
    if (state().package->package) {
      for (const PkgSentence& s : state().package->package->voicedSentences()) {
        media->durations.insert(state().package->package->audioPathFor(s.id), 60);
      }
    }
    return page;
  }
  FakePdfPageView* view() { return pdf->last(); }
  ChapterPlayerPage* page() { return m_window ? m_window->findChild<ChapterPlayerPage*>() : nullptr; }

  std::unique_ptr<QWidget> m_window;
};

TEST_F(ChapterPlayerPageTest, AnEmptyPackagePathShowsTheLoadersErrorAsPlainText) {
  for (const bool hindi : {true, false}) {
    AppLocale::setHindi(hindi);
    ChapterPlayerPage* p = open(QString(), QString());
    EXPECT_EQ(p->shownBody(), "error");
    EXPECT_EQ(p->errorText(), "Package file not found: ");
    EXPECT_EQ(p->title(), hindi ? "चैप्टर प्लेयर" : "Chapter Player");
    EXPECT_FALSE(p->transportBar()->isVisibleTo(p));
    lumora::test::savePicture(*m_window, QString("chapter_player/error_") + (hindi ? "hi" : "en"));
  }
  // A text that looks like markup is shown as it is.
  const QString odd = lumora::test::freshDir("odd") + "/<b>nope</b>.chapterpkg";
  ChapterPlayerPage* p = open(odd, QString());
  EXPECT_EQ(p->errorText(), "Package file not found: " + odd);
}

TEST_F(ChapterPlayerPageTest, APackageShowsItsChapterTheViewerAndTheTransportBar) {
  const QString pdfPath = writeBlankPdf(3);
  ChapterPlayerPage* p = open(writePackage(placedBuilder()), pdfPath);
  EXPECT_EQ(p->shownBody(), "player");
  EXPECT_EQ(p->title(), "Light");
  EXPECT_EQ(view()->opened, QStringList{pdfPath});
  EXPECT_EQ(p->pageWidth(), 400);
  EXPECT_EQ(p->pageHeight(), 600);
  EXPECT_EQ(p->pageCount(), 3);
  EXPECT_EQ(p->viewportSize().width(), 800);
  EXPECT_TRUE(p->transportBar()->isVisibleTo(p));
  EXPECT_EQ(p->transportBar()->speedButton()->text(), "1.0x");
  EXPECT_FALSE(p->transportBar()->showsPause());
  // The first word of the resume point is drawn at scale 2.
  const HighlightShapes shapes = p->overlay()->shapes();
  ASSERT_TRUE(shapes.word);
  EXPECT_EQ(*shapes.word, QRectF(20 - 2, 600 - 2 - view()->verticalOffset(), 17 + 4, 24 + 4));
  EXPECT_GT(view()->verticalOffset(), 0);
  EXPECT_EQ(shapes.sentences.size(), 3);
  EXPECT_TRUE(p->overlay()->testAttribute(Qt::WA_TransparentForMouseEvents));

  await(runtime().play());
  drainEvents();
  EXPECT_TRUE(p->transportBar()->showsPause());
  await(runtime().setSpeed(0.7));
  drainEvents();
  EXPECT_EQ(p->transportBar()->speedButton()->text(), "0.75x");
}

TEST_F(ChapterPlayerPageTest, ANewWordFarFromTheOffsetJumpsAndANearOneDoesNot) {
  ChapterPlayerPage* p = open(writePackage(placedBuilder()), writeBlankPdf(3));
  // The load's first frame: s1w1 at y 300 (600 px) is more than 24 px from offset 0.
  const double viewH = p->viewportSize().height();
  const double first = 600 + 12 - 0.45 * viewH;
  EXPECT_DOUBLE_EQ(view()->verticalOffset(), first);
  EXPECT_EQ(p->lastScrollWordId(), std::optional<std::optional<QString>>(QString("s1w1")));

  await(runtime().play());
  advance(100ms);
  advance(100ms);  // the same word: no scroll
  EXPECT_DOUBLE_EQ(view()->verticalOffset(), first);
  advance(200ms);  // s1w2, 6 px lower: within 24 px
  EXPECT_EQ(p->lastScrollWordId(), std::optional<std::optional<QString>>(QString("s1w2")));
  EXPECT_DOUBLE_EQ(view()->verticalOffset(), first);
  // The user scrolls away; the next word brings the view back.
  view()->jumpToOffset(5);
  drainEvents();
  advance(300ms);  // s1w3
  EXPECT_DOUBLE_EQ(view()->verticalOffset(), first);
  advance(300ms);  // s2w1 at y 500: 400 px further down
  EXPECT_DOUBLE_EQ(view()->verticalOffset(), 1000 + 12 - 0.45 * viewH);
  // The overlay follows the scroll notifications.
  ASSERT_TRUE(p->overlay()->shapes().word);
  EXPECT_DOUBLE_EQ(p->overlay()->shapes().word->top(), 1000 - 2 - view()->verticalOffset());
}

TEST_F(ChapterPlayerPageTest, AFrameWithOnlyAParagraphScrollsOnce) {
  // The load places the voice before s1's first word; s2 has no word timings at all.
  ChapterPackageBuilder builder = placedBuilder(500);
  builder.json("paragraph_map.json")[0]["y0"] = 450;
  builder.json("paragraph_map.json")[0]["y1"] = 550;
  builder.json("voice/timing/s2.json")["words"] = Json::array();
  ChapterPlayerPage* p = open(writePackage(builder), writeBlankPdf(3));
  // Only the paragraph (y 450..550, middle 1000 px) is a target.
  const double viewH = p->viewportSize().height();
  EXPECT_DOUBLE_EQ(view()->verticalOffset(), 1000 - 0.45 * viewH);
  EXPECT_EQ(p->lastScrollWordId(), std::optional<std::optional<QString>>(std::optional<QString>()));
  view()->jumpToOffset(0);
  drainEvents();
  // Another frame without a word: no scroll.
  await(runtime().next());
  advance(100ms);
  EXPECT_EQ(state().timeline->sentenceId, "s2");
  EXPECT_EQ(state().timeline->wordId, std::nullopt);
  EXPECT_DOUBLE_EQ(view()->verticalOffset(), 0);
  // A word again: s1w1 at y 300.
  await(runtime().previous());
  advance(100ms);
  EXPECT_EQ(state().timeline->wordId, "s1w1");
  EXPECT_DOUBLE_EQ(view()->verticalOffset(), 600 + 12 - 0.45 * viewH);
}

TEST_F(ChapterPlayerPageTest, UnmeasuredOrMissingPdfsDrawAndScrollNothingWhileTheVoicePlays) {
  // The viewer has not reported the document: the page width is still 0.
  ChapterPlayerPage* unmeasured = open(writePackage(placedBuilder()), writeBlankPdf(3), false);
  await(runtime().play());
  advance(400ms);
  EXPECT_EQ(unmeasured->pageWidth(), 0);
  EXPECT_TRUE(unmeasured->overlay()->shapes().empty());
  EXPECT_EQ(view()->verticalOffset(), 0);
  EXPECT_EQ(unmeasured->lastScrollWordId(), std::nullopt);

  // No PDF matched the package: nothing is opened, the voice plays on.
  ChapterPlayerPage* none = open(writePackage(placedBuilder()), QString());
  EXPECT_TRUE(view()->opened.isEmpty());
  await(runtime().play());
  advance(400ms);
  EXPECT_EQ(status(), RuntimePlayback::playing);
  EXPECT_EQ(state().timeline->wordId, "s1w2");
  EXPECT_TRUE(none->overlay()->shapes().empty());
  EXPECT_EQ(view()->verticalOffset(), 0);

  // A file the viewer cannot open, and a document whose first page has no size, are measured as nothing.
  for (const bool fails : {true, false}) {
    lumora::test::LogCapture logs(AppLogger::instance());
    ChapterPlayerPage* bad = open(writePackage(placedBuilder()), writeBlankPdf(1), false);
    if (fails) {
      view()->failLoading("not a PDF");
    } else {
      view()->pageSize = QSizeF();
      view()->finishLoading(1);
    }
    drainEvents();
    EXPECT_TRUE(logs.contains("Failed to capture PDF page size")) << fails;
    EXPECT_EQ(bad->pageWidth(), 0) << fails;
    EXPECT_EQ(bad->pageCount(), 0) << fails;
    EXPECT_TRUE(bad->overlay()->shapes().empty()) << fails;
  }
}

TEST_F(ChapterPlayerPageTest, TheProgressNumberStaysWithinOneAndTheCount) {
  const struct {
    int index;
    int count;
    int page;
    const char* english;
    const char* hindi;
  } cases[] = {
      {2, 5, 2, "Sentence 3/5  •  Page 2", "वाक्य 3/5  •  पृष्ठ 2"},
      {-4, 5, 1, "Sentence 1/5  •  Page 1", "वाक्य 1/5  •  पृष्ठ 1"},
      {9, 5, 7, "Sentence 5/5  •  Page 7", "वाक्य 5/5  •  पृष्ठ 7"},
  };
  for (const auto& c : cases) {
    TimelineState t;
    t.sentenceIndex = c.index;
    t.sentenceCount = c.count;
    t.page = c.page;
    AppLocale::setHindi(false);
    EXPECT_EQ(TransportBar::progressText(t), c.english);
    AppLocale::setHindi(true);
    EXPECT_EQ(TransportBar::progressText(t), c.hindi);
  }
}

TEST_F(ChapterPlayerPageTest, TheDebugPanelShowsTheRuntimesFigures) {
  ChapterPlayerPage* p = open(writePackage(placedBuilder()), writeBlankPdf(3));
  EXPECT_FALSE(p->debugPanel()->isVisibleTo(p));
  p->setDebugShown(true);
  await(runtime().play());
  advance(400ms);
  QStringList lines = p->debugPanel()->lines();
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines.mid(0, 8), (QStringList{"Package: Light", "Sentence: s1", "Word: s1w2", "Page: 1", "Voice: playing",
                                          "Speed: 1.0x", "Highlight: word+3 rects", "Progress: 1/2"}));
  EXPECT_TRUE(QRegularExpression("^FPS: [0-9]+$").match(lines[8]).hasMatch()) << lines[8].toStdString();
  EXPECT_TRUE(QRegularExpression("^Memory: [1-9][0-9]* MB$").match(lines[9]).hasMatch()) << lines[9].toStdString();
  // At the top right of the PDF area.
  const QRect area = p->pdfArea()->rect();
  EXPECT_EQ(p->debugPanel()->geometry().right(), area.right() - ChapterPlayerPage::kDebugInset);
  EXPECT_EQ(p->debugPanel()->y(), ChapterPlayerPage::kDebugInset);
  lumora::test::savePicture(*m_window, "chapter_player/debug_panel");

  media->openErrors.insert(clipOf(1), "no decoder");
  await(runtime().next());
  drainEvents();
  lines = p->debugPanel()->lines();
  EXPECT_EQ(lines.value(10), "STATUS: ERROR");
  EXPECT_EQ(lines.value(4), "Voice: error");

  // Frame rates from the paints of the PDF area.
  p->debugPanel()->setFrameRate(500);
  EXPECT_EQ(p->debugPanel()->frameRate(), 120);
  EXPECT_EQ(RuntimeDebugPanel::highlightText(HighlightFrame{}), "none");
  EXPECT_EQ(RuntimeDebugPanel::highlightText(HighlightFrame{.sentenceRects = {PkgRect{}}}), "sentence");
}

TEST_F(ChapterPlayerPageTest, TheRouteRecordsAPackageOnlyWhenItHasOne) {
  auto& registry = read(currentChapterRegistryProvider);
  kit::RouterState empty;
  empty.extra = QVariantMap{{"pkg", ""}, {"pdf", "/x.pdf"}};
  std::unique_ptr<ChapterPlayerPage> none(ChapterPlayerPage::fromRoute(*container, empty));
  drainEvents();
  EXPECT_EQ(registry.state(), std::nullopt);
  EXPECT_EQ(none->pkgPath(), "");
  EXPECT_EQ(none->pdfPath(), "/x.pdf");

  kit::RouterState withPkg;
  withPkg.extra = QVariantMap{{"pkg", "/drive/a.chapterpkg"}};
  std::unique_ptr<ChapterPlayerPage> page(ChapterPlayerPage::fromRoute(*container, withPkg));
  // After the current build step, not inside it.
  EXPECT_EQ(registry.state(), std::nullopt);
  drainEvents();
  EXPECT_EQ(registry.state(), (CurrentChapterPaths{.pkg = "/drive/a.chapterpkg", .pdf = ""}));

  kit::RouterState odd;
  odd.extra = QStringLiteral("not a map");
  std::unique_ptr<ChapterPlayerPage> plain(ChapterPlayerPage::fromRoute(*container, odd));
  EXPECT_EQ(plain->pkgPath(), "");
  drainEvents();
}

}  // namespace

// A package that carries its PDF opens that one when none came beside it; one without a readable PDF
// says so over the empty area instead of leaving it grey.
TEST_F(ChapterPlayerPageTest, ThePdfInsideThePackageOrWhyThereIsNone) {
  AppLocale::setHindi(false);
  ChapterPackageBuilder packed = placedBuilder();
  QFile pdf(writeBlankPdf(1));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  packed.setFile("book/Light.pdf", pdf.readAll());
  ChapterPlayerPage* inside = open(writePackage(packed), QString());
  ASSERT_EQ(view()->opened.size(), 1);
  EXPECT_TRUE(view()->opened.first().endsWith("/book/Light.pdf")) << view()->opened.first().toStdString();
  EXPECT_EQ(inside->pdfPath(), view()->opened.first());
  EXPECT_EQ(inside->noPdfText(), "");

  ChapterPlayerPage* none = open(writePackage(placedBuilder()), QString());
  EXPECT_TRUE(view()->opened.isEmpty());
  EXPECT_EQ(none->noPdfText(), "No PDF for this chapter: the chapter is read aloud without its book");
  AppLocale::setHindi(true);
  drainEvents();
  EXPECT_EQ(none->noPdfText(), "इस चैप्टर की PDF नहीं मिली: चैप्टर बिना किताब के पढ़ा जा रहा है");
  AppLocale::setHindi(false);

  ChapterPlayerPage* unreadable = open(writePackage(placedBuilder()), writeBlankPdf(1), false);
  view()->failLoading("not a PDF");
  drainEvents();
  EXPECT_EQ(unreadable->noPdfText(), "The chapter's PDF could not be opened: not a PDF");
}
