/*
 * Turns parsed JSON into the package's records and throws PkgFormatError at the first value that
 * does not fit. Each fromJson wraps its object in a PkgFields and asks for its keys one by one.
 * Keys that a record does not keep are still read, because the read is what checks their type;
 * keys nobody asks for are ignored. The errors name the key but not the file, which the caller has
 * to add.
 */
#include "core/chapter_package/models/pkg_records.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

using Json = kit::OrderedJson;

QString quoted(const char* key) {
  return QStringLiteral("\"") + QString::fromUtf8(key) + QStringLiteral("\"");
}

// One JSON object of the package, read key by key with its type checked. Optional keys may be missing or
// null; required ones must hold a value of their type.
class PkgFields {
 public:
  // Without this test a JSON array would pass as an object with no keys, since find on it finds
  // nothing, and a record with only optional keys would come out empty instead of being refused.
  explicit PkgFields(const Json& json) : m_json(json) {
    if (!json.is_object()) throw PkgFormatError(QStringLiteral("expected a JSON object"));
  }

  // An empty text counts as present and is accepted.
  QString requiredString(const char* key) const {
    const Json* v = present(key);
    if (!v) throw PkgFormatError(quoted(key) + QStringLiteral(" is missing"));
    return asString(*v, key);
  }
  QString optionalString(const char* key) const {
    const Json* v = present(key);
    return v ? asString(*v, key) : QString();
  }
  double requiredNumber(const char* key) const {
    const Json* v = present(key);
    if (!v) throw PkgFormatError(quoted(key) + QStringLiteral(" is missing"));
    return asNumber(*v, key);
  }
  std::optional<double> optionalNumber(const char* key) const {
    const Json* v = present(key);
    if (!v) return std::nullopt;
    return asNumber(*v, key);
  }
  // A fraction is cut toward zero, so page 3.7 becomes 3; a value beyond the range of int throws.
  int requiredInt(const char* key) const { return static_cast<int>(whole(requiredNumber(key), key, true)); }
  // A missing key gives 0, which the caller cannot tell from a stored 0.
  qint64 optionalInt64(const char* key) const {
    const std::optional<double> n = optionalNumber(key);
    return n ? whole(*n, key, false) : 0;
  }
  // Only a JSON boolean is accepted: 1 or "true" throws, a missing key means false.
  bool optionalBool(const char* key) const {
    const Json* v = present(key);
    if (!v) return false;
    if (!v->is_boolean()) throw PkgFormatError(quoted(key) + QStringLiteral(" must be true or false"));
    return v->get<bool>();
  }
  QStringList optionalStringList(const char* key) const {
    const Json* v = present(key);
    if (!v) return {};
    if (!v->is_array()) throw PkgFormatError(quoted(key) + QStringLiteral(" must be an array"));
    QStringList out;
    out.reserve(static_cast<qsizetype>(v->size()));
    for (const Json& item : *v) {
      if (!item.is_string()) throw PkgFormatError(quoted(key) + QStringLiteral(" must hold texts only"));
      out << QString::fromStdString(item.get_ref<const std::string&>());
    }
    return out;
  }
  // The pointer leads into the JSON given to the constructor and is valid only as long as that is;
  // nullptr stands for a missing or null key.
  const Json* optionalArray(const char* key) const {
    const Json* v = present(key);
    if (v && !v->is_array()) throw PkgFormatError(quoted(key) + QStringLiteral(" must be an array"));
    return v;
  }
  // Braces evaluate from left to right, so with y0 and x1 both missing the error names y0.
  PkgRect rect() const {
    return {requiredNumber("x0"), requiredNumber("y0"), requiredNumber("x1"), requiredNumber("y1")};
  }

 private:
  const Json* present(const char* key) const {
    const auto it = m_json.find(key);
    if (it == m_json.end() || it->is_null()) return nullptr;
    return &*it;
  }
  static QString asString(const Json& v, const char* key) {
    if (!v.is_string()) throw PkgFormatError(quoted(key) + QStringLiteral(" must be a text"));
    return QString::fromStdString(v.get_ref<const std::string&>());
  }
  static double asNumber(const Json& v, const char* key) {
    if (!v.is_number()) throw PkgFormatError(quoted(key) + QStringLiteral(" must be a number"));
    return v.get<double>();
  }
  // The whole part of a number; one that an integer field cannot hold is damage, not a value.
  static qint64 whole(double n, const char* key, bool narrow) {
    const double cut = std::trunc(n);
    // The wide limits stay inside qint64, whose maximum of about 9.22e18 has no exact double and
    // would round up to a value the type cannot hold.
    const double lo = narrow ? std::numeric_limits<int>::min() : -9.0e18;
    const double hi = narrow ? std::numeric_limits<int>::max() : 9.0e18;
    // Written as a negation so that NaN, for which both comparisons are false, is refused too. It
    // has to precede the cast, which is undefined for a value out of range. As the fraction is
    // already cut, 2147483647.9 still fits an int.
    if (!(cut >= lo && cut <= hi)) throw PkgFormatError(quoted(key) + QStringLiteral(" is out of range"));
    return static_cast<qint64>(cut);
  }

  // A reference and not a copy, so the JSON must outlive this object.
  const Json& m_json;
};

}  // namespace

PkgManifest PkgManifest::fromJson(const Json& json) {
  const PkgFields f(json);
  PkgManifest m;
  m.format = f.optionalString("format");
  // The results of this and the next read are dropped; a wrong type still throws.
  f.optionalArray("files");
  f.optionalNumber("voice_sentences");
  return m;
}

PkgMetadata PkgMetadata::fromJson(const Json& json) {
  const PkgFields f(json);
  PkgMetadata m;
  m.className = f.optionalString("class");
  m.subject = f.optionalString("subject");
  m.chapter = f.optionalString("chapter");
  f.optionalString("language");
  f.optionalString("teacher_id");
  f.optionalString("pdf_kind");
  f.optionalNumber("voiced_sentences");
  return m;
}

PkgTeacherProfile PkgTeacherProfile::fromJson(const Json& json) {
  const PkgFields f(json);
  // Nothing of the profile is kept, so this loop is the whole check, and the returned record is
  // the same for any profile that passes.
  for (const char* key : {"teacher_id", "teacher_name", "language", "source"}) f.optionalString(key);
  return {};
}

PkgWord PkgWord::fromJson(const Json& json) {
  const PkgFields f(json);
  PkgWord w;
  w.id = f.requiredString("id");
  // Must be there and be a number, but as it is not kept it is spared the range check of
  // requiredInt.
  f.requiredNumber("page");
  f.optionalNumber("reading_index");
  f.optionalString("text");
  w.rect = f.rect();
  f.optionalNumber("start");
  f.optionalNumber("end");
  return w;
}

PkgSentence PkgSentence::fromJson(const Json& json) {
  const PkgFields f(json);
  PkgSentence s;
  s.id = f.requiredString("id");
  s.page = f.requiredInt("page");
  s.paragraphId = f.optionalString("paragraph_id");
  f.optionalString("text");
  s.wordIds = f.optionalStringList("word_ids");
  // Decides whether readPackageContent demands an audio and a timing file for this sentence;
  // without the key it counts as silent.
  s.voiced = f.optionalBool("voiced");
  // Stays empty when the key is missing, so an unknown time is not mistaken for 0.
  s.start = f.optionalNumber("start");
  s.end = f.optionalNumber("end");
  return s;
}

PkgParagraph PkgParagraph::fromJson(const Json& json) {
  const PkgFields f(json);
  PkgParagraph p;
  p.id = f.requiredString("id");
  f.requiredNumber("page");
  f.optionalNumber("reading_index");
  f.optionalString("text");
  p.rect = f.rect();
  f.optionalStringList("sentence_ids");
  return p;
}

PkgFormula PkgFormula::fromJson(const Json& json) {
  const PkgFields f(json);
  PkgFormula m;
  m.id = f.requiredString("id");
  f.requiredNumber("page");
  f.optionalString("raw");
  f.optionalString("category");
  m.paragraphId = f.optionalString("paragraph_id");
  m.start = f.optionalNumber("start");
  m.end = f.optionalNumber("end");
  return m;
}

PkgDiagram PkgDiagram::fromJson(const Json& json) {
  const PkgFields f(json);
  PkgDiagram d;
  d.id = f.requiredString("id");
  d.page = f.requiredInt("page");
  f.optionalString("kind");
  f.optionalString("caption");
  d.rect = f.rect();
  return d;
}

PkgClipWord PkgClipWord::fromJson(const Json& json) {
  const PkgFields f(json);
  PkgClipWord w;
  w.wordId = f.requiredString("word_id");
  // Times are whole milliseconds: 12.9 is cut to 12, and a missing one becomes 0.
  w.startMs = f.optionalInt64("start_ms");
  w.endMs = f.optionalInt64("end_ms");
  return w;
}

PkgSentenceTiming PkgSentenceTiming::fromJson(const Json& json) {
  const PkgFields f(json);
  PkgSentenceTiming t;
  // Required but not kept: readPackageContent files the timing under the id from the sentence map.
  f.requiredString("sentence_id");
  t.durationMs = f.optionalInt64("duration_ms");
  // Without "words" the timing is still valid and its list stays empty.
  if (const Json* words = f.optionalArray("words")) {
    t.words.reserve(static_cast<qsizetype>(words->size()));
    qsizetype i = 0;
    for (const Json& word : *words) {
      try {
        t.words << PkgClipWord::fromJson(word);
      } catch (const PkgFormatError& e) {
        // Adds the position, counted from zero, to an error that names only the key. With the file
        // name from packageRecordOf it reads: voice/timing/s1.json: word 2 of "words": "word_id"
        // is missing.
        throw PkgFormatError(QStringLiteral("word %1 of \"words\": ").arg(i) + e.message());
      }
      ++i;
    }
  }
  return t;
}

PkgVersion PkgVersion::fromJson(const Json& json) {
  const PkgFields f(json);
  PkgVersion v;
  v.packageVersion = f.optionalString("package_version");
  // Looked up directly because optionalString would throw on anything but a text. Here a value of
  // another type, null included, is kept as its compact JSON.
  const auto it = json.find("format");
  if (it != json.end()) {
    v.format = it->is_string() ? QString::fromStdString(it->get_ref<const std::string&>())
                               : QString::fromUtf8(kit::compactJson(*it));
  }
  return v;
}

// The keys are entry paths and not known names, so PkgFields is not used and a null digest is an
// error, not an absence. Paths and digests are passed on unchecked, and an empty object gives an
// empty list.
QList<std::pair<QString, QString>> pkgChecksumsFromJson(const Json& json) {
  if (!json.is_object()) throw PkgFormatError(QStringLiteral("expected a JSON object"));
  QList<std::pair<QString, QString>> out;
  out.reserve(static_cast<qsizetype>(json.size()));
  // An explicit iterator, since a range-based loop over a JSON object yields the values without
  // their keys.
  for (auto it = json.begin(); it != json.end(); ++it) {
    const QString key = QString::fromStdString(it.key());
    if (!it->is_string()) throw PkgFormatError(QStringLiteral("the digest of %1 must be a text").arg(key));
    out.append({key, QString::fromStdString(it->get_ref<const std::string&>())});
  }
  return out;
}
