#pragma once

#include <QPointer>
#include <QString>

#include <optional>

namespace engine {
class PdfPageView;
}

// What a PDF view lends to whoever turns its pages: the page it shows and a jump to a page. The controller
// is made before the view; the view that shows the PDF attaches its page view to it.
class PdfViewerController {
 public:
  // The view to drive from now on (null detaches); a view that is deleted detaches itself.
  void attach(engine::PdfPageView* view);
  engine::PdfPageView* view() const;

  // The 1-based page the view shows; 0 while no view is attached.
  int currentPage() const;
  // Moves the view to 1-based `page`; the reason when it could not (no view, no such page).
  std::optional<QString> jumpToPage(int page);

 private:
  QPointer<engine::PdfPageView> m_view;
};
