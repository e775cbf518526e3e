#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/study_pdf_viewer.h"

#include <QHash>
#include <QImage>
#include <QList>

class QPdfDocument;
class QScrollBar;

namespace plugins {

// The page-stack view over QtPdf: every page as wide as the view at zoom 1 (pages of other widths keep
// their own proportions), 4 px apart, rendered when it comes into sight and kept while the width holds.
class QtPdfPageView final : public engine::PdfPageView {
  Q_OBJECT
 public:
  explicit QtPdfPageView(QWidget* parent = nullptr);
  ~QtPdfPageView() override;

  void open(const QString& path) override;
  int pageCount() const override;
  QSizeF pagePointSize(int page) const override;
  double zoom() const override { return m_zoom; }
  void setZoom(double zoom) override;
  double verticalOffset() const override;
  void jumpToOffset(double offset) override;
  int currentPage() const override { return m_currentPage; }
  bool jumpToPage(int page) override;

  // Where page `index` (0-based) lies in the stack, in view pixels.
  QRectF pageRect(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // The page at the top of the view (0-based) and how far down it the view's top lies (0 to 1).
  struct Anchor {
    int page = -1;
    double within = 0;
  };
  Anchor _anchor() const;
  void _restore(const Anchor& anchor);
  void _relayout();
  void _scrolled();
  int _contentWidth() const;

  QPdfDocument* m_document = nullptr;
  QScrollBar* m_vertical = nullptr;
  QScrollBar* m_horizontal = nullptr;
  double m_zoom = 1.0;
  int m_currentPage = 1;
  QList<QRectF> m_pages;  // in stack coordinates
  QHash<int, QImage> m_rendered;
};

// The PDF viewer kind over QtPdf.
class QtStudyPdfViewer final : public engine::StudyPdfViewer {
 public:
  engine::PdfPageView* createView(QWidget* parent) override { return new QtPdfPageView(parent); }
};

}  // namespace plugins

void RegisterStudyPdfViewerPlugin(engine::PluginRegistrar& registrar);
