/*
 * Prints a PDF by drawing each page as an image on the printer chosen in a dialog. printPdf
 * returns once the dialog is open; the pages are rendered later, inside the dialog's finished
 * handler, and the outcome reaches the caller through the done callback.
 */
#include "plugins/printing/printing_plugin.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace plugins {

namespace {

// Pages are rendered as images; beyond this the memory grows without a visible gain.
constexpr int kMaxRenderDpi = 300;

}  // namespace

bool PrintPdfDocument(QPrinter& printer, const QByteArray& pdf) {
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0) return false;

  const QSizeF firstPage = document.pagePointSize(0);
  // Set before the painter begins so that it covers the first sheet; later pages keep it and are
  // scaled to fit.
  printer.setPageOrientation(firstPage.width() > firstPage.height() ? QPageLayout::Landscape
                                                                    : QPageLayout::Portrait);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const int dpi = std::min(printer.resolution(), kMaxRenderDpi);
  for (int page = 0; page < document.pageCount(); ++page) {
    if (page > 0 && !printer.newPage()) return false;
    const QSizeF points = document.pagePointSize(page);
    // PDF sizes are in points, 72 to the inch: a page 595 points wide becomes 2479 pixels at 300
    // dpi.
    const QSize pixels = (points * dpi / 72.0).toSize();
    const QImage image = document.render(page, pixels);
    if (image.isNull()) return false;
    const QRect area = painter.viewport();
    QSize target = image.size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(area.topLeft(), target), image);
  }
  return painter.end();
}

PrintingPlugin::PrintingPlugin(QWidget* view) : m_view(view) {}

void PrintingPlugin::printPdf(const QString& jobName, const QByteArray& pdf, std::function<void(bool)> done) {
  // The dialog holds only a pointer to the printer, so the handler's shared copy keeps it alive
  // after this method returns.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(jobName);
  auto* dialog = new QPrintDialog(printer.get(), m_view ? m_view->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(jobName);
  QObject::connect(dialog, &QDialog::finished, dialog, [printer, pdf, done = std::move(done)](int result) {
    const bool printed = result == QDialog::Accepted && PrintPdfDocument(*printer, pdf);
    if (done) done(printed);
  });
  dialog->open();
}

}  // namespace plugins

void RegisterPrintingPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::PrintingPlugin>(registrar.view()));
}
