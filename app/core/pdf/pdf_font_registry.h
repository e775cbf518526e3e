#pragma once

// What the PDF writer needs of the loaded faces; not for use outside app/core/pdf.

#include "core/pdf/documents_module.h"
#include "core/pdf/pdf_font_service.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace pdf_detail {

// The configuration that knows only the five loaded faces, for the documents' font maps (each document
// has its own, so documents can be written on different threads). Throws PdfFontError before the faces
// are loaded.
std::shared_ptr<FcConfig> faceConfig();

// The face of a style: the family, weight and slant of its face, then its fallbacks.
PdfFont describe(const PdfTextStyle& style);

}  // namespace pdf_detail
