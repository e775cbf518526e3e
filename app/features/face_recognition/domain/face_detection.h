#pragma once

#include "features/face_recognition/domain/inference_tensor.h"
#include "features/face_recognition/domain/face_box.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <vector>

// The single-shot detector's arithmetic: its anchors, its input, how its outputs become faces and how
// a face is cut out. Pure functions, used by FaceDetectorService on a worker.

inline constexpr int kDetectorInputSize = 128;
inline constexpr double kMinimumFaceScore = 0.6;
inline constexpr double kOverlapLimit = 0.3;

struct AnchorCentre {
  double x = 0;
  double y = 0;
};

// The 896 anchor centres of the 128 x 128 detector: strides 8, 16, 16, 16, two anchors per cell and
// layer, the stride-8 ones (16 x 16 cells, 512) first, then the stride-16 group (8 x 8 cells, 384).
std::vector<AnchorCentre> generateAnchors();

// The detector's input [1,128,128,3] of a photo (already turned by its orientation): nearest-neighbour
// resized ignoring the aspect ratio, every channel (c - 127.5) / 127.5.
InferenceTensor detectorInput(const QImage& photo);

// The faces in the detector's two outputs (box regressions per anchor and raw scores per anchor, in
// either order), scored at least 0.6 and clipped to the photo, before suppression. Throws
// std::runtime_error when the outputs have no usable shape.
QList<FaceBox> decodeDetections(const std::vector<InferenceTensor>& outputs,
                                const std::vector<AnchorCentre>& anchors);

// The faces by score, highest first, without those overlapping a better one by more than 0.3.
QList<FaceBox> nonMaxSuppression(QList<FaceBox> faces);
double intersectionOverUnion(const FaceBox& a, const FaceBox& b);

// The pixel rectangle of the face with a margin of a fifth of its size on each side, inside a
// width x height photo; halves round away from zero.
QRect faceCropRect(const FaceBox& box, int width, int height);
