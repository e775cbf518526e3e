/*
 * Builds a FaceProfile from a stored document and converts embeddings to and from their stored
 * JSON text. embeddingRefText() writes floats as a compact list; embeddingsOfRefs() reads such
 * texts back as doubles, first through plainNumberList() and, where that gives none, through the
 * general JSON reader. The functions share no state.
 */
#include "features/face_recognition/domain/face_profile.h"

#include "core/cloud/document_reader.h"
#include "kit/json.h"

#include "cloud/value.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <optional>
#include <string>

FaceProfile FaceProfile::fromFirestore(const QString& schoolId, const QString& studentId,
                                       const cloud::Map& data) {
  const DocumentReader reader(data);
  // The ids come in the opposite order to the parameters; both are QString, so a swap would still
  // compile.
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
  // Room to spare for the shortest text of a float: -1.1754944e-38 takes 14 characters. {0.5f,
  // -1.0f} becomes "[0.5,-1]".
  char digits[32];
  for (std::size_t i = 0; i < embedding.size(); ++i) {
    if (i > 0) out += ',';
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, embedding[i]);
    out.append(digits, error == std::errc() ? end : digits);
  }
  out += ']';
  return QString::fromStdString(out);
}

namespace {

bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The common case read directly: a flat JSON list of plain numbers (what enrolment writes). None when
// the text is anything else, which the full JSON reader then decides.
std::optional<std::vector<double>> plainNumberList(const std::string& text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  auto skip = [&] {
    while (p < end && isJsonSpace(*p)) ++p;
  };
  skip();
  if (p == end || *p != '[') return std::nullopt;
  ++p;
  std::vector<double> out;
  out.reserve(text.size() / 8);
  skip();
  // Returns without looking at what follows the bracket: the caller drops an empty list anyway.
  if (p < end && *p == ']') return out;
  for (;;) {
    skip();
    // JSON numbers only: no "inf", "nan", "+" or leading zeros that the converter would also take.
    const char* digits = p < end && *p == '-' ? p + 1 : p;
    if (digits >= end || *digits < '0' || *digits > '9') return std::nullopt;
    // Refuses "01" and "-01", while "0" and "0.5" pass.
    if (*digits == '0' && digits + 1 < end && digits[1] >= '0' && digits[1] <= '9') return std::nullopt;
    double value = 0;
    const auto [next, error] = std::from_chars(p, end, value);
    // A value out of double's range is left to the full reader. "1." is refused here because
    // from_chars also consumes the dot.
    if (error != std::errc() || next[-1] == '.') return std::nullopt;
    out.push_back(value);
    p = next;
    skip();
    if (p < end && *p == ',') {
      ++p;
      continue;
    }
    if (p < end && *p == ']') break;
    return std::nullopt;
  }
  ++p;
  skip();
  if (p != end) return std::nullopt;
  return out;
}

}  // namespace

// The result can be shorter than `refs`, so positions in the two lists need not match.
std::vector<std::vector<double>> embeddingsOfRefs(const QStringList& refs) {
  std::vector<std::vector<double>> out;
  for (const QString& ref : refs) {
    const std::string text = ref.toStdString();
    if (std::optional<std::vector<double>> plain = plainNumberList(text)) {
      if (!plain->empty()) out.push_back(std::move(*plain));
      continue;
    }
    const std::optional<kit::OrderedJson> json = kit::parseJson(QByteArrayView(text.data(), text.size()));
    if (!json || !json->is_array() || json->empty()) continue;
    std::vector<double> vector;
    vector.reserve(json->size());
    // One item that is not a number drops the whole text, so no shortened vector gets out.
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
