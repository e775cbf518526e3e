#include "features/ebook_ai_teach/presentation/beat_text.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <utility>

namespace {

using beat_text::Segment;

QString withEndsAt(int length, QList<int> dandas) {
  QString text(length, QLatin1Char('a'));
  for (const int at : dandas) text[at] = QChar(0x0964);
  return text;
}

TEST(EbookBeatTextTest, TheSentenceRangeRunsBetweenTheEndsAroundTheProgress) {
  const QString hundred = withEndsAt(100, {39, 79});
  const struct {
    QString text;
    double progress;
    std::pair<int, int> range;
  } cases[] = {
      {hundred, 0.5, {40, 80}},
      {hundred, 0.95, {80, 100}},
      {hundred, 0.0, {0, 40}},
      {hundred, 0.39, {0, 40}},  // the danda itself belongs to its sentence
      {hundred, 0.40, {40, 80}},
      {hundred, 1.0, {80, 100}},  // clamped to the last character
      {hundred, -3.0, {0, 40}},
      {QString(), 0.5, {-1, -1}},
      // A full stop ends no sentence; "?", "!" and a line break do.
      {"One. Two? Three! Four\nFive", 0.1, {0, 9}},
      {"One. Two? Three! Four\nFive", 0.5, {9, 16}},
      {"One. Two? Three! Four\nFive", 0.7, {16, 22}},
      {"One. Two? Three! Four\nFive", 0.99, {22, 26}},
      // Text ending in its own mark: no extra boundary after the end.
      {"अ। ब।", 0.9, {2, 5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(beat_text::sentenceRangeAt(c.text, c.progress), c.range) << c.text.toStdString() << " at " << c.progress;
  }
}

TEST(EbookBeatTextTest, OnlyBoldRunsBetweenPairedMarkersAreBoldEachInItsOwnParagraph) {
  const struct {
    QString text;
    QList<Segment> segments;
    QString plain;
  } cases[] = {
      {"a **b** c", {{"a ", false}, {"\n\n", false}, {"b", true}, {" c", false}}, "a \n\nb c"},
      // A lone marker makes nothing bold: it is dropped.
      {"a ** b", {{"a ", false}, {" b", false}}, "a  b"},
      // A bold run at the start needs no paragraph break before it.
      {"**b** c", {{"b", true}, {" c", false}}, "b c"},
      // Nor after a line break; the text after a break loses its leading blanks.
      {"a\n**b**\n  c", {{"a\n", false}, {"b", true}, {"\n  c", false}}, "a\nb\n  c"},
      {"x **b**\n   c", {{"x ", false}, {"\n\n", false}, {"b", true}, {"\n   c", false}}, "x \n\nb\n   c"},
      {"", {}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(beat_text::segments(c.text, false), c.segments) << c.text.toStdString();
    EXPECT_EQ(beat_text::plainText(c.text, false), c.plain) << c.text.toStdString();
  }
}

TEST(EbookBeatTextTest, AWorkedExampleShowsOneStepPerLineAndTheRangesFollowTheLines) {
  const QString worked = QStringLiteral("अब हल करें — 2 + 3 लिखें। फिर जोड़ें। तो अंतिम उत्तर है — 5");
  const QString plain = beat_text::plainText(worked, true);
  EXPECT_EQ(plain, QStringLiteral("अब हल करें — 2 + 3 लिखें।\nफिर जोड़ें।\nतो अंतिम उत्तर है — 5"));
  EXPECT_EQ(beat_text::plainText(worked, false), worked);
  const QStringList lines = plain.split(QLatin1Char('\n'));
  // Each line is one sentence (its line break, right after the danda, is one of its own).
  int start = 0;
  for (const QString& line : lines) {
    const int end = start + static_cast<int>(line.size());
    const double middle = (start + end) / 2.0 / plain.size();
    EXPECT_EQ(beat_text::sentenceRangeAt(plain, middle), std::make_pair(start, end)) << line.toStdString();
    start = end + 1;
  }
  // After a bold run the next step's blank is dropped too.
  EXPECT_EQ(beat_text::plainText(QStringLiteral("**चरण**। दो।  तीन"), true), QStringLiteral("चरण।\nदो।\nतीन"));
}

TEST(EbookBeatTextTest, AnApostropheBeforeDevanagariMarksMovesAfterThem) {
  const struct {
    QString text;
    QString fixed;
  } cases[] = {
      {"क'ि", "कि'"},
      {"क'ंा x", "कंा' x"},
      {"it's", "it's"},
      {"क'", "क'"},
      {"'क", "'क"},  // a consonant is no mark
  };
  for (const auto& c : cases) EXPECT_EQ(beat_text::fixDevanagari(c.text), c.fixed) << c.text.toStdString();
  // The fix comes before the split, so a bold run keeps it.
  EXPECT_EQ(beat_text::plainText("**क'ि**", false), "कि'");
}

}  // namespace
