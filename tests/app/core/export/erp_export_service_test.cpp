/*
 * Checks reports from building to saving, sharing and reading back. Tables become workbooks,
 * encodeXlsx turns those into bytes, saveExcel and savePdfBytes write into the documents folder,
 * and the reader gives back what was stored. The reader's tests build packages by hand with
 * libzip, to reach forms and sizes the writer would not produce. The share target is state common
 * to all callers, so a test that sets it also clears it.
 */
#include "core/export/erp_export_service.h"
#include "core/export/xlsx_reader.h"
#include "core/export/xlsx_writer.h"
#include "core/pdf/pdf_document.h"
#include "kit/paths.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zip.h>

#include <cmath>
#include <limits>

namespace {

// QCoro's waitFor never returns when the awaited work throws, so failures come back as text.
template <class T>
QCoro::Task<QString> failureOf(QCoro::Task<T> task) {
  // An empty text means that the task finished without throwing. The coroutine owns the task it is
  // given, so the awaited work stays alive until its result or exception is in.
  try {
    co_await std::move(task);
    co_return QString();
  } catch (const std::exception& e) {
    co_return QString::fromUtf8(e.what());
  }
}

TEST(ErpExportServiceTest, TableWorkbookRoundTrips) {
  // The second row is one cell short on purpose; its Class cell has to come back as no value, not
  // as an empty text.
  const XlsxWorkbook book =
      ErpExportService::tableExcel("Students", {"Name", "Class"}, {{"Alpha", 8}, {"Beta"}});
  const QString path = QCoro::waitFor(ErpExportService::saveExcel(book, "students_export.xlsx"));
  EXPECT_EQ(path, QDir(kit::documentsFolder()).filePath("students_export.xlsx"));

  const XlsxReadResult read = readXlsxFile(path);
  ASSERT_TRUE(read.workbook) << read.error.toStdString();
  const auto& sheets = read.workbook->sheets();
  // A new workbook starts with an empty "Sheet1", and a table of another name is added behind it,
  // so the data is in the second sheet.
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name(), "Sheet1");
  EXPECT_TRUE(sheets[0].isEmpty());
  const XlsxSheet& s = sheets[1];
  EXPECT_EQ(s.name(), "Students");
  EXPECT_EQ(s.cell(0, 0), QVariant("Name"));
  EXPECT_EQ(s.cell(0, 1), QVariant("Class"));
  EXPECT_EQ(s.cell(1, 0), QVariant("Alpha"));
  // The file format has one kind of number, so the integer 8 comes back as a double.
  EXPECT_EQ(s.cell(1, 1).typeId(), QMetaType::Double);
  EXPECT_EQ(s.cell(1, 1).toDouble(), 8.0);
  EXPECT_EQ(s.cell(2, 0), QVariant("Beta"));
  EXPECT_FALSE(s.cell(2, 1).isValid());
}

TEST(ErpExportServiceTest, CellValuesAndFormulaLikeTextStayText) {
  const XlsxWorkbook book = ErpExportService::tableExcel(
      "Sheet1", {"A"},
      {{"=HYPERLINK(\"http://x\")", "+1", "-2", "@SUM(A1)", "\tx", 2.5, true, QVariant(), "हिन्दी"}});
  ASSERT_EQ(book.sheets().size(), 1u) << "Sheet1 is reused, not added again";
  const XlsxReadResult read = readXlsx(encodeXlsx(book));
  ASSERT_TRUE(read.workbook) << read.error.toStdString();
  const XlsxSheet& s = read.workbook->sheets()[0];
  // Formula-like texts return unchanged, with no mark put in front of them. The boolean comes back
  // as the text "true" because tableExcel stores it so, and the empty value leaves its cell
  // without one.
  const QVariantList expected{
      "=HYPERLINK(\"http://x\")", "+1", "-2", "@SUM(A1)", "\tx", 2.5, "true", QVariant(), "हिन्दी"};
  for (int c = 0; c < expected.size(); ++c) EXPECT_EQ(s.cell(1, c), expected[c]) << c;
  EXPECT_TRUE(looksLikeFormula("=1"));
  EXPECT_FALSE(looksLikeFormula("1=1"));
}

TEST(ErpExportServiceTest, CellLooksAndColumnWidthsRoundTrip) {
  XlsxWorkbook book;
  XlsxSheet& sheet = book.sheet("Looks");
  const XlsxCellFormat title{.bold = true, .fontSize = 14};
  const XlsxCellFormat header{.bold = true, .fontColor = 0xFFFFFFFF, .fill = 0xFF1565C0, .centred = true};
  const XlsxCellFormat red{.fontColor = 0xFFC62828};
  sheet.setCell(0, 0, "Title");
  sheet.setFormat(0, 0, title);
  sheet.setCell(1, 1, 42);
  sheet.setFormat(1, 1, header);
  sheet.setFormat(2, 2, red);  // no value: written blank, its look kept
  sheet.setCell(3, 0, "plain");
  sheet.setColumnWidth(1, 14);
  sheet.setColumnWidth(2, 22);
  // Column 5 has a width but no cell, so widths have to be stored independently of the data.
  sheet.setColumnWidth(5, 8.43);
  const XlsxReadResult read = readXlsx(encodeXlsx(book));
  ASSERT_TRUE(read.workbook) << read.error.toStdString();
  const XlsxSheet& s = read.workbook->sheets()[0];
  EXPECT_EQ(s.formats(), sheet.formats());
  EXPECT_EQ(s.columnWidths(), sheet.columnWidths());
  EXPECT_EQ(s.cell(1, 1), QVariant(42.0));
  EXPECT_FALSE(s.cell(2, 2).isValid());
  EXPECT_TRUE(s.format(3, 0).isPlain());
}

TEST(ErpExportServiceTest, UnencodableWorkbookWritesNothing) {
  XlsxWorkbook book;
  // A slash is not allowed in a sheet name, so the encoder refuses before there is anything to
  // save.
  book.sheet("bad/name");
  const QString before = QDir(kit::documentsFolder()).filePath("bad.xlsx");
  EXPECT_EQ(QCoro::waitFor(failureOf(ErpExportService::saveExcel(book, "bad.xlsx"))),
            "Excel encode failed: sheet name refused: bad/name");
  EXPECT_FALSE(QFile::exists(before));
}

TEST(ErpExportServiceTest, NonFiniteNumbersAreRefusedNamingSheetAndCell) {
  const struct {
    double value;
    const char* shown;
  } cases[] = {{std::numeric_limits<double>::quiet_NaN(), "nan"},
               {std::numeric_limits<double>::infinity(), "inf"},
               {-std::numeric_limits<double>::infinity(), "-inf"}};
  for (const auto& c : cases) {
    // The header takes row 1 and Asha row 2, so Ravi's score in the second column is cell B3, the
    // one the message has to name.
    const XlsxWorkbook book =
        ErpExportService::tableExcel("Marks", {"Name", "Score"}, {{"Asha", 7}, {"Ravi", c.value}});
    QString why;
    EXPECT_TRUE(encodeXlsx(book, &why).isEmpty()) << c.shown;
    const QString expected = QStringLiteral("cell B3 of sheet Marks holds %1, which is not a finite number")
                                 .arg(QLatin1String(c.shown));
    EXPECT_EQ(why, expected);
    const QString path = QDir(kit::documentsFolder()).filePath("marks_nan.xlsx");
    EXPECT_EQ(QCoro::waitFor(failureOf(ErpExportService::saveExcel(book, "marks_nan.xlsx"))),
              "Excel encode failed: " + expected);
    EXPECT_FALSE(QFile::exists(path)) << "nothing is written";
  }
  // A previous report of that name is kept, not replaced by a broken one.
  const QString kept = QCoro::waitFor(ErpExportService::saveExcel(
      ErpExportService::tableExcel("Marks", {"Score"}, {{1.5}}), "marks_nan.xlsx"));
  const QByteArray before = [&] {
    QFile f(kept);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  // The result of this save is dropped on purpose; what counts is that the bytes of the earlier
  // file are the same afterwards.
  QCoro::waitFor(failureOf(ErpExportService::saveExcel(
      ErpExportService::tableExcel("Marks", {"Score"}, {{std::nan("")}}), "marks_nan.xlsx")));
  QFile f(kept);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

TEST(ErpExportServiceTest, FileNames) {
  struct Case {
    QString name;
    QString saved;  // empty: refused
  };
  // Blanks and characters such as ":" and "?" each become an underscore, as does a final dot, and
  // the Windows device name CON gets one added. Names with a path separator are refused instead of
  // being rewritten, so a report cannot land outside the documents folder.
  const std::vector<Case> cases{
      {"report.pdf", "report.pdf"},
      {"रिपोर्ट.pdf", "रिपोर्ट.pdf"},
      {"छात्र सूची.xlsx", "छात्र_सूची.xlsx"},
      {"fees list.pdf", "fees_list.pdf"},
      {"CON.pdf", "CON_.pdf"},
      {"fees:march?.pdf", "fees_march_.pdf"},
      {"fees.", "fees_"},
      {"../escape.pdf", ""},
      {"/etc/passwd", ""},
      {"a\\b.pdf", ""},
      {"..", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    if (c.saved.isEmpty()) {
      EXPECT_THROW(ErpExportService::reportPath(c.name), std::invalid_argument) << c.name.toStdString();
    } else {
      EXPECT_EQ(ErpExportService::reportPath(c.name), QDir(kit::documentsFolder()).filePath(c.saved));
    }
  }
}

// An unreadable file gives a marker text instead of empty bytes, so it cannot be mistaken for a
// file that is there but empty.
QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(ErpExportServiceTest, SavingTwiceOverwritesAndDifferentHindiNamesStayApart) {
  QCoro::waitFor(ErpExportService::savePdfBytes("first", "twice.pdf"));
  const QString path = QCoro::waitFor(ErpExportService::savePdfBytes("second", "twice.pdf"));
  EXPECT_EQ(contentOf(path), "second");

  // Two names of one length in Devanagari: two reports, each replaced only by its own name.
  ASSERT_EQ(QString("छात्र").size(), QString("कक्षा").size());
  // Both names are five characters long, so replacing every Devanagari character with the same
  // mark would give both reports one file name, and the second would overwrite the first.
  const QString students = QCoro::waitFor(ErpExportService::savePdfBytes("students", "छात्र.pdf"));
  const QString classes = QCoro::waitFor(ErpExportService::savePdfBytes("classes", "कक्षा.pdf"));
  EXPECT_NE(students, classes);
  EXPECT_EQ(QFileInfo(students).fileName(), "छात्र.pdf");
  EXPECT_EQ(contentOf(students), "students");
  EXPECT_EQ(contentOf(classes), "classes");
  EXPECT_EQ(QCoro::waitFor(ErpExportService::savePdfBytes("students again", "छात्र.pdf")), students);
  EXPECT_EQ(contentOf(students), "students again");
  EXPECT_EQ(contentOf(classes), "classes");
}

// Notes each call as "path|text" before it answers, so refused calls are recorded too. `answer`
// decides whether the file counts as handed over.
struct RecordingTarget : ReportShareTarget {
  bool answer = true;
  QStringList calls;
  bool share(const QString& path, const QString& text) override {
    calls << path + "|" + text;
    return answer;
  }
};

TEST(ErpExportServiceTest, Sharing) {
  const QString path = QCoro::waitFor(ErpExportService::savePdfBytes("%PDF", "share.pdf"));
  // Without a target, sharing is no error: the outcome says that nothing was handed over and gives
  // the path, so the caller can still point to the saved file.
  ErpExportService::setShareTarget(nullptr);
  ShareOutcome outcome = QCoro::waitFor(ErpExportService::shareFile(path));
  EXPECT_FALSE(outcome.handedOver);
  EXPECT_EQ(outcome.path, path);

  auto target = std::make_shared<RecordingTarget>();
  ErpExportService::setShareTarget(target);
  EXPECT_TRUE(QCoro::waitFor(ErpExportService::shareFile(path)).handedOver);
  // The text falls back to "ERP Report" when the caller gives none.
  EXPECT_EQ(target->calls, QStringList{path + "|ERP Report"});
  target->answer = false;
  EXPECT_FALSE(QCoro::waitFor(failureOf(ErpExportService::shareFile(path, "x"))).isEmpty());
  EXPECT_FALSE(QCoro::waitFor(failureOf(ErpExportService::shareFile(path + ".missing"))).isEmpty());
  ErpExportService::setShareTarget(nullptr);
}

// A package holding `entries` parts of `bytes` each, built with libzip.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // zip_close drops the archive's hold on the buffer source. The extra reference taken here keeps
  // it alive, so the finished package can be read out afterwards; the zip_source_free at the end
  // gives it back.
  zip_source_keep(buffer);
  zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  // libzip does not copy the bytes handed to it and reads them only in zip_close, so they have to
  // live until then. The vector may grow meanwhile: that moves the QByteArray objects, not the
  // bytes they point to.
  std::vector<QByteArray> keep;
  for (const auto& [name, data] : entries) {
    keep.push_back(data);
    zip_source_t* s = zip_source_buffer(z, keep.back().constData(), keep.back().size(), 0);
    zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
  }
  zip_close(z);
  zip_source_open(buffer);
  // The size is found by seeking to the end, and the position has to go back to the start before
  // reading.
  zip_source_seek(buffer, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(buffer);
  zip_source_seek(buffer, 0, SEEK_SET);
  QByteArray out(size, '\0');
  zip_source_read(buffer, out.data(), size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return out;
}

TEST(XlsxReaderTest, InlineStringsReferencesAndSheetOrder) {
  // "Second" is listed first although its sheetId is 2, so the order has to come from the list and
  // not from the ids.
  const QByteArray workbook =
      R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
      R"(<sheet name="Second" sheetId="2" r:id="rId2"/><sheet name="First" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  // One target is relative to the xl folder, the other starts at the root of the package; both
  // forms have to find their part.
  const QByteArray rels = R"(<Relationships><Relationship Id="rId1" Target="worksheets/a.xml"/>)"
                          R"(<Relationship Id="rId2" Target="/xl/worksheets/b.xml"/></Relationships>)";
  // The runs "Ra" and "m" join into "Ram"; the phonetic text "x" in rPh is not part of the string.
  const QByteArray strings = R"(<sst><si><r><t>Ra</t></r><r><t>m</t></r><rPh><t>x</t></rPh></si></sst>)";
  // Only the first cell has a reference. Those after it follow on from C3, so they are D3 and E3,
  // read below as columns 3 and 4 of row 2, counted from 0.
  const QByteArray a = R"(<worksheet><sheetData><row r="3"><c r="C3" t="inlineStr"><is><t>नमस्ते</t></is></c>)"
                       R"(<c t="s"><v>0</v></c><c t="b"><v>1</v></c></row></sheetData></worksheet>)";
  // Neither the row nor the cell has a reference, so they start at A1. The value is the stored
  // result 2, not the text of the formula.
  const QByteArray b =
      R"(<worksheet><sheetData><row><c><f>1+1</f><v>2</v></c></row></sheetData></worksheet>)";
  const XlsxReadResult read = readXlsx(zipOf({{"xl/workbook.xml", workbook},
                                              {"xl/_rels/workbook.xml.rels", rels},
                                              {"xl/sharedStrings.xml", strings},
                                              {"xl/worksheets/a.xml", a},
                                              {"xl/worksheets/b.xml", b}}));
  ASSERT_TRUE(read.workbook) << read.error.toStdString();
  const auto& sheets = read.workbook->sheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name(), "Second");
  EXPECT_EQ(sheets[0].cell(0, 0), QVariant(2.0));
  EXPECT_EQ(sheets[1].cell(2, 2), QVariant("नमस्ते"));
  EXPECT_EQ(sheets[1].cell(2, 3), QVariant("Ram"));
  EXPECT_EQ(sheets[1].cell(2, 4), QVariant(true));
}

TEST(XlsxReaderTest, RefusesDamageAndOversizedPackages) {
  EXPECT_FALSE(readXlsx("not a zip").workbook);
  // A valid workbook, so the two refusals below come from the tightened limits and not from
  // damage.
  const QByteArray book = encodeXlsx(ErpExportService::tableExcel("S", {"h"}, {}));
  XlsxLimits tiny;
  tiny.maxEntries = 3;
  EXPECT_FALSE(readXlsx(book, tiny).workbook);
  XlsxLimits small;
  small.maxEntryBytes = 200;
  EXPECT_FALSE(readXlsx(book, small).workbook);
  // A bomb: a part that unpacks far beyond its packed size.
  const QByteArray bomb = zipOf({{"xl/_rels/workbook.xml.rels", QByteArray(8 << 20, ' ')}});
  XlsxLimits limits;
  // 8 MiB of blanks pack into very little, so the size has to be judged by what unpacks, here
  // against 1 MiB.
  limits.maxEntryBytes = 1 << 20;
  const XlsxReadResult read = readXlsx(bomb, limits);
  EXPECT_FALSE(read.workbook);
  EXPECT_TRUE(read.error.contains("larger")) << read.error.toStdString();
  // Everything in this package fits together except the cell reference: column ZZZZ lies far
  // beyond XFD, the last column a sheet can have.
  const QByteArray badRef =
      zipOf({{"xl/workbook.xml",
              R"(<workbook><sheets><sheet name="S" r:id="rId1" xmlns:r="x"/></sheets></workbook>)"},
             {"xl/_rels/workbook.xml.rels",
              R"(<Relationships><Relationship Id="rId1" Target="s.xml"/></Relationships>)"},
             {"xl/s.xml",
              R"(<worksheet><sheetData><row><c r="ZZZZ1"><v>1</v></c></row></sheetData></worksheet>)"}});
  EXPECT_FALSE(readXlsx(badRef).workbook);
}

// A workbook whose sheets (named S1, S2, ...) point at the given parts; `parts` holds each part once.
QByteArray workbookOf(const QStringList& sheetParts,
                      const std::vector<std::pair<QString, QByteArray>>& parts) {
  QByteArray workbook = R"(<workbook xmlns:r="r"><sheets>)";
  QByteArray rels = "<Relationships>";
  for (int i = 0; i < sheetParts.size(); ++i) {
    // The same number ties a sheet to its relationship: S1 points to rId1, which points to the
    // first part. Naming a part twice in sheetParts gives two sheets over one part.
    const QByteArray n = QByteArray::number(i + 1);
    workbook += R"(<sheet name="S)" + n + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
    rels += R"(<Relationship Id="rId)" + n + R"(" Target=")" + sheetParts[i].toUtf8() + R"("/>)";
  }
  std::vector<std::pair<QString, QByteArray>> entries{
      {"xl/workbook.xml", workbook + "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", rels + "</Relationships>"}};
  entries.insert(entries.end(), parts.begin(), parts.end());
  return zipOf(entries);
}

// A sheet of `cells` one-digit numbers, 1,000 to a row.
QByteArray tinyCells(int cells) {
  QByteArray xml = "<worksheet><sheetData>";
  // One cell is 15 bytes of text; the 100 more are a rough allowance for the tags around them.
  // This is only a reservation, and the row tags may take the text past it.
  xml.reserve(cells * 15 + 100);
  for (int i = 0; i < cells; ++i) {
    // The first cell opens a row, and cell 1,000 closes it and opens the next; the last row is
    // closed at the end. That needs at least one cell.
    if (i % 1000 == 0) xml += i == 0 ? "<row>" : "</row><row>";
    xml += "<c><v>1</v></c>";
  }
  return xml + "</row></sheetData></worksheet>";
}

// The highest memory use of the process so far, in kilobytes on Linux. It never falls, so a
// difference between two calls shows only growth beyond the earlier peak.
long peakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(XlsxReaderTest, SheetsSharingOnePartAreRefusedAtOnce) {
  // Four sheets over one part of 1.2 million tiny cells: small packed, each cell a map entry in memory.
  const QByteArray crafted = workbookOf({"worksheets/big.xml", "worksheets/big.xml", "/xl/worksheets/big.xml",
                                         "worksheets/../worksheets/big.xml"},
                                        {{"xl/worksheets/big.xml", tinyCells(1'200'000)}});
  // Under 1 MiB packed, so the size of the file gives no hint of the memory it would take.
  EXPECT_LT(crafted.size(), 1 << 20);
  // Refused before any sheet is read: a sheet read would hold its 1.2 million cells in memory.
  const long before = peakResidentKb();
  const XlsxReadResult read = readXlsx(crafted);
  EXPECT_LT(peakResidentKb() - before, 100 * 1024) << "no sheet is read";
  EXPECT_FALSE(read.workbook);
  // The four targets are spelled in three ways but resolve to one part. The message gives the
  // resolved path and the first two sheets that share it.
  EXPECT_EQ(read.error, "sheets S1 and S2 share the part xl/worksheets/big.xml");
}

TEST(XlsxReaderTest, CellsAndSharedStringsAreCappedPerWorkbook) {
  XlsxLimits limits;
  limits.maxCells = 1000;
  const std::vector<std::pair<QString, QByteArray>> parts{
      {"xl/a.xml", tinyCells(400)}, {"xl/b.xml", tinyCells(400)}, {"xl/c.xml", tinyCells(400)}};
  // The limit covers the workbook, not each sheet: 400 and 400 make 800 and pass, while the third
  // sheet would make 1,200 and is refused in c.xml. In the first call c.xml lies in the package
  // but no sheet points to it, so its cells do not count.
  const XlsxReadResult two = readXlsx(workbookOf({"a.xml", "b.xml"}, parts), limits);
  ASSERT_TRUE(two.workbook) << two.error.toStdString();
  EXPECT_EQ(two.workbook->sheets()[1].cells().size(), 400u);
  const XlsxReadResult three = readXlsx(workbookOf({"a.xml", "b.xml", "c.xml"}, parts), limits);
  EXPECT_FALSE(three.workbook);
  EXPECT_EQ(three.error, "more cells than allowed (1000) in xl/c.xml");

  QByteArray strings = "<sst>";
  // 1,001 strings against a limit of 1,000, with only 400 cells in the sheet. So maxCells bounds
  // the shared strings as well, and they alone cause the refusal.
  for (int i = 0; i < 1001; ++i) strings += "<si><t>x</t></si>";
  const XlsxReadResult manyStrings =
      readXlsx(workbookOf({"a.xml"}, {parts[0], {"xl/sharedStrings.xml", strings + "</sst>"}}), limits);
  EXPECT_FALSE(manyStrings.workbook);
  EXPECT_EQ(manyStrings.error, "more shared strings than allowed in xl/sharedStrings.xml");
}

TEST(XlsxReaderTest, DefaultCellLimitRefusesTheCraftedSheetQuicklyWithBoundedMemory) {
  // One cell more than the default limit in one sheet passes the byte limits; the cell limit stops it.
  const QByteArray crafted =
      workbookOf({"worksheets/big.xml"}, {{"xl/worksheets/big.xml", tinyCells(1'000'001)}});
  const long before = peakResidentKb();
  QElapsedTimer timer;
  timer.start();
  const XlsxReadResult read = readXlsx(crafted);
  const qint64 ms = timer.elapsed();
  const long grownMb = (peakResidentKb() - before) / 1024;
  EXPECT_FALSE(read.workbook);
  EXPECT_EQ(read.error, "more cells than allowed (1000000) in xl/worksheets/big.xml");
  std::printf("refused in %lld ms, peak memory grew by %ld MB\n", static_cast<long long>(ms), grownMb);
  // The time is only printed, as it depends on the machine; the memory is held to a fixed bound.
  EXPECT_LT(grownMb, 600);
}

TEST(XlsxReaderTest, TheCellLimitIsCountedWhileTheSheetInflates) {
  // A sheet part beyond the byte limit with the cell limit passed early in it: the reader never gets
  // to the end of the part, so the cells refuse it, not its size.
  XlsxLimits limits;
  limits.maxCells = 1000;
  limits.maxEntryBytes = 1 << 20;
  // About 3 MB of text, well over the 1 MiB limit, while cell 1,001 comes after some 15 KB. Which
  // error is given thus shows which limit was met first.
  const QByteArray sheet = tinyCells(200'000);
  ASSERT_GT(sheet.size(), limits.maxEntryBytes);
  const XlsxReadResult read = readXlsx(workbookOf({"big.xml"}, {{"xl/big.xml", sheet}}), limits);
  EXPECT_FALSE(read.workbook);
  EXPECT_EQ(read.error, "more cells than allowed (1000) in xl/big.xml");
  // Within the cell limit the part's size still refuses it.
  limits.maxCells = 1'000'000;
  // 200,000 cells are now far below the limit, so the reader carries on until the size stops it.
  EXPECT_EQ(readXlsx(workbookOf({"big.xml"}, {{"xl/big.xml", sheet}}), limits).error,
            "the package is larger than allowed when unpacked");
}

TEST(XlsxReaderTest, AnEmptyFileIsCalledOne) {
  EXPECT_EQ(readXlsx(QByteArray()).error, "empty file");
  const QString path = QDir(qEnvironmentVariable("LUMORA_HOME")).filePath("empty.xlsx");
  QFile f(path);
  // Opening for writing and closing at once leaves a file of no bytes, so the reader's file route
  // meets the same case as the empty bytes above.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const XlsxReadResult read = readXlsxFile(path);
  EXPECT_FALSE(read.workbook);
  EXPECT_EQ(read.error, "empty file");
}

}  // namespace
