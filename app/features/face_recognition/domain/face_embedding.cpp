/*
 * Samples the centred square of a photo for the embedder and scales an embedding to unit length.
 * The sampling geometry is worked out first, and each target pixel is then mapped back through it
 * to one source pixel, without building a scaled image.
 */
#include "features/face_recognition/domain/face_embedding.h"

#include "kit/vector_state.h"

#include <cmath>

// Both sides must be at least 1, as the shorter one divides. A 400 x 300 photo gives 112 * 400 /
// 300 = 149, so the square starts at x = (149 - 112) / 2 = 18 and y = 0.
EmbedderSampling embedderSampling(int width, int height) {
  constexpr qint64 n = kEmbedderInputSize;
  const bool wide = width >= height;
  const qint64 shorter = wide ? height : width;
  const qint64 longer = wide ? width : height;
  const int scaledLonger = static_cast<int>(n * longer / shorter);
  const int scaledWidth = wide ? scaledLonger : static_cast<int>(n);
  const int scaledHeight = wide ? static_cast<int>(n) : scaledLonger;
  return {scaledWidth, scaledHeight, (scaledWidth - static_cast<int>(n)) / 2,
          (scaledHeight - static_cast<int>(n)) / 2};
}

InferenceTensor embedderInput(const QImage& photo) {
  kit::clearUpperVectorState();  // float arithmetic per pixel, see kit/vector_state.h
  constexpr int n = kEmbedderInputSize;
  const EmbedderSampling s = embedderSampling(photo.width(), photo.height());
  InferenceTensor input = InferenceTensor::zeros({1, n, n, 3});
  float* out = input.values.data();
  for (int y = 0; y < n; ++y) {
    const int sy = static_cast<int>(static_cast<qint64>(y + s.offsetY) * photo.height() / s.scaledHeight);
    for (int x = 0; x < n; ++x) {
      // Undoes the scaling: in that photo the last column, 111, reads (111 + 18) * 400 / 149 =
      // 346.
      const int sx = static_cast<int>(static_cast<qint64>(x + s.offsetX) * photo.width() / s.scaledWidth);
      const QRgb pixel = photo.pixel(sx, sy);
      *out++ = static_cast<float>((qRed(pixel) - 127.5) / 128.0);
      *out++ = static_cast<float>((qGreen(pixel) - 127.5) / 128.0);
      *out++ = static_cast<float>((qBlue(pixel) - 127.5) / 128.0);
    }
  }
  return input;
}

FaceEmbedding l2Normalize(FaceEmbedding row) {
  double sum = 0;
  for (float v : row) sum += static_cast<double>(v) * v;
  const double length = std::sqrt(sum);
  // A zero row has no direction, and dividing by its length would fill it with NaN.
  if (length == 0) return row;
  for (float& v : row) v = static_cast<float>(v / length);
  return row;
}
