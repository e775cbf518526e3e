#pragma once

#include "engine/plugin.h"

#include <QString>
#include <QWidget>

namespace engine {

// A page-stack view of one PDF: its pages one under another, as wide as the view at zoom 1 and 4 px
// apart, scrolled vertically. Loading reports once, through `loaded` or `failed`.
class PdfPageView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  ~PdfPageView() override;

  static constexpr int kPageGap = 4;

  virtual void open(const QString& path) = 0;
  virtual int pageCount() const = 0;
  // 1 is as wide as the view; setting the value it has does nothing.
  virtual double zoom() const = 0;
  virtual void setZoom(double zoom) = 0;
  // Pixels from the top of the first page to the top of the view, and a jump there (clamped).
  virtual double verticalOffset() const = 0;
  virtual void jumpToOffset(double offset) = 0;
  // The 1-based page at the top of the view.
  virtual int currentPage() const = 0;
  // Scrolls the top of the 1-based `page` to the top of the view (as near as the stack allows); a page
  // outside the document does nothing.
  virtual void goToPage(int page) = 0;

 signals:
  void loaded(int pageCount);
  void failed(const QString& error);
  void pageChanged(int page);
  void scrolled(double offset);
};

// The PDF viewer kind: makes page-stack views.
class StudyPdfViewer : public Plugin {
 public:
  ~StudyPdfViewer() override;
  virtual PdfPageView* createView(QWidget* parent) = 0;
};

}  // namespace engine
