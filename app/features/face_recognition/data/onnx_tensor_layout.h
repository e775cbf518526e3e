#pragma once

#include "features/face_recognition/domain/inference_tensor.h"

#include <vector>

// How the face services' tensors meet the ONNX files' own: images NHWC against a file that wants
// NCHW, values in -1 to 1 against a file that wants pixels, and one output per anchor layer against one
// output per kind.

// The NHWC input [1,H,W,C] as the file takes it: NCHW when `channelsFirst`, every value v as
// scale v + offset.
InferenceTensor toFileInput(const InferenceTensor& nhwc, bool channelsFirst, float scale, float offset);

// Joins outputs [1,n,d] of equal d (a detector's per-layer scores, per-layer box regressions) into one
// [1,N,d] each, the group of the first output first; within a group the larger layer (more anchors)
// comes first, as the anchors are listed. Outputs of other ranks stay as they are.
std::vector<InferenceTensor> joinAnchorOutputs(std::vector<InferenceTensor> outputs);
std::vector<TensorShape> joinAnchorOutputShapes(const std::vector<TensorShape>& shapes);
