#include "features/ebook_ai_teach/data/legacy_hindi_converter.h"

#include "features/ebook_ai_teach/data/legacy_hindi_table.h"

#include <QStringView>

namespace {

// The first private-use character (U+E000): holds a decimal point's place while the table runs, so that
// the full stop's own row does not turn 3.5 into a half letter.
constexpr QChar kDecimalPointHold(char16_t{57344});

constexpr qsizetype kRecognitionSample = 600;
constexpr int kRephRounds = 500;

// What the backward walk of a reph passes over on its way to the base consonant: the independent
// vowels, the vowel signs, the nasal signs, the colon and the blank that separated them when listed.
constexpr QStringView kRephPassOver =
    u"\u0905 \u0906 \u0907 \u0908 \u0909 \u090A \u090F \u0910 \u0913 \u0914 \u093E \u093F \u0940 \u0941 "
    u"\u0942 \u0943 \u0947 \u0948 \u094B \u094C \u0902 : \u0901 \u0945";

constexpr QStringView kShortI = u"\u093F";                // ि
constexpr QStringView kShortIAnusvara = u"\u093F\u0902";  // िं
constexpr QStringView kShortIVirama = u"\u093F\u094D";    // ि्
constexpr QChar kVirama(u'\u094D');
constexpr QChar kShortIChar(u'\u093F');
constexpr QStringView kRa = u"\u0930\u094D";  // र्

bool isAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isAsciiDigit(QChar c) {
  return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isDevanagariChar(QChar c) {
  return c.unicode() >= 0x0900 && c.unicode() <= 0x097F;
}

bool isWordChar(QChar c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_';
}

bool isLatinVowel(QChar c) {
  return QStringView(u"aeiouyAEIOUY").contains(c);
}

void replaceAll(QString& text, QStringView before, QStringView after) {
  if (text.contains(before)) text.replace(before.data(), before.size(), after.data(), after.size());
}

// A full stop between two ASCII digits; a digit that closed one match cannot open the next.
QString protectDecimalPoints(const QString& text) {
  QString out = text;
  for (qsizetype i = 0; i + 2 < out.size();) {
    if (isAsciiDigit(out[i]) && out[i + 1] == u'.' && isAsciiDigit(out[i + 2])) {
      out[i + 1] = kDecimalPointHold;
      i += 3;
    } else {
      ++i;
    }
  }
  return out;
}

// Each `marker` with one more UTF-16 unit after it is replaced by what `write` makes of that unit; a
// marker at the very end of the text stays.
template <class Write>
QString rewriteMarked(const QString& text, QStringView marker, Write write) {
  if (marker.isEmpty() || !text.contains(marker)) return text;
  QString out;
  out.reserve(text.size() + text.size() / 4);
  const QStringView in(text);
  for (qsizetype i = 0; i < in.size();) {
    if (in.mid(i).startsWith(marker) && i + marker.size() < in.size()) {
      write(in[i + marker.size()], out);
      i += marker.size() + 1;
    } else {
      out += in[i++];
    }
  }
  return out;
}

}  // namespace

bool LegacyHindiConverter::looksLikeLegacyEncoding(const QString& text) {
  const QStringView sample = QStringView(text).left(kRecognitionSample);
  bool latin = false;
  bool devanagari = false;
  for (QChar c : sample) {
    latin = latin || isAsciiLetter(c);
    devanagari = devanagari || isDevanagariChar(c);
  }
  if (devanagari || !latin) return false;

  // Legacy fonts put glyphs on punctuation keys, so their text is full of symbols.
  qsizetype symbols = 0;
  for (QChar c : sample)
    if (!isWordChar(c) && !c.isSpace()) ++symbols;
  if (static_cast<double>(symbols) / static_cast<double>(sample.size()) > 0.25) return true;

  // ... and of capitals inside words (vkSj).
  qsizetype words = 0;
  qsizetype innerCapitals = 0;
  for (qsizetype i = 0; i < sample.size();) {
    if (sample[i].isSpace()) {
      ++i;
      continue;
    }
    const qsizetype start = i;
    while (i < sample.size() && !sample[i].isSpace()) {
      if (i > start && sample[i].unicode() >= u'A' && sample[i].unicode() <= u'Z') ++innerCapitals;
      ++i;
    }
    ++words;
  }
  if (words >= 3 && static_cast<double>(innerCapitals) / static_cast<double>(words) >= 0.25) return true;

  // ... and of letter runs no language would spell without a vowel.
  for (qsizetype i = 0; i < sample.size();) {
    if (!isAsciiLetter(sample[i])) {
      ++i;
      continue;
    }
    const qsizetype start = i;
    bool vowel = false;
    for (; i < sample.size() && isAsciiLetter(sample[i]); ++i)
      if (isLatinVowel(sample[i])) vowel = true;
    if (i - start >= 3 && !vowel) return true;
  }
  return false;
}

QString LegacyHindiConverter::toUnicode(const QString& text) {
  QString out = protectDecimalPoints(text);
  for (const LegacyHindiRow& row : legacyHindiTable()) replaceAll(out, row.legacy, row.unicode);
  out.replace(kDecimalPointHold, u'.');
  // f stands for the short i sign drawn before its consonant, Z for the reph drawn after its syllable;
  // the composite glyphs below carry one of them and are taken apart before those two are placed.
  replaceAll(out, u"\u00B1", u"Z\u0902");        // ± -> Zं
  replaceAll(out, u"\u00C6", u"\u0930\u094Df");  // Æ -> र्f
  out = _movePreBaseMark(out, kShortI.toString(), QStringLiteral("f"));
  replaceAll(out, u"\u00C7", u"fa");              // Ç
  replaceAll(out, u"\u00C9", u"\u0930\u094Dfa");  // É -> र्fa
  out = _movePreBaseMark(out, kShortIAnusvara.toString(), QStringLiteral("fa"));
  replaceAll(out, u"\u00CA", u"\u0940Z");  // Ê -> ीZ
  out = _fixOrphanIMatra(out);
  return _repositionReph(out);
}

QString LegacyHindiConverter::_movePreBaseMark(const QString& text, const QString& mark,
                                               const QString& marker) {
  return rewriteMarked(text, marker, [&](QChar next, QString& out) {
    out += next;
    out += mark;
  });
}

QString LegacyHindiConverter::_fixOrphanIMatra(const QString& text) {
  return rewriteMarked(text, kShortIVirama, [](QChar next, QString& out) {
    out += kVirama;
    out += next;
    out += kShortIChar;
  });
}

QString LegacyHindiConverter::_repositionReph(const QString& text) {
  if (!text.contains(u'Z')) return text;
  QString out = text;
  for (int round = 0; round < kRephRounds; ++round) {
    const qsizetype z = out.indexOf(u'Z');
    if (z < 0) break;
    qsizetype base = z - 1;
    while (base >= 0 && kRephPassOver.contains(out[base])) --base;
    if (base < 0) {
      out.remove(z, 1);
      continue;
    }
    // base..z-1 is the syllable the reph belongs to: र् goes in front of it, the Z goes away.
    out.remove(z, 1);
    out.insert(base, kRa.data(), kRa.size());
  }
  return out;
}
