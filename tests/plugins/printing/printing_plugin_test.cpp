/*
 * Prints a PDF built in memory through a QPrinter whose output is a file, then loads that file to
 * count its pages. Garbage and empty bytes must both be refused with false.
 */
#include "plugins/printing/printing_plugin.h"

#include "support/test_util.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

QByteArray pdfWithPages(int pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter painter(&writer);
  for (int i = 0; i < pages; ++i) {
    // The writer is on its first page as soon as painting begins, so 3 pages take 2 breaks and no
    // blank page is left at the end.
    if (i > 0) writer.newPage();
    painter.drawText(100, 100, QStringLiteral("Page %1").arg(i + 1));
  }
  // Ending the painter completes the PDF; bytes returned earlier would be an unfinished file.
  painter.end();
  return bytes;
}

TEST(PrintPdfDocument, PrintsEveryPageOfTheDocument) {
  const QString output = lumora::test::freshDir("print") + "/printed.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(output);
  ASSERT_TRUE(plugins::PrintPdfDocument(printer, pdfWithPages(3)));

  QPdfDocument printed;
  printed.load(output);
  EXPECT_EQ(printed.pageCount(), 3);
}

TEST(PrintPdfDocument, RefusesBytesThatAreNoPdf) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(lumora::test::freshDir("print_bad") + "/never.pdf");
  EXPECT_FALSE(plugins::PrintPdfDocument(printer, QByteArray("not a pdf")));
  EXPECT_FALSE(plugins::PrintPdfDocument(printer, QByteArray()));
}

}  // namespace
