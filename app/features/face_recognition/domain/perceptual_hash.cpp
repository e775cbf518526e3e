#include "features/face_recognition/domain/perceptual_hash.h"

#include "features/face_recognition/domain/face_photo.h"
#include "kit/vector_state.h"

#include <QImage>

#include <array>
#include <bit>

namespace {

// Grey of the nearest pixel of the image resized to `width` x `height` (columns trunc(x W / w)): the
// weighted sum of the channels, truncated.
int greyAt(const QImage& image, int x, int y, int width, int height) {
  const int sx = static_cast<int>(static_cast<qint64>(x) * image.width() / width);
  const int sy = static_cast<int>(static_cast<qint64>(y) * image.height() / height);
  const QRgb pixel = image.pixel(sx, sy);
  return static_cast<int>(0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel));
}

quint64 averageHashOf(const QImage& image) {
  std::array<int, 64> grey{};
  double sum = 0;
  for (int i = 0; i < 64; ++i) {
    grey[i] = greyAt(image, i % 8, i / 8, 8, 8);
    sum += grey[i];
  }
  const double mean = sum / 64;
  quint64 hash = 0;
  for (int i = 0; i < 64; ++i)
    if (grey[i] > mean) hash |= quint64{1} << i;
  return hash;
}

quint64 differenceHashOf(const QImage& image) {
  quint64 hash = 0;
  for (int y = 0; y < 8; ++y) {
    int left = greyAt(image, 0, y, 9, 8);
    for (int x = 0; x < 8; ++x) {
      const int right = greyAt(image, x + 1, y, 9, 8);
      if (left > right) hash |= quint64{1} << (8 * y + x);
      left = right;
    }
  }
  return hash;
}

}  // namespace

PerceptualHash PerceptualHash::compute(const QByteArray& photo) {
  const QImage image = decodeFacePhoto(photo, /*applyOrientation=*/true);
  if (image.isNull()) return {};
  // After the decoder, whose plugin lookups hash strings: averaging pixels, see kit/vector_state.h.
  kit::clearUpperVectorState();
  return {averageHashOf(image), differenceHashOf(image)};
}

double PerceptualHash::similarityTo(const PerceptualHash& other) const {
  if (isEmpty() || other.isEmpty()) return 0;
  const int da = std::popcount(m_averageHash ^ other.m_averageHash);
  const int dd = std::popcount(m_differenceHash ^ other.m_differenceHash);
  return ((1 - da / 64.0) + (1 - dd / 64.0)) / 2;
}
