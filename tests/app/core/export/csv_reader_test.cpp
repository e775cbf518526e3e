/*
 * Checks how CSV bytes become lines of text fields. Well-formed input keeps its fields as text, so
 * 08 is not turned into a number, while bad UTF-8, an open quote or a passed limit gives a failure
 * and no lines.
 */
#include "core/export/csv_reader.h"

#include <gtest/gtest.h>

namespace {

using Lines = QList<QStringList>;

TEST(CsvReaderTest, QuotesLineEndsAndTextStayAsWritten) {
  struct Case {
    const char* shown;
    QByteArray bytes;
    Lines lines;
  };
  const std::vector<Case> cases{
      {"LF, numbers stay text", "a,b\n08,1e3\n", {{"a", "b"}, {"08", "1e3"}}},
      {"CR LF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
      {"lone CR", "a,b\r1,2", {{"a", "b"}, {"1", "2"}}},
      {"no last line end", "a\nb", {{"a"}, {"b"}}},
      {"quoted comma, quote and line breaks", "\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\n",
       {{"x, y", "say \"hi\"", "two\r\nlines"}}},
      {"empty fields", ",\n\"\",x\n", {{"", ""}, {"", "x"}}},
      {"blank line kept in its place", "h\n\nv\n", {{"h"}, {""}, {"v"}}},
      {"quote inside an unquoted field", "5\" disk,b\n", {{"5\" disk", "b"}}},
      {"byte-order mark dropped", "\xEF\xBB\xBFname\n", {{"name"}}},
      {"Devanagari", "\xE0\xA4\xA8\xE0\xA4\xBE\xE0\xA4\xAE\n", {{"नाम"}}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    const CsvReadResult read = readCsv(c.bytes);
    EXPECT_EQ(read.failure, CsvReadFailure::none) << c.shown;
    EXPECT_EQ(read.lines, c.lines) << c.shown;
  }
}

TEST(CsvReaderTest, BadFilesGiveNoLines) {
  const CsvReadResult latin1 = readCsv("name\nJos\xE9\n");
  EXPECT_EQ(latin1.failure, CsvReadFailure::notUtf8);
  EXPECT_TRUE(latin1.lines.isEmpty());

  const CsvReadResult open = readCsv("a,b\n1,\"never\nclosed\n");
  EXPECT_EQ(open.failure, CsvReadFailure::openQuote);
  EXPECT_EQ(open.failedLine, 2);
  EXPECT_TRUE(open.lines.isEmpty());

  // Six bytes against five allowed.
  EXPECT_EQ(readCsv("a,b,c\n", {.maxBytes = 5}).failure, CsvReadFailure::beyondLimits);
  const CsvReadResult many = readCsv("a,b\nc,d\n", {.maxBytes = 100, .maxFields = 3});
  // The limit counts fields across the whole file: two lines of two make four, which is beyond
  // three but passes when four are allowed, as the last check shows.
  EXPECT_EQ(many.failure, CsvReadFailure::beyondLimits);
  EXPECT_TRUE(many.lines.isEmpty());
  EXPECT_EQ(readCsv("a,b\nc,d\n", {.maxBytes = 100, .maxFields = 4}).failure, CsvReadFailure::none);
}

}  // namespace
