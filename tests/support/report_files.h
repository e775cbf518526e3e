#pragma once

// The reports a test makes, as a person gets them: the share sheet's hand-overs recorded, and a
// written PDF read back with poppler (a test folder that includes this links poppler-qt6 in its
// links.cmake).
#include "core/export/erp_export_service.h"

#include "support/recording_share_target.h"
#include "support/window_util.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

namespace lumora::test {

// A written PDF read back: its bytes, first page size and text, and a picture of that page.
struct ReadBackPdf {
  explicit ReadBackPdf(const QString& path) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    doc = Poppler::Document::loadFromData(bytes);
  }
  int pages() const { return doc ? doc->numPages() : 0; }
  QSizeF pageSize() const { return std::unique_ptr<Poppler::Page>(doc->page(0))->pageSizeF(); }
  // The first page's words, joined by spaces.
  QString text() const {
    if (!doc) return {};
    QStringList words;
    for (const auto& box : std::unique_ptr<Poppler::Page>(doc->page(0))->textList()) words << box->text();
    return words.join(u' ');
  }
  // A rendering for a person to look at, saved as `name`.png among the screenshots.
  void picture(const QString& name, double dpi = 110) const {
    const QImage image = std::unique_ptr<Poppler::Page>(doc->page(0))->renderToImage(dpi, dpi);
    savePicture(QPixmap::fromImage(image), name);
  }
  QByteArray bytes;
  std::unique_ptr<Poppler::Document> doc;
};

}  // namespace lumora::test
