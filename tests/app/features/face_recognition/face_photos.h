#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <functional>

namespace lumora::test {

// The image of `width` x `height` whose pixel (x, y) is colour(x, y).
inline QImage paintedImage(int width, int height, const std::function<QRgb(int, int)>& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, colour(x, y));
  return image;
}

// The image encoded as `format` ("png", "jpg").
inline QByteArray encodedPhoto(const QImage& image, const char* format = "png") {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (QByteArray(format) == "jpg") writer.setQuality(95);
  writer.write(image);
  return bytes;
}

// A JPEG with an EXIF segment holding only the orientation tag (6: to be turned a quarter clockwise),
// as a phone camera tags a photo taken upright. Qt's writer writes none.
inline QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation) {
  const char tiff[] = {'M',  'M',  0, 42, 0, 0, 0, 8,  // big-endian, IFD at 8
                       0,    1,                        // one entry
                       0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, static_cast<char>(orientation), 0, 0,  // orientation
                       0,    0,    0, 0};                                                       // no next IFD
  QByteArray app1 = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff);
  const int length = static_cast<int>(app1.size()) + 2;
  app1.prepend(QByteArray{"\xff\xe1"} + static_cast<char>(length >> 8) + static_cast<char>(length & 0xff));
  return jpeg.left(2) + app1 + jpeg.mid(2);
}

}  // namespace lumora::test
