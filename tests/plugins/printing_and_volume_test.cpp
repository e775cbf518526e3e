/*
 * Runs the printing plugin into PDF files and the volume plugin over a fake sound server. The
 * printing tests count the pages of what was printed. The volume tests keep the level and the
 * reachable flag as locals that the fake refers to, so a test can see what was written and cut the
 * server off midway.
 */
#include "plugins/printing/printing_plugin.h"
#include "plugins/volume_control/volume_control_plugin.h"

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
    // The first page is there from the start, so only later pages need a break.
    if (i > 0) writer.newPage();
    painter.drawText(100, 100, QStringLiteral("Page %1").arg(i + 1));
  }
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

// Level and flag belong to the test and must outlive the plugin that owns this object. While
// unreachable, get() gives nullopt, and set() returns false and leaves the level as it was.
class FakeSystemVolume final : public plugins::SystemVolume {
 public:
  explicit FakeSystemVolume(double& level, bool& reachable) : m_level(level), m_reachable(reachable) {}
  std::optional<double> get() override { return m_reachable ? std::optional(m_level) : std::nullopt; }
  bool set(double level) override {
    if (m_reachable) m_level = level;
    return m_reachable;
  }

 private:
  double& m_level;
  bool& m_reachable;
};

TEST(VolumeControlPlugin, SetsTheSystemVolumeAndFallsBackToItsOwnWhenTheServerGoesAway) {
  double system = 0.8;
  bool reachable = true;
  plugins::VolumeControlPlugin volume(std::make_unique<FakeSystemVolume>(system, reachable));
  EXPECT_TRUE(volume.controlsSystemVolume());
  EXPECT_DOUBLE_EQ(volume.volume(), 0.8);
  volume.setVolume(0.25);
  EXPECT_DOUBLE_EQ(system, 0.25);

  // From here get() gives nullopt, so the 0.25 read next can only be the level the plugin kept for
  // itself.
  reachable = false;
  EXPECT_DOUBLE_EQ(volume.volume(), 0.25);
}

TEST(VolumeControlPlugin, WithoutASoundServerKeepsTheApplicationsOwnLevel) {
  // A null SystemVolume is allowed: the plugin then starts at its own full level.
  plugins::VolumeControlPlugin volume(nullptr);
  EXPECT_FALSE(volume.controlsSystemVolume());
  EXPECT_DOUBLE_EQ(volume.volume(), 1.0);
  volume.setVolume(0.4);
  EXPECT_DOUBLE_EQ(volume.volume(), 0.4);
}

}  // namespace
