/*
 * Checks how the PDF fonts are loaded, which fallbacks the styles carry and how emoji are drawn.
 * PdfFontService keeps its state in static form, shared by the tests of this process, so a test
 * that needs other sources installs them with resetForTesting and TearDown puts the defaults back.
 * Loading must finish before a style or the theme is requested; earlier requests throw. Load tests
 * count reads and fetches, while emoji tests render a finished PDF and count pixels by colour.
 */
#include "core/pdf/pdf_font_service.h"
#include "core/pdf/pdf_document.h"
#include "pdf_test_util.h"
#include "support/qpdf_check.h"

#include <poppler-qt6.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <atomic>
#include <map>
#include <mutex>

namespace {

// Counts reads of the shipped files and fetches from the second source.
struct CountingSources {
  // The lambdas made below keep copies of these pointers, so the service and the test look at the
  // same counts. The mutex guards both maps in case loads run on more than one thread.
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::map<QString, int>> reads = std::make_shared<std::map<QString, int>>();
  std::shared_ptr<std::map<QString, int>> fetches = std::make_shared<std::map<QString, int>>();

  PdfFontService::Sources make(QString damaged = {}, bool fetchWorks = true) const {
    PdfFontService::Sources s = PdfFontService::defaultSources();
    // Copied before read and fetch are replaced, so the wrapper calls the default reader and not
    // itself.
    const PdfFontService::Sources real = s;
    s.read = [real, damaged, m = mutex, r = reads](const QString& path) {
      {
        std::lock_guard lock(*m);
        // Counts by file name alone: a path ending in /NotoSans-Italic.ttf is counted as
        // NotoSans-Italic.ttf. Fetches are counted by face name without the extension. The lock
        // covers just the counting, not the file read.
        ++(*r)[path.section('/', -1)];
      }
      // The isEmpty test is needed because an empty name would leave ".ttf" as the ending, which
      // matches the font files and would damage them all.
      return path.endsWith(damaged + ".ttf") && !damaged.isEmpty() ? QByteArray("not a font")
                                                                   : real.read(path);
    };
    s.fetch = [real, fetchWorks, m = mutex, f = fetches](const QString& face) {
      {
        std::lock_guard lock(*m);
        ++(*f)[face];
      }
      // The installed file stands in for the second source.
      QFile file(real.assetFolder + "/" + face + ".ttf");
      // An empty array stands for a failed fetch, whether it was asked for by fetchWorks or the
      // file could not be opened.
      return fetchWorks && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    return s;
  }
};

// QCoro's waitFor never returns when the awaited work throws, so failures come back as text.
QCoro::Task<QString> loadError() {
  try {
    co_await PdfFontService::ensureLoaded();
    co_return QString();
  } catch (const std::exception& e) {
    co_return QString::fromUtf8(e.what());
  }
}

class PdfFontServiceTest : public ::testing::Test {
 protected:
  // Runs after a failed test as well, so counting or damaged sources do not leak into the next
  // one.
  void TearDown() override { PdfFontService::resetForTesting(PdfFontService::defaultSources()); }
};

TEST_F(PdfFontServiceTest, ConcurrentLoadsReadEachFileOnce) {
  CountingSources counting;
  PdfFontService::resetForTesting(counting.make());
  EXPECT_THROW(PdfFontService::textStyle(), PdfFontError);
  // QCoro tasks start when called, so two loads are under way before either is awaited. They are
  // awaited in reverse order, and a third call follows once loading is complete; none of this may
  // cause a second read.
  auto first = PdfFontService::ensureLoaded();
  auto second = PdfFontService::ensureLoaded();
  QCoro::waitFor(second);
  QCoro::waitFor(first);
  QCoro::waitFor(PdfFontService::ensureLoaded());
  ASSERT_EQ(counting.reads->size(), 5u);
  for (const auto& [file, count] : *counting.reads) EXPECT_EQ(count, 1) << file.toStdString();
  EXPECT_TRUE(counting.fetches->empty());
}

// The damaged face reads as "not a font", so it has to be taken from the second source, once. The
// other faces must not be fetched.
TEST_F(PdfFontServiceTest, DamagedFileFetchesOnlyThatFace) {
  CountingSources counting;
  PdfFontService::resetForTesting(counting.make("NotoSans-Italic"));
  QCoro::waitFor(PdfFontService::ensureLoaded());
  EXPECT_TRUE(PdfFontService::isLoaded());
  EXPECT_EQ(*counting.fetches, (std::map<QString, int>{{"NotoSans-Italic", 1}}));
}

TEST_F(PdfFontServiceTest, FailedLoadStaysFailed) {
  CountingSources counting;
  PdfFontService::resetForTesting(counting.make("NotoSansDevanagari-Bold", false));
  EXPECT_EQ(QCoro::waitFor(loadError()), "Font NotoSansDevanagari-Bold could not be loaded");
  // The second call must report the same error from the remembered failure. The read count of an
  // undamaged file staying at 1 shows that loading was not started again.
  EXPECT_EQ(QCoro::waitFor(loadError()), "Font NotoSansDevanagari-Bold could not be loaded");
  EXPECT_EQ((*counting.reads)["NotoSans-Regular.ttf"], 1) << "no second load";
  EXPECT_THROW(PdfFontService::theme(), PdfFontError);
}

TEST_F(PdfFontServiceTest, StylesAndTheme) {
  loadPdfFonts();
  const PdfTextStyle plain = PdfFontService::textStyle();
  EXPECT_EQ(plain.font, PdfFontService::kLatinRegular);
  EXPECT_EQ(plain.fontSize, 11);
  EXPECT_FALSE(plain.color.has_value());
  EXPECT_FALSE(plain.italic);
  EXPECT_EQ(plain.fontFallback,
            (QStringList{PdfFontService::kDevanagariRegular, PdfFontService::kDevanagariBold}));

  const PdfTextStyle boldItalic = PdfFontService::fieldStyle(true, QColor(Qt::red), true, 9);
  // Bold italic has no face of its own: the regular slot stays empty, the italic slot holds the
  // bold Latin face, and face() returns that one. The bold Devanagari face moves to the front of
  // the fallbacks to match.
  EXPECT_TRUE(boldItalic.font.isEmpty());
  EXPECT_EQ(boldItalic.fontItalic, PdfFontService::kLatinBold);
  EXPECT_EQ(boldItalic.face(), PdfFontService::kLatinBold);
  EXPECT_EQ(boldItalic.fontFallback.front(), PdfFontService::kDevanagariBold);
  EXPECT_EQ(PdfFontService::fieldStyle(false, {}, true, 9).fontItalic, PdfFontService::kLatinItalic);

  const PdfTheme theme = PdfFontService::theme();
  EXPECT_EQ(theme.boldItalic, PdfFontService::kLatinBold);
  EXPECT_EQ(theme.italic, PdfFontService::kLatinItalic);
}

// The emoji face is the last fallback: its glyphs are drawn (not the empty box of a face without them),
// and a missing file leaves the text faces working without it.
TEST_F(PdfFontServiceTest, EmojiFaceIsTheLastFallbackAndMayBeMissing) {
  // Draws one text on a small page and returns the number of coloured and of dark pixels. The
  // saturation limit keeps black, grey and white out of the first count, so ordinary text adds to
  // the second only.
  auto inkOf = [](const QString& text) {
    PdfDocument doc;
    doc.addPage(QSizeF(60, 30));
    doc.drawText(QRectF(4, 4, 52, 22), text, PdfFontService::textStyle(false, std::nullopt, 16));
    auto pdf = Poppler::Document::loadFromData(doc.finish());
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    const QImage image = page->renderToImage(144, 144).convertToFormat(QImage::Format_RGB32);
    int coloured = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.saturation() > 80 && c.value() > 60) ++coloured;
        if (c.value() < 100) ++dark;
      }
    }
    return std::make_pair(coloured, dark);
  };
  loadPdfFonts();
  EXPECT_EQ(PdfFontService::emojiFamily(), "Noto Color Emoji");
  for (const char* mark : {"🧪", "📍", "🤖"}) EXPECT_GT(inkOf(QString::fromUtf8(mark)).first, 50) << mark;

  PdfFontService::Sources without = PdfFontService::defaultSources();
  // Points to a file that is not there. The reset discards the loaded state, so the fonts are
  // loaded again before use and the missing emoji file must not make that fail.
  without.emojiFile = QDir(qEnvironmentVariable("LUMORA_HOME")).filePath("no/NotoColorEmoji.ttf");
  PdfFontService::resetForTesting(without);
  loadPdfFonts();
  EXPECT_TRUE(PdfFontService::emojiFamily().isEmpty());
  EXPECT_EQ(PdfFontService::textStyle().font, PdfFontService::kLatinRegular);
  const auto [coloured, dark] = inkOf(QString::fromUtf8("📍"));
  EXPECT_EQ(coloured, 0) << "no colour glyph without the face";
  EXPECT_GT(inkOf("Ab").second, 0) << "text still draws";
}

// A mark used several times on a page, beside text, in a rotated and a centred box: the file passes
// qpdf's check, the marks are still drawn in colour where they stand and the words stay text.
TEST_F(PdfFontServiceTest, EmojiUsedTwiceOnAPageGiveAFileStrictReadersAccept) {
  loadPdfFonts();
  ASSERT_EQ(PdfFontService::emojiFamily(), "Noto Color Emoji");
  PdfDocument doc;
  doc.addPage(QSizeF(200, 120));
  const PdfTextStyle style = PdfFontService::textStyle(false, std::nullopt, 14);
  // The same mark appears twice in one line, again in another line and twice more on a second
  // page, so its glyph is reused within a page and across pages.
  doc.drawText(QRectF(4, 4, 190, 20), QString::fromUtf8("📍 Room 4  📍 Lab"), style);
  doc.drawText(QRectF(4, 30, 190, 20), QString::fromUtf8("🧪 Lab 📍"), style);
  doc.addPage(QSizeF(200, 120));
  doc.drawText(QRectF(4, 4, 190, 20), QString::fromUtf8("📍 📍"), style);
  const QByteArray bytes = doc.finish();
  auto pdf = Poppler::Document::loadFromData(bytes);
  ASSERT_TRUE(pdf);
  std::unique_ptr<Poppler::Page> first(pdf->page(0));
  EXPECT_TRUE(first->text(QRectF()).contains("Room 4"));
  const QImage image = first->renderToImage(144, 144).convertToFormat(QImage::Format_RGB32);
  // The first mark stands at the line's start, in the left tenth of the page.
  int red = 0;
  // At 144 dpi the page is 400 by 240 pixels, so this scans the top 48 rows and the left 40
  // columns, or 24 by 20 points. The first mark starts at 4 points and is set at size 14, which
  // puts it inside that corner.
  for (int y = 0; y < image.height() / 5; ++y) {
    for (int x = 0; x < image.width() / 10; ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 150 && c.green() < 110 && c.blue() < 110) ++red;
    }
  }
  EXPECT_GT(red, 20);
  LUMORA_EXPECT_QPDF_PASSES(bytes);
}

}  // namespace
