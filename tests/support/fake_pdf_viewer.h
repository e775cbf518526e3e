#pragma once

// A PDF viewer kind for tests of screens that show PDFs: its views load nothing; a test ends the load
// with finishLoading or failLoading and turns pages with turnTo.
#include "engine/plugins/study_pdf_viewer.h"

#include <QList>
#include <QPointer>

namespace lumora::test {

class FakePdfPageView final : public engine::PdfPageView {
 public:
  explicit FakePdfPageView(QWidget* parent) : engine::PdfPageView(parent) {}

  void open(const QString& path) override { opened.append(path); }
  int pageCount() const override { return m_pages; }
  QSizeF pagePointSize(int page) const override { return page >= 1 && page <= m_pages ? pageSize : QSizeF(); }
  double zoom() const override { return m_zoom; }
  void setZoom(double zoom) override {
    if (zoom == m_zoom) return;
    m_zoom = zoom;
    ++zoomChanges;
  }
  double verticalOffset() const override { return m_offset; }
  void jumpToOffset(double offset) override {
    m_offset = offset;
    emit scrolled(offset);
  }
  int currentPage() const override { return m_page; }
  // Goes to any page of a loaded document, as the real view does, unless refuseJumps is set.
  bool jumpToPage(int page) override {
    if (refuseJumps || page < 1 || page > m_pages) return false;
    jumps.append(page);
    turnTo(page);
    return true;
  }

  void finishLoading(int pages) {
    m_pages = pages;
    emit loaded(pages);
  }
  void failLoading(const QString& error) { emit failed(error); }
  void turnTo(int page) {
    m_page = page;
    emit pageChanged(page);
  }

  QStringList opened;
  // Every page of a loaded document has this size.
  QSizeF pageSize{400, 600};
  int zoomChanges = 0;
  QList<int> jumps;
  bool refuseJumps = false;

 private:
  int m_pages = 0;
  int m_page = 1;
  double m_zoom = 1.0;
  double m_offset = 0;
};

class FakeStudyPdfViewer final : public engine::StudyPdfViewer {
 public:
  engine::PdfPageView* createView(QWidget* parent) override {
    auto* view = new FakePdfPageView(parent);
    views.append(view);
    return view;
  }
  FakePdfPageView* last() const { return views.isEmpty() ? nullptr : views.last().data(); }
  QList<QPointer<FakePdfPageView>> views;
};

}  // namespace lumora::test
