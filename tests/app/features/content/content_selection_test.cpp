/*
 * Tests how folder scans feed the chapter selection. A provider container joins the scan notifier
 * and the selection notifier; most tests publish a made-up scan state and look at what gets
 * selected, while the folder picker and demo tests run the scan itself. The settings and the
 * plugin registry outlive a container, so restart() gives new notifiers over the same saved
 * values. Order matters: the selection notifier reacts to scan changes that come after its
 * creation, so a test that expects an automatic pick reads it before it ends the scan.
 */
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/file_selector.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"

#include "support/app_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using lumora::test::await;

// The folder picker: answers with the folder a test sets (none: the teacher cancelled), or throws.
class FolderPicker : public engine::FileSelector {
 public:
  // Both no value and an empty text have to count as a cancelled dialog; the cancel test sets each
  // in turn.
  std::optional<QString> folder;
  // Makes selectDirectory() throw before it calls `done`, so the failure reaches the caller as an
  // exception and no answer ever comes.
  bool broken = false;
  QString lastTitle;

  void openFile(const engine::OpenFileOptions&, std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
  void openFiles(const engine::OpenFileOptions&, std::function<void(QStringList)> done) override { done({}); }
  void selectDirectory(const QString& title, const QString&,
                       std::function<void(std::optional<QString>)> done) override {
    // Stored before the throw, so the title is known for a failing dialog too.
    lastTitle = title;
    if (broken) throw std::runtime_error("the dialog could not be shown");
    // Answers before returning, so a test needs no dialog and no second step to let the pick go
    // on.
    done(folder);
  }
};

// Builds a chapter whose id is its three labels joined by slashes: "Class 8", "Science", "Chapter
// 1" give "Class 8/Science/Chapter 1", and the folder is "/c/" plus the same text. Nothing is
// created on disk, and the single video part is the same for all, so two chapters differ by labels
// and folder alone.
ChapterContent chapter(const QString& cls, const QString& subject, const QString& name) {
  return ChapterContent{cls, subject, name, "/c/" + cls + "/" + subject + "/" + name, {"/c/1.mp4"}};
}

class ContentSelectionTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    auto picker = std::make_unique<FolderPicker>();
    // The registry takes ownership in the next line; this raw pointer stays to script the answers
    // and is valid as long as the registry keeps the plugin.
    m_picker = picker.get();
    m_registry.registrarForPlugin("file_selector").addPlugin(std::move(picker));
    restart();
  }
  void TearDown() override {
    // The container goes first, while the registry and whatever the base fixture set up still
    // stand.
    m_container.reset();
    BoxesFixture::TearDown();
  }
  // A new run of the program over the same settings.
  void restart(bool withPicker = true) {
    // Ends the old run before the new one starts, so two sets of notifiers never work on the
    // settings at once. References got from scan() or selected() before this call dangle
    // afterwards.
    m_container.reset();
    std::vector<kit::Override> overrides;
    if (withPicker) {
      // Points at the fixture's registry, not at a copy, so the same picker serves each run and
      // `m_picker` keeps working after a restart.
      overrides.push_back(appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry)));
    }
    m_container = std::make_unique<kit::ProviderContainer>(std::move(overrides));
  }
  ContentScanNotifier& scan() { return m_container->read(contentScanProvider); }
  SelectedChapterNotifier& selected() { return m_container->read(selectedChapterProvider); }
  void finishScan(QList<ChapterContent> chapters) {
    // Publishes a finished scan without reading a disk. The tests check the selection right after
    // this call, so listeners have to react within it.
    scan().setState(ScanState{ScanStatus::done, std::move(chapters)});
  }
  // Reading the selection also creates its notifier if nothing has yet, which decides what the
  // first check of a test proves.
  QString selectedId() { return selected().state() ? selected().state()->id() : QString("<none>"); }

  engine::PluginRegistry m_registry;
  FolderPicker* m_picker = nullptr;
  std::unique_ptr<kit::ProviderContainer> m_container;
};

TEST_F(ContentSelectionTest, TheFirstScanPicksTheLessonLastTaughtOrTheFirstChapter) {
  // The order is part of the test. For class 8, science, 3 the scan is walked from the front:
  // number 1, class 7 and Maths fail, then "Class_8/SCIENCE/Ch3 Light" fits, and "Chapter 3 b"
  // comes too late. The first entry doubles as the fallback when nothing fits.
  const QList<ChapterContent> chapters = {
      chapter("Class 8", "Science", "Chapter 1"),   chapter("Class 7", "Science", "Chapter 3"),
      chapter("Class 8", "Maths", "Chapter 3"),     chapter("Class_8", "SCIENCE", "Ch3 Light"),
      chapter("Class 8", "Science", "Chapter 3 b"), chapter("Class 8", "Science", "Introduction"),
  };
  const struct {
    const char* what;
    // An invalid variant stands for a setting that does not exist. A chapterNo of "Ch 3" or 3.0
    // counts as no number and so equals a chapter name without digits, which leads to
    // "Introduction".
    QVariant lesson;
    const char* picked;
  } rows[] = {
      {"a whole number", QVariantMap{{"classLabel", "Class 8"}, {"subject", " science "}, {"chapterNo", 3}},
       "Class_8/SCIENCE/Ch3 Light"},
      {"digits as text", QVariantMap{{"classLabel", "Class_8"}, {"subject", "Science"}, {"chapterNo", "3"}},
       "Class_8/SCIENCE/Ch3 Light"},
      {"a text that is no number matches a name without digits",
       QVariantMap{{"classLabel", "8"}, {"subject", "science"}, {"chapterNo", "Ch 3"}},
       "Class 8/Science/Introduction"},
      {"a real is no whole number",
       QVariantMap{{"classLabel", "Class 8"}, {"subject", "science"}, {"chapterNo", 3.0}},
       "Class 8/Science/Introduction"},
      {"no such chapter", QVariantMap{{"classLabel", "Class 9"}, {"subject", "science"}, {"chapterNo", 3}},
       "Class 8/Science/Chapter 1"},
      {"no subject", QVariantMap{{"classLabel", "Class 8"}, {"chapterNo", 3}}, "Class 8/Science/Chapter 1"},
      {"no class number", QVariantMap{{"classLabel", "Eight"}, {"subject", "science"}, {"chapterNo", 3}},
       "Class 8/Science/Chapter 1"},
      {"not a map", QVariant("Class 8/Science/3"), "Class 8/Science/Chapter 1"},
      {"never taught", QVariant(), "Class 8/Science/Chapter 1"},
  };
  for (const auto& row : rows) {
    // Each row writes or removes the setting, so the lesson of the row before cannot leak into it.
    if (row.lesson.isValid()) {
      settings().put("unified_lesson", row.lesson);
    } else {
      settings().remove("unified_lesson");
    }
    // A chapter picked for one row would block the pick for the next, hence a new run per row.
    restart();
    selected();  // in use before the scan ends, as while the smart board is shown
    EXPECT_EQ(selectedId(), "<none>");
    finishScan(chapters);
    EXPECT_EQ(selectedId(), row.picked) << row.what;
    EXPECT_FALSE(selected().wasChosenExplicitly());
    // This scan lacks the selected chapter altogether, so a notifier that picked again would move
    // to Hindi.
    finishScan({chapter("Class 6", "Hindi", "Chapter 1")});
    EXPECT_EQ(selectedId(), row.picked) << "a chapter is selected: later scans change nothing";
  }
}

TEST_F(ContentSelectionTest, OnlyLaterScansPickAndNeverAfterAnExplicitChoice) {
  // The notifier does not exist yet here; selectedId() in the next line creates it, after the scan
  // has ended.
  finishScan({chapter("Class 8", "Science", "Chapter 1")});
  EXPECT_EQ(selectedId(), "<none>") << "the scan state at the notifier's creation is no reason to pick";
  // Same chapters, new status: a change of the scan state is enough to pick, even while the status
  // is still scanning.
  scan().setState(ScanState{ScanStatus::scanning, scan().state().chapters});
  EXPECT_EQ(selectedId(), "Class 8/Science/Chapter 1");

  restart();
  selected().select(std::nullopt);
  finishScan({chapter("Class 8", "Science", "Chapter 1")});
  EXPECT_EQ(selectedId(), "<none>") << "choosing none is a choice";

  restart();
  selected().select(chapter("Class 5", "Art", "Drawing"));
  // Clearing the selection does not clear the mark of an explicit choice, so the scan below must
  // not fill the gap.
  selected().select(std::nullopt);
  finishScan({chapter("Class 8", "Science", "Chapter 1")});
  EXPECT_EQ(selectedId(), "<none>");
  EXPECT_TRUE(selected().wasChosenExplicitly());
}

// A video added to the chosen chapter's folder and scanned shows on the board: the choice stays the same
// chapter, with the files the new scan found. Another chapter found meanwhile changes nothing.
TEST_F(ContentSelectionTest, ALaterScanOfTheChosenChapterGivesItsNewFiles) {
  ChapterContent bare = chapter("Class 8", "Science", "Chapter 3");
  bare.videoParts.clear();
  selected().select(bare);
  ChapterContent withVideo = bare;
  withVideo.videoParts = {"/c/Class 8/Science/Chapter 3/video.mp4"};
  int changes = 0;
  // Subscribed after the explicit choice, so the counter sees just what the scans publish.
  kit::subscribe(&selected(), &selected(), [&changes] { ++changes; });
  // The chosen chapter stands second, which shows that it is looked up and not taken from the
  // front.
  finishScan({chapter("Class 5", "Art", "Drawing"), withVideo});
  ASSERT_TRUE(selected().state());
  EXPECT_EQ(selected().state()->videoParts, withVideo.videoParts);
  EXPECT_TRUE(selected().wasChosenExplicitly());
  EXPECT_EQ(changes, 1);
  finishScan({withVideo, chapter("Class 5", "Art", "Drawing")});
  EXPECT_EQ(changes, 1) << "an unchanged chapter is not published again";
  finishScan({chapter("Class 5", "Art", "Drawing")});
  EXPECT_EQ(selectedId(), "Class 8/Science/Chapter 3") << "a chapter the scan no longer finds stays chosen";
}

TEST_F(ContentSelectionTest, PreviousAndNextStepThroughTheWholeScanAndStopAtItsEnds) {
  const ChapterContent first = chapter("Class 8", "Maths", "Chapter 1");
  const ChapterContent second = chapter("Class 8", "Science", "Chapter 1");
  const ChapterContent last = chapter("Class 9", "Hindi", "Chapter 1");
  selected().nextChapter();
  EXPECT_EQ(selectedId(), "<none>") << "nothing selected: no step";
  finishScan({first, second, last});
  selected().select(first);

  selected().previousChapter();
  EXPECT_EQ(selectedId(), first.id()) << "previous of the first changes nothing";
  selected().nextChapter();
  EXPECT_EQ(selectedId(), second.id()) << "across subjects";
  selected().nextChapter();
  EXPECT_EQ(selectedId(), last.id()) << "across classes";
  selected().nextChapter();
  EXPECT_EQ(selectedId(), last.id()) << "next of the last changes nothing";
  selected().previousChapter();
  EXPECT_EQ(selectedId(), second.id());

  // A chapter is found by its folder: the same id elsewhere (a library file) has no neighbours.
  ChapterContent loose = second;
  // The id still equals that of `second`, so the path is what tells. Matched by id, next would go
  // to `last` and previous back to the scanned chapter under "/c/", and the comparison below would
  // fail.
  loose.chapterPath = "/library/Chapter 1.mp4";
  selected().select(loose);
  selected().nextChapter();
  selected().previousChapter();
  EXPECT_EQ(selected().state()->chapterPath, loose.chapterPath);

  finishScan({});
  selected().select(first);
  selected().nextChapter();
  EXPECT_EQ(selectedId(), first.id()) << "an empty scan has no neighbours";
}

TEST_F(ContentSelectionTest, ClassesAreListedOnceByCharacterCodeAndFollowTheScan) {
  finishScan({chapter("Class 9", "Science", "A"), chapter("Class 2", "Maths", "A"),
              chapter("Class 10", "Maths", "A"), chapter("Class 9", "Maths", "B")});
  // Text order, not number order: "Class 10" precedes "Class 2" because '1' sorts before '2'.
  // "Class 9" occurs twice in the scan and once here.
  EXPECT_EQ(m_container->read(availableClassesProvider), QStringList({"Class 10", "Class 2", "Class 9"}));
  int changes = 0;
  QObject context;
  m_container->listen(availableClassesProvider, &context, [&] { ++changes; });
  finishScan({chapter("Class 6", "Hindi", "A")});
  // At least one notice is required; how many the provider sends for one scan is left open.
  EXPECT_GE(changes, 1);
  EXPECT_EQ(m_container->read(availableClassesProvider), QStringList({"Class 6"}));
}

TEST_F(ContentSelectionTest, APickedFolderBecomesTheRootAndIsScanned) {
  const QString folder = lumora::test::freshDir("picked");
  // The scan expects class, subject and chapter as three folder levels under the root, and the id
  // is built from those names.
  QDir().mkpath(folder + "/Class 8/Science/Ch 1");
  QFile part(folder + "/Class 8/Science/Ch 1/1.mp4");
  // An empty file will do: the chapter is found although its video holds no bytes.
  ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  part.close();
  m_picker->folder = folder;

  EXPECT_TRUE(await(scan().pickContentFolder()));
  EXPECT_EQ(m_picker->lastTitle, "Select content folder (TESSARO_CONTENT)");
  EXPECT_EQ(settings().get("content_root_override").toString(), folder);
  EXPECT_EQ(scan().state().status, ScanStatus::done);
  EXPECT_EQ(scan().state().scannedPath, folder);
  ASSERT_EQ(scan().state().chapters.size(), 1);
  EXPECT_EQ(scan().state().chapters[0].id(), "Class 8/Science/Ch 1");
}

TEST_F(ContentSelectionTest, ACancelledPickerLeavesEverythingAndAFailingOneSaysSo) {
  settings().put("content_root_override", "/somewhere/picked/before");
  // Fills all four fields, so a cancel that reset any of them would show.
  const ScanState before{ScanStatus::error,
                         {chapter("Class 8", "Science", "Ch 1")},
                         QString("Scan failed: earlier"),
                         QString("/before")};
  scan().setState(before);
  for (const std::optional<QString>& cancel : {std::optional<QString>(), std::optional<QString>("")}) {
    m_picker->folder = cancel;
    EXPECT_FALSE(await(scan().pickContentFolder()));
    EXPECT_EQ(scan().state(), before);
    EXPECT_EQ(scan().state().scannedPath, QString("/before"));
    EXPECT_EQ(settings().get("content_root_override").toString(), "/somewhere/picked/before");
  }

  m_picker->broken = true;
  // The exception must not escape: it becomes a false result and an error state, whose message is
  // a fixed start plus the exception's text. Chapters and path of the earlier scan stay usable.
  EXPECT_FALSE(await(scan().pickContentFolder()));
  EXPECT_EQ(scan().state().status, ScanStatus::error);
  EXPECT_EQ(scan().state().errorMessage,
            QString("Could not open that folder: the dialog could not be shown"));
  EXPECT_EQ(scan().state().chapters, before.chapters);
  EXPECT_EQ(scan().state().scannedPath, QString("/before"));

  // A host that registered no picker.
  restart(/*withPicker=*/false);
  // The restart gave a new scan notifier, so the error seen below comes from this call and not
  // from the state set above.
  EXPECT_FALSE(await(scan().pickContentFolder()));
  EXPECT_EQ(scan().state().status, ScanStatus::error);
  EXPECT_TRUE(scan().state().errorMessage.value_or("").startsWith("Could not open that folder: "));
}

TEST_F(ContentSelectionTest, OnAMachineWithoutContentTheDemoChapterIsScannedAndPicked) {
  // Removed first so that the scan meets no content, and again at the end so that nothing left
  // there reaches another test.
  QDir(QDir::homePath() + "/Documents/TESSARO_CONTENT").removeRecursively();
  // Creates the selection notifier before the scan; created afterwards, it would pick nothing.
  selected();
  await(scan().scanContent());
  EXPECT_EQ(scan().state().status, ScanStatus::done);
  EXPECT_EQ(selectedId(), "Class 8/Science/Chapter3_Force_and_Pressure");
  EXPECT_EQ(settings().get("last_scan_count").toInt(), 1);
  EXPECT_EQ(settings().get("chapter_storage_policy").toString(), "local_only_never_firebase");
  QDir(QDir::homePath() + "/Documents/TESSARO_CONTENT").removeRecursively();
}

}  // namespace
