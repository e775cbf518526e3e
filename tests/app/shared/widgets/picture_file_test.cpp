// The pictures screen tests keep: PNG files any image reader opens, holding the picture exactly.
#include "support/test_util.h"
#include "support/window_util.h"

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

// An opaque or a partly transparent picture of every kind of row: colour steps, a flat stretch, a
// row unlike the one above it, and an odd width.
QImage pictureOfEveryRow(bool transparent) {
  QImage image(37, 23, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int alpha = transparent ? (x * 7 + y * 11) % 256 : 255;
      const QColor colour =
          x < 10 ? QColor(200, 30, 60, alpha) : QColor((x * 13) % 256, (y * 29) % 256, (x * y) % 256, alpha);
      image.setPixelColor(x, y, colour);
    }
  }
  return image;
}

TEST(PictureFileTest, APictureReadsBackAsAPngOfTheSamePixels) {
  const QString dir = freshDir("picture_file");
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    const QImage picture = pictureOfEveryRow(transparent);
    const QString path = dir + (transparent ? "/transparent.png" : "/opaque.png");
    ASSERT_TRUE(writePng(picture, path));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "png");
    const QImage read = reader.read();
    ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(read.hasAlphaChannel(), transparent);
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), picture.convertToFormat(QImage::Format_ARGB32));
  }
  EXPECT_FALSE(writePng(QImage(), dir + "/nothing.png"));
  EXPECT_TRUE(savePicture(QPixmap(), "picture_file/nothing").isEmpty());
}

}  // namespace
