#pragma once

#include "core/pdf/pdf_font_service.h"

#include <QCoroTask>
#include <gtest/gtest.h>

// Loads the installed faces once for the test; skips nothing, a failed load fails the test.
inline void loadPdfFonts() {
  QCoro::waitFor(PdfFontService::ensureLoaded());
  ASSERT_TRUE(PdfFontService::isLoaded());
}
