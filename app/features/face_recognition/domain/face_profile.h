#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace cloud {
class Map;
}

// A student's face profile as stored under schools/{schoolId}/face_profiles/{studentId}: up to five
// embeddings (each the JSON text of one sample's numbers, oldest first) and, from earlier data, photo
// addresses, hashes and local photo paths that nothing here writes.
struct FaceProfile {
  static constexpr int kMaxSamples = 5;
  static constexpr const char* kStoragePolicy = "embedding_only_no_image";

  QString studentId;
  QString schoolId;
  QStringList imageUrls;
  QStringList imageHashes;
  QStringList localPaths;
  QStringList embeddingRefs;

  // Ids come from the document's path; a list key of another kind than a list of texts throws.
  static FaceProfile fromFirestore(const QString& schoolId, const QString& studentId, const cloud::Map& data);

  bool isEnrolled() const {
    return !embeddingRefs.isEmpty() || !localPaths.isEmpty() || !imageUrls.isEmpty();
  }
  bool canAddMore() const { return embeddingRefs.size() < kMaxSamples; }
  FaceProfile copyWith(QStringList refs) const {
    FaceProfile out = *this;
    out.embeddingRefs = std::move(refs);
    return out;
  }
  friend bool operator==(const FaceProfile&, const FaceProfile&) = default;
};

// The JSON text of one sample, as stored in "embeddingRefs".
QString embeddingRefText(const std::vector<float>& embedding);
// Each text that decodes to a non-empty JSON list of numbers, in order; the others are skipped.
std::vector<std::vector<double>> embeddingsOfRefs(const QStringList& refs);
