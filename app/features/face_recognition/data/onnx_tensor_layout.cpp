/*
 * Reshapes tensors between the layout the services use and the one a model file uses, on the way
 * in and on the way out. The input is checked, then each value is scaled and moved in one pass.
 * The two output functions take their grouping from the same helper, so the shapes one announces
 * agree with the tensors the other builds whenever both see the same shapes in the same order.
 */
#include "features/face_recognition/data/onnx_tensor_layout.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool perAnchor(const TensorShape& shape) {
  return shape.size() == 3 && shape[0] == 1;
}

// Indices of the outputs in joined order: groups of equal last dimension (in order of first appearance),
// each sorted by rows, most first. An output that is not per anchor is a group of its own.
std::vector<std::vector<std::size_t>> groupsOf(const std::vector<TensorShape>& shapes) {
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    // The first member of a group stands for it, since members all share its last dimension.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const std::vector<std::size_t>& g) {
      const TensorShape& first = shapes[g.front()];
      return perAnchor(first) && perAnchor(shapes[i]) && first[2] == shapes[i][2];
    });
    if (group == groups.end()) {
      groups.push_back({i});
    } else {
      group->push_back(i);
    }
  }
  // The comparison reads the row count only in groups of two or more, and those hold per-anchor
  // shapes alone, so index 1 exists. The stable sort keeps equal layers in output order.
  for (auto& group : groups) {
    std::stable_sort(group.begin(), group.end(),
                     [&](std::size_t a, std::size_t b) { return shapes[a][1] > shapes[b][1]; });
  }
  return groups;
}

}  // namespace

InferenceTensor toFileInput(const InferenceTensor& nhwc, bool channelsFirst, float scale, float offset) {
  if (nhwc.shape.size() != 4 || nhwc.values.size() != InferenceTensor::elementCount(nhwc.shape)) {
    throw std::runtime_error("the input is not an NHWC image tensor");
  }
  const int n = nhwc.shape[0], h = nhwc.shape[1], w = nhwc.shape[2], c = nhwc.shape[3];
  InferenceTensor out{channelsFirst ? TensorShape{n, c, h, w} : nhwc.shape,
                      std::vector<float>(nhwc.values.size())};
  const std::size_t plane = static_cast<std::size_t>(h) * w;
  for (std::size_t i = 0; i < nhwc.values.size(); ++i) {
    std::size_t to = i;
    if (channelsFirst) {
      // Splits the flat index into the image, then pixel and channel within it. In a 2 x 2 image
      // of 3 channels, i = 7 is channel 1 of pixel 2 and goes to 1 * 4 + 2 = 6.
      const std::size_t image = i / (plane * c), rest = i % (plane * c);
      to = (image * c + rest % c) * plane + rest / c;
    }
    out.values[to] = scale * nhwc.values[i] + offset;
  }
  return out;
}

std::vector<TensorShape> joinAnchorOutputShapes(const std::vector<TensorShape>& shapes) {
  std::vector<TensorShape> out;
  for (const auto& group : groupsOf(shapes)) {
    TensorShape joined = shapes[group.front()];
    // Only the rows add up: [1,512,1] and [1,384,1] become [1,896,1].
    for (std::size_t k = 1; k < group.size(); ++k) joined[1] += shapes[group[k]][1];
    out.push_back(joined);
  }
  return out;
}

std::vector<InferenceTensor> joinAnchorOutputs(std::vector<InferenceTensor> outputs) {
  std::vector<TensorShape> shapes;
  for (const InferenceTensor& t : outputs) shapes.push_back(t.shape);
  std::vector<InferenceTensor> out;
  for (const auto& group : groupsOf(shapes)) {
    InferenceTensor joined{shapes[group.front()], {}};
    joined.shape[1] = 0;
    for (std::size_t index : group) {
      InferenceTensor& part = outputs[index];
      joined.shape[1] += part.shape.size() > 1 ? part.shape[1] : 0;
      joined.values.insert(joined.values.end(), part.values.begin(), part.values.end());
    }
    if (group.size() == 1) joined.shape = shapes[group.front()];
    out.push_back(std::move(joined));
  }
  return out;
}
