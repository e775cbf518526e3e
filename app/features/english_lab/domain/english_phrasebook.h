#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// An everyday sentence of the phrasebook with its Hindi rendering.
struct Phrase {
  QString english;
  QString hindi;
};

struct PhraseCategory {
  QString name;
  QString nameHindi;
  std::vector<Phrase> phrases;
};

// A grammar point: its title, the explanation in Hindi and English examples to hear.
struct GrammarTip {
  QString title;
  QString explanation;
  QStringList examples;
};

// The lab's offline reference, built into the program: ten categories of 59 phrases, and eight tips.
const std::vector<PhraseCategory>& phrasebook();
const std::vector<GrammarTip>& grammarTips();
