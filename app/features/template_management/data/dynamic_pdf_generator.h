#pragma once

#include "core/school_context/data/school_logo_service.h"
#include "features/template_management/data/template_image_cache.h"
#include "features/template_management/domain/document_template.h"
#include "features/template_management/domain/merge_map.h"
#include "features/template_management/domain/school_branding_assets.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

// The images one template needs, loaded before it is painted: painting then needs neither the network
// nor the UI thread.
struct TemplateImages {
  std::optional<QImage> background;
  // One entry per template field, in field order; none for a field that shows no image or whose image
  // could not be loaded.
  QList<std::optional<QImage>> fields;
};

// Draws a filled template as a one-page PDF: the page of the kind's size (an ID card or A4 portrait, no
// margins), the background covering it, then the fields in order, all cut at the page's edge. Images
// come from the record-image fetcher through a cache shared by every document.
class DynamicPdfGenerator {
 public:
  DynamicPdfGenerator(const SchoolLogoService& fetcher, ImageFetchOptions options);

  // The PDF bytes. Missing or broken images show the placeholder (or no background); errors of the
  // fonts, of QR or barcode encoding (a barcode text outside printable ASCII) and of the PDF writer are
  // thrown to the caller. The images load on the calling thread, the page is painted on a worker.
  QCoro::Task<QByteArray> generate(SchoolBrandingAssets branding, MergeMap mergeMap, DocumentTemplate tmpl);

  // Fetches the background and the fields' images one after the other, in field order, through the
  // cache. Call on the UI thread.
  QCoro::Task<TemplateImages> loadImages(SchoolBrandingAssets branding, MergeMap mergeMap,
                                         DocumentTemplate tmpl);
  // Paints with images loaded before; safe on a worker once the PDF fonts are loaded. Throws as
  // generate does.
  static QByteArray paint(const DocumentTemplate& tmpl, const MergeMap& mergeMap,
                          const TemplateImages& images);

  static QSizeF pageSize(DocumentTemplateType type);
  // "#" signs removed, six digits made opaque, then read as hexadecimal AARRGGBB; no number is black.
  // Three digits ("#FFF") read as the number FFF and so are fully transparent.
  static QColor parseColor(const QString& colorHex);
  // The address an image field loads: its tag's value when that starts with "http" or "gs://", else
  // the branding image of its asset key; none when neither gives one.
  static std::optional<QString> imageUrl(const TemplateField& field, const MergeMap& mergeMap,
                                         const SchoolBrandingAssets& branding);

  TemplateImageCache& cache() { return m_cache; }

 private:
  QCoro::Task<std::optional<QImage>> loadImage(QString url);

  const SchoolLogoService& m_fetcher;
  ImageFetchOptions m_options;
  TemplateImageCache m_cache;
};

extern const kit::Provider<DynamicPdfGenerator> dynamicPdfGeneratorProvider;
