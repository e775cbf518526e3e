// The documents module: the application library starts without the libraries that write PDFs, QR codes
// and spreadsheets, and the first document written opens the module that holds them.
#include "core/export/xlsx_writer.h"
#include "core/pdf/documents_module.h"
#include "core/pdf/pdf_document.h"
#include "pdf_test_util.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/app_library.h"

namespace {

bool mappedIntoProcess(const QString& library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library.toUtf8());
}

TEST(DocumentsModule, TheApplicationLibraryStartsWithoutTheDocumentWriters) {
  const QString app = lumora::test::appLibraryPath();
  ASSERT_TRUE(QFile::exists(app)) << app.toStdString();
  const QString loaded = lumora::test::lddListing(app);
  ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Widgets"))) << loaded.toStdString();
  for (const char* library : {"libcairo", "libpango", "libxlsxwriter", "libqrencode", "libgobject"}) {
    EXPECT_FALSE(loaded.contains(QString::fromLatin1(library))) << library;
  }
}

TEST(DocumentsModule, OneModuleWritesThePdfsAndTheSpreadsheets) {
  loadPdfFonts();
  QString error;
  const DocumentsModule* module = documentsModule(&error);
  ASSERT_NE(module, nullptr) << error.toStdString();
  EXPECT_TRUE(mappedIntoProcess(QString::fromLatin1(kDocumentsModuleFileName)));

  PdfDocument pdf;
  pdf.addPage(PdfPageSize::a5);
  EXPECT_GT(pdf.drawText({20, 20, 200, 60}, QStringLiteral("कक्षा 5"), PdfFontService::textStyle()), 0);
  EXPECT_TRUE(pdf.drawQr({20, 100, 80, 80}, "https://example.org"));
  EXPECT_TRUE(pdf.finish().startsWith("%PDF-"));

  XlsxWorkbook book;
  book.sheet(QStringLiteral("Marks")).setCell(0, 0, 42.0);
  const QByteArray xlsx = encodeXlsx(book, &error);
  EXPECT_TRUE(xlsx.startsWith("PK")) << error.toStdString();
  // Both came from the module opened once.
  EXPECT_EQ(documentsModule(), module);
}

}  // namespace
