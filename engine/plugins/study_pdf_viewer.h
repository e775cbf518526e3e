#pragma once

#include "engine/plugin.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <memory>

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
  // Scrolls so that the top of 1-based `page` is at the top of the view (as far as the scroll range goes);
  // false, and no move, for a page the document does not have.
  virtual bool jumpToPage(int page) = 0;
  // The size in points of 1-based `page` as the document gives it; empty for a page the document does
  // not have (and before it has loaded). Pages are drawn at this size scaled to the view's width.
  virtual QSizeF pagePointSize(int page) const = 0;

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

// A top-level entry of a PDF's outline (its bookmarks) and the 1-based page it leads to; 0 when it
// leads to no page of the document.
struct PdfOutlineEntry {
  QString title;
  int page = 0;
};

// One PDF opened for its text and outline, without drawing it. A document is used on one thread at a
// time; different documents may be read on different threads at once.
class PdfTextDocument {
 public:
  virtual ~PdfTextDocument();
  virtual int pageCount() const = 0;
  // The text of 0-based page `index` in reading order; empty for a page that gives none or cannot be read.
  virtual QString pageText(int index) const = 0;
  // The outline's top-level entries in order, named destinations resolved; empty when there is none or it
  // cannot be read.
  virtual QList<PdfOutlineEntry> outline() const = 0;
};

// Reads PDFs for their text (for page following and chapter detection). It lives in the PDF viewer's
// module, so the PDF libraries load when the first PDF is needed; `open` may be called from any thread.
class PdfTextReader : public Plugin {
 public:
  enum class OpenError { none, unreadable, locked };
  ~PdfTextReader() override;
  // The document in `bytes`, or null with the reason in `error`: bytes that are no PDF (or a damaged one),
  // or one protected by a password.
  virtual std::unique_ptr<PdfTextDocument> open(const QByteArray& bytes, OpenError* error = nullptr) const = 0;
};

}  // namespace engine
