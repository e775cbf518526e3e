#pragma once

// Builds ".chapterpkg" files at test time: a valid package by default, with every file open to change
// before it is written (a wrong type, a missing file, a stale digest, hostile extra entries).
#include "kit/digest.h"
#include "kit/json.h"

#include "support/zip_builder.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace lumora::test {

class ChapterPackageBuilder {
 public:
  using Json = kit::OrderedJson;

  struct Options {
    int sentences = 2;
    int wordsPerSentence = 3;
    qsizetype audioBytes = 64;  // random bytes per clip, incompressible as real Opus is
  };

  ChapterPackageBuilder() : ChapterPackageBuilder(Options{}) {}
  explicit ChapterPackageBuilder(const Options& options) {
    setJson("manifest.json", Json{{"format", "chapterpkg-v1"}, {"voice_sentences", options.sentences}});
    // A fresh version per builder: two builders never make one content (one digest) by chance.
    setJson("version.json",
            Json{{"package_version", QUuid::createUuid().toString(QUuid::Id128).toStdString()},
                 {"format", "chapterpkg-v1"}});
    setJson("metadata.json", Json{{"class", "Class_8"}, {"subject", "Science"}, {"chapter", "Light"}});
    setJson("teacher.profile", Json{{"teacher_id", "t1"}, {"teacher_name", "Asha"}, {"language", "hi"}});
    Json words = Json::array();
    Json sentences = Json::array();
    QRandomGenerator random(42);
    for (int s = 1; s <= options.sentences; ++s) {
      const std::string sid = "s" + std::to_string(s);
      Json wordIds = Json::array();
      Json timingWords = Json::array();
      for (int w = 1; w <= options.wordsPerSentence; ++w) {
        const std::string wid = sid + "w" + std::to_string(w);
        const double x = 10.0 * w;
        words.push_back(Json{{"id", wid},
                             {"page", 1},
                             {"reading_index", w},
                             {"text", "shabd"},
                             {"x0", x},
                             {"y0", 20.0 * s},
                             {"x1", x + 8.5},
                             {"y1", 20.0 * s + 12}});
        wordIds.push_back(wid);
        timingWords.push_back(Json{{"word_id", wid}, {"start_ms", (w - 1) * 300}, {"end_ms", w * 300 - 1}});
      }
      sentences.push_back(Json{{"id", sid},
                               {"page", 1},
                               {"paragraph_id", "p1"},
                               {"text", "vakya"},
                               {"word_ids", wordIds},
                               {"voiced", true},
                               {"start", s - 1},
                               {"end", s}});
      QByteArray audio(options.audioBytes, '\0');
      random.fillRange(reinterpret_cast<quint32*>(audio.data()), audio.size() / 4);
      setFile("voice/audio/" + QString::fromStdString(sid) + ".opus", audio);
      setJson(
          "voice/timing/" + QString::fromStdString(sid) + ".json",
          Json{
              {"sentence_id", sid}, {"duration_ms", options.wordsPerSentence * 300}, {"words", timingWords}});
    }
    setJson("word_map.json", words);
    setJson("sentence_map.json", sentences);
    setJson("paragraph_map.json", Json::array({Json{{"id", "p1"},
                                                    {"page", 1},
                                                    {"x0", 5},
                                                    {"y0", 5},
                                                    {"x1", 500},
                                                    {"y1", 700},
                                                    {"sentence_ids", {"s1"}}}}));
    setJson("formula_map.json",
            Json::array({Json{{"id", "f1"}, {"page", 1}, {"paragraph_id", "p1"}, {"start", 0.5}}}));
    setJson("diagram_map.json",
            Json::array({Json{
                {"id", "d1"}, {"page", 2}, {"kind", "figure"}, {"x0", 1}, {"y0", 2}, {"x1", 3}, {"y1", 4}}}));
  }

  // The JSON of a file, to change in place; the file must have been set as JSON.
  Json& json(const QString& name) { return m_json[indexOf(name)].second; }
  void setJson(const QString& name, Json value) {
    const qsizetype i = indexOf(name);
    if (i < 0) {
      m_files.append({name, {}});
      m_json.append({name, std::move(value)});
    } else {
      m_json[i].second = std::move(value);
    }
  }
  // A file given as bytes (replaces a JSON form of the same name).
  void setFile(const QString& name, const QByteArray& bytes) {
    const qsizetype i = indexOf(name);
    if (i < 0) {
      m_files.append({name, bytes});
      m_json.append({name, Json()});
    } else {
      m_files[i].second = bytes;
      m_json[i].second = Json();
    }
  }
  void removeFile(const QString& name) {
    const qsizetype i = indexOf(name);
    if (i >= 0) {
      m_files.removeAt(i);
      m_json.removeAt(i);
    }
  }
  // The bytes a file will have.
  QByteArray bytesOf(const QString& name) const {
    const qsizetype i = indexOf(name);
    return m_json[i].second.is_null() ? m_files[i].second : kit::compactJson(m_json[i].second);
  }
  QStringList fileNames() const {
    QStringList names;
    for (const auto& [name, bytes] : m_files) names << name;
    return names;
  }

  // "checksum.json" as written: by default the digest of every file but the manifest and itself, in the
  // order the files were set; set `checksums` to write exactly that instead.
  std::optional<Json> checksums;
  // Written after the package's files, as given: directories, links, hostile names.
  QList<ZipItem> extraEntries;
  bool storeEntries = false;
  bool writeChecksum = true;

  Json checksumJson() const {
    if (checksums) return *checksums;
    Json out = Json::object();
    for (const auto& [name, bytes] : m_files) {
      if (name == "manifest.json" || name == "checksum.json") continue;
      out[name.toStdString()] = kit::sha256Hex(bytesOf(name)).toStdString();
    }
    return out;
  }

  QList<ZipItem> items() const {
    QList<ZipItem> out;
    for (const auto& [name, bytes] : m_files) {
      if (name != "checksum.json") out.append({name, bytesOf(name), ZipItem::Kind::File, storeEntries});
    }
    // Last, as the authoring tool writes it; a "checksum.json" set by hand is written as set.
    if (writeChecksum) {
      const QByteArray bytes =
          indexOf("checksum.json") >= 0 ? bytesOf("checksum.json") : kit::compactJson(checksumJson());
      out.append({"checksum.json", bytes, ZipItem::Kind::File, storeEntries});
    }
    out += extraEntries;
    return out;
  }

  // Writes the package and returns its path.
  QString write(const QString& path) const {
    writeZip(path, items());
    return path;
  }

 private:
  qsizetype indexOf(const QString& name) const {
    for (qsizetype i = 0; i < m_files.size(); ++i) {
      if (m_files[i].first == name) return i;
    }
    return -1;
  }

  QList<std::pair<QString, QByteArray>> m_files;  // bytes of files not given as JSON
  QList<std::pair<QString, Json>> m_json;         // parallel: the JSON form, null for byte files
};

// A whole package of one chapter and version at `path` (its folders made); gives the path.
inline QString writeChapterPackage(const QString& path, const QString& className, const QString& subject,
                                   const QString& chapter, const QString& version) {
  ChapterPackageBuilder builder;
  builder.json("metadata.json") = ChapterPackageBuilder::Json{{"class", className.toStdString()},
                                                              {"subject", subject.toStdString()},
                                                              {"chapter", chapter.toStdString()}};
  builder.json("version.json")["package_version"] = version.toStdString();
  QDir().mkpath(QFileInfo(path).absolutePath());
  return builder.write(path);
}

}  // namespace lumora::test
