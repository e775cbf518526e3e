#pragma once

#include <QString>

#include <array>
#include <vector>

// One question of the level test: a Hindi prompt, four English options and the position of the right
// one among them.
struct LevelTestQuestion {
  QString prompt;
  std::array<QString, 4> options;
  int right = 0;
};

// The five stages of three questions, from letters to whole sentences.
const std::vector<std::vector<LevelTestQuestion>>& levelTestStages();
