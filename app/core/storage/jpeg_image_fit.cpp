/*
 * Decodes an image, shrinks it when it exceeds a limit, flattens it onto white and encodes it in
 * memory.
 */
#include "core/storage/jpeg_image_fit.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

std::optional<QByteArray> fitImageAsJpeg(const QString& path, const JpegImageFit& fit) {
  QImageReader reader(path);
  // Must be set before the read, so that width and height below are those of the upright picture.
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  // A side without a limit gets the image's own length: 1600 by 1200 with a maximum width of 800
  // gives bounds of 800 by 1200, and scaling then yields 800 by 600.
  const QSize bounds(fit.maxWidth > 0 ? fit.maxWidth : image.width(),
                     fit.maxHeight > 0 ? fit.maxHeight : image.height());
  if (image.width() > bounds.width() || image.height() > bounds.height()) {
    image = image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // JPEG has no transparency: see-through parts become white rather than black.
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  // The temporary painter ends with this statement, so it has let go of the image before the image
  // is saved.
  QPainter(&flat).drawImage(0, 0, image);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!flat.save(&buffer, "JPEG", fit.quality)) return std::nullopt;
  return bytes;
}
