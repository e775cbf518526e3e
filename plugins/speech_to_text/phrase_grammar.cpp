/*
 * Turns phrases into what a recogniser needs to hear them: their words, a grammar over those words
 * and a dictionary of how each is spoken. The split comes first, and the same words must then go
 * into both the grammar and the dictionary, or the two would not match. The dictionary is filled
 * in one pass over the file, which also collects the base words that guesses may build on. Words
 * not found are guessed afterwards, from a known base and an ending or else by spelling.
 */
#include "plugins/speech_to_text/phrase_grammar.h"

#include <QFile>
#include <QHash>

#include <array>
#include <utility>

namespace plugins {

namespace {

const std::array<const char*, 10> kDigitWords = {"zero", "one", "two",   "three", "four",
                                                 "five", "six", "seven", "eight", "nine"};

// The phones of one spelling, longest spellings first where they overlap.
const QList<std::pair<QString, QString>>& spellingRules() {
  // The first match wins, so a group must stand before its single letters: with "a" ahead of "ai",
  // "rain" would become R AE IH N instead of R EY N. Every letter but "y" has a rule of its own;
  // bySpelling handles a "y" that no pair has taken.
  static const QList<std::pair<QString, QString>> rules = {
      {"tch", "CH"},  {"sh", "SH"},   {"ch", "CH"},   {"th", "TH"},   {"ph", "F"},    {"wh", "W"},
      {"ck", "K"},    {"ng", "NG"},   {"qu", "K W"},  {"ee", "IY"},   {"ea", "IY"},   {"oo", "UW"},
      {"ou", "AW"},   {"ow", "OW"},   {"ai", "EY"},   {"ay", "EY"},   {"oi", "OY"},   {"oy", "OY"},
      {"au", "AO"},   {"aw", "AO"},   {"er", "ER"},   {"ir", "ER"},   {"ur", "ER"},   {"ar", "AA R"},
      {"or", "AO R"}, {"a", "AE"},    {"b", "B"},     {"c", "K"},     {"d", "D"},     {"e", "EH"},
      {"f", "F"},     {"g", "G"},     {"h", "HH"},    {"i", "IH"},    {"j", "JH"},    {"k", "K"},
      {"l", "L"},     {"m", "M"},     {"n", "N"},     {"o", "AA"},    {"p", "P"},     {"q", "K"},
      {"r", "R"},     {"s", "S"},     {"t", "T"},     {"u", "AH"},    {"v", "V"},     {"w", "W"},
      {"x", "K S"},   {"z", "Z"},
  };
  return rules;
}

// "y" counts as a vowel here, so the last "e" of "bye" is not dropped as silent.
bool isVowelLetter(QChar c) {
  return QStringLiteral("aeiouy").contains(c);
}

// Reads the word from left to right, taking one rule at a time: "bookkeeper" gives B UW K IY P ER,
// its second "k" skipped as a double.
QString bySpelling(const QString& word) {
  QString w = word;
  w.remove(QLatin1Char('\''));
  // A silent final "e" after a consonant ("name", "rule").
  if (w.size() > 2 && w.endsWith(QLatin1Char('e')) && !isVowelLetter(w.at(w.size() - 2))) w.chop(1);
  QStringList phones;
  qsizetype i = 0;
  while (i < w.size()) {
    // A doubled consonant is said once.
    if (i > 0 && w.at(i) == w.at(i - 1) && !isVowelLetter(w.at(i))) {
      ++i;
      continue;
    }
    // "yes" starts with Y, while the "y" of "happy" is IY. The "y" of "ay" and "oy" never gets
    // here, as those rules take both letters.
    if (w.at(i) == QLatin1Char('y')) {
      phones << (i == 0 ? QStringLiteral("Y") : QStringLiteral("IY"));
      ++i;
      continue;
    }
    bool matched = false;
    for (const auto& [spelling, sound] : spellingRules()) {
      if (w.mid(i, spelling.size()) == spelling) {
        phones << sound;
        i += spelling.size();
        matched = true;
        break;
      }
    }
    // A character without a rule is stepped over, or the loop would never end.
    if (!matched) ++i;
  }
  return phones.join(QLatin1Char(' '));
}

// The phones of a plural or possessive "s" after `base`'s last phone.
QString sEnding(const QString& basePhones) {
  const QString last = basePhones.section(QLatin1Char(' '), -1);
  static const QSet<QString> kHissing = {"S", "Z", "SH", "ZH", "CH", "JH"};
  static const QSet<QString> kVoiceless = {"P", "T", "K", "F", "TH"};
  // K AE T ends in T and takes S, D AO G takes Z, and B AH S takes IH Z.
  if (kHissing.contains(last)) return QStringLiteral("IH Z");
  return kVoiceless.contains(last) ? QStringLiteral("S") : QStringLiteral("Z");
}

}  // namespace

// "Don't open 12!" gives "don't", "open", "one", "two". An apostrophe counts only after a letter,
// so an opening quote mark separates words.
QStringList phraseWords(const QString& phrase) {
  QStringList words;
  QString current;
  const auto flush = [&] {
    if (!current.isEmpty()) words << std::exchange(current, {});
  };
  for (const QChar c : phrase.toLower()) {
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
      current += c;
    } else if (c == QLatin1Char('\'') && !current.isEmpty()) {
      current += c;
    } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      // The word before the digit goes first, so "page7" keeps its order: "page", "seven".
      flush();
      words << QString::fromLatin1(kDigitWords.at(static_cast<size_t>(c.unicode() - '0')));
    } else {
      flush();
    }
  }
  flush();
  return words;
}

// The phrases "open book" and "stop" become the rule body "open book | stop". Phrases without
// words are skipped; if none has a word the body is empty, so callers need at least one that has.
QByteArray jsgfGrammar(const QList<QStringList>& phrases) {
  QStringList alternatives;
  for (const QStringList& words : phrases) {
    if (!words.isEmpty()) alternatives << words.join(QLatin1Char(' '));
  }
  return QByteArrayLiteral("#JSGF V1.0;\ngrammar phrases;\npublic <phrase> = ") +
         alternatives.join(QStringLiteral(" | ")).toUtf8() + QByteArrayLiteral(";\n");
}

// The first ending that leaves a known base wins, and the base must have at least two letters.
// With "box" known as B AA K S, "boxes" becomes B AA K S IH Z.
QString guessPronunciation(const QString& word, const QHash<QString, QString>& known) {
  for (const QString& ending : {QStringLiteral("'s"), QStringLiteral("es"), QStringLiteral("s")}) {
    if (word.size() > ending.size() + 1 && word.endsWith(ending)) {
      const QString base = word.chopped(ending.size());
      if (known.contains(base)) return known.value(base) + QLatin1Char(' ') + sEnding(known.value(base));
    }
  }
  return bySpelling(word);
}

std::optional<PhraseDictionary> phraseDictionary(const QSet<QString>& words, const QString& dictionaryPath) {
  QFile file(dictionaryPath);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The lines of the wanted words as they stand, variants too, and the first pronunciation of each word
  // a wanted one may be made from by an ending.
  QSet<QString> bases;
  // Both cuts are collected, since only the file can tell which is a word: "boxes" asks for "boxe"
  // and "box".
  for (const QString& word : words) {
    if (word.endsWith(QLatin1Char('s'))) bases.insert(word.chopped(1));
    if (word.endsWith(QLatin1String("es"))) bases.insert(word.chopped(2));
    if (word.endsWith(QLatin1String("'s"))) bases.insert(word.chopped(2));
  }
  QHash<QString, QString> first;
  QByteArray text;
  QSet<QString> found;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    const qsizetype space = line.indexOf(' ');
    if (space <= 0) continue;
    const QString entry = QString::fromUtf8(line.left(space));
    // "read(2)" is looked up as "read".
    const qsizetype variant = entry.indexOf(QLatin1Char('('));
    const QString word = variant > 0 ? entry.left(variant) : entry;
    if (bases.contains(word) && !first.contains(word))
      first.insert(word, QString::fromUtf8(line.mid(space + 1)).trimmed());
    if (words.contains(word)) {
      text += line + '\n';
      found.insert(word);
    }
  }
  PhraseDictionary dictionary{.text = text, .guessed = {}};
  QStringList missing(words.begin(), words.end());
  // A set has no fixed order; sorting gives the same text and guesses each time.
  missing.sort();
  for (const QString& word : missing) {
    if (found.contains(word)) continue;
    const QString phones = guessPronunciation(word, first);
    if (phones.isEmpty()) continue;
    dictionary.text += word.toUtf8() + ' ' + phones.toUtf8() + '\n';
    dictionary.guessed << word;
  }
  return dictionary;
}

}  // namespace plugins
