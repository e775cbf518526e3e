// The chapter player reading a package aloud over its PDF on the real libmpv player (null audio output)
// and the QtPdf page view, for a person to look at.
#include "core/l10n/app_locale.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "features/chapter_player/presentation/chapter_player_page.h"
#include "features/chapter_player/runtime/state/runtime_providers.h"
#include "support/app_test_device.h"
#include "support/chapter_package_builder.h"

#include "real_player_device.h"
#include "spoken_chapter.h"

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>


namespace {

using lumora::test::await;
using lumora::test::ChapterPackageBuilder;
using lumora::test::drainEvents;
using lumora::test::spinUntil;
using namespace spoken_chapter;

class ChapterPlayerScreenTest : public RealPlayerDevice {
 protected:
  void TearDown() override {
    m_window.reset();
    RealPlayerDevice::TearDown();
  }

  std::unique_ptr<QWidget> m_window;
};

TEST_F(ChapterPlayerScreenTest, TheSpokenWordMovesOverTheRealPdf) {
  await(fontsReady());
  // Clips of 1.6 s: each word is shown for 300 ms, long enough to be caught on the overlay.
  const ChapterOnDisk chapter =
      writeChapter(lumora::test::freshDir("chapter-" + QUuid::createUuid().toString(QUuid::Id128)), 1600);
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
    ASSERT_TRUE(spinUntil([&] { return page->shownBody() == "player" && page->pageWidth() > 0; }, 20000))
        << runtime.state().package->error.value_or("").toStdString();
    EXPECT_EQ(page->pageWidth(), kPageSize.width());
    EXPECT_EQ(page->pageCount(), 2);
    page->setDebugShown(!screen.hindi);

    await(runtime.restart());
    ASSERT_EQ(runtime.state().playback->status, RuntimePlayback::playing)
        << "the clip did not start on libmpv";
    // Each word is taken when the overlay shows it: on a loaded machine a few more turns of the event
    // loop can already carry the voice past it.
    std::optional<QRectF> first;
    const auto showsWord = [&](const char* id, std::optional<QRectF>& shape) {
      if (runtime.state().timeline->wordId != std::optional<QString>(id)) return false;
      shape = page->overlay()->shapes().word;
      return shape.has_value();
    };
    ASSERT_TRUE(spinUntil([&] { return showsWord("s1w2", first); }, 20000));
    const double firstOffset = page->pdfView()->verticalOffset();
    lumora::test::savePicture(*m_window, QString("chapter_player/playing_%1_a").arg(screen.name));
    std::optional<QRectF> second;
    ASSERT_TRUE(spinUntil([&] { return showsWord("s2w1", second); }, 20000));
    lumora::test::savePicture(*m_window, QString("chapter_player/playing_%1_b").arg(screen.name));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The second sentence stands lower on the page.
    EXPECT_GT(second->top() + page->pdfView()->verticalOffset(), first->top() + firstOffset);
    await(runtime.pause());
    m_window.reset();
  }
}

}  // namespace
