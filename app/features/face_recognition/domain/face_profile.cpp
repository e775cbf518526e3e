#include "features/face_recognition/domain/face_profile.h"

#include "core/cloud/document_reader.h"
#include "kit/json.h"

#include "cloud/value.h"

#include <nlohmann/json.hpp>

#include <charconv>

FaceProfile FaceProfile::fromFirestore(const QString& schoolId, const QString& studentId,
                                       const cloud::Map& data) {
  const DocumentReader reader(data);
  return FaceProfile{.studentId = studentId,
                     .schoolId = schoolId,
                     .imageUrls = reader.textList(QStringLiteral("imageUrls")),
                     .imageHashes = reader.textList(QStringLiteral("imageHashes")),
                     .localPaths = reader.textList(QStringLiteral("localPaths")),
                     .embeddingRefs = reader.textList(QStringLiteral("embeddingRefs"))};
}

QString embeddingRefText(const std::vector<float>& embedding) {
  // Each value in the shortest text that reads back as the same float.
  std::string out = "[";
  char digits[32];
  for (std::size_t i = 0; i < embedding.size(); ++i) {
    if (i > 0) out += ',';
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, embedding[i]);
    out.append(digits, error == std::errc() ? end : digits);
  }
  out += ']';
  return QString::fromStdString(out);
}

std::vector<std::vector<double>> embeddingsOfRefs(const QStringList& refs) {
  std::vector<std::vector<double>> out;
  for (const QString& ref : refs) {
    const std::optional<kit::OrderedJson> json = kit::parseJson(ref.toUtf8());
    if (!json || !json->is_array() || json->empty()) continue;
    std::vector<double> vector;
    vector.reserve(json->size());
    bool numbers = true;
    for (const kit::OrderedJson& item : *json) {
      if (!item.is_number()) {
        numbers = false;
        break;
      }
      vector.push_back(item.get<double>());
    }
    if (numbers) out.push_back(std::move(vector));
  }
  return out;
}
