#pragma once

// What the application and the documents module (app/modules/documents, built as libapp_documents.so
// beside the application library) share. The module holds the PDF writer (cairo and Pango), the QR
// encoder and the spreadsheet writer with their libraries, so that they load with the first document
// written instead of with every start. Everything here is inline: the module does not link the
// application library.

#include "core/pdf/pdf_look.h"
#include "core/export/xlsx_workbook.h"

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

typedef struct _FcConfig FcConfig;

// Page sizes in points (1/72 inch).
namespace PdfPageSize {
inline const QSizeF a4{595.2755905511812, 841.8897637795277};
inline const QSizeF a4Landscape{841.8897637795277, 595.2755905511812};
inline const QSizeF a5{419.52755905511816, 595.2755905511812};
// ISO/IEC 7810 ID-1, the size of an identity card.
inline const QSizeF idCard{242.64566929133858, 153.0141732283465};
inline double fromMillimetres(double mm) {
  return mm * 72.0 / 25.4;
}
}  // namespace PdfPageSize

struct PdfTextOptions {
  // Horizontal: AlignLeft, AlignHCenter, AlignRight or AlignJustify; vertical: AlignTop, AlignVCenter or
  // AlignBottom within the box.
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
  // Without wrapping the text stays on its lines and is cut with an ellipsis at the box's edge.
  bool wrap = true;
  // 0: as many lines as the text needs; otherwise the last line shown ends with an ellipsis.
  int maxLines = 0;
  // Degrees, clockwise, about the box's centre. At 90 and 270 the text runs along the box's height.
  double rotation = 0;
  // Extra space between lines, in points.
  double lineSpacing = 0;
  // The distance from one line to the next as a share of the face's own line height (0: the face's own);
  // below 1 sets lines closer, for small print in a fixed box.
  double lineFactor = 0;
};

struct PdfStroke {
  QColor color = QColor::fromRgba(PdfLook::ink);
  double width = 0.5;
};

struct PdfBoxStyle {
  std::optional<QColor> fill;
  std::optional<PdfStroke> stroke;
  double cornerRadius = 0;
};

enum class PdfImageFit {
  contain,  // whole image, aspect kept, centred in the box
  cover,    // box filled, aspect kept, cut to the box
  stretch,  // box filled, aspect ignored
};

// The face a text is drawn with: the family names, the first one the face's and the rest its fallbacks
// in order, joined by commas; weight and slant; the size in points.
struct PdfFont {
  QByteArray families;
  bool bold = false;
  bool italic = false;
  double size = 11;
};

// A line of laid-out text: its first character (UTF-16 index into the text) and the distance from the
// layout's top to the line's bottom.
struct PdfTextLine {
  qsizetype start = 0;
  double bottom = 0;
};

// One PDF being written by the module, as PdfDocument describes it (PdfDocument turns its styles into
// faces and its barcodes into bar widths). Misuse throws std::logic_error or std::invalid_argument, a
// failed write std::runtime_error.
class PdfCanvas {
 public:
  virtual ~PdfCanvas() = default;
  virtual void addPage(QSizeF size) = 0;
  virtual int pageCount() const = 0;
  virtual QSizeF pageSize() const = 0;
  virtual QSizeF measureText(const QString& text, const PdfFont& font, double width,
                             double lineSpacing) const = 0;
  virtual std::vector<PdfTextLine> textLines(const QString& text, const PdfFont& font, double width,
                                             double lineSpacing) const = 0;
  virtual double drawText(const QRectF& box, const QString& text, const PdfFont& font, const QColor& color,
                          const PdfTextOptions& options) = 0;
  virtual void drawImage(const QRectF& box, const QImage& image, PdfImageFit fit) = 0;
  virtual void drawLine(QPointF from, QPointF to, const PdfStroke& stroke) = 0;
  virtual void drawBox(const QRectF& box, const PdfBoxStyle& style) = 0;
  virtual void pushClip(const QRectF& box, double cornerRadius) = 0;
  virtual void popClip() = 0;
  virtual bool drawQr(const QRectF& box, const QByteArray& data, const QColor& color) = 0;
  // Bars and spaces in turn, starting with a bar, `widths` in modules, after `quietModules` blank ones
  // and before as many, filling `box`; no widths draw nothing.
  virtual void drawBars(const QRectF& box, const std::vector<int>& widths, int quietModules,
                        const QColor& color) = 0;
  virtual int addOutline(const QString& title, int page, int parent) = 0;
  virtual int addOutlineToDestination(const QString& title, const QString& destination, int parent) = 0;
  virtual void addDestination(const QString& name, QPointF at) = 0;
  virtual QByteArray finish() = 0;
  virtual bool isFinished() const = 0;
};

// One spreadsheet being written by the module, sheet after sheet; cells go to the newest sheet. Each
// write answers the writer's message when it refuses.
class XlsxBookWriter {
 public:
  virtual ~XlsxBookWriter() = default;
  // False when the sheet name is refused.
  virtual bool addSheet(const QString& name) = 0;
  virtual bool setColumnWidth(int column, double width) = 0;
  virtual bool setRowHeight(int row, double height) = 0;
  virtual std::optional<QString> merge(const XlsxSheet::Merge& range, const XlsxCellFormat& format) = 0;
  virtual std::optional<QString> writeBlank(int row, int column, const XlsxCellFormat& format) = 0;
  virtual std::optional<QString> writeNumber(int row, int column, double value,
                                             const XlsxCellFormat& format) = 0;
  virtual std::optional<QString> writeText(int row, int column, const QByteArray& utf8,
                                           const XlsxCellFormat& format) = 0;
  // Writes the file; the writer's message when it could not.
  virtual std::optional<QString> close() = 0;
};

// A QR code's modules, row after row, `width` to a side; true is a dark module.
struct QrMatrix {
  int width = 0;
  std::vector<bool> dark;
  bool isDark(int x, int y) const { return dark[static_cast<size_t>(y) * width + x]; }
};

// The module's one export gives these.
struct DocumentsModule {
  // A new PDF whose text is drawn with the faces of `faces`.
  std::unique_ptr<PdfCanvas> (*newPdf)(FcConfig* faces) = nullptr;
  // A new spreadsheet at `path` (temporary files in `temporaryFolder`); none when it cannot be made.
  std::unique_ptr<XlsxBookWriter> (*newXlsx)(const QByteArray& path,
                                             const QByteArray& temporaryFolder) = nullptr;
  // The QR code of `data` at error correction level M, as the PDFs draw it; none when the data is
  // empty or too long for a QR code.
  std::optional<QrMatrix> (*qrMatrix)(const QByteArray& data) = nullptr;
};

using DocumentsModuleEntry = const DocumentsModule* (*)();
inline constexpr char kDocumentsModuleEntryName[] = "lumora_documents_module";
inline constexpr char kDocumentsModuleFileName[] = "libapp_documents.so";

// The module, opened by the first call (and found beside the application library); none, with
// `error` saying why, when it cannot be opened. Thread-safe.
const DocumentsModule* documentsModule(QString* error = nullptr);
