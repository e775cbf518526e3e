// The documents module: PDFs drawn with cairo and shaped with Pango, QR codes by libqrencode and
// spreadsheets by libxlsxwriter. The application opens it with the first document it writes
// (core/pdf/documents_module.cpp), so these libraries are no part of the program's start.
#include "core/pdf/documents_module.h"

#include <cairo-pdf.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <qrencode.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

void setColor(cairo_t* cr, const QColor& c) {
  cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

// Encodes bytes at error correction level M; version 0 lets libqrencode choose the symbol size.
// Empty data, or data too long for a QR code, gives nullopt. The matrix holds width * width
// modules, row after row.
std::optional<QrMatrix> qrMatrix(const QByteArray& data) {
  if (data.isEmpty()) return std::nullopt;
  QRcode* code = QRcode_encodeData(data.size(), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                                   QR_ECLEVEL_M);
  if (!code) return std::nullopt;
  QrMatrix matrix{.width = code->width, .dark = {}};
  const size_t modules = static_cast<size_t>(code->width) * code->width;
  matrix.dark.resize(modules);
  // Only the lowest bit of a module's byte says dark or light; the library keeps other information
  // in the higher bits.
  for (size_t i = 0; i < modules; ++i) matrix.dark[i] = code->data[i] & 1;
  QRcode_free(code);
  return matrix;
}

// Adds the outline to the current path and leaves filling, stroking or clipping to the caller. The
// radius is held to half the shorter side: a box of 100 by 20 with radius 15 gets 10, which makes
// its ends half circles.
void roundedRect(cairo_t* cr, const QRectF& r, double radius) {
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0) {
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    return;
  }
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
  // Without a new sub-path, cairo would draw a line from an earlier current point to the first
  // arc.
  cairo_new_sub_path(cr);
  // The arcs run clockwise from the top right corner, since y grows downwards; cairo joins each to
  // the one before with a straight line, which makes the sides.
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// True for 90, -90 and 270 degrees (270 leaves 90 after the division by 180), false for 0, 45 and
// 180. The small tolerance takes up rounding in computed angles.
bool isQuarterTurn(double degrees) {
  const double r = std::fmod(std::fabs(degrees), 180.0);
  return std::fabs(r - 90.0) < 1e-9;
}

// A copy owned by cairo: the PDF surface may read the pixels only when the page is written.
cairo_surface_t* toCairo(const QImage& image) {
  // The two formats chosen here have the same 32-bit pixel layout in Qt and cairo, alpha
  // premultiplied where there is any, so rows can be copied as bytes.
  const bool alpha = image.hasAlphaChannel();
  const QImage src =
      image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  cairo_surface_t* surface =
      cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, src.width(), src.height());
  cairo_surface_flush(surface);
  unsigned char* dst = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < src.height(); ++y) {
    // Copied row by row because cairo's stride may differ from that of the QImage.
    std::memcpy(dst + y * stride, src.constScanLine(y), static_cast<size_t>(src.width()) * 4);
  }
  // Tells cairo that the pixels were changed behind its back; the flush above is the matching step
  // before the access. The caller owns the returned surface and destroys it.
  cairo_surface_mark_dirty(surface);
  return surface;
}

// A value of a cairo tag attribute: single-quoted, with quotes and backslashes escaped.
QByteArray quotedAttribute(const QString& value) {
  QByteArray out("'");
  // Going byte by byte is enough: in UTF-8 no byte of a longer character equals a quote or a
  // backslash. The text it's becomes 'it\'s'.
  for (const char c : value.toUtf8()) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + '\'';
}

// Whether a font draws its glyphs as colour pictures (the emoji face) rather than outlines.
bool drawsColourGlyphs(PangoFont* font) {
  // The HarfBuzz font and face belong to the Pango font and are not released here. The answer is
  // about the whole face, not about the single glyphs used.
  hb_font_t* hb = font ? pango_font_get_hb_font(font) : nullptr;
  if (!hb) return false;
  hb_face_t* face = hb_font_get_face(hb);
  return hb_ot_color_has_png(face) || hb_ot_color_has_layers(face) || hb_ot_color_has_svg(face);
}

// Stops at the first run set in a colour face. drawText() asks this to choose between plain text
// output and the slower way with pictures.
bool holdsColourGlyphs(PangoLayout* layout) {
  bool found = false;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    // Pango gives a null run at the end of a line, so the run is checked before its font is read.
    found = run && drawsColourGlyphs(run->item->analysis.font);
  } while (!found && pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  return found;
}

// Colour glyphs drawn through cairo's PDF surface name their picture once per use in the page's
// resources, so a mark used twice on a page ("📍" in two cells) gives a dictionary with repeated keys
// that strict readers refuse. Each run of such glyphs is painted as a picture of its own instead, at four
// times the page's resolution; the other runs are drawn as text. The origin is the layout's top left.
void showLayoutWithColourGlyphsAsPictures(cairo_t* cr, PangoLayout* layout) {
  constexpr double kScale = 4;
  const char* text = pango_layout_get_text(layout);
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    // In a do-while loop, continue goes to the condition, so the iterator still moves on past the
    // empty run at a line's end.
    if (!run) continue;
    PangoRectangle logical;
    // Run extents and baseline come in layout coordinates and Pango units; dividing by PANGO_SCALE
    // gives page units.
    pango_layout_iter_get_run_extents(it, nullptr, &logical);
    const double x = double(logical.x) / PANGO_SCALE;
    const double baseline = double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
    if (!drawsColourGlyphs(run->item->analysis.font)) {
      cairo_move_to(cr, x, baseline);
      pango_cairo_show_glyph_item(cr, text, run);
      continue;
    }
    const double top = double(logical.y) / PANGO_SCALE;
    // Page units times four, rounded up, with one pixel to spare: a run 12 wide needs 48 pixels
    // and gets 49.
    const int width = static_cast<int>(std::ceil(double(logical.width) / PANGO_SCALE * kScale)) + 1;
    const int height = static_cast<int>(std::ceil(double(logical.height) / PANGO_SCALE * kScale)) + 1;
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* pc = cairo_create(picture);
    cairo_scale(pc, kScale, kScale);
    // The picture's top left corner is that of the run's logical box, so the baseline lies
    // baseline - top below it.
    cairo_move_to(pc, 0, baseline - top);
    pango_cairo_show_glyph_string(pc, run->item->analysis.font, run->glyphs);
    cairo_destroy(pc);
    cairo_save(cr);
    cairo_translate(cr, x, top);
    // Undoes the fourfold scale, so the picture covers the run's own area on the page while
    // keeping its finer pixels.
    cairo_scale(cr, 1 / kScale, 1 / kScale);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    // Gives up only this function's reference; cairo holds its own for as long as it needs the
    // picture.
    cairo_surface_destroy(picture);
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
}

// The caller frees the description.
PangoFontDescription* describe(const PdfFont& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.families.constData());
  // The face decides weight and slant, whatever the style's italic flag says.
  pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // An absolute size is not converted by the context's resolution: size 12 is 12 page units,
  // passed as 12 * PANGO_SCALE.
  pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
  return description;
}

// One PDF being built in memory. The first addPage() creates the cairo surface and context, the
// drawing methods reach them through page(), and finish() destroys them and returns the bytes.
// Apart from an open clip, a drawing method leaves the cairo state as it found it, so colour, line
// width and transforms do not carry over to the next call.
class CairoPdfCanvas final : public PdfCanvas {
 public:
  explicit CairoPdfCanvas(FcConfig* faces);
  ~CairoPdfCanvas() override;

  void addPage(QSizeF size) override;
  int pageCount() const override { return m_pages; }
  QSizeF pageSize() const override { return m_size; }
  QSizeF measureText(const QString& text, const PdfFont& font, double width,
                     double lineSpacing) const override;
  std::vector<PdfTextLine> textLines(const QString& text, const PdfFont& font, double width,
                                     double lineSpacing) const override;
  double drawText(const QRectF& box, const QString& text, const PdfFont& font, const QColor& color,
                  const PdfTextOptions& options) override;
  void drawImage(const QRectF& box, const QImage& image, PdfImageFit fit) override;
  void drawLine(QPointF from, QPointF to, const PdfStroke& stroke) override;
  void drawBox(const QRectF& box, const PdfBoxStyle& style) override;
  void pushClip(const QRectF& box, double cornerRadius) override;
  void popClip() override;
  bool drawQr(const QRectF& box, const QByteArray& data, const QColor& color) override;
  void drawBars(const QRectF& box, const std::vector<int>& widths, int quietModules,
                const QColor& color) override;
  int addOutline(const QString& title, int page, int parent) override;
  int addOutlineToDestination(const QString& title, const QString& destination, int parent) override;
  void addDestination(const QString& name, QPointF at) override;
  QByteArray finish() override;
  bool isFinished() const override { return m_finished; }

 private:
  // cairo calls this with each piece of output. The closure is the canvas itself, so the object
  // must stay at its address while the surface exists.
  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<CairoPdfCanvas*>(closure)->m_bytes.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  }

  // The one way to the context for drawing: it turns a call before the first page or after
  // finish() into a logic_error instead of passing cairo a null context.
  cairo_t* page() {
    if (m_finished) throw std::logic_error("PdfDocument: drawing after finish()");
    if (!m_cr) throw std::logic_error("PdfDocument: addPage() before drawing");
    return m_cr;
  }

  PangoLayout* layout(const QString& text, const PdfFont& font, double width, bool wrap, int maxLines,
                      double lineSpacing, Qt::Alignment alignment, double lineFactor = 0) const;
  int addOutlineWith(const QString& title, const QByteArray& link, int parent);

  PangoFontMap* m_fontMap = nullptr;
  PangoContext* m_context = nullptr;
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cr = nullptr;
  // Filled by write() as cairo produces output; a complete PDF only once finish() has succeeded.
  QByteArray m_bytes;
  bool m_finished = false;
  int m_pages = 0;
  QSizeF m_size;
  int m_clips = 0;  // pushClip calls not yet popped on the newest page
};

// Builds the layout for both measuring and drawing, so the two agree when given the same font,
// width and spacing and no line limit or factor. A width of 0 or less sets no bound: lines then
// end only at breaks in the text, and wrap and maxLines have no effect. The caller releases the
// layout with g_object_unref.
PangoLayout* CairoPdfCanvas::layout(const QString& text, const PdfFont& font, double width, bool wrap,
                                    int maxLines, double lineSpacing, Qt::Alignment alignment,
                                    double lineFactor) const {
  PangoLayout* l = pango_layout_new(m_context);
  PangoFontDescription* description = describe(font);
  pango_layout_set_font_description(l, description);
  pango_font_description_free(description);
  const QByteArray utf8 = text.toUtf8();
  pango_layout_set_text(l, utf8.constData(), utf8.size());
  if (width > 0) {
    pango_layout_set_width(l, static_cast<int>(width * PANGO_SCALE));
    if (wrap) {
      // Breaks between words, and inside a word only when it is too wide for a line by itself.
      pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
      if (maxLines > 0) {
        // Pango reads a negative height as a number of lines per paragraph: maxLines 2 passes -2,
        // and the second line ends in an ellipsis if more text follows. The limit works only
        // together with ellipsizing.
        pango_layout_set_height(l, -maxLines);
        pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
      }
    } else {
      // Without wrapping, a paragraph stays on one line and is cut with an ellipsis at the width.
      pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
    }
  }
  if (lineSpacing > 0) pango_layout_set_spacing(l, static_cast<int>(lineSpacing * PANGO_SCALE));
  // The factor scales the distance between baselines; when it is set, Pango no longer applies the
  // fixed spacing above.
  if (lineFactor > 0) pango_layout_set_line_spacing(l, static_cast<float>(lineFactor));
  // Justify is tested first and wins over centre and right; with none of the three, Pango's
  // default alignment stays.
  if (alignment & Qt::AlignJustify) {
    pango_layout_set_justify(l, true);
  } else if (alignment & Qt::AlignHCenter) {
    pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
  } else if (alignment & Qt::AlignRight) {
    pango_layout_set_alignment(l, PANGO_ALIGN_RIGHT);
  }
  return l;
}

CairoPdfCanvas::CairoPdfCanvas(FcConfig* faces) {
  // The FreeType kind of font map is asked for because it works through fontconfig and so can take
  // the given set of faces.
  m_fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_fontMap), faces);
  m_context = pango_font_map_create_context(m_fontMap);
  // Unhinted metrics: a PDF is scaled freely, so glyph positions must not snap to a device grid.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(m_context, options);
  cairo_font_options_destroy(options);
  // At 72 dots per inch one Pango point equals one PDF unit.
  pango_cairo_context_set_resolution(m_context, 72.0);
}

// After finish() only the Pango objects are left to release. If the document was not finished,
// destroying the surface may still send output to write(); that works because m_bytes outlives
// this body.
CairoPdfCanvas::~CairoPdfCanvas() {
  if (m_cr) cairo_destroy(m_cr);
  if (m_surface) cairo_surface_destroy(m_surface);
  if (m_context) g_object_unref(m_context);
  if (m_fontMap) g_object_unref(m_fontMap);
}

void CairoPdfCanvas::addPage(QSizeF size) {
  if (m_finished) throw std::logic_error("PdfDocument: addPage() after finish()");
  // Written as a negated test so that a NaN side is refused as well as zero and negative ones.
  if (!(size.width() > 0 && size.height() > 0)) throw std::invalid_argument("PdfDocument: empty page size");
  if (!m_surface) {
    m_surface =
        cairo_pdf_surface_create_for_stream(&CairoPdfCanvas::write, this, size.width(), size.height());
    m_cr = cairo_create(m_surface);
  } else {
    // A clip left open ends with its page.
    for (; m_clips > 0; --m_clips) cairo_restore(m_cr);
    cairo_show_page(m_cr);
    // cairo needs a page's size before anything is drawn on it, so it is set straight after the
    // former page is shown.
    cairo_pdf_surface_set_size(m_surface, size.width(), size.height());
  }
  m_size = size;
  ++m_pages;
}

// Needs no page, since the Pango context is independent of the surface; text can be measured
// before addPage(). With no width limit it returns the natural size.
QSizeF CairoPdfCanvas::measureText(const QString& text, const PdfFont& font, double width,
                                   double lineSpacing) const {
  PangoLayout* l = layout(text, font, width, true, 0, lineSpacing, Qt::AlignLeft);
  int w = 0, h = 0;
  pango_layout_get_size(l, &w, &h);
  g_object_unref(l);
  return {double(w) / PANGO_SCALE, double(h) / PANGO_SCALE};
}

// Gives, for each laid-out line, where it starts in the text and how far its lower edge lies below
// the top of the layout, so that a caller can split text between lines.
std::vector<PdfTextLine> CairoPdfCanvas::textLines(const QString& text, const PdfFont& font, double width,
                                                   double lineSpacing) const {
  PangoLayout* l = layout(text, font, width, true, 0, lineSpacing, Qt::AlignLeft);
  const QByteArray utf8 = text.toUtf8();
  std::vector<PdfTextLine> lines;
  PangoLayoutIter* it = pango_layout_get_iter(l);
  do {
    const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    int top = 0, bottom = 0;
    pango_layout_iter_get_line_yrange(it, &top, &bottom);
    // Pango counts bytes of UTF-8 but QString counts UTF-16 units, so the bytes before the line
    // are decoded and measured. If "né b" breaks before the b, the start index is 4 bytes and the
    // result is 3.
    lines.push_back({QString::fromUtf8(utf8.left(line->start_index)).size(), double(bottom) / PANGO_SCALE});
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  g_object_unref(l);
  return lines;
}

// Draws text in a box, turned about the box's centre, and returns the height of the unturned
// layout. Nothing is clipped, so that height may exceed the box.
double CairoPdfCanvas::drawText(const QRectF& box, const QString& text, const PdfFont& font,
                                const QColor& color, const PdfTextOptions& options) {
  cairo_t* cr = page();
  const QSizeF frame = isQuarterTurn(options.rotation) ? box.size().transposed() : box.size();
  PangoLayout* l = layout(text, font, frame.width(), options.wrap, options.maxLines, options.lineSpacing,
                          options.alignment, options.lineFactor);
  int w = 0, h = 0;
  pango_layout_get_size(l, &w, &h);
  const double height = double(h) / PANGO_SCALE;
  double top = 0;
  if (options.alignment & Qt::AlignVCenter) {
    // Text taller than the frame gives a negative top and sticks out equally on both sides: 30 in
    // a frame of 20 starts at -5.
    top = (frame.height() - height) / 2;
  } else if (options.alignment & Qt::AlignBottom) {
    top = frame.height() - height;
  }
  cairo_save(cr);
  // Read together, the three transforms put the origin at the top left of the turned frame, so the
  // drawing below works as if there were no rotation.
  cairo_translate(cr, box.center().x(), box.center().y());
  cairo_rotate(cr, options.rotation * M_PI / 180.0);
  cairo_translate(cr, -frame.width() / 2, -frame.height() / 2);
  setColor(cr, color);
  if (holdsColourGlyphs(l)) {
    // The picture way takes its origin from the transform, not from the current point, hence a
    // translation here and a move in the other branch.
    cairo_translate(cr, 0, top);
    showLayoutWithColourGlyphsAsPictures(cr, l);
  } else {
    cairo_move_to(cr, 0, top);
    pango_cairo_show_layout(cr, l);
  }
  cairo_restore(cr);
  g_object_unref(l);
  return height;
}

void CairoPdfCanvas::drawImage(const QRectF& box, const QImage& image, PdfImageFit fit) {
  cairo_t* cr = page();
  // Checked after page(), so a call out of order is reported even when there is nothing to draw.
  if (image.isNull() || box.isEmpty()) return;
  double sx = box.width() / image.width();
  double sy = box.height() / image.height();
  // An image of 200 by 100 in a box of 100 by 100 has scales 0.5 and 1. Contain takes 0.5 and
  // leaves 25 free above and below; cover takes 1 and loses 50 at each side. Another fit keeps
  // both scales and stretches.
  if (fit == PdfImageFit::contain) sx = sy = std::min(sx, sy);
  if (fit == PdfImageFit::cover) sx = sy = std::max(sx, sy);
  const double w = image.width() * sx, h = image.height() * sy;
  cairo_surface_t* source = toCairo(image);
  cairo_save(cr);
  cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
  // The clip cuts off what a covering image has beyond the box.
  cairo_clip(cr);
  cairo_translate(cr, box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2);
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

void CairoPdfCanvas::drawLine(QPointF from, QPointF to, const PdfStroke& stroke) {
  cairo_t* cr = page();
  cairo_save(cr);
  setColor(cr, stroke.color);
  cairo_set_line_width(cr, stroke.width);
  cairo_move_to(cr, from.x(), from.y());
  cairo_line_to(cr, to.x(), to.y());
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The save stays open until popClip() or the next addPage() restores it. Nested clips intersect.
// Other drawing methods close their own saves, so the newest open save is that of the newest clip.
void CairoPdfCanvas::pushClip(const QRectF& box, double cornerRadius) {
  cairo_t* cr = page();
  cairo_save(cr);
  roundedRect(cr, box, cornerRadius);
  cairo_clip(cr);
  ++m_clips;
}

void CairoPdfCanvas::popClip() {
  // addPage() brings the count to 0, so a clip pushed on an earlier page cannot be popped on a
  // later one.
  if (m_clips == 0) throw std::logic_error("PdfDocument: popClip() without pushClip()");
  --m_clips;
  cairo_restore(page());
}

void CairoPdfCanvas::drawBox(const QRectF& box, const PdfBoxStyle& style) {
  cairo_t* cr = page();
  cairo_save(cr);
  if (style.fill) {
    roundedRect(cr, box, style.cornerRadius);
    setColor(cr, *style.fill);
    cairo_fill(cr);
  }
  if (style.stroke) {
    // Filling used up the path, so it is built again. The stroke comes second and is centred on
    // the edge: a width of 2 covers 1 inside the box and 1 outside.
    roundedRect(cr, box, style.cornerRadius);
    setColor(cr, style.stroke->color);
    cairo_set_line_width(cr, style.stroke->width);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// Draws the code as large as fits with square modules, centred in the box, and returns false when
// the data cannot be encoded. With 21 modules in a box of 42 by 60, a module is 2 wide and the
// code starts 9 below the top. It adds no quiet margin and leaves light modules unpainted.
bool CairoPdfCanvas::drawQr(const QRectF& box, const QByteArray& data, const QColor& color) {
  cairo_t* cr = page();
  const std::optional<QrMatrix> code = qrMatrix(data);
  if (!code) return false;
  const int n = code->width;
  const double module = std::min(box.width(), box.height()) / n;
  const double x0 = box.x() + (box.width() - module * n) / 2;
  const double y0 = box.y() + (box.height() - module * n) / 2;
  cairo_save(cr);
  setColor(cr, color);
  // One rectangle per run of dark modules, so no hairline seams show between neighbours.
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n;) {
      if (!code->isDark(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < n && code->isDark(end, y)) ++end;
      cairo_rectangle(cr, x0 + x * module, y0 + y * module, (end - x) * module, module);
      x = end;
    }
  }
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

// The widths are in modules and alternate bar, gap, bar, starting with a bar. For 2, 1, 1 with 10
// quiet modules on each side, a box 240 wide has 24 modules of 10: bars at 100 (20 wide) and 130
// (10 wide) from the left edge.
void CairoPdfCanvas::drawBars(const QRectF& box, const std::vector<int>& widths, int quietModules,
                              const QColor& color) {
  cairo_t* cr = page();
  if (widths.empty()) return;
  int total = 0;
  for (int w : widths) total += w;
  const double module = box.width() / (total + 2 * quietModules);
  double x = box.x() + quietModules * module;
  cairo_save(cr);
  setColor(cr, color);
  for (size_t i = 0; i < widths.size(); ++i) {
    if (i % 2 == 0) cairo_rectangle(cr, x, box.y(), widths[i] * module, box.height());
    x += widths[i] * module;
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

// Returns cairo's id for the entry, which serves as the parent of entries below it; cairo's root
// is 0.
int CairoPdfCanvas::addOutline(const QString& title, int page, int parent) {
  if (page < 1) throw std::invalid_argument("PdfDocument: outline page counts from 1");
  return addOutlineWith(title, "page=" + QByteArray::number(page), parent);
}

int CairoPdfCanvas::addOutlineToDestination(const QString& title, const QString& destination, int parent) {
  // Quoted in the same way as in addDestination(), so equal names still match after escaping.
  return addOutlineWith(title, "dest=" + quotedAttribute(destination), parent);
}

int CairoPdfCanvas::addOutlineWith(const QString& title, const QByteArray& link, int parent) {
  if (m_finished) throw std::logic_error("PdfDocument: outline after finish()");
  if (!m_surface) throw std::logic_error("PdfDocument: addPage() before the outline");
  return cairo_pdf_surface_add_outline(m_surface, parent, title.toUtf8().constData(), link.constData(),
                                       static_cast<cairo_pdf_outline_flags_t>(0));
}

void CairoPdfCanvas::addDestination(const QString& name, QPointF at) {
  cairo_t* cr = page();
  const QByteArray attributes = "name=" + quotedAttribute(name) + " x=" + QByteArray::number(at.x()) +
                                " y=" + QByteArray::number(at.y());
  cairo_tag_begin(cr, CAIRO_TAG_DEST, attributes.constData());
  cairo_tag_end(cr, CAIRO_TAG_DEST);
  // cairo writes the destinations of a page only when something was drawn on it: a stroke of no length
  // with butt caps is drawn, yet leaves no mark.
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, at.x(), at.y());
  cairo_line_to(cr, at.x(), at.y());
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Ends the document and returns its bytes; a repeated call returns what is stored. A document
// without pages gets one empty A4 page.
QByteArray CairoPdfCanvas::finish() {
  if (m_finished) return m_bytes;
  if (!m_surface) addPage(PdfPageSize::a4);
  // Shown here rather than by finishing: cairo drops a last page that has nothing drawn on it.
  cairo_show_page(m_cr);
  cairo_destroy(m_cr);
  m_cr = nullptr;
  // Finishing sends the rest of the output through write(), so the bytes are complete only after
  // this. The status has to be read before the surface is destroyed.
  cairo_surface_finish(m_surface);
  const cairo_status_t status = cairo_surface_status(m_surface);
  cairo_surface_destroy(m_surface);
  m_surface = nullptr;
  m_finished = true;
  if (status != CAIRO_STATUS_SUCCESS) {
    // Drops the partial output, so that a broken PDF is not handed out.
    m_bytes.clear();
    throw std::runtime_error(std::string("PDF could not be written: ") + cairo_status_to_string(status));
  }
  return m_bytes;
}

// The writer's formats belong to the workbook; one per distinct look, made on first use.
class FormatCache {
 public:
  explicit FormatCache(lxw_workbook* book) : m_book(book) {}

  // Returns null for a plain look, which libxlsxwriter takes as no format. Otherwise it searches
  // the looks made so far and adds a format only for a new one. The workbook frees the formats
  // when it is closed, so the pointers must not be used after that.
  lxw_format* of(const XlsxCellFormat& look) {
    if (look.isPlain()) return nullptr;
    for (const auto& [known, format] : m_made) {
      if (known == look) return format;
    }
    lxw_format* format = workbook_add_format(m_book);
    if (look.bold) format_set_bold(format);
    if (look.fontSize) format_set_font_size(format, *look.fontSize);
    // Keeps the lower 24 bits, the red, green and blue that the library expects: 0xFF102030
    // becomes 0x102030.
    if (look.fontColor) format_set_font_color(format, *look.fontColor & 0xFFFFFF);
    if (look.fill) {
      format_set_pattern(format, LXW_PATTERN_SOLID);
      format_set_bg_color(format, *look.fill & 0xFFFFFF);
    }
    if (look.centred) format_set_align(format, LXW_ALIGN_CENTER);
    m_made.emplace_back(look, format);
    return format;
  }

 private:
  lxw_workbook* m_book;
  std::vector<std::pair<XlsxCellFormat, lxw_format*>> m_made;
};

// Turns the library's result round: nullopt means success, a text says why the call was refused.
std::optional<QString> refusal(lxw_error result) {
  if (result == LXW_NO_ERROR) return std::nullopt;
  return QString::fromUtf8(lxw_strerror(result));
}

// Owns one workbook and writes to one sheet at a time. addSheet() has to succeed before widths,
// heights or cells are set, as they go to the newest sheet; close() comes last and nothing may be
// written after it.
class LxwBookWriter final : public XlsxBookWriter {
 public:
  explicit LxwBookWriter(lxw_workbook* book) : m_book(book), m_formats(book) {}
  ~LxwBookWriter() override {
    // Frees a workbook that close() was not called on; the library writes its file at this point
    // as well.
    if (m_book) workbook_close(m_book);
  }

  bool addSheet(const QString& name) override {
    // A name the library refuses, such as a duplicate, gives null here. No cell may then be
    // written until another addSheet() succeeds.
    m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
    return m_sheet != nullptr;
  }
  bool setColumnWidth(int column, double width) override {
    const auto col = static_cast<lxw_col_t>(column);
    return worksheet_set_column(m_sheet, col, col, width, nullptr) == LXW_NO_ERROR;
  }
  bool setRowHeight(int row, double height) override {
    return worksheet_set_row(m_sheet, static_cast<lxw_row_t>(row), height, nullptr) == LXW_NO_ERROR;
  }
  // Merges with an empty text, so the content must be written to the first cell afterwards;
  // written earlier, it would be replaced. The library refuses a range of a single cell.
  std::optional<QString> merge(const XlsxSheet::Merge& range, const XlsxCellFormat& format) override {
    return refusal(worksheet_merge_range(m_sheet, static_cast<lxw_row_t>(range.firstRow),
                                         static_cast<lxw_col_t>(range.firstColumn),
                                         static_cast<lxw_row_t>(range.lastRow),
                                         static_cast<lxw_col_t>(range.lastColumn), "", m_formats.of(format)));
  }
  std::optional<QString> writeBlank(int row, int column, const XlsxCellFormat& format) override {
    // With a plain look the format is null, and the library then skips the blank cell.
    return refusal(worksheet_write_blank(m_sheet, row, static_cast<lxw_col_t>(column), m_formats.of(format)));
  }
  std::optional<QString> writeNumber(int row, int column, double value,
                                     const XlsxCellFormat& format) override {
    return refusal(
        worksheet_write_number(m_sheet, row, static_cast<lxw_col_t>(column), value, m_formats.of(format)));
  }
  std::optional<QString> writeText(int row, int column, const QByteArray& utf8,
                                   const XlsxCellFormat& format) override {
    // Passed as a C string, so the text ends at its first zero byte.
    return refusal(worksheet_write_string(m_sheet, row, static_cast<lxw_col_t>(column), utf8.constData(),
                                          m_formats.of(format)));
  }
  std::optional<QString> close() override {
    const lxw_error closed = workbook_close(m_book);
    // The library frees the workbook even when closing fails, so the pointer is cleared in both
    // cases; otherwise the destructor would close it again.
    m_book = nullptr;
    return refusal(closed);
  }

 private:
  lxw_workbook* m_book;
  lxw_worksheet* m_sheet = nullptr;
  FormatCache m_formats;
};

std::unique_ptr<PdfCanvas> newPdf(FcConfig* faces) {
  return std::make_unique<CairoPdfCanvas>(faces);
}

// Only prepares the workbook in memory. The file is written on closing, so a path that cannot be
// written shows up as the result of close().
std::unique_ptr<XlsxBookWriter> newXlsx(const QByteArray& path, const QByteArray& temporaryFolder) {
  // The options not set stay zero. That leaves constant memory mode off, so cells can be written
  // in any order.
  lxw_workbook_options options{};
  options.tmpdir = const_cast<char*>(temporaryFolder.constData());
  lxw_workbook* book = workbook_new_opt(path.constData(), &options);
  if (!book) return nullptr;
  return std::make_unique<LxwBookWriter>(book);
}

}  // namespace

// C linkage keeps the symbol name plain for lookup when the library is opened, so it must not
// change alone. The table is static: the caller does not free it and may use it while the library
// stays loaded.
extern "C" Q_DECL_EXPORT const DocumentsModule* lumora_documents_module() {
  static const DocumentsModule module{.newPdf = &newPdf, .newXlsx = &newXlsx, .qrMatrix = &qrMatrix};
  return &module;
}
