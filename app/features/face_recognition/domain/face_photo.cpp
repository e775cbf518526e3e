/*
 * Turns photo bytes held in memory into a QImage, giving a null image for empty bytes or a failed
 * decode.
 */
#include "features/face_recognition/domain/face_photo.h"

#include <QBuffer>
#include <QImageReader>

QImage decodeFacePhoto(const QByteArray& bytes, bool applyOrientation) {
  if (bytes.isEmpty()) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(applyOrientation);
  return reader.read();
}
