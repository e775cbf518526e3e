#pragma once

// What the PDF writer needs of the loaded faces; not for use outside app/core/pdf.

#include "core/pdf/pdf_font_service.h"

#include <pango/pango.h>

#include <memory>

namespace pdf_detail {

// A font map that knows only the five loaded faces; each document has its own, so documents can be
// written on different threads. Throws PdfFontError before the faces are loaded.
std::shared_ptr<PangoFontMap> newFontMap();

// The Pango description of a style: the family, weight and slant of its face, then its fallbacks.
PangoFontDescription* describe(const PdfTextStyle& style);

}  // namespace pdf_detail
