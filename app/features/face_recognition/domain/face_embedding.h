#pragma once

#include "features/face_recognition/domain/inference_tensor.h"

#include <QImage>

#include <vector>

// A face embedding: the embedder model's output row, of unit length (or all zeros). Its length is the
// model's own (FaceEmbedder::embeddingLength).
using FaceEmbedding = std::vector<float>;

inline constexpr int kEmbedderInputSize = 112;

// How the embedder samples a photo: scaled so that its shorter side is 112 (the longer one truncated),
// then the centred 112 x 112 square from (offsetX, offsetY) of the scaled image.
struct EmbedderSampling {
  int scaledWidth = 0;
  int scaledHeight = 0;
  int offsetX = 0;
  int offsetY = 0;
  friend bool operator==(const EmbedderSampling&, const EmbedderSampling&) = default;
};
EmbedderSampling embedderSampling(int width, int height);

// The embedder's input [1,112,112,3] of a photo as stored (its orientation not applied), nearest-
// neighbour sampled as above, every channel (c - 127.5) / 128.
InferenceTensor embedderInput(const QImage& photo);

// The row divided by its Euclidean length; a row of length 0 unchanged.
FaceEmbedding l2Normalize(FaceEmbedding row);
