#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace plugins {

// The words of a phrase as the recogniser spells them: lower case letters and apostrophes, each digit
// as its English word; everything else separates words.
QStringList phraseWords(const QString& phrase);

// A JSGF grammar whose one public rule is any one of `phrases` (each given as its words).
QByteArray jsgfGrammar(const QList<QStringList>& phrases);

// A pronunciation dictionary in the recogniser's format ("word PH ON ES", variants as "word(2) ...").
struct PhraseDictionary {
  QByteArray text;
  QStringList guessed;  // words the pronouncing dictionary does not hold, spoken as guessed
};

// Every pronunciation of `words` from the pronouncing dictionary at `dictionaryPath` (cmudict's
// format), and a guessed one for each word it lacks: the recogniser refuses a grammar with a word it
// cannot pronounce. None when the file cannot be read.
std::optional<PhraseDictionary> phraseDictionary(const QSet<QString>& words, const QString& dictionaryPath);

// A pronunciation of a word the dictionary lacks, from `known` (pronunciations by word): a known
// word with an ending added ("maths" from "math"), else by English spelling rules.
QString guessPronunciation(const QString& word, const QHash<QString, QString>& known);

}  // namespace plugins
