/*
 * Holds the questions of the level test as a compile-time table of five stages with three
 * questions each, from single letters up to whole sentences. The first call of levelTestStages
 * converts the table into Qt strings, keeping the order of stages, questions and options, and
 * later calls share that result.
 */
#include "features/english_lab/domain/english_level_test_questions.h"

namespace {

struct QuestionRow {
  const char* prompt;
  std::array<const char*, 4> options;
  // Zero-based index into options, so it must stay within 0 to 3 and change whenever the options
  // are reordered. The question about the letter M has 2, which picks the third option, "M".
  int right;
};

// The doubled braces are needed because std::array wraps a plain array. The sizes are fixed: a
// fourth question in a stage does not compile, but a forgotten one does, and leaves a row with
// null texts that would appear as an empty question.
constexpr std::array<std::array<QuestionRow, 3>, 5> kStages{{
    {{
        {"कौन सा अक्षर \"बी\" (B) है?", {"B", "D", "P", "R"}, 0},
        {"कौन सा अक्षर \"एम\" (M) है?", {"W", "N", "M", "H"}, 2},
        {"कौन सा अक्षर \"एस\" (S) है?", {"Z", "S", "C", "G"}, 1},
    }},
    {{
        {"\"गाय\" को English में क्या कहते हैं?", {"Dog", "Cow", "Cat", "Goat"}, 1},
        {"\"पानी\" को English में क्या कहते हैं?", {"Milk", "Tea", "Water", "Rice"}, 2},
        {"\"किताब\" को English में क्या कहते हैं?", {"Book", "Bag", "Pen", "Table"}, 0},
    }},
    {{
        {"\"मैं स्कूल जा रहा हूँ।\" — सही English वाक्य कौन सा है?",
         {"I am going to school.", "I go school am.", "School going I am.", "Am I school go."},
         0},
        {"\"मुझे आम पसंद हैं।\" — सही English वाक्य कौन सा है?",
         {"Mango I like.", "I like mangoes.", "I mango likes.", "Like I mangoes."},
         1},
        {"\"यह मेरा घर है।\" — सही English वाक्य कौन सा है?",
         {"This my house.", "House this is my.", "This is my house.", "My is this house."},
         2},
    }},
    {{
        {"खाली जगह भरें: She ___ to school every day.", {"go", "goes", "going", "gone"}, 1},
        {"खाली जगह भरें: They ___ playing cricket now.", {"is", "am", "are", "be"}, 2},
        {"खाली जगह भरें: I ___ my homework yesterday.", {"do", "does", "doing", "did"}, 3},
    }},
    {{
        {"मदद माँगने का सबसे विनम्र (polite) तरीका कौन सा है?",
         {"Help me.", "You must help me.", "Could you please help me?", "I want help now."},
         2},
        {"कौन सा वाक्य पूरी तरह सही है?",
         {"He do not likes tea.", "He does not like tea.", "He not like tea.", "He do not like tea."},
         1},
        {"\"अगर बारिश हुई, तो हम घर रहेंगे।\" — सही वाक्य कौन सा है?",
         {"If it rains, we will stay home.", "If it will rain, we stay home.", "If rain, we will home.",
          "It rains if we will stay home."},
         0},
    }},
}};

std::vector<std::vector<LevelTestQuestion>> buildStages() {
  std::vector<std::vector<LevelTestQuestion>> stages;
  for (const auto& stageRows : kStages) {
    std::vector<LevelTestQuestion> stage;
    for (const QuestionRow& row : stageRows) {
      LevelTestQuestion question{.prompt = QString::fromUtf8(row.prompt), .options = {}, .right = row.right};
      // Options keep their index here, which is what lets the right answer be copied over
      // unchanged.
      for (size_t i = 0; i < row.options.size(); ++i) question.options[i] = QString::fromUtf8(row.options[i]);
      stage.push_back(std::move(question));
    }
    stages.push_back(std::move(stage));
  }
  return stages;
}

}  // namespace

const std::vector<std::vector<LevelTestQuestion>>& levelTestStages() {
  // Initialised once, on first use, and constant from then on, so the returned reference can be
  // kept.
  static const std::vector<std::vector<LevelTestQuestion>> stages = buildStages();
  return stages;
}
