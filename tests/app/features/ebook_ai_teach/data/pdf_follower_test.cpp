/*
 * Draws small PDFs into a temporary directory, lets a follower index them with the real Poppler
 * reader and checks to which page it turns a fake viewer for a given lesson text. A follower is
 * first connected to a view through its controller, then opened, and only then asked to follow
 * texts. The view records the jumps it is asked for, and the log shows how often the follower
 * really searched. Pages are numbered from 1 throughout.
 */
#include "features/ebook_ai_teach/data/pdf_follower.h"

#include "plugins/study_pdf_viewer/poppler_text_reader.h"

#include "core/logging/app_logger.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "support/fake_pdf_viewer.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>


#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using lumora::test::FakePdfPageView;
using lumora::test::LogCapture;

// Every log line of the follower begins with this tag. The tests count the lines that carry it, so
// entries from other code do not disturb them.
const QString kFollowTag = QStringLiteral("[EbookPdfFollow] ");

// Each page's lines, one under another in the Latin face with the Devanagari fallback.
QByteArray followerPdf(const std::vector<QStringList>& pages) {
  PdfDocument doc;
  const PdfTextStyle style = PdfFontService::textStyle(false, std::nullopt, 10);
  for (const QStringList& lines : pages) {
    doc.addPage(PdfPageSize::a4);
    // The lines stand 22 apart and are 20 high, so they do not overlap, and without wrapping each
    // string stays a single line on the page.
    for (qsizetype i = 0; i < lines.size(); ++i)
      doc.drawText(QRectF(40, 40 + 22.0 * double(i), 515, 20), lines[i], style, {.wrap = false});
  }
  return doc.finish();
}

// Keeps the order in which the lines were logged, so a test can match lines[1] with the second
// text it had sought.
std::vector<kit::LogEntry> followerLines(const LogCapture& log) {
  std::vector<kit::LogEntry> out;
  std::copy_if(log.entries.begin(), log.entries.end(), std::back_inserter(out),
               [](const kit::LogEntry& e) { return e.message.startsWith(kFollowTag); });
  return out;
}

// The reader and the view are members while the tests hold their followers as locals, so a
// follower is destroyed before the things it points to.
class PdfFollowerTest : public ::testing::Test {
 protected:
  // Loads the fonts once for the suite and before the first PDF is drawn, as followerPdf takes its
  // text style from the font service.
  static void SetUpTestSuite() {
    kit::Future<kit::Unit> fonts = PdfFontService::ensureLoaded();
    ASSERT_TRUE(lumora::test::spinUntil([&] { return fonts.isDone(); }, 60000));
    ASSERT_FALSE(fonts.hasError());
  }

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A non-fatal check, because a fatal one cannot be used in a function that returns a value.
    // The file is closed when the function ends, so its bytes are complete on disk before a
    // follower gets the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // A follower of `path` driving a fake view of `pages` pages, indexed.
  std::unique_ptr<PdfFollower> indexed(const QString& path, int pages) {
    // The view is loaded and attached before open(). Its page count comes from the caller and not
    // from the file, so files that cannot be read get a working view as well. A failed index does
    // not throw here: the caller sees it in isReady().
    auto follower = std::make_unique<PdfFollower>(path, &m_reader);
    view = std::make_unique<FakePdfPageView>(nullptr);
    view->finishLoading(pages);
    follower->controller().attach(view.get());
    lumora::test::await(follower->open());
    return follower;
  }

  QTemporaryDir m_dir;
  const plugins::PopplerPdfTextReader m_reader;
  // Replaced by each call of indexed(), so a follower from an earlier call must be gone by then.
  std::unique_ptr<FakePdfPageView> view;
};

// Ten pages, each with its own mark; the other lines place the texts the cases look for.
std::vector<QStringList> tenSearchPages() {
  // The marks have 11 characters, more than the 8 a search needs, and each is on one page only, so
  // following a mark is a sure way to move the follower to that page.
  std::vector<QStringList> pages;
  for (int n = 1; n <= 10; ++n)
    pages.push_back({QStringLiteral("PAGEMARK-%1").arg(n, 2, 10, QLatin1Char('0'))});
  // The vector counts from 0, so pages[1] is page 2. "opening words of passage" has 24 characters
  // and stands on pages 2, 6 and 9, so a text cut to that length fits all three, and the starting
  // page decides.
  pages[1] << "opening words of passage with longer tail";
  pages[2] << "shared passage of the lesson"
           << "only on page three here";
  pages[3] << "seven77"
           << "eight888";
  pages[5] << "opening words of passage elsewhere";
  pages[6] << "shared passage of the lesson";
  pages[7] << "broken across"
           << "lines here";
  pages[8] << "opening words of passage ended";
  pages[9] << QStringLiteral("ज़रूरी बात सुन");  // with a nukta
  return pages;
}

// A case without a page expects no jump at all and the follower still on page 5.
struct FollowSearchCase {
  const char* why;
  QString text;
  std::optional<int> page;
};

TEST_F(PdfFollowerTest, FindsTheNearestPageFromTheCurrentOne) {
  const auto follower = indexed(write("search.pdf", followerPdf(tenSearchPages())), 10);
  ASSERT_TRUE(follower->isReady());
  ASSERT_EQ(follower->pages().size(), 10);
  // All cases start on page 5 and the search runs to page 10, then on from page 1. Cut to 24
  // characters, the text with the longer tail would stop at page 6; its first 40 are found only on
  // page 2, and they are tried first.
  const std::vector<FollowSearchCase> cases = {
      {"on pages 3 and 7: the next one onwards", "shared passage of the lesson", 7},
      {"only on an earlier page: the search wraps", "only on page three here", 3},
      {"7 characters never match", "seven77", std::nullopt},
      {"8 characters do", "eight888", 4},
      {"30 characters: sought by the first 24", "opening words of passage ended", 6},
      {"over 40 characters: the first 40 win over a nearer 24",
       "opening words of passage with longer tail that goes on", 2},
      {"line breaks, tabs and runs of blanks", "broken \t across\n\n  lines   here", 8},
      {"nukta left out", QStringLiteral("जरूरी बात सुन"), 10},
      {"candra e put in", QStringLiteral("ज़रूॅरी बात सुन"), 10},
      {"on no page", "a passage of another book", std::nullopt},
      {"blank only", " \t\n", std::nullopt},
      {"no text", QString(), std::nullopt},
  };
  for (const auto& c : cases) {
    // Brings follower and view back to page 5 before each case. The jumps are cleared after that,
    // so the list holds only what the case itself caused.
    follower->follow(QStringLiteral("PAGEMARK-05"));
    ASSERT_EQ(follower->currentPage(), 5);
    ASSERT_EQ(view->currentPage(), 5);
    view->jumps.clear();
    follower->follow(c.text);
    if (c.page) {
      EXPECT_EQ(view->jumps, QList<int>{*c.page}) << c.why;
      EXPECT_EQ(follower->currentPage(), *c.page) << c.why;
    } else {
      EXPECT_TRUE(view->jumps.isEmpty()) << c.why;
      EXPECT_EQ(follower->currentPage(), 5) << c.why;
    }
  }
  // No text at all is accepted too and leaves the view where it was.
  follower->follow(std::nullopt);
  EXPECT_EQ(view->currentPage(), 5);
}

TEST_F(PdfFollowerTest, AnswersATextFromTheCacheOnceSought) {
  const auto follower = indexed(write("cache.pdf", followerPdf(tenSearchPages())), 10);
  // Capturing starts after the indexing, so the line about the index is not among those counted
  // below.
  LogCapture log(AppLogger::instance());
  follower->follow(QStringLiteral("PAGEMARK-05"));
  follower->follow(QStringLiteral("shared passage of the lesson"));
  ASSERT_EQ(follower->currentPage(), 7);
  // From page 8 a fresh search would give page 3; the first answer stands.
  follower->follow(QStringLiteral("PAGEMARK-08"));
  // Runs of blanks are folded before the cache is asked, so this spelling finds the earlier answer
  // and adds no log line.
  follower->follow(QStringLiteral("shared   passage of the lesson"));
  EXPECT_EQ(follower->currentPage(), 7);
  EXPECT_EQ(view->currentPage(), 7);
  // A miss is not sought again, wherever the viewer has gone meanwhile.
  for (int page : {2, 9}) {
    // turnTo moves the view as a reader would, without the follower. The first round searches and
    // misses; the second starts elsewhere and must not search again.
    view->turnTo(page);
    follower->follow(QStringLiteral("a passage of another book entirely"));
  }
  EXPECT_EQ(view->currentPage(), 9);
  const auto lines = followerLines(log);
  ASSERT_EQ(lines.size(), 4u);  // one line for each distinct text
  EXPECT_EQ(lines[3].level, kit::LogLevel::Debug);
  // The log cuts the sought text to 28 characters, which is why "entirely" ends after "en".
  EXPECT_TRUE(lines[3].message.contains(QStringLiteral("\"a passage of another book en\" page=null")))
      << lines[3].message.toStdString();
  EXPECT_TRUE(lines[1].message.contains(QStringLiteral("\"shared passage of the lesson\" page=7 viewer=5")))
      << lines[1].message.toStdString();
}

TEST_F(PdfFollowerTest, MakesNoJumpWhenThePageIsShown) {
  const auto follower = indexed(write("shown.pdf", followerPdf(tenSearchPages())), 10);
  // The follower has not turned to page 7 itself, so it must compare with the page the view shows
  // and not with its own last jump.
  view->turnTo(7);
  follower->follow(QStringLiteral("PAGEMARK-07"));
  EXPECT_TRUE(view->jumps.isEmpty());
  EXPECT_EQ(follower->currentPage(), 7);
}

// Covers a view that refuses to jump and a controller with no view. In both the follower takes
// page 3 as its current page although the view stays on page 1, and the failure is only logged.
TEST_F(PdfFollowerTest, LogsAJumpThatFailsAndKeepsThePage) {
  for (const bool detached : {false, true}) {
    const auto follower = indexed(write("jump.pdf", followerPdf(tenSearchPages())), 10);
    view->refuseJumps = !detached;
    if (detached) follower->controller().attach(nullptr);
    LogCapture log(AppLogger::instance());
    follower->follow(QStringLiteral("shared passage of the lesson"));
    EXPECT_EQ(follower->currentPage(), 3) << detached;
    EXPECT_EQ(view->currentPage(), 1) << detached;
    EXPECT_TRUE(log.has(kit::LogLevel::Error, kFollowTag + "Could not jump the PDF to page 3")) << detached;
  }
}

// A legacy-font page reads as Unicode Hindi; English lines stay as they are.
TEST_F(PdfFollowerTest, TurnsToTheLegacyFontPageOfAUnicodeText) {
  // The second page holds text typed for the legacy font. The follower converts it while indexing,
  // so the Unicode text is found there, and the English pages must come through unchanged to be
  // found as well.
  const QByteArray pdf = followerPdf(
      {{"An English page first"}, {"Page two", "vkSj fLFkfr deZ"}, {"Plain English line stays as it is"}});
  const auto follower = indexed(write("legacy.pdf", pdf), 3);
  ASSERT_TRUE(follower->isReady());
  follower->follow(QStringLiteral("और स्थिति कर्म"));
  EXPECT_EQ(view->jumps, QList<int>{2}) << follower->pages().join(" | ").toStdString();
  follower->follow(QStringLiteral("Plain English line stays"));
  EXPECT_EQ(view->jumps, (QList<int>{2, 3}));
}

TEST_F(PdfFollowerTest, StaysNotReadyForAFileThatIsNotAPdf) {
  // Capturing starts before the indexing here, since the index line itself is under test. Its
  // duration varies, hence the pattern.
  LogCapture log(AppLogger::instance());
  const auto follower = indexed(write("notes.pdf", "this is not a PDF at all"), 3);
  EXPECT_FALSE(follower->isReady());
  EXPECT_TRUE(follower->pages().isEmpty());
  const auto lines = followerLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, kit::LogLevel::Debug);
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^\\[EbookPdfFollow\\] indexed 0 pages in \\d+ms ready=false$"))
          .match(lines[0].message)
          .hasMatch())
      << lines[0].message.toStdString();
  // A follower that is not ready ignores the text: no jump and no further log line.
  follower->follow(QStringLiteral("anything at all to look for"));
  EXPECT_TRUE(view->jumps.isEmpty());
  EXPECT_EQ(followerLines(log).size(), 1u);
}

// A file that cannot be opened is logged as an error with its path, while a readable file that is
// no PDF gives only the debug line with 0 pages. In both cases open() completes normally and the
// follower stays not ready.
TEST_F(PdfFollowerTest, LogsAFileThatCannotBeRead) {
  LogCapture log(AppLogger::instance());
  const QString missing = m_dir.filePath("absent.pdf");
  const auto follower = indexed(missing, 3);
  EXPECT_FALSE(follower->isReady());
  const auto lines = followerLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, kit::LogLevel::Error);
  EXPECT_EQ(lines[0].message,
            kFollowTag + QStringLiteral("Could not index the PDF for page-following — the lesson "
                                        "still plays, the page just will not auto-turn"));
  EXPECT_TRUE(lines[0].error.contains(missing)) << lines[0].error.toStdString();
  follower->follow(QStringLiteral("anything at all to look for"));
  EXPECT_TRUE(view->jumps.isEmpty());
}

// Without the viewer kind's text reader (the module is missing) the lesson plays without page turns.
TEST_F(PdfFollowerTest, WithoutATextReaderIndexingFailsOnceAndNothingTurns) {
  LogCapture log(AppLogger::instance());
  // Built directly, without a view: the missing reader shows as soon as open() runs, so nothing
  // has to be followed.
  PdfFollower follower(write("unread.pdf", followerPdf(tenSearchPages())), nullptr);
  lumora::test::await(follower.open());
  EXPECT_FALSE(follower.isReady());
  const auto lines = followerLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, kit::LogLevel::Error);
  EXPECT_TRUE(lines[0].error.contains("PDF reading is not available")) << lines[0].error.toStdString();
}

// The view may close while the worker still reads the PDF: its result is dropped.
TEST_F(PdfFollowerTest, DropsPagesThatArriveAfterTheFollowerIsGone) {
  LogCapture log(AppLogger::instance());
  auto follower = std::make_unique<PdfFollower>(write("closed.pdf", followerPdf(tenSearchPages())), &m_reader);
  // The task is kept so that it can still be awaited after its follower is destroyed. When the
  // worker's result arrives, the task must finish without touching the follower.
  QCoro::Task<> indexing = follower->open();
  follower.reset();
  lumora::test::await(std::move(indexing));
  // Anything still queued for the UI thread is delivered before the log is checked, so a late line
  // could not slip past. Not even the usual index line may appear.
  lumora::test::drainEvents();
  EXPECT_TRUE(followerLines(log).empty());
}

// The worker does the reading, extraction and conversion; the UI thread keeps its timer on time.
TEST_F(PdfFollowerTest, IndexesAHundredPagesOnItsWorker) {
  std::vector<QStringList> pages;
  for (int n = 1; n <= 100; ++n) {
    QStringList lines{QStringLiteral("Chapter page %1 of the book").arg(n)};
    // Each page gets 25 lines, 12 of them in the legacy font, so the worker has conversion to do
    // on every page as well as extraction.
    for (int i = 0; i < 12; ++i)
      lines << "vkSj fLFkfr deZ lw;Z dhZ fd Zd vkSj fLFkfr"
            << "The lesson goes on with plain English words";
    pages.push_back(lines);
  }
  const QString path = write("hundred.pdf", followerPdf(pages));
  auto follower = std::make_unique<PdfFollower>(path, &m_reader);
  view = std::make_unique<FakePdfPageView>(nullptr);
  view->finishLoading(100);
  follower->controller().attach(view.get());

  // How long indexing holds the UI thread is measured by bench/ebook_ai_teach (BM_IndexHundredPages).
  lumora::test::await(follower->open());

  ASSERT_TRUE(follower->isReady());
  EXPECT_EQ(follower->pages().size(), 100);
  // The page number falls within the first 24 characters of the text, so even a shortened search
  // can match page 64 alone.
  follower->follow(QStringLiteral("Chapter page 64 of the book"));
  EXPECT_EQ(view->jumps, QList<int>{64});
}

}  // namespace
