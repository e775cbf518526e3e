/*
 * Checks how a chapter's summary, transcript and quiz questions are cut into passages and how a
 * question is matched against them. The tests build material with small helpers, hand it to
 * preload and then call search or searchFallback, which read what the last preload left in the
 * index; genericFallback works from the chapter passed to it instead. A score is the share of the
 * question's words found in a passage, and a quiz passage that reaches 0.25 gains a further 0.3.
 * Wording added around the material follows the interface language at the time of the call, which
 * is Hindi unless a test switches it.
 */
#include "features/ai_teacher/data/chapter_knowledge_index.h"

#include "interface_language.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

QuizQuestion quiz(const QString& question, const QStringList& options, int correct) {
  return QuizQuestion{.question = question, .options = options, .correctIndex = correct};
}

// Sources left out stay nullopt or empty, so a case can exercise one source alone. The underscores
// in the chapter name matter: genericFallback has to show them as spaces.
ChapterContent material(std::optional<QString> summary, std::optional<QString> transcript = std::nullopt,
                        QList<QuizQuestion> questions = {}) {
  return ChapterContent{.className = "Class_8",
                        .subject = "Science",
                        .chapterName = "Food_of_Plants",
                        .transcript = std::move(transcript),
                        .summary = std::move(summary),
                        .questions = std::move(questions)};
}

// One search on a freshly loaded index. An expected value of nullopt means that no passage may
// reach the threshold; otherwise both the returned text and its score must agree.
struct ScoringCase {
  const char* name;
  ChapterContent chapter;
  QString question;
  double threshold;
  std::optional<LocalRagMatch> expected;
};

TEST(ChapterKnowledgeIndexSearch, ScoresByWordOverlapAndPrefersQuizAnswers) {
  const InterfaceLanguage english(false);
  // Each sentence ends in a danda, which does not split a transcript, so the three sentences form
  // one passage. Two of the three words asked about occur in it, hence the score of 2/3.
  const QString indianTranscript = "पौधे सूरज की रोशनी से भोजन बनाते हैं। पत्तियाँ हरी होती हैं। जड़ें पानी लेती हैं।";
  // "photosynthesis leaves roots stems" has two of its four words in the summary line, 0.5, and
  // one in the quiz question, 0.25; the bonus lifts the quiz to 0.55 and it wins. "frogs jump very
  // high above" finds one word of five, 0.2, so the quiz gets neither bonus nor answer line. Words
  // of one or two letters do not count, and a word may match inside a longer one, as "cell" does
  // in "excellent".
  const ScoringCase cases[] = {
      {"one of two tokens in a summary line", material("Plants make food by photosynthesis."),
       "photosynthesis energy?", 0.38, LocalRagMatch{"Plants make food by photosynthesis.", 0.5}},
      {"a question passage at 0.25 beats a line at 0.5",
       material("Plants make food by photosynthesis in leaves.", std::nullopt,
                {quiz("Why do roots grow down?", {"Water", "Soil"}, 1)}),
       "photosynthesis leaves roots stems", 0.38, LocalRagMatch{"Answer: Soil\nWhy do roots grow down?", 0.55}},
      {"a token inside a longer word", material("An excellent microscope shows tiny things."), "cell", 0.38,
       LocalRagMatch{"An excellent microscope shows tiny things.", 1.0}},
      {"only words of one and two letters", material("It is an ox in a pen on a hill."), "is it an ox?", 0.18,
       std::nullopt},
      {"of equal scores the earlier line",
       material("Roots hold the plant firmly.\nRoots take water from the soil."), "roots", 0.38,
       LocalRagMatch{"Roots hold the plant firmly.", 1.0}},
      {"of equal scores the summary before the transcript",
       material("Leaves are green in colour.", "Leaves fall in the autumn season. Then trees rest."),
       "leaves", 0.38, LocalRagMatch{"Leaves are green in colour.", 1.0}},
      {"a hyphen splits the summary line", material("The well-known scientist Newton"), "known", 0.38,
       LocalRagMatch{"known scientist Newton", 1.0}},
      {"the piece before the hyphen is too short to be a passage", material("The well-known scientist Newton"),
       "well", 0.18, std::nullopt},
      {"a transcript with the danda only is one passage, returned whole", material(std::nullopt, indianTranscript),
       "पत्तियाँ कैसी होती", 0.38, LocalRagMatch{indianTranscript, 2.0 / 3.0}},
      {"below 0.25 a question passage gives its question", 
       material(std::nullopt, std::nullopt, {quiz("Where do frogs live?", {"Ponds", "Trees"}, 0)}),
       "frogs jump very high above", 0.18, LocalRagMatch{"Where do frogs live?", 0.2}},
      {"below the threshold nothing", material("Plants make food by photosynthesis."),
       "photosynthesis needs light and water", 0.38, std::nullopt},
      {"a long line is cut to its first four sentences",
       material("First sentence about light. Second sentence about light. Third sentence about light. "
                "Fourth sentence about light. Fifth sentence about light."),
       "light", 0.38,
       LocalRagMatch{"First sentence about light. Second sentence about light. Third sentence about light. "
                     "Fourth sentence about light",
                     1.0}},
  };
  for (const ScoringCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChapterKnowledgeIndex index;
    index.preload(c.chapter);
    const std::optional<LocalRagMatch> found = index.search(c.question, c.threshold);
    // Stops the test on a mismatch, so the comparisons below dereference found and expected only
    // when both hold a value.
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << (found ? found->text.toStdString() : "none");
    if (!found) continue;
    EXPECT_EQ(found->text, c.expected->text);
    EXPECT_DOUBLE_EQ(found->score, c.expected->score);
  }
}

// Gives three passages: two summary lines and one quiz question.
ChapterContent photosynthesisChapter() {
  return material("Plants make food by photosynthesis.\nThe leaf has green chlorophyll.", std::nullopt,
                  {quiz("What is photosynthesis?", {"Making food", "Breathing"}, 0)});
}

TEST(ChapterKnowledgeIndexSearch, AQuizQuestionAnswersWithItsCorrectOptionInTheInterfaceLanguage) {
  ChapterKnowledgeIndex index;
  index.preload(photosynthesisChapter());
  {
    const InterfaceLanguage english(false);
    const std::optional<LocalRagMatch> found = index.search("What is photosynthesis?", 0.38);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, "Answer: Making food\nWhat is photosynthesis?");
    // "is" is too short to count, and "what" and "photosynthesis" are both found: 1.0 plus the
    // quiz bonus of 0.3. Scores can therefore exceed 1.
    EXPECT_DOUBLE_EQ(found->score, 1.3);
  }
  // The index is not loaded again after the language changes back, so the answer label must be
  // chosen during the search and not stored with the passage.
  const std::optional<LocalRagMatch> hindi = index.search("What is photosynthesis?", 0.38);
  ASSERT_TRUE(hindi);
  EXPECT_EQ(hindi->text, "उत्तर: Making food\nWhat is photosynthesis?");
}

// A quiz passage joins option and question with the same spaced dash that these texts contain.
// Splitting the joined text at a dash would cut the option or the question short.
TEST(ChapterKnowledgeIndexSearch, DashesInsideOptionsAndQuestionsStayWhole) {
  const InterfaceLanguage english(false);
  ChapterKnowledgeIndex index;
  index.preload(material(std::nullopt, std::nullopt,
                         {quiz("Chlorophyll — what colour is it?", {"Green — mostly", "Red"}, 0),
                          quiz("Which gas do plants release?", {"Oxygen"}, 3)}));
  EXPECT_EQ(index.search("chlorophyll colour", 0.38)->text,
            "Answer: Green — mostly\nChlorophyll — what colour is it?");
  // A correct index outside the options gives an empty option.
  EXPECT_EQ(index.search("which gas release", 0.38)->text, "Answer: \nWhich gas do plants release?");
}

TEST(ChapterKnowledgeIndexPreload, CutsTheMaterialIntoPassagesInOrder) {
  ChapterKnowledgeIndex index;
  // Summary lines lose their bullet or hyphen, and the eight letters of "abcdefgh" are too few
  // while the nine characters of "Short one" are enough. The transcript is cut at a mark followed
  // by white space, so "roots?No" holds together, and "Plants grow" is dropped as too short. Quiz
  // questions have no such minimum: "Q?" stays, with an empty option before its dash.
  index.preload(material("• Short one\n• Green leaves make food\r\nabcdefgh\n\n- Roots drink water",
                         "Plants grow. The sun gives plants light! Is water needed for roots?No space here.",
                         {quiz("Q?", {}, 0), quiz("Why are leaves green?", {"Chlorophyll", "Sunlight"}, 0)}));
  using Chunk = ChapterKnowledgeIndex::Chunk;
  const QList<Chunk> expected{
      {"Short one", "summary.txt"},
      {"Green leaves make food", "summary.txt"},
      {"Roots drink water", "summary.txt"},
      {"The sun gives plants light", "transcript.txt"},
      {"Is water needed for roots?No space here.", "transcript.txt"},
      {"Q?", "questions.json", QString(" — Q?")},
      {"Why are leaves green?", "questions.json", QString("Chlorophyll — Why are leaves green?")},
  };
  EXPECT_EQ(index.passages(), expected);

  index.preload(photosynthesisChapter());
  EXPECT_EQ(index.passages().size(), 3) << "a new chapter replaces the old passages";
  // Loading no chapter empties the index, and then even searchFallback has no first passage to
  // offer.
  index.preload(std::nullopt);
  EXPECT_TRUE(index.passages().isEmpty());
  EXPECT_FALSE(index.search("photosynthesis", 0.18));
  EXPECT_FALSE(index.searchFallback("photosynthesis"));
}

// searchFallback first tries a match at a low threshold and, failing that, returns the opening
// passage with a fixed score of 0.1. It keeps three sentences where search keeps four.
TEST(ChapterKnowledgeIndexFallback, FallsBackToTheFirstPassageCutToThreeSentences) {
  ChapterKnowledgeIndex index;
  index.preload(material("One two three four. Five six seven eight. Nine ten eleven twelve. "
                         "Thirteen fourteen fifteen.\nSecond line of the summary."));
  const std::optional<LocalRagMatch> weak = index.searchFallback("summary cannot match much here");
  ASSERT_TRUE(weak);
  EXPECT_EQ(weak->text, "Second line of the summary.") << "0.2 is enough at the fallback's threshold";
  EXPECT_DOUBLE_EQ(weak->score, 0.2);
  // "volcano" occurs in no passage and "a b" leaves no word long enough to look for; both must end
  // at the opening passage.
  for (const QString& question : {QString("volcano"), QString("a b")}) {
    SCOPED_TRACE(question.toStdString());
    const std::optional<LocalRagMatch> first = index.searchFallback(question);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "One two three four. Five six seven eight. Nine ten eleven twelve");
    EXPECT_DOUBLE_EQ(first->score, 0.1);
  }
}

TEST(ChapterKnowledgeIndexFallback, GenericFallbackNamesTheChapterInBothLanguages) {
  ChapterKnowledgeIndex index;
  // "Short." is passed over and the next line is quoted. The ten characters of "Tiny line." are
  // also too few here, although preload keeps a line of nine, so the chapter name takes the line's
  // place.
  const ChapterContent withSummary = material("Short.\nPlants make their own food.");
  const ChapterContent shortSummary = material("Tiny line.");
  // A transcript does not stand in for a missing summary: the text becomes an invitation to ask
  // about the chapter.
  const ChapterContent noSummary = material(std::nullopt, "Some transcript text here.");
  {
    const InterfaceLanguage english(false);
    EXPECT_EQ(index.genericFallback(withSummary),
              "Today we are studying \"Food of Plants\". 📖\nPlants make their own food.");
    EXPECT_EQ(index.genericFallback(shortSummary), "Today we are studying \"Food of Plants\". 📖\nFood of Plants");
    EXPECT_EQ(index.genericFallback(noSummary),
              "Today's chapter: \"Food of Plants\" — Science. Please ask a question from this chapter. 😊");
  }
  EXPECT_EQ(index.genericFallback(withSummary), "आज हम \"Food of Plants\" पढ़ रहे हैं। 📖\nPlants make their own food.");
  EXPECT_EQ(index.genericFallback(noSummary),
            "आज का अध्याय: \"Food of Plants\" — Science. कृपया इसी अध्याय से संबंधित प्रश्न पूछें। 😊");
}

}  // namespace
