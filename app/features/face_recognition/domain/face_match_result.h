#pragma once

#include <QString>

#include <optional>

// Who a photo shows, and by which step of the matching chain: "embedding", "perceptual", "gemini_vision",
// "offline_group", "gemini_group", or "no_match" (no student, no name, 0).
struct FaceMatchResult {
  std::optional<QString> studentId;
  std::optional<QString> studentName;
  double confidence = 0;
  QString method;

  static FaceMatchResult noMatch() { return {std::nullopt, std::nullopt, 0, QStringLiteral("no_match")}; }
  // Nothing matched and the detector found no face in the photo.
  static FaceMatchResult noFace() { return {std::nullopt, std::nullopt, 0, QStringLiteral("no_face")}; }
  friend bool operator==(const FaceMatchResult&, const FaceMatchResult&) = default;
};
