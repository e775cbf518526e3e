/*
 * Splits marked-up beat text into plain and bold segments and finds the sentence a playback
 * progress falls in. Sentence ranges are offsets into the string given, so they fit the drawn text
 * only when taken from the joined segments.
 */
#include "features/ebook_ai_teach/presentation/beat_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace beat_text {

QString fixDevanagari(const QString& text) {
  // Takes the whole run of signs after the apostrophe, so क'ि becomes कि' in one step.
  static const QRegularExpression misplaced(QStringLiteral("'([\u0900-\u0903\u093A-\u094F\u0951-\u0957]+)"));
  QString out = text;
  return out.replace(misplaced, QStringLiteral("\\1'"));
}

QList<Segment> segments(const QString& text, bool onePerLine) {
  static const QRegularExpression dandaThenSpace(QStringLiteral("\u0964\\s+"));
  const QStringList pieces = fixDevanagari(text).split(QStringLiteral("**"));
  // One pair of markers gives three pieces with the bold one at index 1; a lone marker gives two,
  // so nothing turns bold.
  const bool hasBoldRun = pieces.size() >= 3;
  QList<Segment> out;
  const auto endsLine = [&out] { return !out.isEmpty() && out.last().piece.endsWith(QLatin1Char('\n')); };
  for (qsizetype k = 0; k < pieces.size(); ++k) {
    if (pieces[k].isEmpty()) continue;
    if (hasBoldRun && k % 2 == 1) {
      if (!out.isEmpty() && !endsLine()) out.append({QStringLiteral("\n\n"), false});
      out.append({pieces[k], true});
      continue;
    }
    QString piece = pieces[k];
    if (onePerLine) piece.replace(dandaThenSpace, QStringLiteral("\u0964\n"));
    if (endsLine()) {
      qsizetype lead = 0;
      while (lead < piece.size() && piece[lead].isSpace()) ++lead;
      piece.remove(0, lead);
    }
    out.append({piece, false});
  }
  return out;
}

QString plainText(const QString& text, bool onePerLine) {
  QString out;
  for (const Segment& s : segments(text, onePerLine)) out += s.piece;
  return out;
}

std::pair<int, int> sentenceRangeAt(const QString& text, double progress) {
  const int length = static_cast<int>(text.size());
  if (length == 0) return {-1, -1};
  QList<int> boundaries;
  for (int i = 0; i < length; ++i) {
    const QChar c = text[i];
    if (c == QChar(0x0964) || c == QLatin1Char('?') || c == QLatin1Char('!') || c == QLatin1Char('\n')) {
      boundaries.append(i + 1);
    }
  }
  if (boundaries.isEmpty() || boundaries.last() != length) boundaries.append(length);
  const double scaled = std::isfinite(progress) ? std::floor(progress * length) : 0.0;
  // Clamped as a double before the cast, and to length - 1, so a progress of 1 still falls in the
  // last sentence.
  const int p = static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(length - 1)));
  int start = 0;
  // For a text of 6 characters with a question mark at index 2 the boundaries are 3 and 6;
  // progress 0.5 gives p = 3 and the range (3, 6).
  for (const int b : boundaries) {
    if (b <= p) start = b;
    if (b > p) return {start, b};
  }
  return {start, length};
}

}  // namespace beat_text
