#pragma once

#include <cstddef>
#include <functional>
#include <numeric>
#include <vector>

// A float tensor: its dimensions, outermost first, and its values in row-major order. Inline only: the
// face inference module (app/modules/face_dnn) shares it without linking the application.
using TensorShape = std::vector<int>;

struct InferenceTensor {
  TensorShape shape;
  std::vector<float> values;

  static std::size_t elementCount(const TensorShape& shape) {
    return std::accumulate(shape.begin(), shape.end(), std::size_t{1},
                           [](std::size_t a, int d) { return a * static_cast<std::size_t>(d < 0 ? 0 : d); });
  }
  static InferenceTensor zeros(TensorShape shape) {
    const std::size_t count = elementCount(shape);
    return {std::move(shape), std::vector<float>(count, 0.0f)};
  }
  friend bool operator==(const InferenceTensor&, const InferenceTensor&) = default;
};
