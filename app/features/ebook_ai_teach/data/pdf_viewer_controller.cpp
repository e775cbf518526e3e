/*
 * Passes page queries and jumps on to the attached page view and turns a failed jump into a
 * readable reason.
 */
#include "features/ebook_ai_teach/data/pdf_viewer_controller.h"

#include "engine/plugins/study_pdf_viewer.h"

void PdfViewerController::attach(engine::PdfPageView* view) {
  m_view = view;
}

engine::PdfPageView* PdfViewerController::view() const {
  return m_view.data();
}

int PdfViewerController::currentPage() const {
  return m_view ? m_view->currentPage() : 0;
}

std::optional<QString> PdfViewerController::jumpToPage(int page) {
  if (!m_view) return QStringLiteral("no PDF view is attached");
  // Checked against the view's current count: with 10 pages, 0 and 11 are refused before the view
  // is asked to move.
  if (page < 1 || page > m_view->pageCount())
    return QStringLiteral("the PDF has no page %1 (it has %2)").arg(page).arg(m_view->pageCount());
  if (!m_view->jumpToPage(page)) return QStringLiteral("the PDF view did not move to page %1").arg(page);
  return std::nullopt;
}
