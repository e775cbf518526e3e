/*
 * Pins the built-in English course and the student-level labels to fixed tables, with no page,
 * fixture or settings involved. The course is walked as levels, then lessons, then cards: one test
 * checks titles and card counts in order, the next checks rules that hold for each card, and the
 * third compares chosen cards word for word. The last test turns positions into student levels and
 * back and reads their labels in both languages. Only that test touches shared state, the
 * application's language, which it sets before each label it reads.
 */
#include "features/english_lab/domain/english_course.h"
#include "features/english_lab/domain/english_student_level.h"

#include "core/l10n/app_locale.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <set>

namespace {

// The expected lessons form one flat list in course order, while the course nests them by level. A
// single row counter runs across all levels, so a lesson that is added, dropped or moved shifts
// the rows after it and shows up as a mismatch.
TEST(EnglishCourseContent, LevelsAndLessonsHaveTheirTitlesAndCardCounts) {
  struct LessonRow {
    int level;
    const char* english;
    const char* hindi;
    int cards;
  };
  const std::vector<LessonRow> lessons = {
      {0, "Letters A–F", "अक्षर A से F", 6},
      {0, "Letters G–L", "अक्षर G से L", 6},
      {0, "Letters M–R", "अक्षर M से R", 6},
      {0, "Letters S–Z", "अक्षर S से Z", 8},
      {0, "Small letters", "छोटे अक्षर (a b c…)", 8},
      {1, "Numbers 1–10", "गिनती 1–10", 10},
      {1, "Family", "परिवार", 8},
      {1, "Body", "शरीर के अंग", 8},
      {1, "Animals", "जानवर", 8},
      {1, "Food & drink", "खाना-पीना", 8},
      {1, "School things", "स्कूल की चीज़ें", 8},
      {2, "I am…", "मैं … हूँ (I am…)", 6},
      {2, "This is…", "यह … है (This is…)", 5},
      {2, "I like…", "मुझे पसंद है (I like…)", 5},
      {2, "I have…", "मेरे पास है (I have…)", 4},
      {2, "Asking questions", "सवाल पूछना", 5},
      {3, "Daily routine", "रोज़ के काम", 6},
      {3, "In the classroom", "कक्षा की बातें", 6},
      {3, "He / She sentences", "He/She के वाक्य", 5},
      {4, "Starting a conversation", "बातचीत शुरू करना", 5},
      {4, "At the market", "बाज़ार में", 5},
      {4, "Asking for help", "मदद माँगना", 5},
      {5, "Introducing yourself", "अपने बारे में बोलना", 5},
      {5, "Giving your opinion", "अपनी राय देना", 5},
  };
  const std::vector<std::pair<const char*, const char*>> levels = {
      {"ABC — Letters", "अक्षर ज्ञान (ABCD)"}, {"First Words", "पहले शब्द"},
      {"First Sentences", "पहले वाक्य"},       {"School English", "स्कूल English"},
      {"Spoken English", "बोलचाल"},          {"Fluent English", "फ़र्राटेदार English"},
  };
  const auto& course = englishCourse();
  // The loop below indexes the expected titles by the course's level number, so differing sizes
  // must end the test here.
  ASSERT_EQ(course.size(), levels.size());
  size_t row = 0;
  int cards = 0;
  for (size_t l = 0; l < course.size(); ++l) {
    SCOPED_TRACE(l);
    EXPECT_EQ(course[l].number, static_cast<int>(l));
    EXPECT_EQ(course[l].titleEnglish, QString::fromUtf8(levels[l].first));
    EXPECT_EQ(course[l].titleHindi, QString::fromUtf8(levels[l].second));
    for (const EnglishLesson& lesson : course[l].lessons) {
      // Stops before reading past the table when the course has more lessons than the 24 expected
      // rows; the row check after the loops catches the opposite case, a course with too few.
      ASSERT_LT(row, lessons.size());
      // Titles alone would not show that a lesson had slipped into the neighbouring level while
      // keeping its place in the overall order.
      EXPECT_EQ(lessons[row].level, static_cast<int>(l));
      EXPECT_EQ(lesson.titleEnglish, QString::fromUtf8(lessons[row].english));
      EXPECT_EQ(lesson.titleHindi, QString::fromUtf8(lessons[row].hindi));
      EXPECT_EQ(static_cast<int>(lesson.cards.size()), lessons[row].cards) << lessons[row].english;
      cards += static_cast<int>(lesson.cards.size());
      ++row;
    }
  }
  EXPECT_EQ(row, lessons.size());
  // The total is the sum of the rows above by level: 34 + 50 + 25 + 17 + 15 + 10 = 151. Adding a
  // card means changing both its row and this number.
  EXPECT_EQ(cards, 151);
}

TEST(EnglishCourseContent, HintsBelongToTheFirstThreeLevelsAndEveryCardHasAMeaning) {
  for (const EnglishCourseLevel& level : englishCourse()) {
    for (const EnglishLesson& lesson : level.lessons) {
      // A new set is made for each lesson, so the same English text may appear in two lessons but
      // not twice in one.
      std::set<QString> seen;
      for (const EnglishCourseItem& card : lesson.cards) {
        SCOPED_TRACE(card.english.toStdString());
        EXPECT_FALSE(card.english.isEmpty());
        EXPECT_FALSE(card.hindi.isEmpty());
        // This works in both directions: a card on levels 0 to 2 without a hint fails, and so does
        // a card on level 3 or above that has one.
        EXPECT_EQ(card.hint.has_value(), level.number <= 2);
        // A hint that is present but blank would pass the check above, so its text is looked at
        // separately.
        if (card.hint) EXPECT_FALSE(card.hint->isEmpty());
        // The quiz tells the right option from the others by its card.
        EXPECT_TRUE(seen.insert(card.english).second) << "twice in " << lesson.titleEnglish.toStdString();
      }
    }
  }
}

// Cards are looked up by their English text over the whole course, so these rows do not depend on
// where a card stands. The search does not stop at a match: if two lessons hold the same text, the
// later one is compared.
TEST(EnglishCourseContent, TellingCardsReadExactly) {
  struct Telling {
    const char* english;
    const char* hindi;
    const char* hint;  // nullptr: none
  };
  const std::vector<Telling> rows = {
      {"A — Apple", "ए — सेब", "ए"},
      {"W — Watch", "डब्ल्यू — घड़ी", "डब्ल्यू"},
      {"A a", "बड़ा और छोटा ए", "ए"},
      {"One", "एक", "वन"},
      {"Grandfather", "दादा / नाना", "ग्रैंडफ़ादर"},
      {"I am a boy.", "मैं लड़का हूँ।", "आई एम अ बॉय"},
      {"How old are you?", "आपकी उम्र कितनी है?", "हाउ ओल्ड आर यू"},
      {"I wake up at six.", "मैं छह बजे उठता हूँ।", nullptr},
      {"In my opinion, education is most important.", "मेरी राय में शिक्षा सबसे ज़रूरी है।", nullptr},
  };
  for (const Telling& t : rows) {
    SCOPED_TRACE(t.english);
    const EnglishCourseItem* found = nullptr;
    for (const EnglishCourseLevel& level : englishCourse())
      for (const EnglishLesson& lesson : level.lessons)
        for (const EnglishCourseItem& card : lesson.cards)
          if (card.english == QString::fromUtf8(t.english)) found = &card;
    ASSERT_TRUE(found);
    EXPECT_EQ(found->hindi, QString::fromUtf8(t.hindi));
    EXPECT_EQ(found->hint, t.hint ? std::optional(QString::fromUtf8(t.hint)) : std::nullopt);
  }
  // The answer card after "What is your name?" names a boy in all three texts.
  const EnglishLesson& asking = englishCourse()[2].lessons[4];
  // Level 2's fifth lesson is "Asking questions". Its question and answer are checked by position
  // because the answer has to follow directly after the question.
  EXPECT_EQ(asking.cards[0].english, "What is your name?");
  EXPECT_TRUE(asking.cards[1].english.startsWith("My name is ") && asking.cards[1].english.endsWith('.'));
}

TEST(EnglishCourseContent, LevelLabelsReadInBothLanguages) {
  const std::vector<std::pair<const char*, const char*>> labels = {
      {"Level 0 · ABC", "लेवल 0 · अक्षर ज्ञान"},  {"Level 1 · Words", "लेवल 1 · शब्द"},
      {"Level 2 · Sentences", "लेवल 2 · वाक्य"}, {"Level 3 · School English", "लेवल 3 · स्कूल English"},
      {"Level 4 · Spoken", "लेवल 4 · बोलचाल"},  {"Level 5 · Fluent", "लेवल 5 · फ़र्राटेदार"},
  };
  // The label table needs one row for each position below kCount, in the same order, because it is
  // read by position.
  for (int position = 0; position < EnglishStudentLevels::kCount; ++position) {
    const auto level = EnglishStudentLevels::atPosition(position);
    ASSERT_TRUE(level);
    EXPECT_EQ(EnglishStudentLevels::position(*level), position);
    // The language is set before each reading, so the result does not depend on what an earlier
    // test left behind.
    AppLocale::setHindi(false);
    EXPECT_EQ(EnglishStudentLevels::label(*level).text(), QString::fromUtf8(labels[position].first));
    AppLocale::setHindi(true);
    EXPECT_EQ(EnglishStudentLevels::label(*level).text(), QString::fromUtf8(labels[position].second));
  }
  // Positions run from 0 to 5, and the nearest number on either side gives no level instead of
  // being moved to the first or last one.
  EXPECT_EQ(EnglishStudentLevels::atPosition(6), std::nullopt);
  EXPECT_EQ(EnglishStudentLevels::atPosition(-1), std::nullopt);
}

}  // namespace
