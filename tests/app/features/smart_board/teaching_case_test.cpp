/*
 * Checks the rules that turn scan state, lesson phase, content kind and the selected chapter into
 * the one view a class sees, and the list helpers that sort, step through and match chapters. The
 * chapters are built in memory, and caseExists answers for the disk by looking for "missing" in
 * the path, so no real files are needed. One table covers the decision itself. The remaining tests
 * use short lists in which neighbouring entries differ in one respect, so an expected name shows
 * which rule kept or dropped a chapter.
 */
#include "features/smart_board/domain/teaching_case.h"

#include <gtest/gtest.h>

namespace {

// Builds a chapter whose name becomes part of its folder and PDF paths. That is how a name steers
// caseExists: "Ch 3 missing" gets "/c/Class_8/Science/Ch 3 missing/notes.pdf", which counts as
// absent. With video false the parts list is empty, and with pdf false the PDF path stays unset.
ChapterContent caseChapter(const QString& name, bool video, bool pdf, const QString& className = "Class_8",
                           const QString& subject = "Science") {
  const QString folder = "/c/" + className + "/" + subject + "/" + name;
  ChapterContent c{className, subject, name, folder, video ? QStringList{folder + "/1.mp4"} : QStringList{}};
  if (pdf) c.pdf = folder + "/notes.pdf";
  return c;
}

// A chapter with a null folder path and no parts, which is what linkOnlyChapters keeps. The
// default class is spelled "Class 8" here but "Class_8" in caseChapter, so mixing the two helpers
// also tests how spellings are compared.
ChapterContent caseLinkOnly(const QString& name, const QString& className = "Class 8",
                            const QString& subject = "Science") {
  return ChapterContent{className, subject, name, QString()};
}

QStringList caseNames(const QList<ChapterContent>& chapters) {
  QStringList names;
  for (const ChapterContent& c : chapters) names << c.chapterName;
  return names;
}

// Every PDF exists except those named "missing".
bool caseExists(const QString& path) {
  return !path.contains(QLatin1String("missing"));
}

// One row of the decision table. The selected chapter is independent of withChapters, so a row can
// hold a selection while the scanned list is empty.
struct DecisionCase {
  const char* name;
  ScanStatus status;
  bool withChapters;
  LearningPhase phase;
  ContentKind kind;
  bool savedLink;
  std::optional<ChapterContent> selected;
  TeachingCase expected;
};

TEST(TeachingCaseTest, DecidesWhatTheClassSees) {
  const ChapterContent video = caseChapter("Ch 1", true, true);
  const ChapterContent pdfOnly = caseChapter("Ch 2", false, true);
  const ChapterContent pdfMissing = caseChapter("Ch 3 missing", false, true);
  // The rows set inputs against each other to fix which one wins. An empty finished scan beats the
  // quiz phase, but a saved link with the online kind beats the empty scan. A running scan already
  // shows the video case. Once there are chapters, quiz and notebook phases win over the kind, and
  // between video and e-book the selected chapter's own files decide, not the kind.
  const DecisionCase cases[] = {
      {"nothing scanned", ScanStatus::done, false, LearningPhase::videoPlaying, ContentKind::video, false,
       std::nullopt, TeachingCase::noContent},
      {"failed scan, online without links", ScanStatus::error, false, LearningPhase::videoPlaying,
       ContentKind::online, false, std::nullopt, TeachingCase::noContent},
      {"nothing scanned, quiz phase", ScanStatus::done, false, LearningPhase::quizMode, ContentKind::video,
       false, video, TeachingCase::noContent},
      {"scan running, video kind", ScanStatus::scanning, false, LearningPhase::videoPlaying,
       ContentKind::video, false, std::nullopt, TeachingCase::offlineVideo},
      {"scan running, e-book kind", ScanStatus::scanning, false, LearningPhase::videoPlaying,
       ContentKind::ebook, true, std::nullopt, TeachingCase::offlineVideo},
      {"online with a link, nothing scanned", ScanStatus::done, false, LearningPhase::videoPlaying,
       ContentKind::online, true, std::nullopt, TeachingCase::online},
      {"quiz whatever the kind", ScanStatus::done, true, LearningPhase::quizMode, ContentKind::online, true,
       video, TeachingCase::quiz},
      {"result is the quiz view", ScanStatus::done, true, LearningPhase::quizResult, ContentKind::ebook,
       false, pdfOnly, TeachingCase::quiz},
      {"notebook whatever the kind", ScanStatus::done, true, LearningPhase::notebookMode, ContentKind::ebook,
       false, pdfOnly, TeachingCase::notebook},
      {"PDF only is the e-book", ScanStatus::done, true, LearningPhase::videoPlaying, ContentKind::video,
       false, pdfOnly, TeachingCase::ebook},
      {"PDF missing is the video case", ScanStatus::done, true, LearningPhase::videoPlaying,
       ContentKind::ebook, false, pdfMissing, TeachingCase::offlineVideo},
      {"video parts play as video", ScanStatus::done, true, LearningPhase::videoPlaying, ContentKind::ebook,
       false, video, TeachingCase::offlineVideo},
      {"no chapter selected", ScanStatus::done, true, LearningPhase::videoPlaying, ContentKind::ebook, false,
       std::nullopt, TeachingCase::offlineVideo},
  };
  for (const DecisionCase& c : cases) {
    // Names the row in a failure message, since EXPECT_EQ lets the loop go on to later rows.
    SCOPED_TRACE(c.name);
    // The list is the same two chapters in each filled row, so the "PDF missing" row selects a
    // chapter that is not in the list. Its result rests on the selected chapter and the exists
    // callback.
    TeachingInputs in{
        .scanStatus = c.status,
        .chapters = c.withChapters ? QList<ChapterContent>{video, pdfOnly} : QList<ChapterContent>{},
        .phase = c.phase,
        .kind = c.kind,
        .hasSavedLink = c.savedLink,
        .selected = c.selected,
        .exists = caseExists};
    EXPECT_EQ(decideTeachingCase(in), c.expected);
  }
}

TEST(TeachingCaseTest, ListsKeepScanOrder) {
  // A has both video and PDF, C belongs to another class, D's PDF does not exist, E has neither
  // file, and B and F are plain PDF chapters of the same book.
  const QList<ChapterContent> scanned{caseChapter("A", true, true),
                                      caseChapter("B", false, true),
                                      caseChapter("C", false, true, "Class_9"),
                                      caseChapter("D missing", false, true),
                                      caseChapter("E", false, false),
                                      caseChapter("F", false, true)};
  EXPECT_EQ(caseNames(videoChapters(scanned)), QStringList{"A"});
  // A is left out because it has video, D because its PDF is absent and E because it has none. C
  // stays, as this list does not look at the class.
  EXPECT_EQ(caseNames(ebookChapters(scanned, caseExists)), (QStringList{"B", "C", "F"}));
  // Here A comes back despite its video, because it shares class and subject with B and has a PDF.
  // C now drops out for its class.
  EXPECT_EQ(caseNames(sameBookChapters(scanned, caseChapter("B", false, true), caseExists)),
            (QStringList{"A", "B", "F"}));
  EXPECT_EQ(caseNames(linkOnlyChapters({caseLinkOnly("L1"), caseChapter("A", true, false)})),
            QStringList{"L1"});
}

TEST(TeachingCaseTest, EbookNeighboursStopAtTheEndsOfTheBook) {
  const QList<ChapterContent> book{caseChapter("B1", false, true), caseChapter("B2", false, true),
                                   caseChapter("B3", false, true)};
  EXPECT_FALSE(ebookNeighbours(book, book[0]).hasPrevious);
  EXPECT_TRUE(ebookNeighbours(book, book[0]).hasNext);
  EXPECT_TRUE(ebookNeighbours(book, book[2]).hasPrevious);
  EXPECT_FALSE(ebookNeighbours(book, book[2]).hasNext);
  // A chapter outside the list has no neighbour on either side, unlike onlineNeighbour, which
  // treats such a chapter as the first.
  const ChapterContent stranger = caseChapter("X", false, true);
  EXPECT_FALSE(ebookNeighbours(book, stranger).hasPrevious);
  EXPECT_FALSE(ebookNeighbours(book, stranger).hasNext);

  // The last argument is a step: from B2, 1 leads to B3 and -1 to B1. Past either end the result
  // is empty; it does not wrap round.
  EXPECT_EQ(ebookNeighbour(book, book[1], 1)->chapterName, "B3");
  EXPECT_EQ(ebookNeighbour(book, book[1], -1)->chapterName, "B1");
  EXPECT_FALSE(ebookNeighbour(book, book[2], 1));
  EXPECT_FALSE(ebookNeighbour(book, book[0], -1));
}

TEST(TeachingCaseTest, OnlineNeighboursAmongTheSameClassAndSubject) {
  // The Maths entry sits between O1 and O2, so a plain step to the next index would land on it and
  // fail the first check.
  const QList<ChapterContent> online{caseLinkOnly("O1"), caseLinkOnly("Other", "Class 8", "Maths"),
                                     caseLinkOnly("O2"), caseLinkOnly("O3")};
  EXPECT_EQ(onlineNeighbour(online, online[0], 1)->chapterName, "O2");
  EXPECT_EQ(onlineNeighbour(online, online[3], -1)->chapterName, "O2");
  EXPECT_FALSE(onlineNeighbour(online, online[3], 1));
  EXPECT_FALSE(onlineNeighbour(online, online[0], -1));
  EXPECT_FALSE(onlineNeighbour(online, std::nullopt, 1));
  // A chapter not among them counts as the first.
  const ChapterContent absent = caseLinkOnly("Elsewhere");
  // Counting as the first puts the absent chapter in O1's place, so a step forward gives O2, not
  // O1, and a step back gives nothing.
  EXPECT_EQ(onlineNeighbour(online, absent, 1)->chapterName, "O2");
  EXPECT_FALSE(onlineNeighbour(online, absent, -1));
  // The first-place rule needs at least one entry of the same class and subject. Class 5 has none
  // here.
  EXPECT_FALSE(onlineNeighbour(online, caseLinkOnly("Z", "Class 5"), 1));
}

TEST(TeachingCaseTest, MatchesTheSameLessonThenTheSameBook) {
  // Class and subject are spelled differently on purpose: "Class 8", "8" and the probe's "Class_8"
  // must count as one class, and "science" and " Science " as one subject.
  const QList<ChapterContent> list{caseLinkOnly("Ch 1 Cells", "Class 8", "science"),
                                   caseLinkOnly("Ch 3 Light", "8", " Science "),
                                   caseLinkOnly("Ch 2", "Class 9", "Science")};
  // Both of the first two entries are from the same book, so getting the second one shows that the
  // lesson match goes before the book match. Lesson 7 has no entry and falls back to the first of
  // the book.
  EXPECT_EQ(matchLessonIn(caseChapter("Chapter_3", true, false), list)->chapterName, "Ch 3 Light");
  EXPECT_EQ(matchLessonIn(caseChapter("Chapter_7", true, false), list)->chapterName, "Ch 1 Cells");
  // A similar lesson name does not help when the class differs: "Ch 1" of Class_10 must not find
  // "Ch 1 Cells" of Class 8.
  EXPECT_FALSE(matchLessonIn(caseChapter("Ch 1", true, false, "Class_10"), list));
  // With nothing to match, the first entry is taken, and an empty list gives an empty result.
  EXPECT_EQ(matchLessonIn(std::nullopt, list)->chapterName, "Ch 1 Cells");
  EXPECT_FALSE(matchLessonIn(std::nullopt, {}));
}

}  // namespace
