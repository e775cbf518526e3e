#pragma once

// One detected face; positions are fractions of the photo's width and height.
struct FaceBox {
  double left = 0;
  double top = 0;
  // Greater than 0 and at most 1 - left.
  double width = 0;
  // Greater than 0 and at most 1 - top.
  double height = 0;
  // Detection confidence after the sigmoid, 0.6 to 1.
  double score = 0;
  friend bool operator==(const FaceBox&, const FaceBox&) = default;
};
