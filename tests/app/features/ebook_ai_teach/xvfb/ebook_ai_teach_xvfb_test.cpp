// The e-book lesson in the real view on the real libmpv player (null outputs, in real time) beside the
// QtPdf page view, for a person to look at: two voiced beats made with ffmpeg, a two-page PDF written
// with the PDF toolkit. The sentence being spoken moves on within a beat, and the PDF turns to the page
// of the concept being taught.
#include "core/l10n/app_locale.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "features/ebook_ai_teach/data/pdf_follower.h"
#include "features/ebook_ai_teach/presentation/ebook_ai_teach_widget.h"
#include "features/ebook_ai_teach/presentation/ebook_lesson_body.h"
#include "features/ebook_ai_teach/presentation/lesson_player.h"
#include "support/real_players_device.h"
#include "support/tone_clip.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>


namespace {

using lumora::test::await;
using lumora::test::spinUntil;

constexpr QSizeF kEbookPage(420, 595);
// Each voiced beat is spoken in 1.2 s: its three sentences take 0.4 s each, long enough to be seen one
// after the other.
constexpr double kBeatSeconds = 1.2;
const QString kPageOne = QStringLiteral("Light travels in straight lines from its source.");
const QString kPageTwo = QStringLiteral("Shadows form behind opaque objects in the light.");

QCoro::Task<> ebookFontsReady() {
  co_await PdfFontService::ensureLoaded();
}

bool writeText(const QString& path, const QString& text) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  return f.write(text.toUtf8()) >= 0;
}

// A chapter folder: the PDF (page 1 teaches the first concept, page 2 the second) and its pack.
QString writeChapter(const QString& folder) {
  PdfDocument document;
  const PdfTextStyle style = PdfFontService::textStyle(false, std::nullopt, 16);
  for (const QString& text : {kPageOne, kPageTwo}) {
    document.addPage(kEbookPage);
    document.drawText(QRectF(40, 60, 340, 200), text, style);
  }
  const QString pdf = folder + "/chapter.pdf";
  QFile out(pdf);
  if (!out.open(QIODevice::WriteOnly)) return {};
  out.write(document.finish());
  out.close();
  const QString pack = folder + "/ai_pack";
  QDir().mkpath(pack + "/audio");
  const QString script = QStringLiteral(R"({"segments": [
    {"concept": "प्रकाश", "source_text": "%1",
     "say": "प्रकाश सीधी रेखा में चलता है। इसी से **परछाईं** बनती है। हम इसे रोज़ देखते हैं।"},
    {"concept": "परछाईं", "source_text": "%2",
     "say": "अपारदर्शी वस्तु प्रकाश को रोकती है। पीछे अँधेरा बनता है। यही परछाईं है।"}]})")
                             .arg(kPageOne, kPageTwo);
  const QString board = QStringLiteral(R"({"items": [{"when_concept": "प्रकाश", "write": ["प्रकाश → सीधी रेखा", "रुका प्रकाश = परछाईं"]}]})");
  if (!writeText(pack + "/teacher_script.json", script) || !writeText(pack + "/board_sequence.json", board)) return {};
  if (!lumora::test::writeToneClip(pack + "/audio/concept_01.mp3", kBeatSeconds, 440)) return {};
  if (!lumora::test::writeToneClip(pack + "/audio/concept_02.mp3", kBeatSeconds, 550)) return {};
  return pdf;
}

class EbookAiTeachXvfbTest : public lumora::test::RealPlayersDevice {
 protected:
  void TearDown() override {
    m_window.reset();
    lumora::test::drainEvents();
    if (container) RealPlayersDevice::TearDown();
  }

  std::unique_ptr<QWidget> m_window;
};

TEST_F(EbookAiTeachXvfbTest, TheSpokenSentenceMovesAndThePdfTurnsToTheConceptsPage) {
  await(ebookFontsReady());
  const QString pdf = writeChapter(lumora::test::freshDir("ebook-" + QUuid::createUuid().toString(QUuid::Id128)));
  ASSERT_FALSE(pdf.isEmpty()) << "ffmpeg could not make the clips, or the PDF could not be written";

  const struct {
    bool hindi;
    QSize window;
    const char* name;
  } screens[] = {{true, {1280, 720}, "side_by_side_hi"},  {false, {1280, 720}, "side_by_side_en"},
                 {true, {860, 900}, "stacked_hi"},         {false, {860, 900}, "stacked_en"},
                 {true, {1920, 1080}, "smartboard_hi"},    {false, {1920, 1080}, "smartboard_en"}};
  for (const auto& screen : screens) {
    AppLocale::setHindi(screen.hindi);
    auto* view = new EbookAiTeachWidget(*container, pdf, "Light and Shadow", {.onNextChapter = [] {}});
    m_window = lumora::test::showInWindow(view, screen.window.width(), screen.window.height());
    ASSERT_TRUE(view->player());
    EbookLessonBody* body = view->body();
    EXPECT_EQ(body->isSideBySide(), screen.window.width() >= 900) << screen.name;
    ASSERT_TRUE(spinUntil([&] { return view->follower().isReady() && body->pdfView()->pageCount() == 2; }, 20000));
    LessonPlayer* player = view->player();
    player->restart();
    view->playOrPause();

    // Within the first voiced beat the highlight moves from sentence to sentence.
    QSet<int> starts;
    ASSERT_TRUE(spinUntil(
        [&] {
          if (player->index() == 1 && view->highlight().first >= 0) starts.insert(view->highlight().first);
          return starts.size() >= 2;
        },
        20000))
        << "the spoken sentence did not move on libmpv";
    EXPECT_EQ(view->page(), 1);
    lumora::test::savePicture(*m_window, QString("ebook_teach/%1_a").arg(screen.name));

    // The second concept's beats turn the PDF to its page.
    ASSERT_TRUE(spinUntil([&] { return player->index() == 3 && view->highlight().first >= 0; }, 20000));
    ASSERT_TRUE(spinUntil([&] { return view->page() == 2; }, 10000)) << "the PDF did not turn";
    EXPECT_EQ(body->pdfView()->currentPage(), 2);
    lumora::test::savePicture(*m_window, QString("ebook_teach/%1_b").arg(screen.name));
    player->pause();
    m_window.reset();
    lumora::test::drainEvents();
  }
}

}  // namespace
