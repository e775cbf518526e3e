/*
 * Opens a PDF held in memory with poppler and gives out the text of its pages and its outline.
 * open returns either a document that owns poppler's or null with a reason, so the reading methods
 * never meet a missing or locked one. Exceptions thrown while loading or reading become an error,
 * an empty text or a shorter outline.
 */
#include "plugins/study_pdf_viewer/poppler_text_reader.h"

#include <QRectF>

#include <poppler-qt6.h>

namespace plugins {

namespace {

class PopplerTextDocument final : public engine::PdfTextDocument {
 public:
  explicit PopplerTextDocument(std::unique_ptr<Poppler::Document> document) : m_document(std::move(document)) {}

  int pageCount() const override { return m_document->numPages(); }

  QString pageText(int index) const override {
    if (index < 0 || index >= pageCount()) return {};
    try {
      const std::unique_ptr<Poppler::Page> page = m_document->page(index);
      // A null rectangle asks poppler for the whole page.
      return page ? page->text(QRectF()) : QString();
    } catch (...) {
      // A page that will not give its text reads as empty; the others still do.
      return {};
    }
  }

  QList<engine::PdfOutlineEntry> outline() const override {
    QList<engine::PdfOutlineEntry> entries;
    try {
      for (const Poppler::OutlineItem& item : m_document->outline()) {
        if (item.isNull()) continue;
        // Outline pages count from 1, unlike pageText's index; 0 stands for no usable page.
        int page = 0;
        if (const QSharedPointer<const Poppler::LinkDestination> destination = item.destination()) {
          page = destination->pageNumber();
          // A destination may carry only a name, which the document then resolves.
          if (page < 1 && !destination->destinationName().isEmpty()) {
            if (const auto named = m_document->linkDestination(destination->destinationName())) {
              page = named->pageNumber();
            }
          }
        }
        // In a book of 10 pages, 10 is kept and 11 becomes 0.
        entries.append({item.name(), page >= 1 && page <= pageCount() ? page : 0});
      }
    } catch (...) {
      // An outline that cannot be read to its end keeps the entries read so far.
    }
    return entries;
  }

 private:
  std::unique_ptr<Poppler::Document> m_document;
};

}  // namespace

std::unique_ptr<engine::PdfTextDocument> PopplerPdfTextReader::open(const QByteArray& bytes, OpenError* error) const {
  const auto fail = [error](OpenError reason) -> std::unique_ptr<engine::PdfTextDocument> {
    if (error) *error = reason;
    return nullptr;
  };
  std::unique_ptr<Poppler::Document> document;
  try {
    document = Poppler::Document::loadFromData(bytes);
  } catch (...) {
    return fail(OpenError::unreadable);
  }
  if (!document) return fail(OpenError::unreadable);
  if (document->isLocked()) return fail(OpenError::locked);
  if (error) *error = OpenError::none;
  return std::make_unique<PopplerTextDocument>(std::move(document));
}

}  // namespace plugins
