#pragma once

// A printed timetable read back with poppler: its pages, words with their boxes, and a picture of it.
#include "core/pdf/pdf_font_service.h"
#include "support/window_util.h"

#include <poppler-qt6.h>

#include <QByteArray>
#include <QCoroTask>
#include <QRectF>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace timetable_export_test {

struct PrintedWord {
  QString text;
  QRectF box;  // points from the page's top-left corner
};

class PrintedPdf {
 public:
  explicit PrintedPdf(const QByteArray& bytes)
      : m_bytes(bytes), m_doc(Poppler::Document::loadFromData(bytes)) {}

  bool ok() const { return m_doc && !m_doc->isLocked(); }
  int pages() const { return m_doc ? m_doc->numPages() : 0; }
  const QByteArray& bytes() const { return m_bytes; }
  QSizeF pageSize(int index = 0) const { return page(index)->pageSizeF(); }
  std::vector<PrintedWord> words(int index = 0) const {
    std::vector<PrintedWord> out;
    for (const auto& box : page(index)->textList()) out.push_back({box->text(), box->boundingBox()});
    return out;
  }
  QStringList texts(int index = 0) const {
    QStringList out;
    for (const PrintedWord& w : words(index)) out << w.text;
    return out;
  }
  // The page's words joined by single spaces.
  QString text(int index = 0) const { return texts(index).join(u' '); }
  QImage render(int dpi, int index = 0) const {
    return page(index)->renderToImage(dpi, dpi).convertToFormat(QImage::Format_RGB32);
  }
  // Saves a rendering at `dpi` for a person to look at; the path, or empty on failure.
  QString picture(const QString& name, int dpi = 110) const {
    const QImage image = page(0)->renderToImage(dpi, dpi);
    return image.isNull() ? QString() : lumora::test::savePicture(QPixmap::fromImage(image), name);
  }

 private:
  std::unique_ptr<Poppler::Page> page(int index) const {
    return std::unique_ptr<Poppler::Page>(m_doc->page(index));
  }

  QByteArray m_bytes;
  std::unique_ptr<Poppler::Document> m_doc;
};

// The installed PDF faces, loaded once for the run.
inline void loadPrintFonts() {
  QCoro::waitFor(PdfFontService::ensureLoaded());
  ASSERT_TRUE(PdfFontService::isLoaded());
}

// Sources whose every face is unreadable: a load from them fails.
inline PdfFontService::Sources brokenFontSources() {
  PdfFontService::Sources sources = PdfFontService::defaultSources();
  sources.read = [](const QString&) { return QByteArray(); };
  sources.fetch = [](const QString&) { return QByteArray(); };
  return sources;
}

}  // namespace timetable_export_test
