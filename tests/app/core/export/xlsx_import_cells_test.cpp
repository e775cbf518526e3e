/*
 * Checks the xlsx reader against small packages built in memory, and the writer by reading its
 * output back. The reader tests mostly hand raw number formats, cell styles and cells to one
 * helper, which zips them into a workbook, and then compare the typed values or the failure kind
 * that readXlsx reports. The writer test fills a workbook object instead, encodes it and judges
 * the bytes through the same reader.
 */
#include "core/export/xlsx_reader.h"
#include "core/export/xlsx_writer.h"
#include "kit/zip_writer.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// A one-sheet package whose cell styles carry the number formats given (numFmtId per xf) and whose
// row 1 holds `cells` (raw <c> elements).
QByteArray xlsxImportCellsBook(const QByteArray& numFmts, const QByteArray& xfs, const QByteArray& cells,
                               bool base1904 = false) {
  // The leading QByteArray turns each + into a byte array append, since two string literals cannot
  // be added.
  const QByteArray workbook =
      QByteArray(R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)") +
      (base1904 ? R"(<workbookPr date1904="1"/>)" : "") +
      R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  // The id rId1 ties the sheet entry of the workbook to this target. The target is relative to
  // xl/, so it must agree with the part path zipped below.
  const QByteArray rels = R"(<Relationships><Relationship Id="rId1" Target="worksheets/s.xml"/></Relationships>)";
  const QByteArray styles = "<styleSheet><numFmts>" + numFmts +
                            "</numFmts><fonts><font/></fonts><fills><fill/></fills><cellXfs>" + xfs +
                            "</cellXfs></styleSheet>";
  const QByteArray sheet = "<worksheet><sheetData><row r=\"1\">" + cells + "</row></sheetData></worksheet>";
  return kit::encodeZip({{"xl/workbook.xml", workbook},
                         {"xl/_rels/workbook.xml.rels", rels},
                         {"xl/styles.xml", styles},
                         {"xl/worksheets/s.xml", sheet}});
}

TEST(XlsxReaderTest, NumbersUnderADateFormatComeAsDays) {
  // Styles: 0 plain, 1 built-in m/d/yyyy, 2 custom dd/mm/yyyy, 3 custom with "d" only inside quotes and
  // brackets, 4 a time of day, 5 built-in m/d/yyyy h:mm.
  const QByteArray numFmts = R"(<numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>)"
                             R"(<numFmt numFmtId="165" formatCode="[Red]0.00&quot; days&quot;"/>)"
                             R"(<numFmt numFmtId="166" formatCode="h:mm"/>)";
  // A cell's s attribute is a zero-based position in this list, and the xf found there names the
  // format id. So s="2" leads to id 164 and its dd/mm/yyyy code, while 14 and 22 are built in and
  // need no numFmt entry.
  const QByteArray xfs = R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/>)"
                         R"(<xf numFmtId="166"/><xf numFmtId="22"/>)";
  const QByteArray cells = R"(<c r="A1" s="0"><v>41044</v></c><c r="B1" s="1"><v>41044</v></c>)"
                           R"(<c r="C1" s="2"><v>41044</v></c><c r="D1" s="3"><v>41044</v></c>)"
                           R"(<c r="E1" s="4"><v>0.5</v></c><c r="F1" s="5"><v>41044.75</v></c>)"
                           R"(<c r="G1" s="1"><v>59</v></c><c r="H1" s="1"><v>60</v></c>)"
                           R"(<c r="I1" s="1"><v>61</v></c>)";
  const XlsxReadResult read = readXlsx(xlsxImportCellsBook(numFmts, xfs, cells));
  ASSERT_TRUE(read.workbook) << read.error.toStdString();
  const XlsxSheet& s = read.workbook->sheets()[0];
  EXPECT_EQ(s.cell(0, 0), QVariant(41044.0));
  EXPECT_EQ(s.cell(0, 1), QVariant(QDate(2012, 5, 15)));
  EXPECT_EQ(s.cell(0, 2), QVariant(QDate(2012, 5, 15)));
  EXPECT_EQ(s.cell(0, 3), QVariant(41044.0)) << "quoted and bracketed letters are no date fields";
  EXPECT_EQ(s.cell(0, 4), QVariant(0.5)) << "a time of day alone is no date";
  // The fraction is the time of day: 0.75 of 24 hours is 18:00.
  EXPECT_EQ(s.cell(0, 5), QVariant(QDateTime(QDate(2012, 5, 15), QTime(18, 0), Qt::UTC)));
  // Around the 29 February 1900 that the 1900 system counts but no calendar has.
  EXPECT_EQ(s.cell(0, 6), QVariant(QDate(1900, 2, 28)));
  // Serial 60 would be that missing day, so it stays a number.
  EXPECT_EQ(s.cell(0, 7), QVariant(60.0));
  EXPECT_EQ(s.cell(0, 8), QVariant(QDate(1900, 3, 1)));

  // Day counts of the 1904 system run 1462 lower, so 39582 + 1462 = 41044 gives the same day as
  // above.
  const XlsxReadResult from1904 =
      readXlsx(xlsxImportCellsBook(numFmts, xfs, R"(<c r="A1" s="1"><v>39582</v></c>)", true));
  ASSERT_TRUE(from1904.workbook) << from1904.error.toStdString();
  EXPECT_EQ(from1904.workbook->sheets()[0].cell(0, 0), QVariant(QDate(2012, 5, 15)));
}

TEST(XlsxReaderTest, FailuresSayWhetherTheFileIsNoWorkbookDamagedOrTooLarge) {
  EXPECT_EQ(readXlsx("name,roll\nAsha,1\n").failure, XlsxReadFailure::notWorkbook);
  // The start of an .xls file of the older format.
  EXPECT_EQ(readXlsx(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(512, '\0')).failure,
            XlsxReadFailure::notWorkbook);
  // A readable zip that lacks the workbook parts counts as damaged, not as a foreign file.
  EXPECT_EQ(readXlsx(kit::encodeZip({{"x.txt", "x"}})).failure, XlsxReadFailure::damaged);
  // Two cells break a limit of one. The same bytes then read without failure under the default
  // limits, so the limit alone causes the refusal.
  const QByteArray book = xlsxImportCellsBook({}, R"(<xf numFmtId="0"/>)", R"(<c r="A1"><v>1</v></c><c r="B1"><v>2</v></c>)");
  EXPECT_EQ(readXlsx(book, {.maxCells = 1}).failure, XlsxReadFailure::beyondLimits);
  EXPECT_EQ(readXlsx(book).failure, XlsxReadFailure::none);
}

TEST(XlsxWriterTest, EmptyTextsAreKeptOnlyWhenAsked) {
  XlsxWorkbook book;
  XlsxSheet& sheet = book.sheet("T");
  sheet.setCell(0, 0, "a");
  sheet.setCell(0, 1, QString(""));
  sheet.setCell(0, 2, "c");
  sheet.setCell(1, 1, QString(""));
  QString why;
  const XlsxReadResult kept = readXlsx(encodeXlsx(book, &why, {.keepEmptyTexts = true}));
  ASSERT_TRUE(kept.workbook) << kept.error.toStdString() << why.toStdString();
  const XlsxSheet& k = kept.workbook->sheets()[0];
  EXPECT_EQ(k.cell(0, 1), QVariant(QString("")));
  EXPECT_EQ(k.cell(1, 1), QVariant(QString("")));
  EXPECT_EQ(k.cell(0, 2), QVariant("c"));
  EXPECT_EQ(k.cells().size(), 4u);

  const XlsxReadResult left = readXlsx(encodeXlsx(book));
  ASSERT_TRUE(left.workbook) << left.error.toStdString();
  // An invalid QVariant means that no cell is stored, which is different from a stored empty text.
  // Only "a" and "c" remain of the four cells set.
  EXPECT_FALSE(left.workbook->sheets()[0].cell(0, 1).isValid());
  EXPECT_EQ(left.workbook->sheets()[0].cells().size(), 2u);
}

}  // namespace
