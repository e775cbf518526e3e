#pragma once

#include "engine/plugins/study_pdf_viewer.h"

namespace plugins {

// PDF text and outlines through poppler, which reads the text of legacy-font Hindi textbooks as the
// glyph codes the page-following conversion expects.
class PopplerPdfTextReader final : public engine::PdfTextReader {
 public:
  std::unique_ptr<engine::PdfTextDocument> open(const QByteArray& bytes, OpenError* error = nullptr) const override;
};

}  // namespace plugins
