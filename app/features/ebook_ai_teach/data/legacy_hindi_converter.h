#pragma once

#include <QString>

// Turns text that a PDF reader extracts from legacy 8-bit Devanagari fonts (Latin letters and symbols
// standing for glyphs: vkSj where the page shows और) into Unicode Devanagari. Pure functions over UTF-16
// text, safe on any thread; the result is only good for matching, never for showing.
class LegacyHindiConverter {
 public:
  // Whether `text` reads as legacy-font text rather than English or Unicode Hindi.
  static bool looksLikeLegacyEncoding(const QString& text);
  // The text with the substitution table applied and the short i sign and the reph put in reading order.
  static QString toUnicode(const QString& text);

 private:
  // Each `marker` followed by one UTF-16 unit X becomes X followed by `mark`.
  static QString _movePreBaseMark(const QString& text, const QString& mark, const QString& marker);
  // A short i sign left after the first half of a conjunct moves behind the whole conjunct.
  static QString _fixOrphanIMatra(const QString& text);
  // Each reph marker "Z" becomes र् before the consonant of its syllable.
  static QString _repositionReph(const QString& text);
};
