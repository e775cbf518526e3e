#pragma once

// Files a test has the user pick as images: one that is no image, and a photo so full of detail that
// even at the picker's 800 pixels wide its JPEG stays above the 3 MB that templates' images may take.

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QString>

namespace template_pick_test {

inline QString notAnImage(const QString& folder) {
  const QString path = folder + "/letterhead.png";
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write("this is no picture, only its name says so");
  return path;
}

inline QString oversizedPhoto(const QString& folder) {
  // Noise keeps the JPEG from shrinking: about 1.7 MB per 3000 rows at the picker's quality.
  QImage image(800, 7000, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = 0xFF000000u | (random.generate() & 0x00FFFFFFu);
  }
  const QString path = folder + "/scan.jpg";
  image.save(path, "JPEG", 100);
  return path;
}

inline QString smallPhoto(const QString& folder) {
  QImage image(120, 60, QImage::Format_RGB32);
  image.fill(0xFF2E7D32);
  const QString path = folder + "/logo.png";
  image.save(path, "PNG");
  return path;
}

}  // namespace template_pick_test
