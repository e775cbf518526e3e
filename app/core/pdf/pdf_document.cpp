/*
 * Puts the application's side of PDF writing in front of the module's canvas. Text styles are
 * turned into font descriptions and barcode text into bar widths here; the other calls pass
 * straight through, so page state and misuse checks stay with the canvas. The constructor gets the
 * faces first, then the module, then the canvas that draws with both.
 */
#include "core/pdf/pdf_document.h"

#include "core/pdf/barcode_code128.h"
#include "core/pdf/pdf_font_registry.h"

#include <stdexcept>

PdfDocument::PdfDocument() : m_faces(pdf_detail::faceConfig()) {
  QString error;
  const DocumentsModule* module = documentsModule(&error);
  // Throwing here means that no document exists without a module behind it, so the other methods
  // do not check for one.
  if (!module) throw std::runtime_error(("PDF could not be written: " + error).toStdString());
  m_canvas = module->newPdf(m_faces.get());
}

// The canvas was given only a raw pointer to the faces, so it has to go before the shared pointer
// lets go of them.
PdfDocument::~PdfDocument() {
  m_canvas.reset();
}

void PdfDocument::addPage(QSizeF size) {
  m_canvas->addPage(size);
}

int PdfDocument::pageCount() const {
  return m_canvas->pageCount();
}

QSizeF PdfDocument::pageSize() const {
  return m_canvas->pageSize();
}

QSizeF PdfDocument::measureText(const QString& text, const PdfTextStyle& style, double width,
                                double lineSpacing) const {
  return m_canvas->measureText(text, pdf_detail::describe(style), width, lineSpacing);
}

std::vector<PdfDocument::Line> PdfDocument::textLines(const QString& text, const PdfTextStyle& style,
                                                      double width, double lineSpacing) const {
  return m_canvas->textLines(text, pdf_detail::describe(style), width, lineSpacing);
}

double PdfDocument::drawText(const QRectF& box, const QString& text, const PdfTextStyle& style,
                             const PdfTextOptions& options) {
  // The colour travels beside the font because PdfFont has no field for it; a style without a
  // colour is drawn in ink.
  return m_canvas->drawText(box, text, pdf_detail::describe(style), style.color.value_or(QColor::fromRgba(PdfLook::ink)),
                            options);
}

void PdfDocument::drawImage(const QRectF& box, const QImage& image, PdfImageFit fit) {
  m_canvas->drawImage(box, image, fit);
}

void PdfDocument::drawLine(QPointF from, QPointF to, const PdfStroke& stroke) {
  m_canvas->drawLine(from, to, stroke);
}

void PdfDocument::pushClip(const QRectF& box, double cornerRadius) {
  m_canvas->pushClip(box, cornerRadius);
}

void PdfDocument::popClip() {
  m_canvas->popClip();
}

void PdfDocument::drawBox(const QRectF& box, const PdfBoxStyle& style) {
  m_canvas->drawBox(box, style);
}

bool PdfDocument::drawQr(const QRectF& box, const QByteArray& data, const QColor& color) {
  return m_canvas->drawQr(box, data, color);
}

bool PdfDocument::drawBarcode(const QRectF& box, const QString& text, const QColor& color) {
  // Refused text is handed on too: drawing before a page or after finish() is misuse either way.
  const std::vector<int> widths = code128::moduleWidths(text);
  // The quiet modules share the box with the bars: "12" takes 46 modules plus 10 blank on each
  // side, 66 in all, so a box 132 points wide gives 2 points to a module.
  m_canvas->drawBars(box, widths, code128::kQuietModules, color);
  return !widths.empty();
}

int PdfDocument::addOutline(const QString& title, int page, int parent) {
  return m_canvas->addOutline(title, page, parent);
}

int PdfDocument::addOutlineToDestination(const QString& title, const QString& destination, int parent) {
  return m_canvas->addOutlineToDestination(title, destination, parent);
}

void PdfDocument::addDestination(const QString& name, QPointF at) {
  m_canvas->addDestination(name, at);
}

QByteArray PdfDocument::finish() {
  return m_canvas->finish();
}

bool PdfDocument::isFinished() const {
  return m_canvas->isFinished();
}
