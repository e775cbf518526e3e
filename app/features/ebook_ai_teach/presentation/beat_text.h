#pragma once

#include "features/ebook_ai_teach/presentation/lesson_pack.h"

#include <QList>
#include <QString>

#include <utility>

// How a beat's text is shown and followed: "**" runs in bold, one sentence per line where asked, and the
// sentence being spoken as a character range of the shown (plain) text.
namespace beat_text {

struct Segment {
  QString piece;
  bool bold = false;
  bool operator==(const Segment&) const = default;
};

// Worked examples and practice questions are shown one sentence per line.
inline bool onePerLine(BeatKind kind) {
  return kind == BeatKind::worked || kind == BeatKind::practice;
}

// Moves an apostrophe that stands before Devanagari vowel signs and marks to after them: packs written
// with a legacy keyboard put it inside the syllable, where it breaks the shaping.
QString fixDevanagari(const QString& text);

// The text in drawing order, the "**" markers dropped: every bold run starts a paragraph of its own; with
// `onePerLine` each danda followed by white space ends its line.
QList<Segment> segments(const QString& text, bool onePerLine);

// The segments' pieces joined: what is shown, and what the highlight range counts in.
QString plainText(const QString& text, bool onePerLine);

// The sentence around `progress` (0 to 1) of `text`, from just after the previous danda, "?", "!" or line
// break to just after the next one (or the end); (-1, -1) for an empty text. A full stop ends no sentence.
std::pair<int, int> sentenceRangeAt(const QString& text, double progress);

}  // namespace beat_text
