/*
 * Checks how links to online classes are kept in the settings box and mirrored to a JSON file in a
 * content root. Setting or deleting a link changes the box at once and starts an export of the
 * whole set, which finishes later, so the tests poll the file or await an export of their own. An
 * import runs the other way, adds what the box lacks, and is tried once per process until the
 * marker is reset. The last test turns stored links into chapters.
 */
#include "features/online_class/data/online_chapters_from_links.h"
#include "features/online_class/data/online_class_link_service.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/task_scope.h"
#include "support/app_fixture.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

// A file that cannot be opened reads as empty, so a polling test simply keeps waiting for its
// text.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. The file is closed when `f` goes out of scope, so
// the bytes are on disk before the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

class OnlineClassLinkServiceTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    // The marker outlives a service object, so without the reset an import in one test would
    // switch off the imports of the next.
    OnlineClassLinkService::resetImportMarkerForTests();
    m_first = lumora::test::freshDir("links-root-a");
    m_second = lumora::test::freshDir("links-root-b");
  }
  void TearDown() override {
    // Exports still on their way write before the box closes.
    lumora::test::spinUntil([] { return kit::TaskScope::runningInAnyScope() == 0; }, 10000);
    BoxesFixture::TearDown();
  }

  // The roots are captured by value, so the callback stays valid after this call returns.
  OnlineClassLinkService service(QStringList roots) {
    return OnlineClassLinkService([roots] { return roots; });
  }
  QString fileIn(const QString& root) const { return QDir(root).filePath("online_class_links.json"); }

  QString m_first;
  QString m_second;
};

// The box key is "onlineLink::", the chapter id, "::p" and the part; the file uses the same key
// without the prefix. A blank link removes the entry, and removing the last one leaves "{}" in the
// file.
TEST_F(OnlineClassLinkServiceTest, SetLinkStoresTheTrimmedLinkAndMirrorsTheWholeSetToTheFile) {
  OnlineClassLinkService links = service({m_first});
  links.setLink("Class 6/Science/Chapter 3", 2, "  abc  ");
  EXPECT_EQ(settings().get("onlineLink::Class 6/Science/Chapter 3::p2"), QVariant("abc"));
  EXPECT_EQ(links.getLink("Class 6/Science/Chapter 3", 2), "abc");
  ASSERT_TRUE(lumora::test::spinUntil([&] { return QFileInfo::exists(fileIn(m_first)); }));
  EXPECT_EQ(readFile(fileIn(m_first)), R"({"Class 6/Science/Chapter 3::p2":"abc"})");

  links.setLink("Class 6/Science/Chapter 10", 1, "https://youtu.be/x");
  links.setLink("Class 6/Science/Chapter 3", 2, "   ");
  EXPECT_FALSE(settings().contains("onlineLink::Class 6/Science/Chapter 3::p2"));
  ASSERT_TRUE(lumora::test::spinUntil([&] {
    return readFile(fileIn(m_first)) == R"({"Class 6/Science/Chapter 10::p1":"https://youtu.be/x"})";
  })) << readFile(fileIn(m_first)).toStdString();

  links.delete_("Class 6/Science/Chapter 10", 1);
  EXPECT_TRUE(links.all().isEmpty());
  ASSERT_TRUE(lumora::test::spinUntil([&] { return readFile(fileIn(m_first)) == "{}"; }));
}

// Thirteen changes start exports in quick succession, and the file must end with the set after the
// last of them.
TEST_F(OnlineClassLinkServiceTest, ExportsInARowLeaveTheSetOfTheLastChange) {
  OnlineClassLinkService links = service({m_first});
  for (int part = 1; part <= 12; ++part)
    links.setLink("Class 7/Maths/Chapter 1", part, QString("v%1").arg(part));
  links.setLink("Class 7/Maths/Chapter 1", 5, "");
  await(links.exportToFolder());  // its turn comes after every export started before it
  const QByteArray file = readFile(fileIn(m_first));
  EXPECT_TRUE(file.contains(R"("Class 7/Maths/Chapter 1::p12":"v12")")) << file.toStdString();
  EXPECT_FALSE(file.contains("::p5\"")) << file.toStdString();
  // Plain text order would put p10 right after p1; p2 there shows that parts are sorted as
  // numbers.
  EXPECT_TRUE(file.startsWith(R"({"Class 7/Maths/Chapter 1::p1":"v1","Class 7/Maths/Chapter 1::p2":"v2",)"))
      << "parts in number order";
}

// Chapter ids sort as text, so "Chapter 10" comes before "Chapter 2". "A::pX/B::p2" splits at its
// last marker into "A::pX/B" and part 2, and a part that is no number, as in "::pX", counts as 1.
// Keys without a marker, empty links and keys with another prefix are left out.
TEST_F(OnlineClassLinkServiceTest, ListsByChapterIdTextThenPartAndSplitsAtTheLastPartMarker) {
  settings().putAll({{"onlineLink::Class 6/Maths/Chapter 2::p1", "two"},
                     {"onlineLink::Class 6/Maths/Chapter 10::p1", "ten"},
                     {"onlineLink::A::pX/B::p2", "marker inside"},
                     {"onlineLink::Class 6/Maths/Chapter 2::pX", "not a number"},
                     {"onlineLink::no marker", "skipped"},
                     {"onlineLink::Empty::p1", ""},
                     {"yt_pos_A_p0", 4}});
  QStringList listed;
  for (const OnlineClassLink& l : OnlineClassLinkService().all())
    listed << l.chapterId + "|" + QString::number(l.part) + "|" + l.url;
  EXPECT_EQ(listed, QStringList({"A::pX/B|2|marker inside", "Class 6/Maths/Chapter 10|1|ten",
                                 "Class 6/Maths/Chapter 2|1|two", "Class 6/Maths/Chapter 2|1|not a number"}));
}

// Gaps close up in the list: part 3 lands at index 1, so an index says nothing about the part.
// Blank text, the number 42 and part 31 are skipped.
TEST_F(OnlineClassLinkServiceTest, LinksOfAChapterAreItsNonBlankTextPartsOneToThirty) {
  settings().putAll({{"onlineLink::Ch::p1", " first "},
                     {"onlineLink::Ch::p3", "third"},
                     {"onlineLink::Ch::p4", "   "},
                     {"onlineLink::Ch::p5", 42},
                     {"onlineLink::Ch::p30", "thirtieth"},
                     {"onlineLink::Ch::p31", "beyond"}});
  OnlineClassLinkService links;
  EXPECT_EQ(links.linksForChapter("Ch"), QStringList({"first", "third", "thirtieth"}));
  EXPECT_EQ(links.getLink("Ch", 4), std::nullopt);
  EXPECT_EQ(links.getLink("Ch", 5), std::nullopt);
  EXPECT_EQ(links.getLink("Ch", 2), std::nullopt);
}

// The box wins over the file: "Kept" keeps its stored link, and only missing, non-blank text is
// added, trimmed.
TEST_F(OnlineClassLinkServiceTest, ImportAddsMissingTextLinksTrimmedAndKeepsWhatIsStored) {
  settings().put("onlineLink::Kept::p1", "stored link");
  writeFile(fileIn(m_first), R"({"New::p1":"  https://youtu.be/abc  ","Kept::p1":"file link",)"
                             R"("Number::p1":7,"Empty::p1":"","Blank::p1":"   ","List::p1":["x"]})");
  OnlineClassLinkService links = service({m_first});
  await(links.importFromFolderIfNeeded());
  EXPECT_EQ(settings().get("onlineLink::New::p1"), QVariant("https://youtu.be/abc"));
  EXPECT_EQ(settings().get("onlineLink::Kept::p1"), QVariant("stored link"));
  for (const char* key :
       {"onlineLink::Number::p1", "onlineLink::Empty::p1", "onlineLink::Blank::p1", "onlineLink::List::p1"})
    EXPECT_FALSE(settings().contains(key)) << key;

  // Once per run: a changed file is not read again.
  settings().remove("onlineLink::New::p1");
  await(links.importFromFolderIfNeeded());
  // A second service object is held back too, since the marker is shared between them.
  await(service({m_first}).importFromFolderIfNeeded());
  EXPECT_FALSE(settings().contains("onlineLink::New::p1"));
}

// The marker is set even when the import fails, so the repaired file is not read until the next
// run or a reset.
TEST_F(OnlineClassLinkServiceTest, AFailedImportIsNotTriedAgainInTheSameRun) {
  writeFile(fileIn(m_first), "{not json");
  lumora::test::LogCapture log(AppLogger::instance());
  await(service({m_first}).importFromFolderIfNeeded());
  EXPECT_TRUE(log.contains("Failed to import online class links from folder"));
  writeFile(fileIn(m_first), R"({"Later::p1":"x"})");
  await(service({m_first}).importFromFolderIfNeeded());
  EXPECT_FALSE(settings().contains("onlineLink::Later::p1"));
}

// Text that cannot be parsed is logged; valid JSON that is not an object is ignored without a log
// entry. In neither case may the stored link change.
TEST_F(OnlineClassLinkServiceTest, BadLinkFilesImportNothingAndLoseNoStoredLink) {
  const struct {
    const char* name;
    QByteArray file;
    bool logged;
  } cases[] = {
      {"not JSON", "{\"A::p1\": \"x\"", true},
      {"an array", R"([{"A::p1":"x"}])", false},
      {"a text", R"("A::p1")", false},
      {"not UTF-8", "{\"A::p1\":\"\xff\xfe\"}", true},
  };
  for (const auto& c : cases) {
    // Without this only the first case would be imported, and the others would pass without their
    // file being read.
    OnlineClassLinkService::resetImportMarkerForTests();
    settings().clear();
    settings().put("onlineLink::Stored::p1", "kept");
    writeFile(fileIn(m_first), c.file);
    lumora::test::LogCapture log(AppLogger::instance());
    await(service({m_first}).importFromFolderIfNeeded());
    EXPECT_EQ(settings().keys(), QStringList({"onlineLink::Stored::p1"})) << c.name;
    EXPECT_EQ(log.contains("Failed to import online class links from folder"), c.logged) << c.name;
  }
}

// The file is looked up again at each use, so one service can move from the second root to the
// first when the file disappears.
TEST_F(OnlineClassLinkServiceTest, TheLinkFileIsTheFirstRootsThatHoldsOneElseTheFirstRoot) {
  writeFile(fileIn(m_second), R"({"From second::p1":"link"})");
  OnlineClassLinkService links = service({m_first, m_second});
  EXPECT_EQ(links.linksFile(), fileIn(m_second));
  // An export writes the stored set over the file, so "From second" survives the later export only
  // because it was imported first.
  await(links.importFromFolderIfNeeded());
  EXPECT_EQ(links.getLink("From second", 1), "link");
  links.setLink("Added", 1, "new");
  await(links.exportToFolder());
  EXPECT_EQ(readFile(fileIn(m_second)), R"({"Added::p1":"new","From second::p1":"link"})");
  EXPECT_FALSE(QFileInfo::exists(fileIn(m_first)));

  // Neither holds one: the first root gets it.
  QFile::remove(fileIn(m_second));
  await(links.exportToFolder());
  EXPECT_TRUE(QFileInfo::exists(fileIn(m_first)));
  EXPECT_FALSE(QFileInfo::exists(fileIn(m_second)));

  EXPECT_EQ(service({}).linksFile(), std::nullopt) << "no content root, no link file";
}

// With the box closed an export must leave the file alone; taking the missing box for an empty set
// would overwrite the links with "{}".
TEST_F(OnlineClassLinkServiceTest, WithoutTheBoxNothingIsWrittenAndTheFileKeepsItsLinks) {
  writeFile(fileIn(m_first), R"({"Mirror::p1":"kept"})");
  kit::BoxStore::instance().closeAll();
  OnlineClassLinkService links = service({m_first});
  links.setLink("Any", 1, "x");
  EXPECT_TRUE(links.all().isEmpty());
  EXPECT_EQ(links.getLink("Mirror", 1), std::nullopt);
  await(links.exportToFolder());
  EXPECT_EQ(readFile(fileIn(m_first)), R"({"Mirror::p1":"kept"})");
}

// The box is changed apart from the file, so a failed export costs the mirror but not the link.
TEST_F(OnlineClassLinkServiceTest, AnExportThatCannotWriteIsLoggedAndTheLinksStay) {
  // A folder where the file should be: the write fails.
  QDir().mkpath(fileIn(m_first));
  lumora::test::LogCapture log(AppLogger::instance());
  OnlineClassLinkService links = service({m_first});
  links.setLink("Ch", 1, "x");
  await(links.exportToFolder());
  EXPECT_TRUE(log.contains("Failed to export online class links to folder"));
  EXPECT_EQ(links.getLink("Ch", 1), "x");
}

// An id splits at its first two slashes, so "Class 6/Hindi/Unit 1/Poem" gives the chapter "Unit
// 1/Poem", and "bad/id" with two pieces is dropped. Numbers inside names count as numbers: Class
// 6, 8, 10 and Ch 2 before Ch 10, unlike the text order of all().
TEST_F(OnlineClassLinkServiceTest, LinkOnlyChaptersComeOncePerIdOfThreePiecesInNumberOrder) {
  // Two parts of one chapter, which must come out as a single entry.
  settings().putAll({{"onlineLink::Class_8/Science/Ch 2::p1", "a"},
                     {"onlineLink::Class_8/Science/Ch 2::p2", "b"},
                     {"onlineLink::Class_8/Science/Ch 10::p1", "c"},
                     {"onlineLink::Class_10/Maths/1::p1", "d"},
                     {"onlineLink::bad/id::p1", "e"},
                     {"onlineLink::Class 6/Hindi/Unit 1/Poem::p1", "f"}});
  QStringList names;
  for (const ChapterContent& c : onlineChaptersFromLinks(OnlineClassLinkService())) {
    names << c.className + " > " + c.subject + " > " + c.chapterName;
    EXPECT_TRUE(c.chapterPath.isEmpty());
  }
  EXPECT_EQ(names, QStringList({"Class 6 > Hindi > Unit 1/Poem", "Class_8 > Science > Ch 2",
                                "Class_8 > Science > Ch 10", "Class_10 > Maths > 1"}));
}

}  // namespace
