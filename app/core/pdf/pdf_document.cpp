#include "core/pdf/pdf_document.h"

#include "core/pdf/barcode_code128.h"
#include "core/pdf/pdf_font_registry.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <qrencode.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

void setColor(cairo_t* cr, const QColor& c) {
  cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

void roundedRect(cairo_t* cr, const QRectF& r, double radius) {
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0) {
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    return;
  }
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

bool isQuarterTurn(double degrees) {
  const double r = std::fmod(std::fabs(degrees), 180.0);
  return std::fabs(r - 90.0) < 1e-9;
}

// A copy owned by cairo: the PDF surface may read the pixels only when the page is written.
cairo_surface_t* toCairo(const QImage& image) {
  const bool alpha = image.hasAlphaChannel();
  const QImage src =
      image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  cairo_surface_t* surface =
      cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, src.width(), src.height());
  cairo_surface_flush(surface);
  unsigned char* dst = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < src.height(); ++y) {
    std::memcpy(dst + y * stride, src.constScanLine(y), static_cast<size_t>(src.width()) * 4);
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// A value of a cairo tag attribute: single-quoted, with quotes and backslashes escaped.
QByteArray quotedAttribute(const QString& value) {
  QByteArray out("'");
  for (const char c : value.toUtf8()) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + '\'';
}

}  // namespace

struct PdfDocument::Impl {
  std::shared_ptr<PangoFontMap> fontMap;
  PangoContext* context = nullptr;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  QByteArray bytes;
  bool finished = false;
  int pages = 0;
  QSizeF size;
  int clips = 0;  // pushClip calls not yet popped on the newest page

  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<Impl*>(closure)->bytes.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  }

  cairo_t* page() {
    if (finished) throw std::logic_error("PdfDocument: drawing after finish()");
    if (!cr) throw std::logic_error("PdfDocument: addPage() before drawing");
    return cr;
  }

  PangoLayout* layout(const QString& text, const PdfTextStyle& style, double width, bool wrap, int maxLines,
                      double lineSpacing, Qt::Alignment alignment, double lineFactor = 0) const {
    PangoLayout* l = pango_layout_new(context);
    PangoFontDescription* description = pdf_detail::describe(style);
    pango_layout_set_font_description(l, description);
    pango_font_description_free(description);
    const QByteArray utf8 = text.toUtf8();
    pango_layout_set_text(l, utf8.constData(), utf8.size());
    if (width > 0) {
      pango_layout_set_width(l, static_cast<int>(width * PANGO_SCALE));
      if (wrap) {
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
        if (maxLines > 0) {
          pango_layout_set_height(l, -maxLines);
          pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
        }
      } else {
        pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
      }
    }
    if (lineSpacing > 0) pango_layout_set_spacing(l, static_cast<int>(lineSpacing * PANGO_SCALE));
    if (lineFactor > 0) pango_layout_set_line_spacing(l, static_cast<float>(lineFactor));
    if (alignment & Qt::AlignJustify) {
      pango_layout_set_justify(l, true);
    } else if (alignment & Qt::AlignHCenter) {
      pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
    } else if (alignment & Qt::AlignRight) {
      pango_layout_set_alignment(l, PANGO_ALIGN_RIGHT);
    }
    return l;
  }
};

PdfDocument::PdfDocument() : d(std::make_unique<Impl>()) {
  d->fontMap = pdf_detail::newFontMap();
  d->context = pango_font_map_create_context(d->fontMap.get());
  // Unhinted metrics: a PDF is scaled freely, so glyph positions must not snap to a device grid.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(d->context, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(d->context, 72.0);
}

PdfDocument::~PdfDocument() {
  if (d->cr) cairo_destroy(d->cr);
  if (d->surface) cairo_surface_destroy(d->surface);
  if (d->context) g_object_unref(d->context);
}

void PdfDocument::addPage(QSizeF size) {
  if (d->finished) throw std::logic_error("PdfDocument: addPage() after finish()");
  if (!(size.width() > 0 && size.height() > 0)) throw std::invalid_argument("PdfDocument: empty page size");
  if (!d->surface) {
    d->surface = cairo_pdf_surface_create_for_stream(&Impl::write, d.get(), size.width(), size.height());
    d->cr = cairo_create(d->surface);
  } else {
    // A clip left open ends with its page.
    for (; d->clips > 0; --d->clips) cairo_restore(d->cr);
    cairo_show_page(d->cr);
    cairo_pdf_surface_set_size(d->surface, size.width(), size.height());
  }
  d->size = size;
  ++d->pages;
}

int PdfDocument::pageCount() const {
  return d->pages;
}

QSizeF PdfDocument::pageSize() const {
  return d->size;
}

QSizeF PdfDocument::measureText(const QString& text, const PdfTextStyle& style, double width,
                                double lineSpacing) const {
  PangoLayout* l = d->layout(text, style, width, true, 0, lineSpacing, Qt::AlignLeft);
  int w = 0, h = 0;
  pango_layout_get_size(l, &w, &h);
  g_object_unref(l);
  return {double(w) / PANGO_SCALE, double(h) / PANGO_SCALE};
}

std::vector<PdfDocument::Line> PdfDocument::textLines(const QString& text, const PdfTextStyle& style,
                                                      double width, double lineSpacing) const {
  PangoLayout* l = d->layout(text, style, width, true, 0, lineSpacing, Qt::AlignLeft);
  const QByteArray utf8 = text.toUtf8();
  std::vector<Line> lines;
  PangoLayoutIter* it = pango_layout_get_iter(l);
  do {
    const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    int top = 0, bottom = 0;
    pango_layout_iter_get_line_yrange(it, &top, &bottom);
    lines.push_back({QString::fromUtf8(utf8.left(line->start_index)).size(), double(bottom) / PANGO_SCALE});
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  g_object_unref(l);
  return lines;
}

double PdfDocument::drawText(const QRectF& box, const QString& text, const PdfTextStyle& style,
                             const PdfTextOptions& options) {
  cairo_t* cr = d->page();
  const QSizeF frame = isQuarterTurn(options.rotation) ? box.size().transposed() : box.size();
  PangoLayout* l = d->layout(text, style, frame.width(), options.wrap, options.maxLines, options.lineSpacing,
                             options.alignment, options.lineFactor);
  int w = 0, h = 0;
  pango_layout_get_size(l, &w, &h);
  const double height = double(h) / PANGO_SCALE;
  double top = 0;
  if (options.alignment & Qt::AlignVCenter) {
    top = (frame.height() - height) / 2;
  } else if (options.alignment & Qt::AlignBottom) {
    top = frame.height() - height;
  }
  cairo_save(cr);
  cairo_translate(cr, box.center().x(), box.center().y());
  cairo_rotate(cr, options.rotation * M_PI / 180.0);
  cairo_translate(cr, -frame.width() / 2, -frame.height() / 2);
  setColor(cr, style.color.value_or(QColor(Qt::black)));
  cairo_move_to(cr, 0, top);
  pango_cairo_show_layout(cr, l);
  cairo_restore(cr);
  g_object_unref(l);
  return height;
}

void PdfDocument::drawImage(const QRectF& box, const QImage& image, PdfImageFit fit) {
  cairo_t* cr = d->page();
  if (image.isNull() || box.isEmpty()) return;
  double sx = box.width() / image.width();
  double sy = box.height() / image.height();
  if (fit == PdfImageFit::contain) sx = sy = std::min(sx, sy);
  if (fit == PdfImageFit::cover) sx = sy = std::max(sx, sy);
  const double w = image.width() * sx, h = image.height() * sy;
  cairo_surface_t* source = toCairo(image);
  cairo_save(cr);
  cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
  cairo_clip(cr);
  cairo_translate(cr, box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2);
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

void PdfDocument::drawLine(QPointF from, QPointF to, const PdfStroke& stroke) {
  cairo_t* cr = d->page();
  cairo_save(cr);
  setColor(cr, stroke.color);
  cairo_set_line_width(cr, stroke.width);
  cairo_move_to(cr, from.x(), from.y());
  cairo_line_to(cr, to.x(), to.y());
  cairo_stroke(cr);
  cairo_restore(cr);
}

void PdfDocument::pushClip(const QRectF& box, double cornerRadius) {
  cairo_t* cr = d->page();
  cairo_save(cr);
  roundedRect(cr, box, cornerRadius);
  cairo_clip(cr);
  ++d->clips;
}

void PdfDocument::popClip() {
  if (d->clips == 0) throw std::logic_error("PdfDocument: popClip() without pushClip()");
  --d->clips;
  cairo_restore(d->page());
}

void PdfDocument::drawBox(const QRectF& box, const PdfBoxStyle& style) {
  cairo_t* cr = d->page();
  cairo_save(cr);
  if (style.fill) {
    roundedRect(cr, box, style.cornerRadius);
    setColor(cr, *style.fill);
    cairo_fill(cr);
  }
  if (style.stroke) {
    roundedRect(cr, box, style.cornerRadius);
    setColor(cr, style.stroke->color);
    cairo_set_line_width(cr, style.stroke->width);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

bool PdfDocument::drawQr(const QRectF& box, const QByteArray& data, const QColor& color) {
  cairo_t* cr = d->page();
  if (data.isEmpty()) return false;
  QRcode* code = QRcode_encodeData(data.size(), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                                   QR_ECLEVEL_M);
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
      if (!(code->data[y * n + x] & 1)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < n && (code->data[y * n + end] & 1)) ++end;
      cairo_rectangle(cr, x0 + x * module, y0 + y * module, (end - x) * module, module);
      x = end;
    }
  }
  cairo_fill(cr);
  cairo_restore(cr);
  QRcode_free(code);
  return true;
}

bool PdfDocument::drawBarcode(const QRectF& box, const QString& text, const QColor& color) {
  cairo_t* cr = d->page();
  const std::vector<int> widths = code128::moduleWidths(text);
  if (widths.empty()) return false;
  int total = 0;
  for (int w : widths) total += w;
  const double module = box.width() / (total + 2 * code128::kQuietModules);
  double x = box.x() + code128::kQuietModules * module;
  cairo_save(cr);
  setColor(cr, color);
  for (size_t i = 0; i < widths.size(); ++i) {
    if (i % 2 == 0) cairo_rectangle(cr, x, box.y(), widths[i] * module, box.height());
    x += widths[i] * module;
  }
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

int PdfDocument::addOutline(const QString& title, int page, int parent) {
  if (page < 1) throw std::invalid_argument("PdfDocument: outline page counts from 1");
  return addOutlineWith(title, "page=" + QByteArray::number(page), parent);
}

int PdfDocument::addOutlineToDestination(const QString& title, const QString& destination, int parent) {
  return addOutlineWith(title, "dest=" + quotedAttribute(destination), parent);
}

int PdfDocument::addOutlineWith(const QString& title, const QByteArray& link, int parent) {
  if (d->finished) throw std::logic_error("PdfDocument: outline after finish()");
  if (!d->surface) throw std::logic_error("PdfDocument: addPage() before the outline");
  return cairo_pdf_surface_add_outline(d->surface, parent, title.toUtf8().constData(), link.constData(),
                                       static_cast<cairo_pdf_outline_flags_t>(0));
}

void PdfDocument::addDestination(const QString& name, QPointF at) {
  cairo_t* cr = d->page();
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

QByteArray PdfDocument::finish() {
  if (d->finished) return d->bytes;
  if (!d->surface) addPage(PdfPageSize::a4);
  // Shown here rather than by finishing: cairo drops a last page that has nothing drawn on it.
  cairo_show_page(d->cr);
  cairo_destroy(d->cr);
  d->cr = nullptr;
  cairo_surface_finish(d->surface);
  const cairo_status_t status = cairo_surface_status(d->surface);
  cairo_surface_destroy(d->surface);
  d->surface = nullptr;
  d->finished = true;
  if (status != CAIRO_STATUS_SUCCESS) {
    d->bytes.clear();
    throw std::runtime_error(std::string("PDF could not be written: ") + cairo_status_to_string(status));
  }
  return d->bytes;
}

bool PdfDocument::isFinished() const {
  return d->finished;
}
