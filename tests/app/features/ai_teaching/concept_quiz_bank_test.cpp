/*
 * Checks how ConceptQuizBank turns a pack's practice file into quiz questions. Each test writes
 * its JSON into a new pack folder, loads a bank from it and asks for a concept by name. The cases
 * fix which question is picked at each level, how names are matched and which sets replace others.
 * They also fix when loading gives no bank at all, so callers have to check the result before
 * using it.
 */
#include "features/ai_teaching/data/concept_quiz_bank.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>

namespace {

// A pack folder holding `practice` as its practice file (none for a null text).
QString packWith(const QByteArray& practice, const QString& fileName = "practice_engine.json") {
  // A new folder for each call, so a case that expects no file can't find one left by another.
  const QString folder = lumora::test::freshDir("pack-" + QUuid::createUuid().toString(QUuid::Id128));
  // Null and empty differ here: QByteArray() writes no file, while "" writes a file of zero bytes.
  // The table of unusable packs below needs both.
  if (!practice.isNull()) {
    QFile f(QDir(folder).filePath(fileName));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(practice);
  }
  return folder;
}

// The first easy entry has no answer and is passed over; the second is complete and is taken with
// its spaces trimmed; the third comes too late. Both medium entries have an empty half, so that
// level gives nothing. The file lists hard first, yet easy comes first in the result.
TEST(ConceptQuizBankTest, EachLevelGivesItsFirstCompleteQuestionInTheOrderEasyMediumHard) {
  const auto bank = ConceptQuizBank::load(packWith(R"({"sets":[{"concept":"Photosynthesis",
    "hard":[{"q":"Why are leaves green?","a":"Chlorophyll"}],
    "easy":[{"q":"What do plants make?"},{"q":"  Where does it happen? ","a":" In leaves "},{"q":"Second","a":"ignored"}],
    "medium":[{"q":"","a":"x"},{"q":"Gas taken in?","a":""}]}]})"));
  ASSERT_TRUE(bank);
  EXPECT_EQ(bank->forConcept("Photosynthesis"),
            (QList<QuizQA>{{"Where does it happen?", "In leaves", "easy"},
                           {"Why are leaves green?", "Chlorophyll", "hard"}}));
}

TEST(ConceptQuizBankTest, ASetWithOnlyHardQuestionsGivesOneHardQuestion) {
  const auto bank =
      ConceptQuizBank::load(packWith(R"({"sets":[{"concept":"Light","hard":[{"q":"Q","a":"A"}]}]})"));
  ASSERT_TRUE(bank);
  EXPECT_EQ(bank->forConcept("Light"), (QList<QuizQA>{{"Q", "A", "hard"}}));
}

// Names are neither trimmed nor folded, unlike questions and answers. "Friction" comes three
// times: the second set replaces the first, even at another level, and the third has no complete
// question and so leaves the second in place.
TEST(ConceptQuizBankTest, ConceptNamesAreKeptExactlyAndALaterSetWins) {
  const auto bank = ConceptQuizBank::load(packWith(R"({"sets":[
    {"concept":" Force","easy":[{"q":"Blank first","a":"1"}]},
    {"concept":"Friction","easy":[{"q":"First","a":"1"}]},
    {"concept":"Friction","medium":[{"q":"Later","a":"2"}]},
    {"concept":"Friction","easy":[{"q":"","a":"no question: does not replace"}]},
    {"concept":42,"easy":[{"q":7,"a":true}]},
    {"concept":"","easy":[{"q":"Nameless","a":"skipped"}]},
    "not an object",
    {"easy":[{"q":"No concept","a":"skipped"}]}]})"));
  ASSERT_TRUE(bank);
  EXPECT_TRUE(bank->forConcept("Force").isEmpty());
  EXPECT_EQ(bank->forConcept(" Force").size(), 1);
  EXPECT_TRUE(bank->forConcept("friction").isEmpty());
  EXPECT_EQ(bank->forConcept("Friction"), (QList<QuizQA>{{"Later", "2", "medium"}}));
  // Any value counts by its text.
  EXPECT_EQ(bank->forConcept("42"), (QList<QuizQA>{{"7", "true", "easy"}}));
  // The names come back sorted, not in file order: a space sorts before digits, and digits before
  // letters. The nameless sets and the plain text have left no entry.
  EXPECT_EQ(bank->concepts(), (QStringList{" Force", "42", "Friction"}));
}

// Every fault, from a missing file to questions with only half their text, ends the same way, with
// no bank instead of an empty one.
TEST(ConceptQuizBankTest, APackWithoutAUsableQuestionHasNoBank) {
  struct Case {
    const char* why;
    QByteArray file;
  };
  const Case cases[] = {
      {"no file", QByteArray()},
      {"not JSON", "{\"sets\": ["},
      {"empty file", ""},
      {"a list at the top", "[{\"concept\":\"A\",\"easy\":[{\"q\":\"Q\",\"a\":\"A\"}]}]"},
      {"sets not a list", R"({"sets":{"concept":"A"}})"},
      {"no sets", R"({"concepts":[]})"},
      {"levels not lists", R"({"sets":[{"concept":"A","easy":{"q":"Q","a":"A"},"hard":"Q"}]})"},
      {"only incomplete questions", R"({"sets":[{"concept":"A","easy":[{"q":"Q"},{"a":"A"},"Q?"]}]})"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ConceptQuizBank::load(packWith(c.file))) << c.why;
  }
  EXPECT_FALSE(ConceptQuizBank::load(QString())) << "no folder";
}

// File systems may tell upper from lower case, so the name has to be matched without regard to it.
TEST(ConceptQuizBankTest, ThePracticeFileIsFoundWhateverItsCase) {
  const auto bank = ConceptQuizBank::load(
      packWith(R"({"sets":[{"concept":"A","easy":[{"q":"Q","a":"A"}]}]})", "Practice_Engine.JSON"));
  ASSERT_TRUE(bank);
  EXPECT_EQ(bank->forConcept("A").size(), 1);
}

}  // namespace
