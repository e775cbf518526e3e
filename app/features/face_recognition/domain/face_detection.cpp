/*
 * Turns a photo into detector input and the detector's raw outputs into face boxes. Row i of the
 * outputs belongs to anchor i, so the anchor order must match the order in which the model's
 * layers are joined. Decoded boxes are fractions of the photo and can still cover one face several
 * times; suppression thins them out, and the crop step turns a box into pixels. No state is kept
 * between calls.
 */
#include "features/face_recognition/domain/face_detection.h"

#include "kit/vector_state.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Rows and values per row of an output [1,n,d] (or [1,n], one value per row).
struct Rows {
  int count = 0;
  int width = 0;
};

// Reads the rows and checks that the values cover them, so callers can index by row and width
// without further tests.
Rows rowsOf(const InferenceTensor& t) {
  if (t.shape.size() < 2 || t.shape.size() > 3 || t.shape[0] < 1)
    throw std::runtime_error("an output is not per anchor");
  const Rows rows{t.shape[1], t.shape.size() == 3 ? t.shape[2] : 1};
  // Negative counts are refused before the cast to an unsigned size, where they would turn into
  // huge numbers.
  if (rows.count < 0 || rows.width < 1 ||
      t.values.size() < static_cast<std::size_t>(rows.count) * rows.width) {
    throw std::runtime_error("an output holds fewer values than its shape");
  }
  return rows;
}

}  // namespace

std::vector<AnchorCentre> generateAnchors() {
  constexpr int kStrides[] = {8, 16, 16, 16};
  constexpr int kLayers = static_cast<int>(std::size(kStrides));
  std::vector<AnchorCentre> anchors;
  for (int layer = 0; layer < kLayers;) {
    // Neighbouring layers of equal stride share one grid, and their anchors are listed together
    // cell by cell. The three stride-16 layers thus give 2 * 3 = 6 anchors in each cell.
    int last = layer;
    while (last + 1 < kLayers && kStrides[last + 1] == kStrides[layer]) ++last;
    const int perCell = 2 * (last - layer + 1);
    // Rounded up, so a partly covered cell would count: (128 + 7) / 8 = 16.
    const int grid = (kDetectorInputSize + kStrides[layer] - 1) / kStrides[layer];
    for (int y = 0; y < grid; ++y)
      for (int x = 0; x < grid; ++x)
        for (int k = 0; k < perCell; ++k) anchors.push_back({(x + 0.5) / grid, (y + 0.5) / grid});
    layer = last + 1;
  }
  return anchors;
}

InferenceTensor detectorInput(const QImage& photo) {
  kit::clearUpperVectorState();  // float arithmetic per pixel, see kit/vector_state.h
  constexpr int n = kDetectorInputSize;
  InferenceTensor input = InferenceTensor::zeros({1, n, n, 3});
  float* out = input.values.data();
  for (int y = 0; y < n; ++y) {
    // The 64-bit product cannot overflow, and the truncated result stays inside the photo: for a
    // height of 1000 the last row, 127, reads row 992.
    const int sy = static_cast<int>(static_cast<qint64>(y) * photo.height() / n);
    for (int x = 0; x < n; ++x) {
      const QRgb pixel = photo.pixel(static_cast<int>(static_cast<qint64>(x) * photo.width() / n), sy);
      *out++ = static_cast<float>((qRed(pixel) - 127.5) / 127.5);
      *out++ = static_cast<float>((qGreen(pixel) - 127.5) / 127.5);
      *out++ = static_cast<float>((qBlue(pixel) - 127.5) / 127.5);
    }
  }
  return input;
}

QList<FaceBox> decodeDetections(const std::vector<InferenceTensor>& outputs,
                                const std::vector<AnchorCentre>& anchors) {
  if (outputs.size() < 2) throw std::runtime_error("the detector gave fewer than two outputs");
  const Rows first = rowsOf(outputs[0]);
  // The width of the first output tells the order. With widths 1 and 16 the scores come first and
  // the boxes second; with 16 and 1 it is the other way round.
  const InferenceTensor& regressors = first.width < 16 ? outputs[1] : outputs[0];
  const InferenceTensor& scores = first.width == 1 ? outputs[0] : outputs[1];
  const Rows boxRows = rowsOf(regressors);
  const Rows scoreRows = rowsOf(scores);
  if (boxRows.width < 4) throw std::runtime_error("the box output has fewer than 4 values per anchor");
  // A score output shorter than the boxes ends the walk too: no row is read that is not there.
  const std::size_t count = std::min(
      {anchors.size(), static_cast<std::size_t>(boxRows.count), static_cast<std::size_t>(scoreRows.count)});
  QList<FaceBox> faces;
  for (std::size_t i = 0; i < count; ++i) {
    // The clamp keeps the exponential finite. The limit of 0.6 lies near a raw score of 0.405, so
    // 0.5 passes with about 0.62 and 0.4 fails with about 0.599.
    const double raw = std::clamp(static_cast<double>(scores.values[i * scoreRows.width]), -100.0, 100.0);
    const double score = 1.0 / (1.0 + std::exp(-raw));
    if (score < kMinimumFaceScore) continue;
    const float* r = regressors.values.data() + i * boxRows.width;
    // Box values are in pixels of the 128-pixel input, with the centre relative to the anchor. For
    // an anchor at x = 0.5, an offset of 12.8 and a width of 25.6 give w = 0.2 and left = 0.1 +
    // 0.5 - 0.1 = 0.5.
    const double w = r[2] / 128.0;
    const double h = r[3] / 128.0;
    const double left = std::clamp(r[0] / 128.0 + anchors[i].x - w / 2, 0.0, 1.0);
    const double top = std::clamp(r[1] / 128.0 + anchors[i].y - h / 2, 0.0, 1.0);
    // The size is cut to what remains right of and below the corner: left 0.9 with width 0.3 keeps
    // 0.1. A negative size becomes 0 and is dropped below.
    const FaceBox face{.left = left,
                       .top = top,
                       .width = std::clamp(w, 0.0, 1.0 - left),
                       .height = std::clamp(h, 0.0, 1.0 - top),
                       .score = score};
    if (face.width > 0 && face.height > 0) faces.append(face);
  }
  return faces;
}

double intersectionOverUnion(const FaceBox& a, const FaceBox& b) {
  const double overlapWidth =
      std::max(0.0, std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left));
  const double overlapHeight =
      std::max(0.0, std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top));
  const double intersection = overlapWidth * overlapHeight;
  const double union_ = a.width * a.height + b.width * b.height - intersection;
  return union_ > 0 ? intersection / union_ : 0;
}

// With the best score first, each face needs comparing only with those already kept. A face that
// was itself dropped therefore suppresses no other.
QList<FaceBox> nonMaxSuppression(QList<FaceBox> faces) {
  std::stable_sort(faces.begin(), faces.end(),
                   [](const FaceBox& a, const FaceBox& b) { return a.score > b.score; });
  QList<FaceBox> kept;
  for (const FaceBox& face : faces) {
    const bool overlaps = std::any_of(kept.cbegin(), kept.cend(), [&](const FaceBox& k) {
      return intersectionOverUnion(face, k) > kOverlapLimit;
    });
    if (!overlaps) kept.append(face);
  }
  return kept;
}

// Needs a photo of at least 1 x 1 pixels, or the clamp bounds would be reversed. For a box with
// left 0.4 and width 0.2 in a photo 1000 wide, the margin is 0.04, so x = 360 and w = 280.
QRect faceCropRect(const FaceBox& box, int width, int height) {
  const double mx = 0.2 * box.width;
  const double my = 0.2 * box.height;
  const int x = std::clamp(static_cast<int>(std::round((box.left - mx) * width)), 0, width - 1);
  const int y = std::clamp(static_cast<int>(std::round((box.top - my) * height)), 0, height - 1);
  // x is at most width - 1, so at least one pixel is left and the rectangle is never empty.
  const int w = std::clamp(static_cast<int>(std::round((box.width + 2 * mx) * width)), 1, width - x);
  const int h = std::clamp(static_cast<int>(std::round((box.height + 2 * my) * height)), 1, height - y);
  return {x, y, w, h};
}
