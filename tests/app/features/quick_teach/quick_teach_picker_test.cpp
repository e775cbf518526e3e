/*
 * Checks the rules that turn a flat list of chapters into what the quick-teach screen offers:
 * labels, order, valid choices, the source and which chapters can be played. These picker
 * functions take plain values and need no widgets; only the playable check looks at the disk. The
 * later tests cover online chapters, which are rebuilt from the keys of saved links and so need
 * the settings box. Both halves sort by the first number in a name and put names without one last.
 */
#include "features/quick_teach/domain/quick_teach_picker.h"
#include "features/online_class/data/online_chapters_from_links.h"
#include "features/online_class/data/online_class_link_service.h"

#include "support/app_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using quick_teach::SourceMode;

// Has one video by default, which makes the chapter playable; pass an empty list for a chapter
// without any.
ChapterContent chapter(const QString& cls, const QString& subject, const QString& name,
                       QStringList videos = {"v.mp4"}) {
  return ChapterContent{cls, subject, name, "/c/" + name, std::move(videos)};
}

TEST(QuickTeachPicker, ChapterCardsShowTheNumberAsBadgeAndTheRestAsTitle) {
  // The badge is the first run of digits without leading zeros, or a dot sign if there is none.
  // The title loses a leading "Chapter", the number and the dots, spaces or underscores after it,
  // but a hyphen stays. In "12.3 Waves" the number ends at the dot, so the badge is 12 and "3
  // Waves" is left.
  const struct {
    const char* name;
    const char* badge;
    const char* title;
  } cases[] = {
      {"Chapter_3_Light", "3", "Light"},
      {"5. Motion", "5", "Motion"},
      {"Revision", "·", "Revision"},
      // Only a capital "Chapter" is cut.
      {"chapter_3_Light", "3", "chapter_3_Light"},
      {"Chapter 12 - Sound", "12", "- Sound"},
      {"Chapter3_Force_and_Pressure", "3", "Force_and_Pressure"},
      // Nothing left: the whole name.
      {"Chapter 4", "4", "Chapter 4"},
      {"07", "7", "07"},
      {"Chapter 2 Part 10", "2", "Part 10"},
      {"12.3 Waves", "12", "3 Waves"},
  };
  for (const auto& c : cases) {
    // The dot sign is not ASCII, so the table is read as UTF-8.
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(quick_teach::chapterBadge(name), QString::fromUtf8(c.badge)) << c.name;
    EXPECT_EQ(quick_teach::chapterTitle(name), QString::fromUtf8(c.title)) << c.name;
  }
}

TEST(QuickTeachPicker, ClassesGoByTheirNumberWithNamesWithoutOneLast) {
  const QList<ChapterContent> chapters = {
      chapter("Class_10", "Science", "Ch 1"), chapter("Nursery", "Rhymes", "1"),
      chapter("Class_8", "Science", "Ch 1"), chapter("Class_10", "Maths", "Ch 1")};
  const auto p = quick_teach::pick(chapters, std::nullopt, std::nullopt);
  // Class_10 comes twice in the input and once here. Sorted as text it would stand before Class_8.
  EXPECT_EQ(p.classes, QStringList({"Class_8", "Class_10", "Nursery"}));
  QStringList labels;
  // The list keeps the names as the source has them; the underscore is replaced only in the label.
  for (const QString& c : p.classes) labels << quick_teach::classLabel(c);
  EXPECT_EQ(labels, QStringList({"Class 8", "Class 10", "Nursery"}));
  EXPECT_FALSE(p.selectedClass);
  EXPECT_TRUE(p.subjects.isEmpty());
}

TEST(QuickTeachPicker, SubjectsInCharacterOrderAndChaptersByNumber) {
  const QList<ChapterContent> chapters = {chapter("Class 8", "maths", "Ch 1"),
                                          chapter("Class 8", "Science", "Chapter 10 Sound"),
                                          chapter("Class 8", "English", "Poem"),
                                          chapter("Class 8", "Science", "Chapter 2 Force"),
                                          chapter("Class 9", "Hindi", "Ch 1"),
                                          chapter("Class 8", "Science", "Revision"),
                                          chapter("Class 8", "Science", "Chapter 1 Crop")};
  const auto p = quick_teach::pick(chapters, QString("Class 8"), QString("Science"));
  // Capitals come before small letters in character order, so "maths" follows "Science". Hindi is
  // missing because it belongs to Class 9.
  EXPECT_EQ(p.subjects, QStringList({"English", "Science", "maths"}));
  ASSERT_EQ(p.selectedSubject, QString("Science"));
  QStringList names;
  for (const auto& c : p.chapters) names << c.chapterName;
  // The numbers sort as 1, 2, 10, where text order would put 10 before 2. "Revision" has no number
  // and goes last.
  EXPECT_EQ(names, QStringList({"Chapter 1 Crop", "Chapter 2 Force", "Chapter 10 Sound", "Revision"}));
}

TEST(QuickTeachPicker, ChoicesTheSourceDoesNotHaveCountAsNone) {
  const QList<ChapterContent> chapters = {chapter("Class 8", "Science", "Ch 1")};
  // Science does exist, but only under Class 8, so without a valid class no subjects are offered.
  const auto otherClass = quick_teach::pick(chapters, QString("Class 6"), QString("Science"));
  EXPECT_FALSE(otherClass.selectedClass);
  EXPECT_TRUE(otherClass.subjects.isEmpty());

  // A missing subject does not undo the class: the class stays chosen and only the chapters are
  // empty.
  const auto otherSubject = quick_teach::pick(chapters, QString("Class 8"), QString("Maths"));
  EXPECT_EQ(otherSubject.selectedClass, QString("Class 8"));
  EXPECT_FALSE(otherSubject.selectedSubject);
  EXPECT_TRUE(otherSubject.chapters.isEmpty());
}

TEST(QuickTeachPicker, SourceAndToggleFollowWhatExists) {
  // The wanted mode decides when both sources exist. With links alone the result is online even if
  // online mode is off, and the toggle appears only when there are two sources to switch between.
  const struct {
    bool onlineMode, scan, links;
    bool empty;
    SourceMode mode;
    bool toggle;
  } cases[] = {
      {false, true, false, false, SourceMode::ebook, false},
      {false, true, true, false, SourceMode::ebook, true},
      {false, false, false, true, SourceMode::ebook, false},
      {false, false, true, false, SourceMode::online, false},
      {true, true, true, false, SourceMode::online, true},
      {true, false, true, false, SourceMode::online, false},
  };
  for (const auto& c : cases) {
    const auto choice = quick_teach::chooseSource(c.onlineMode, c.scan, c.links);
    EXPECT_EQ(choice.empty, c.empty) << c.onlineMode << c.scan << c.links;
    // With no source at all the mode means nothing, so the value in that row of the table is not
    // compared.
    if (!c.empty) {
      EXPECT_EQ(choice.mode, c.mode) << c.onlineMode << c.scan << c.links;
    }
    EXPECT_EQ(choice.showToggle, c.toggle) << c.onlineMode << c.scan << c.links;
  }
}

TEST(QuickTeachPicker, OnlyChaptersWithAVideoOrAPdfOnDiskArePlayable) {
  const QString dir = lumora::test::freshDir("playable");
  const QString pdf = dir + "/notes.pdf";
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Eight bytes are enough here: the file has to exist, not to be a complete PDF.
  file.write("%PDF-1.4");
  file.close();
  ChapterContent withPdf = chapter("Class 8", "Science", "With pdf", {});
  withPdf.pdf = pdf;
  ChapterContent deletedPdf = chapter("Class 8", "Science", "Deleted pdf", {});
  // The path is set but no file is written there, so this chapter must drop out.
  deletedPdf.pdf = dir + "/gone.pdf";
  const ChapterContent textOnly = chapter("Class 8", "Science", "Text only", {});
  // Its "v.mp4" is never created, yet the chapter is kept: a listed video counts without a look at
  // the disk.
  const ChapterContent video = chapter("Class 8", "Science", "Video");

  QStringList names;
  for (const auto& c : quick_teach::playableChapters({withPdf, deletedPdf, textOnly, video}))
    names << c.chapterName;
  EXPECT_EQ(names, QStringList({"With pdf", "Video"}));

  // The same chapter value stops being playable once its file is gone, so the disk is asked on
  // each call.
  QFile::remove(pdf);
  EXPECT_TRUE(quick_teach::playableChapters({withPdf}).isEmpty());
}

using OnlineChaptersTest = lumora::test::BoxesFixture;

TEST_F(OnlineChaptersTest, OneChapterPerSavedChapterIdOfThreePiecesSortedByNumbers) {
  // The two links of Class 9 Chapter 2 make one chapter. "Unit 1/Part A" stays whole, as slashes
  // after the second belong to the chapter name. Dropped are the id with two pieces, the empty
  // link, the key without a part marker and the unrelated key.
  settings().putAll({{"onlineLink::Class 10/Science/Chapter 2::p1", "https://v/a"},
                     {"onlineLink::Class 9/Science/Chapter 10::p1", "https://v/b"},
                     {"onlineLink::Class 9/Science/Chapter 2::p2", "https://v/c"},
                     {"onlineLink::Class 9/Science/Chapter 2::p1", "https://v/d"},
                     {"onlineLink::Class 9/Maths/Unit 1/Part A::p1", "https://v/e"},
                     {"onlineLink::Class 9/Two pieces::p1", "https://v/f"},
                     {"onlineLink::Class 9/Science/Empty::p1", ""},
                     {"onlineLink::no part marker", "https://v/g"},
                     {"other", "x"}});
  OnlineClassLinkService links;
  QStringList ids;
  // A chapter known only from links has no folder, video or PDF of its own.
  for (const auto& c : onlineChaptersFromLinks(links)) {
    ids << c.id();
    EXPECT_TRUE(c.chapterPath.isEmpty());
    EXPECT_FALSE(c.hasVideo());
    EXPECT_FALSE(c.pdf);
  }
  // Order is by class number, then subject, then chapter number: 9 before 10, Maths before
  // Science, 2 before 10.
  EXPECT_EQ(ids, QStringList({"Class 9/Maths/Unit 1/Part A", "Class 9/Science/Chapter 2",
                              "Class 9/Science/Chapter 10", "Class 10/Science/Chapter 2"}));
}

TEST(OnlineChapterNo, FirstRunOfDigitsElseNinetyNine) {
  EXPECT_EQ(onlineChapterNo("Class 10"), 10);
  EXPECT_EQ(onlineChapterNo("Chapter_3 Part 2"), 3);
  EXPECT_EQ(onlineChapterNo("Class 08"), 8);
  EXPECT_EQ(onlineChapterNo("Nursery"), 99);
  // Twenty digits do not fit an int, so the name counts as having no number and gets 99, like
  // "Nursery". "Class 08" above is read as decimal 8.
  EXPECT_EQ(onlineChapterNo("Ch 99999999999999999999"), 99);
}

}  // namespace
