/*
 * Checks how text typed for a legacy Hindi font is recognised and turned into Unicode. Recognition
 * and conversion are separate static calls, each run over a list of cases that say why they are
 * there. Conversion rests on an ordered replacement table and then on moving signs that the old
 * font stores in another place than Unicode does. The last two tests therefore guard the table
 * itself: its order, its easily confused characters and its agreement with the data file.
 */
#include "features/ebook_ai_teach/data/legacy_hindi_converter.h"

#include "features/ebook_ai_teach/data/legacy_hindi_table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <vector>

namespace {

// Spells a text out as its UTF-16 units, padded to four hex digits, so "k" gives U+006B. Failure
// messages use it because two Devanagari strings with their signs in a different order can look
// alike in print.
QString codePoints(QStringView text) {
  QStringList out;
  for (QChar c : text) out << QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
  return out.join(u' ');
}

struct LegacyRecognitionCase {
  const char* why;
  QString text;
  bool legacy;
};

TEST(LegacyHindiConverterTest, RecognisesLegacyFontText) {
  // 12 characters x 50 fill the examined 600 exactly, so whatever a case appends starts at the
  // first character that is no longer looked at.
  const QString english = QStringLiteral("hello world ").repeated(50);  // 600 characters
  // The cases come in pairs around each limit. One symbol in the four characters of "ab;c" is
  // exactly a quarter and not enough, while the two in "d%& fd" are more. Inner capitals need both
  // three words and a quarter of all words: "aBc deF" has too few, and one word in five is too
  // small a share.
  const std::vector<LegacyRecognitionCase> cases = {
      {"a piece of 3 letters without a vowel", "vkSj", true},
      {"one word of 2 letters", "fd", false},
      {"Devanagari in the line", QStringLiteral("vkSj और"), false},
      {"digits and punctuation only", "12.5, 3 + (4) = 7.", false},
      {"nothing at all", "", false},
      {"plain English", "The quick brown fox jumps over the lazy dog", false},
      {"more than a quarter symbols", "d%& fd", true},
      {"a quarter symbols exactly is not above", "ab;c", false},
      // \w is ASCII only: accented letters count as symbols.
      {"non-ASCII letters are symbols", QStringLiteral("\u00E9\u00E9\u00E9 ab"), true},
      {"inner capitals in 3 words", "aBc deF ghI", true},
      {"inner capitals in only 2 words", "aBc deF", false},
      {"inner capitals under a quarter of the words", "aBc def ghi joy oma", false},
      // Any Unicode blank separates: em spaces are not symbols.
      {"Unicode white space is white space", QStringLiteral("ab\u2003\u2003cd"), false},
      {"only the first 600 characters count", english + "vkSj", false},
      {"Devanagari past the first 600 characters is not seen", "vkSj " + english + QStringLiteral("और"),
       true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LegacyHindiConverter::looksLikeLegacyEncoding(c.text), c.legacy)
        << c.why << ": " << c.text.toStdString();
}

struct LegacyConversionCase {
  const char* why;
  QString legacy;
  QString unicode;
};

TEST(LegacyHindiConverterTest, ConvertsAndPutsSignsInReadingOrder) {
  // The old font types the short i sign before its consonant and the reph after its syllable;
  // Unicode wants the opposite. So "fd" becomes the consonant followed by the sign, and in "deZ"
  // the reph walks back over one consonant. A short i marker with nothing after it, as in "df",
  // has no place to go and is left as it is.
  const std::vector<LegacyConversionCase> cases = {
      {"and", "vkSj", QStringLiteral("और")},
      {"short i sign moves after its consonant", "fd", QStringLiteral("कि")},
      {"short i sign moves behind the whole conjunct", "fLFkfr", QStringLiteral("स्थिति")},
      {"reph moves before the consonant", "deZ", QStringLiteral("कर्म")},
      {"reph after a vowel sign", "lw;Z", QStringLiteral("सूर्य")},
      {"reph walk passes over a vowel sign", "dhZ", QStringLiteral("र्की")},
      {"reph with no consonant before it is dropped", "Zd", QStringLiteral("क")},
      {"reph walk passes over a blank", "d Z", QStringLiteral("र्क ")},
      {"short i with anusvara", QStringLiteral("\u00C7d"), QStringLiteral("किं")},
      {"composite with reph and short i", QStringLiteral("\u00C6d"), QStringLiteral("र्कि")},
      {"composite with reph, short i and anusvara", QStringLiteral("\u00C9d"), QStringLiteral("र्किं")},
      {"composite long i with reph", QStringLiteral("d\u00CA"), QStringLiteral("र्की")},
      {"reph with anusvara", QStringLiteral("d\u00B1"), QStringLiteral("र्कं")},
      {"a marker at the very end stays", "df", QStringLiteral("कf")},
      {"decimal point survives", "3.5", "3.5"},
      {"only the first of chained decimal points is protected", "1.2.3", QStringLiteral("1.2ण्3")},
      {"full stop after a letter is the half letter", "d.", QStringLiteral("कण्")},
      {"curly single quotes read as sha", QStringLiteral("\u2018k"), QStringLiteral("ष")},
      {"curly double quotes read as ssa", QStringLiteral("\u201Ck"), QStringLiteral("श")},
      {"low quote is o-candra, not a comma", QStringLiteral("v\u201A d\u201A ,"), QStringLiteral("ऑ कॉ ए")},
      {"a whole line", "vkSj fLFkfr deZ", QStringLiteral("और स्थिति कर्म")},
      {"Windows-1252 digits", QStringLiteral("\u0192\u201E\u2026"), QStringLiteral("१२३")},
      {"the reph stops after 500 rounds", QString(1200, u'Z'), QString(100, u'Z')},
  };
  for (const auto& c : cases) {
    const QString got = LegacyHindiConverter::toUnicode(c.legacy);
    EXPECT_EQ(got, c.unicode) << c.why << ": " << c.legacy.toStdString() << " gave "
                              << codePoints(got).toStdString();
  }
}

TEST(LegacyHindiConverterTest, TableKeepsItsRowsOrderAndLookAlikes) {
  const auto table = legacyHindiTable();
  // Fatal, because the rows below are taken by number up to 219 and a shorter table would be read
  // past its end.
  ASSERT_EQ(table.size(), 219u);
  // Rows are numbered from 1 as in the data file, so row(1) is table[0].
  const auto row = [&](int n) { return table[n - 1]; };
  EXPECT_EQ(row(1).legacy, QStringView(u"\u00F1"));
  EXPECT_EQ(row(59).legacy, u"|");
  EXPECT_EQ(row(59).unicode, QStringView(u"\u0926\u094D\u092F"));
  EXPECT_EQ(row(203).legacy, QStringView(u" \u0903"));
  EXPECT_EQ(row(203).unicode, u":");
  EXPECT_EQ(row(219).legacy, u"@");
  EXPECT_EQ(row(219).unicode, u"/");
  // These characters are easily taken for one another or for plain ASCII ones, such as U+00B7 and
  // U+2219, both a dot in mid-line. They are written as escapes so that the expected code points
  // can be read here.
  const std::vector<std::pair<int, QStringView>> lookAlikes = {
      {7, u"\u2018"},   {8, u"\u2019"},   {9, u"\u201C"},   {10, u"\u201D"},  {14, u"\u2026"},
      {37, u"\u2013"},  {38, u"\u2014"},  {76, u"v\u201A"}, {183, u"\u201A"}, {197, u"\u2022"},
      {198, u"\u00B7"}, {199, u"\u2219"}, {217, u"\u0152"},
  };
  for (const auto& [n, legacy] : lookAlikes)
    EXPECT_EQ(codePoints(row(n).legacy), codePoints(legacy)) << "row " << n;
  // A longer legacy text that begins with a shorter one comes first, or the shorter would eat it.
  for (size_t i = 0; i < table.size(); ++i)
    for (size_t j = i + 1; j < table.size(); ++j)
      EXPECT_FALSE(table[j].legacy.size() > table[i].legacy.size() &&
                   table[j].legacy.startsWith(table[i].legacy))
          << "row " << j + 1 << " (" << table[j].legacy.toString().toStdString() << ") comes after row "
          << i + 1;
}

// The generated source is the data file, row for row: a hand edit of either shows here.
TEST(LegacyHindiConverterTest, GeneratedTableMatchesItsDataFile) {
  // The path starts at the source directory named by the environment; when the variable is unset
  // it is relative to the working directory.
  const QString source = QDir(qEnvironmentVariable("LUMORA_TEST_SOURCE_DIR"))
                             .filePath("app/features/ebook_ai_teach/data/legacy_hindi_table.tsv");
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << source.toStdString();
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  const auto table = legacyHindiTable();
  size_t n = 0;
  for (const QString& line : lines) {
    // Skips the comment lines and the empty piece that split leaves after the final line break.
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    // Split at tabs alone and never trimmed, since blanks can belong to a field: the legacy text
    // of row 203 begins with one.
    const QStringList fields = line.split(u'\t');
    ASSERT_EQ(fields.size(), 3) << line.toStdString();
    // A file with more rows than the table stops here, before the table is indexed past its end.
    // One with fewer rows is caught by the count after the loop.
    ASSERT_LT(n, table.size());
    EXPECT_EQ(fields[0].toInt(), int(n + 1));
    EXPECT_EQ(fields[1], table[n].legacy) << "row " << n + 1;
    EXPECT_EQ(fields[2], table[n].unicode) << "row " << n + 1;
    ++n;
  }
  EXPECT_EQ(n, table.size());
}

}  // namespace
