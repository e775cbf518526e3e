// The file library: items from paths and from the scan, search, favourites and recent files kept in the
// "settings" box, folders and files added through the pickers, and what opening an item selects.
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/content_library/presentation/providers/content_library_notifier.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/smart_board/session/video_position_providers.h"
#include "kit/box_store.h"
#include "support/content_pages_device.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks how the content library turns paths, scanned chapters and picked files into items, and
// what opening an item does to the rest of the app. The first tests work on plain values; the
// others go through a simulated device whose scan and pickers the test fills in. The scan has to
// be set before the first library() call of a test, because the items are taken from it once. From
// there an opened item passes on to the selected chapter, the learning flow and the start position
// of the video. library() looks the notifier up on each call, so it can be used again after
// restart().
class LibraryFixture : public lumora::test::ContentPagesDevice {
 protected:
  ContentLibraryNotifier& library() { return read(contentLibraryProvider); }
};


// The type follows from the last extension of the file name with its case ignored, while the name
// keeps the case it has on disk.
TEST(ContentLibraryItemTest, TypeAndNameComeFromThePath) {
  struct Case {
    QString path;
    QString name;
    LibraryItemType type;
    QString label;
  };
  // For "notes.final.PDF" only "PDF" counts, not "final". An extension the library doesn't know,
  // such as webm, falls back to other and the label "File".
  const QList<Case> cases{
      {"/usb/Photos/photo.JPG", "photo.JPG", LibraryItemType::image, "Image"},
      {"/usb/notes.final.PDF", "notes.final.PDF", LibraryItemType::pdf, "PDF"},
      {"/usb/README", "README", LibraryItemType::other, "File"},
      {"/usb/v2.0/README", "README", LibraryItemType::other, "File"},  // the dot of a folder is no extension
      {"/usb/clip.MOV", "clip.MOV", LibraryItemType::video, "Video"},
      {"/usb/clip.webm", "clip.webm", LibraryItemType::other, "File"},
      {"/usb/song.wav", "song.wav", LibraryItemType::audio, "Audio"},
      {"/usb/slides.pptx", "slides.pptx", LibraryItemType::document, "Document"},
      {"/usb/Light.CHAPTERPKG", "Light.CHAPTERPKG", LibraryItemType::other, "File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const LibraryItem item = libraryItemFromPath(c.path);
    EXPECT_EQ(item.path, c.path);
    EXPECT_EQ(item.name, c.name);
    EXPECT_EQ(item.type, c.type);
    EXPECT_EQ(libraryTypeLabel(item.type), c.label);
  }
  // A chapter package has no type of its own: it is listed as other and told apart by its last
  // extension alone, so a name that merely contains ".chapterpkg" before ".pdf" is not one.
  EXPECT_TRUE(libraryItemFromPath("/usb/Light.CHAPTERPKG").isChapterPackage());
  EXPECT_FALSE(libraryItemFromPath("/usb/Light.chapterpkg.pdf").isChapterPackage());
}

// A query matches when it is part of the name or of the type label, whatever the case.
TEST(ContentLibraryItemTest, SearchMatchesNamesAndTypeLabels) {
  LibraryState state;
  state.items = {{"/a/1.mp4", "Chapter 1 — video.mp4", LibraryItemType::video},
                 {"/a/clip.avi", "clip.avi", LibraryItemType::video},
                 {"/a/notes.pdf", "Chapter 1 — notes.pdf", LibraryItemType::pdf},
                 {"/a/David.png", "David.png", LibraryItemType::image},
                 {"/a/README", "README", LibraryItemType::other}};
  // The lambda holds the state by reference, so each call replaces the query of the call before
  // and leaves the items alone.
  auto names = [&](const QString& query) {
    state.searchQuery = query;
    QStringList shown;
    for (const LibraryItem& item : state.filteredItems()) shown << item.name;
    return shown;
  };
  EXPECT_EQ(names(""), QStringList({"Chapter 1 — video.mp4", "clip.avi", "Chapter 1 — notes.pdf", "David.png", "README"}));
  // "clip.avi" matches through its label "Video", and "David.png" through the letters inside its
  // name.
  EXPECT_EQ(names("vid"), QStringList({"Chapter 1 — video.mp4", "clip.avi", "David.png"}));
  EXPECT_EQ(names("PDF"), QStringList({"Chapter 1 — notes.pdf"}));
  // No name here contains "file"; README is found through the label "File".
  EXPECT_EQ(names("file"), QStringList({"README"}));
  EXPECT_EQ(names(" clip"), QStringList());  // not trimmed
}

// A chapter gives at most one video and one PDF item. The shown name is built from the chapter
// name, with "_" turned into a blank, and a fixed ending: a.mkv is still listed as "Chapter 1 —
// video.mp4". The second part, b.mkv, gets no item.
TEST_F(LibraryFixture, ScannedChaptersGiveTheirFirstVideoAndTheirPdf) {
  ChapterContent twoParts{"Class 8", "Science", "Chapter_1", "/c/Chapter_1", {"/c/Chapter_1/a.mkv", "/c/Chapter_1/b.mkv"}};
  twoParts.pdf = "/c/Chapter_1/notes.pdf";
  ChapterContent pdfOnly{"Class 8", "Science", "Light", "/c/Light.pdf", {}};
  pdfOnly.pdf = "/c/Light.pdf";
  setScanned({twoParts, pdfOnly});
  const QList<LibraryItem> expected{
      {"/c/Chapter_1/a.mkv", "Chapter 1 — video.mp4", LibraryItemType::video},
      {"/c/Chapter_1/notes.pdf", "Chapter 1 — notes.pdf", LibraryItemType::pdf},
      {"/c/Light.pdf", "Light — notes.pdf", LibraryItemType::pdf},
  };
  EXPECT_EQ(library().state().items, expected);
  // Read once: a later scan leaves the library as it was.
  setScanned({});
  EXPECT_EQ(library().state().items, expected);
}

TEST_F(LibraryFixture, RecentFilesKeepTwentyNewestFirstAcrossRuns) {
  // One more than the limit: "/f/1.mp4" was added first, so it is the one that drops out and 21
  // down to 2 remain.
  for (int i = 1; i <= 21; ++i) library().addRecent(QStringLiteral("/f/%1.mp4").arg(i));
  QStringList expected;
  for (int i = 21; i >= 2; --i) expected << QStringLiteral("/f/%1.mp4").arg(i);
  EXPECT_EQ(library().state().recentPaths, expected);
  // Adding a path that is already in the list moves it to the front instead of listing it twice,
  // so the count stays at twenty.
  library().addRecent("/f/10.mp4");
  expected.removeAll("/f/10.mp4");
  expected.prepend("/f/10.mp4");
  EXPECT_EQ(library().state().recentPaths, expected);
  // The stored list is compared before the restart, which shows that the change was written at
  // once and not on closing.
  EXPECT_EQ(kit::BoxStore::instance().box("settings").get("library_recent").toStringList(), expected);

  // "/f/2.mp4" is toggled on and off again. The other two stay in the order in which they were
  // added, unlike the recent files, which put the newest first.
  library().toggleFavorite({"/f/2.mp4", "2.mp4", LibraryItemType::video});
  library().toggleFavorite({"/f/1.pdf", "1.pdf", LibraryItemType::pdf});
  library().toggleFavorite({"/f/3.mp4", "3.mp4", LibraryItemType::video});
  library().toggleFavorite({"/f/2.mp4", "2.mp4", LibraryItemType::video});
  EXPECT_EQ(library().state().favorites, QStringList({"/f/1.pdf", "/f/3.mp4"}));

  // After this the lists can only come from the store, so equal values show that both were saved
  // and read back in order.
  restart();
  EXPECT_EQ(library().state().recentPaths, expected);
  EXPECT_EQ(library().state().favorites, QStringList({"/f/1.pdf", "/f/3.mp4"}));
}

TEST_F(LibraryFixture, OpeningAFileSelectsItAsAChapterOfItsOwn) {
  const QString folder = lumora::test::freshDir("content/Class 8/Science/Chapter_1");
  // Only the first part is written to disk, and it is the one the item points to; opening depends
  // on the file being there.
  const QString video = writeFile(folder + "/part 1.mkv");
  ChapterContent scanned{"Class 8", "Science", "Chapter_1", folder, {video, folder + "/part 2.mkv"}};
  setScanned({scanned});
  // The quiz phase and the position 42 are leftovers of an earlier lesson. Opening the file must
  // replace both, or the new video would start in the wrong phase or at the wrong place.
  read(learningFlowProvider).skipToQuiz(scanned);
  read(videoInitialPositionProvider).setState(42);

  const LibraryItem item = library().state().items.first();
  ASSERT_EQ(item.name, "Chapter 1 — video.mp4");
  EXPECT_TRUE(library().openOnSmartBoard(item));
  const std::optional<ChapterContent>& chosen = read(selectedChapterProvider).state();
  ASSERT_TRUE(chosen);
  // The chapter name is the item's shown name without its last extension, not the name on disk,
  // which would have given "part 1".
  EXPECT_EQ(chosen->id(), "Manual/Library/Chapter 1 — video");
  EXPECT_EQ(chosen->chapterPath, folder);
  // The chapter is built from the item alone: the second part of the scanned chapter is not
  // carried over, though both share the folder.
  EXPECT_EQ(chosen->videoParts, QStringList{video});
  EXPECT_EQ(chosen->pdf, std::nullopt);
  EXPECT_EQ(read(learningFlowProvider).state().phase, LearningPhase::videoPlaying);
  EXPECT_EQ(read(videoInitialPositionProvider).state(), 0);
  EXPECT_EQ(library().state().recentPaths, QStringList{video});
}

TEST_F(LibraryFixture, OtherKindsAndOddNamesBecomeChaptersWithoutFiles) {
  struct Case {
    LibraryItem item;
    QString chapterName;
    bool video;
    bool pdf;
  };
  // Just the last extension is cut, so "notes.final.PDF" becomes "notes.final". In "odd." nothing
  // follows the dot, so the name stays whole. Audio and other files still give a chapter, but with
  // neither video nor PDF.
  const QList<Case> cases{
      {{"/u/notes.final.PDF", "notes.final.PDF", LibraryItemType::pdf}, "notes.final", false, true},
      {{"/u/song.mp3", "song.mp3", LibraryItemType::audio}, "song", false, false},
      {{"/u/README", "README", LibraryItemType::other}, "README", false, false},
      {{"/u/odd.", "odd.", LibraryItemType::other}, "odd.", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.path.toStdString());
    const ChapterContent chapter = ContentLibraryNotifier::chapterFor(c.item);
    EXPECT_EQ(chapter.className, "Manual");
    EXPECT_EQ(chapter.subject, "Library");
    EXPECT_EQ(chapter.chapterName, c.chapterName);
    EXPECT_EQ(chapter.chapterPath, "/u");
    EXPECT_EQ(chapter.hasVideo(), c.video);
    EXPECT_EQ(chapter.pdf.has_value(), c.pdf);
  }
}

// The path enters the recent files even though opening fails. The position stays at 42, which
// shows that nothing is reset unless the file can be opened.
TEST_F(LibraryFixture, AVanishedFileIsRecordedButSelectsNothing) {
  const LibraryItem gone{"/nowhere/Chapter 1.mp4", "Chapter 1.mp4", LibraryItemType::video};
  read(videoInitialPositionProvider).setState(42);
  EXPECT_FALSE(library().openOnSmartBoard(gone));
  EXPECT_EQ(read(selectedChapterProvider).state(), std::nullopt);
  EXPECT_EQ(read(videoInitialPositionProvider).state(), 42);
  EXPECT_EQ(library().state().recentPaths, QStringList{gone.path});
}

TEST_F(LibraryFixture, APickedFolderIsListedWholeWithoutFollowingLinks) {
  const QString outside = lumora::test::freshDir("outside");
  writeFile(outside + "/secret.mp4");
  const QString usb = lumora::test::freshDir("usb");
  writeFile(usb + "/b.pdf");
  writeFile(usb + "/Deep/Deeper/a.mp4");
  writeFile(usb + "/Deep/photo.JPG");
  // One link leads to a folder and one to a file, both outside the picked folder. Neither may
  // bring in secret.mp4, under its own name or under the link's.
  ASSERT_TRUE(QFile::link(outside, usb + "/linked"));
  ASSERT_TRUE(QFile::link(outside + "/secret.mp4", usb + "/secret-link.mp4"));
  // The count is taken before the pick, so the checks hold whatever the library listed at the
  // start.
  const int before = static_cast<int>(library().state().items.size());

  files->folder = usb;
  lumora::test::await(library().pickFolder());
  QStringList paths;
  for (const LibraryItem& item : library().state().items) paths << item.path;
  // New items go in front of the old ones, so the added ones are the first size minus before
  // entries.
  const QStringList added = paths.mid(0, paths.size() - before);
  // The order fits paths sorted without regard to case: "b.pdf" comes before "Deep", which plain
  // character order would put first.
  EXPECT_EQ(added, QStringList({usb + "/b.pdf", usb + "/Deep/Deeper/a.mp4", usb + "/Deep/photo.JPG"}));
  EXPECT_FALSE(library().state().isLoading);

  // The same folder again lists its files again; a cancelled pick and a folder that is gone add nothing.
  lumora::test::await(library().pickFolder());
  // Three files listed twice make six; paths already in the library are not filtered out.
  EXPECT_EQ(library().state().items.size(), before + 6);
  // An empty optional is a cancelled pick, the other a path that doesn't exist. Both must also end
  // the loading state, or the page would go on waiting.
  for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>("/gone/folder")}) {
    files->folder = none;
    lumora::test::await(library().pickFolder());
    EXPECT_EQ(library().state().items.size(), before + 6);
    EXPECT_FALSE(library().state().isLoading);
  }
}

TEST_F(LibraryFixture, PickedFilesGoInFrontInThePickersOrder) {
  setScanned({ChapterContent{"Class 8", "Science", "Light", "/c/Light", {"/c/Light/1.mp4"}}});
  // The empty path is dropped and the other three keep the picker's order, ahead of the scanned
  // item.
  files->files = {"/usb/b.mp3", "", "/usb/Light.chapterpkg", "/usb/a.docx"};
  lumora::test::await(library().pickFiles());
  QStringList names;
  for (const LibraryItem& item : library().state().items) names << item.name;
  EXPECT_EQ(names, QStringList({"b.mp3", "Light.chapterpkg", "a.docx", "Light — video.mp4"}));
  EXPECT_FALSE(library().state().isLoading);
  ASSERT_EQ(files->lastOptions.filters.size(), 1);
  // The lists are compared in order, so adding or moving an extension in the picker's filter needs
  // the same change here. chapterpkg is offered although such a file has the type other.
  EXPECT_EQ(files->lastOptions.filters.first().extensions,
            QStringList({"mp4", "mkv", "avi", "mov", "pdf", "ppt", "pptx", "doc", "docx", "jpg", "jpeg", "png", "mp3",
                         "wav", "chapterpkg"}));
}

}  // namespace
