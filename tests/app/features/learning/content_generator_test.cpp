/*
 * Checks how a chapter's summary, transcript and questions become a notebook page and a quiz, with
 * no store or window involved. Small builders make chapters with just the parts a test needs, and
 * the static generator calls are compared with exact texts. For the definition the summary is
 * tried first, then the transcript, then a template. The notebook and the quiz treat the same
 * questions differently: the notebook takes them in order, while the quiz drops, cuts and corrects
 * them. Lengths are counted in UTF-16 units throughout.
 */
#include "features/learning/domain/content_generator_service.h"

#include <gtest/gtest.h>

namespace {

// A text of exactly `units` UTF-16 code units ending in `end`.
QString sentenceOf(qsizetype units, QChar fill = 'a', QChar end = '.') {
  // The end mark is one of the units, hence units - 1 fill characters; units must be at least 1.
  return QString(units - 1, fill) + end;
}

// Without arguments this is a chapter with no material. Its names use underscores as in the folder
// path, while the expected texts have blanks.
ChapterContent chapterWith(std::optional<QString> summary = {}, std::optional<QString> transcript = {},
                           QList<QuizQuestion> questions = {}) {
  ChapterContent c{"Class_8", "Science", "Force_and_Pressure", "/c/Class_8/Science/Force_and_Pressure"};
  c.summary = std::move(summary);
  c.transcript = std::move(transcript);
  c.questions = std::move(questions);
  return c;
}

// The defaults give a multiple-choice question whose first option is right.
QuizQuestion question(const QString& text, QStringList options, int correct = 0,
                      const QString& type = "mcq") {
  QuizQuestion q;
  q.question = text;
  q.options = std::move(options);
  q.correctIndex = correct;
  q.type = type;
  return q;
}

QString definitionOf(const ChapterContent& c) {
  return ContentGeneratorService::generateNotebookContent(c).definition;
}

TEST(ContentGeneratorTest, TheDefinitionIsTheFirstSentenceLongerThanTwentyUnits) {
  // 17 units are too few, so the search moves on to the 40-unit sentence. That one ends in an
  // exclamation mark, which closes a sentence as a full stop does.
  const QString first17 = sentenceOf(17);
  const QString second40 = sentenceOf(40, 'b', '!');
  EXPECT_EQ(definitionOf(chapterWith(first17 + "  " + second40 + " Third sentence that is long enough.")),
            second40);
  // 21 is the shortest length that passes. The line break after the full stop separates sentences
  // just as a blank would.
  const QString first21 = sentenceOf(21);
  EXPECT_EQ(definitionOf(chapterWith(first21 + "\n" + second40)), first21);
  // A point with no blank after it ends no sentence.
  const QString decimal = "Water boils at 100 and ice melts at 3.5 here";
  // "Short?" is passed over. The rest is one sentence although it contains 3.5 and has no end mark
  // of its own.
  EXPECT_EQ(definitionOf(chapterWith("Short? " + decimal)), decimal);
  // Exactly twenty units is not enough.
  EXPECT_EQ(definitionOf(chapterWith(sentenceOf(20), "  " + sentenceOf(25, 'c') + "  ")),
            sentenceOf(25, 'c'));
}

TEST(ContentGeneratorTest, TranscriptLinesAreTrimmedOfWindowsLineEnds) {
  const QString line = "Pressure is force per unit area";
  // Neither summary sentence is longer than 20 units, so the transcript is used. There each line
  // is a candidate, without any end mark, and "hello" is too short.
  EXPECT_EQ(definitionOf(chapterWith("Too short. Also short.",
                                     "hello\r\n  " + line + "  \r\nmore text that is long\r\n")),
            line);
  // A lone carriage return at the very end is trimmed too, even with no line feed after it.
  EXPECT_EQ(definitionOf(chapterWith(std::nullopt, line + "\r")), line);
}

TEST(ContentGeneratorTest, WithoutMaterialTheDefinitionIsTheTemplate) {
  const QString expected =
      "Force and Pressure is an important concept in Science that explains the fundamental principles and "
      "applications related to this topic. Write a complete definition here once you complete the video.";
  EXPECT_EQ(definitionOf(chapterWith()), expected);
  // An empty summary and a transcript of short lines count the same as having neither.
  EXPECT_EQ(definitionOf(chapterWith(QString(""), QString("short\nlines\n"))), expected);
}

TEST(ContentGeneratorTest, ALongDefinitionIsCutAtTwoHundredEightyUnits) {
  const QString long300 = sentenceOf(300);
  // The ellipsis comes on top of the 280 units kept, so a cut definition is 281 long.
  EXPECT_EQ(definitionOf(chapterWith(long300)), long300.left(280) + QChar(0x2026));
  const QString exact280 = sentenceOf(280);
  // Exactly at the limit nothing is cut and no ellipsis is added.
  EXPECT_EQ(definitionOf(chapterWith(exact280)), exact280);
  // The limit holds for text from the transcript as well.
  EXPECT_EQ(definitionOf(chapterWith(std::nullopt, long300)).size(), 281);
  // A character outside the basic plane is kept whole or left out, never halved.
  const QString pair = QString::fromUtf8("🙂");
  // The emoji takes units 280 and 281, so a plain cut at 280 would keep half of it. The cut moves
  // back to 279 instead.
  const QString straddling = QString(279, 'a') + pair + QString(30, 'b');
  EXPECT_EQ(definitionOf(chapterWith(straddling)), QString(279, 'a') + QChar(0x2026));
}

TEST(ContentGeneratorTest, NotebookQuestionsComeFromTheChaptersQuestionsInOrder) {
  const QuizQuestion one =
      question("What is force?", {"a", "b", "c"});  // not usable in the quiz, still asked
  const QuizQuestion two = question("What is pressure?", {"a", "b", "c", "d"});
  // The first question becomes the short one. With no second question, the important one falls
  // back to its template.
  NotebookContent page = ContentGeneratorService::generateNotebookContent(chapterWith({}, {}, {one}));
  EXPECT_EQ(page.shortQuestion, "What is force?");
  EXPECT_EQ(
      page.importantQuestion,
      "Explain the significance of \"Force and Pressure\" in real life. Give one practical example from "
      "Science.");
  page = ContentGeneratorService::generateNotebookContent(chapterWith({}, {}, {one, two}));
  EXPECT_EQ(page.shortQuestion, "What is force?");
  EXPECT_EQ(page.importantQuestion, "What is pressure?");
  // With no questions at all the short question is a template too.
  page = ContentGeneratorService::generateNotebookContent(chapterWith());
  EXPECT_EQ(page.shortQuestion, "What are the two main points covered in \"Force and Pressure\"?");
}

TEST(ContentGeneratorTest, QuestionsBecomeItemsByTypeAndOptionCount) {
  const QStringList four{"w", "x", "y", "z"};
  // Six questions go in and five come out: three options without the true/false type fit neither
  // kind of item.
  const QList<QuizQuestion> questions{
      question("tf by type", four, 1, "truefalse"),
      question("tf by count", {"yes", "no"}, 3, "mcq"),
      question("dropped", {"a", "b", "c"}, 0, "fillblank"),
      question("six", {"1", "2", "3", "4", "5", "6"}, 5),
      question("negative", four, -1),
      question("TrueFalse is not truefalse", four, 2, "TrueFalse"),
  };
  const QList<QuizItem> items = ContentGeneratorService::generateQuizItems(chapterWith({}, {}, questions));
  ASSERT_EQ(items.size(), 5);
  // The type alone decides here: the four options are replaced by True and False, and the index 1
  // is kept.
  EXPECT_EQ(items[0], (QuizItem{"tf by type", QuizItemType::trueFalse, {"True", "False"}, 1}));
  // Two options make a true/false item whatever the type says. The index 3 is pulled back to 1,
  // the last valid one.
  EXPECT_EQ(items[1], (QuizItem{"tf by count", QuizItemType::trueFalse, {"True", "False"}, 1}));
  // Only the first four options are kept, so the index 5 becomes 3, which now points at a
  // different option.
  EXPECT_EQ(items[2], (QuizItem{"six", QuizItemType::mcq, {"1", "2", "3", "4"}, 3}));
  // An index below zero becomes 0.
  EXPECT_EQ(items[3], (QuizItem{"negative", QuizItemType::mcq, four, 0}));
  // The type is compared with case, so this one stays multiple choice with its own options.
  EXPECT_EQ(items[4], (QuizItem{"TrueFalse is not truefalse", QuizItemType::mcq, four, 2}));
}

TEST(ContentGeneratorTest, WithNoUsableQuestionTheQuizIsTheFiveTemplateItems) {
  // Both an empty list and a list of unusable questions, with one and three options, must lead to
  // the same templates.
  for (const QList<QuizQuestion>& questions :
       {QList<QuizQuestion>{}, QList<QuizQuestion>{question("a", {"x"}), question("b", {"x", "y", "z"})}}) {
    const QList<QuizItem> items = ContentGeneratorService::generateQuizItems(chapterWith({}, {}, questions));
    ASSERT_EQ(items.size(), 5);
    const QuizItemType types[] = {QuizItemType::mcq, QuizItemType::trueFalse, QuizItemType::mcq,
                                  QuizItemType::trueFalse, QuizItemType::mcq};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(items[i].type, types[i]);
      // In the templates the right answer comes first, which the option checks below rely on.
      EXPECT_EQ(items[i].correctIndex, 0);
      EXPECT_TRUE(items[i].explanation.has_value());
      // Four choices for a multiple-choice item, two for a true/false one.
      EXPECT_EQ(items[i].options.size(), types[i] == QuizItemType::mcq ? 4 : 2);
    }
    EXPECT_EQ(items[0].question,
              "Which of the following best describes the main idea covered in \"Force and Pressure\"?");
    EXPECT_EQ(items[0].options[0], "The core principles and concepts of Force and Pressure");
    // Class_8 reads as "Class 8" here: underscores are replaced in the class name as in the
    // chapter name.
    EXPECT_EQ(*items[0].explanation,
              "\"Force and Pressure\" specifically focuses on its core principles as part of Class 8 Science "
              "curriculum.");
    EXPECT_EQ(items[1].question, "\"Force and Pressure\" is part of the Science syllabus for Class 8.");
    EXPECT_EQ(*items[1].explanation,
              "Correct! \"Force and Pressure\" is an important chapter in Class 8 Science.");
    // The chapter's own subject leads the list, in line with the correct index of 0.
    EXPECT_EQ(items[4].options, (QStringList{"Science", "History", "Physical Education", "Fine Arts"}));
  }
}

}  // namespace
