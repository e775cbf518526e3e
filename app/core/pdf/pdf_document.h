#pragma once

#include "core/pdf/pdf_look.h"
#include "core/pdf/documents_module.h"
#include "core/pdf/pdf_font_service.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One PDF being written: pages of any size, drawn with coordinates in points from the page's top-left
// corner. Text is shaped by Pango with the faces of PdfFontService (ensureLoaded must have finished), so
// Devanagari reads back whole from the file. A document may be built on any one thread. The writer is
// the documents module's: making a document throws std::runtime_error when the module cannot be opened.
class PdfDocument {
 public:
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Starts a page of exactly `size` points; drawing goes to the newest page.
  void addPage(QSizeF size);
  int pageCount() const;
  QSizeF pageSize() const;

  // The size `text` takes when laid out `width` points wide (no wrapping when width <= 0).
  QSizeF measureText(const QString& text, const PdfTextStyle& style, double width = 0,
                     double lineSpacing = 0) const;
  // How `text` breaks into lines `width` points wide: each line's first character (UTF-16 index into
  // `text`) and the distance from the layout's top to the line's bottom.
  using Line = PdfTextLine;
  std::vector<Line> textLines(const QString& text, const PdfTextStyle& style, double width,
                              double lineSpacing = 0) const;
  // Draws `text` inside `box`; returns the height the laid-out text takes (before any rotation).
  double drawText(const QRectF& box, const QString& text, const PdfTextStyle& style,
                  const PdfTextOptions& options = {});
  void drawImage(const QRectF& box, const QImage& image, PdfImageFit fit = PdfImageFit::contain);
  void drawLine(QPointF from, QPointF to, const PdfStroke& stroke = {});
  void drawBox(const QRectF& box, const PdfBoxStyle& style);
  // Until the matching popClip, drawing on the newest page shows only inside `box` with rounded corners
  // (clips nest: each narrows the one around it).
  void pushClip(const QRectF& box, double cornerRadius = 0);
  void popClip();
  // A QR code of `data` (error correction M), square and centred in `box`, dark modules in `color`.
  // False, and nothing drawn, when the data does not fit in a QR code.
  bool drawQr(const QRectF& box, const QByteArray& data, const QColor& color = QColor::fromRgba(PdfLook::ink));
  // A Code 128 barcode of `text` filling `box`. False, and nothing drawn, when `text` is empty or holds a
  // character outside printable ASCII.
  bool drawBarcode(const QRectF& box, const QString& text, const QColor& color = QColor::fromRgba(PdfLook::ink));

  // The document's outline (its bookmarks). Top-level entries have kOutlineRoot as parent; each call gives
  // the new entry's id, the parent of entries under it. `page` counts from 1 and must exist when the
  // document is finished; a destination must be added before the document is finished.
  static constexpr int kOutlineRoot = 0;
  int addOutline(const QString& title, int page, int parent = kOutlineRoot);
  int addOutlineToDestination(const QString& title, const QString& destination, int parent = kOutlineRoot);
  // A named destination at `at` (points from the top-left corner) on the newest page.
  void addDestination(const QString& name, QPointF at = {});

  // Ends the document and gives its bytes; later calls give the same bytes and drawing is refused.
  // Throws std::runtime_error when the PDF could not be written.
  QByteArray finish();
  bool isFinished() const;

 private:
  // Drawn by the documents module; the faces' configuration is kept while it draws with them.
  std::shared_ptr<FcConfig> m_faces;
  std::unique_ptr<PdfCanvas> m_canvas;
};
