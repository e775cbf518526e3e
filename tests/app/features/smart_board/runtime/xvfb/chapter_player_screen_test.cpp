// The chapter player reading a package aloud over its PDF on the real libmpv player (null audio output)
// and the QtPdf page view, for a person to look at. The PDF is written with the PDF toolkit at exact
// page sizes, so the word map's rectangles are where the words are printed; the voice clips are Opus,
// made with ffmpeg.
#include "core/l10n/app_locale.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "features/smart_board/runtime/highlight/package_highlight_resolver.h"
#include "features/smart_board/runtime/player/chapter_player_page.h"
#include "features/smart_board/runtime/state/runtime_providers.h"
#include "plugins/media_engine/media_engine_plugin.h"
#include "plugins/study_pdf_viewer/qt_pdf_page_view.h"
#include "support/app_test_device.h"
#include "support/chapter_package_builder.h"
#include "support/tone_clip.h"

#include <QFile>
#include <QGuiApplication>
#include <QUuid>

#include <gtest/gtest.h>

#include <clocale>

namespace {

using lumora::test::await;
using lumora::test::ChapterPackageBuilder;
using lumora::test::drainEvents;
using lumora::test::spinUntil;
using Json = ChapterPackageBuilder::Json;

// The word boxes use the coordinates of this page, and the view must later report the same width.
constexpr QSizeF kPageSize(420, 595);
// Long enough for four words: the last one ends at 100 + 3 * 500 + 450 = 2050 ms.
constexpr int kClipMs = 2400;

// Text is measured with these fonts, so the test awaits this before it writes the chapter.
QCoro::Task<> fontsReady() {
  co_await PdfFontService::ensureLoaded();
}

// Returns an empty array when the clip cannot be made or read back, which writeChapter() takes as
// failure.
QByteArray opusClip(const QString& path, int hz) {
  if (!lumora::test::writeToneClip(path, kClipMs / 1000.0, hz)) return {};
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two sentences of four words each on page 1 of a two-page PDF; each word is spoken for 500 ms. The
// word map gives each word the box its text was drawn in.
struct ChapterOnDisk {
  QString pkg;
  QString pdf;
  // Becomes true only after the package is written; an early return leaves it false and the test
  // stops there.
  bool ok = false;
};

// Draws the PDF and fills the maps in the same loop, from the same measured sizes, so a highlight
// and its printed word cannot drift apart.
ChapterOnDisk writeChapter(const QString& folder) {
  ChapterOnDisk out;
  const QList<QStringList> sentences{{"Light", "travels", "in", "lines."}, {"Shadows", "form", "behind", "objects."}};
  PdfDocument document;
  document.addPage(kPageSize);
  const PdfTextStyle style = PdfFontService::textStyle(false, std::nullopt, 20);
  document.drawText(QRectF(40, 40, 340, 40), "Light and Shadow", PdfFontService::textStyle(true, std::nullopt, 24));
  Json words = Json::array();
  Json sentenceMap = Json::array();
  // The counts match `sentences`. The maps, timings and clips set below use ids of the form s1 and
  // s1w1, which have to agree in all of them.
  ChapterPackageBuilder builder(ChapterPackageBuilder::Options{.sentences = 2, .wordsPerSentence = 4});
  for (int s = 0; s < sentences.size(); ++s) {
    const std::string sid = "s" + std::to_string(s + 1);
    double x = 40;
    // The sentences stand at y 140 and 360, inside the paragraph boxes 130 to 190 and 350 to 410.
    // The gap between them is what the test measures at its end.
    const double y = 140 + s * 220;
    Json wordIds = Json::array();
    Json timing = Json::array();
    for (int w = 0; w < sentences[s].size(); ++w) {
      const QString text = sentences[s][w];
      const QSizeF size = document.measureText(text, style);
      // The drawing box is one unit wider than the text, while the word map keeps the measured
      // width.
      document.drawText(QRectF(x, y, size.width() + 1, size.height()), text, style);
      const std::string wid = sid + "w" + std::to_string(w + 1);
      words.push_back(Json{{"id", wid}, {"page", 1}, {"text", text.toStdString()}, {"x0", x}, {"y0", y},
                           {"x1", x + size.width()}, {"y1", y + size.height()}});
      wordIds.push_back(wid);
      // Times count from the start of the sentence's own clip. The second word runs from 600 to
      // 1050 ms, with 50 ms of silence before the third.
      timing.push_back(Json{{"word_id", wid}, {"start_ms", 100 + w * 500}, {"end_ms", 100 + w * 500 + 450}});
      x += size.width() + 12;
    }
    sentenceMap.push_back(Json{{"id", sid}, {"page", 1}, {"paragraph_id", "p" + std::to_string(s + 1)},
                               {"word_ids", wordIds}, {"voiced", true}, {"start", 0}, {"end", 1}});
    const QString clipName = QString::fromStdString(sid) + ".opus";
    // The first sentence sounds at 330 Hz and the second at 440 Hz, so a listener can tell them
    // apart.
    const QByteArray clip = opusClip(folder + "/" + clipName, 330 + 110 * s);
    if (clip.isEmpty()) return out;
    builder.setFile("voice/audio/" + clipName, clip);
    builder.setJson("voice/timing/" + QString::fromStdString(sid) + ".json",
                    Json{{"sentence_id", sid}, {"duration_ms", kClipMs}, {"words", timing}});
  }
  document.addPage(kPageSize);
  document.drawText(QRectF(40, 40, 340, 40), "Page two", style);
  builder.setJson("word_map.json", words);
  builder.setJson("sentence_map.json", sentenceMap);
  builder.setJson("paragraph_map.json",
                  Json::array({Json{{"id", "p1"}, {"page", 1}, {"x0", 30}, {"y0", 130}, {"x1", 390}, {"y1", 190}},
                               Json{{"id", "p2"}, {"page", 1}, {"x0", 30}, {"y0", 350}, {"x1", 390}, {"y1", 410}}}));
  builder.setJson("formula_map.json", Json::array());
  builder.setJson("diagram_map.json", Json::array());
  builder.json("metadata.json")["chapter"] = "Light and Shadow";

  out.pdf = folder + "/chapter.pdf";
  QFile pdf(out.pdf);
  if (!pdf.open(QIODevice::WriteOnly)) return out;
  pdf.write(document.finish());
  pdf.close();
  out.pkg = builder.write(folder + "/chapter.chapterpkg");
  out.ok = true;
  return out;
}

// Runs the app on the real media engine and PDF view. The video and audio outputs are null, so the
// clips play through libmpv without a sound device.
class ChapterPlayerScreenTest : public lumora::test::AppTestDevice {
 protected:
  // Skipping returns before the base SetUp(), so no container exists then. GoogleTest still calls
  // TearDown(), which therefore checks for one.
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    // libmpv refuses to create a player unless LC_NUMERIC is "C", and the Qt application may have
    // set the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // The resolver's state is static and would otherwise carry over from an earlier test in the
    // same process.
    PackageHighlightResolver::reset();
    AppTestDevice::SetUp();
  }
  std::vector<kit::Override> extraOverrides() override {
    // The registry is a member and outlives a single call, so the plugins must not be added to it
    // twice.
    if (!m_registered) {
      m_registered = true;
      m_registry.registrarForPlugin("media_engine")
          .addPlugin(std::make_unique<plugins::MpvMediaEngine>(
              plugins::MpvPlayerOptions{.videoOutput = "null", .audioOutput = "null"}));
      m_registry.registrarForPlugin("study_pdf_viewer").addPlugin(std::make_unique<plugins::QtStudyPdfViewer>());
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }
  // The window goes first, because its page works on the container. The chapter is then unloaded
  // and awaited while the runtime still exists, and only after that does the base class clean up.
  void TearDown() override {
    m_window.reset();
    if (container) {
      await(read(smartBoardRuntimeProvider).unloadChapter());
      AppTestDevice::TearDown();
    }
  }

  engine::PluginRegistry m_registry;
  bool m_registered = false;
  std::unique_ptr<QWidget> m_window;
};

// Plays the chapter in two window sizes and two languages, and compares where the overlay marks a
// word of the first sentence and one of the second. Reaching the second also shows that the voice
// goes on to the next clip by itself.
TEST_F(ChapterPlayerScreenTest, TheSpokenWordMovesOverTheRealPdf) {
  await(fontsReady());
  const ChapterOnDisk chapter = writeChapter(lumora::test::freshDir("chapter-" + QUuid::createUuid().toString(QUuid::Id128)));
  ASSERT_TRUE(chapter.ok) << "ffmpeg could not make the clips";
  SmartBoardRuntimeController& runtime = read(smartBoardRuntimeProvider);

  const struct {
    bool hindi;
    QSize window;
    const char* name;
  } screens[] = {{true, {1280, 720}, "standard_hi"}, {false, {1280, 720}, "standard_en"},
                 {true, {1920, 1080}, "smartboard_hi"}, {false, {1920, 1080}, "smartboard_en"}};
  for (const auto& screen : screens) {
    AppLocale::setHindi(screen.hindi);
    auto* page = new ChapterPlayerPage(*container, chapter.pkg, chapter.pdf);
    m_window = lumora::test::showInWindow(page, screen.window.width(), screen.window.height());
    // The body alone is not enough: the page width stays 0 until the PDF has been laid out.
    ASSERT_TRUE(spinUntil([&] { return page->shownBody() == "player" && page->pageWidth() > 0; }, 20000))
        << runtime.state().package->error.value_or("").toStdString();
    EXPECT_EQ(page->pageWidth(), kPageSize.width());
    EXPECT_EQ(page->pageCount(), 2);
    page->setDebugShown(!screen.hindi);

    // The runtime is shared by all four screens and was paused by the previous one, so each starts
    // the voice from the beginning.
    await(runtime.restart());
    ASSERT_EQ(runtime.state().playback->status, RuntimePlayback::playing)
        << "the clip did not start on libmpv";
    // Each word is taken when the overlay shows it: on a loaded machine a few more turns of the event
    // loop can already carry the voice past it.
    std::optional<QRectF> first;
    // Needs both the word in the timeline and its shape on the overlay, so it keeps waiting while
    // the shape is still to come.
    const auto showsWord = [&](const char* id, std::optional<QRectF>& shape) {
      if (runtime.state().timeline->wordId != std::optional<QString>(id)) return false;
      shape = page->overlay()->shapes().word;
      return shape.has_value();
    };
    ASSERT_TRUE(spinUntil([&] { return showsWord("s1w2", first); }, 20000));
    // Read together with the first shape, because the view may have scrolled by the time the
    // second word is spoken.
    const double firstOffset = page->pdfView()->verticalOffset();
    lumora::test::savePicture(*m_window, QString("chapter_player/playing_%1_a").arg(screen.name));
    std::optional<QRectF> second;
    ASSERT_TRUE(spinUntil([&] { return showsWord("s2w1", second); }, 20000));
    lumora::test::savePicture(*m_window, QString("chapter_player/playing_%1_b").arg(screen.name));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The second sentence stands lower on the page.
    EXPECT_GT(second->top() + page->pdfView()->verticalOffset(), first->top() + firstOffset);
    // Stops the voice before the window showing it is destroyed.
    await(runtime.pause());
    m_window.reset();
  }
}

}  // namespace
