#pragma once

#include "kit/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// The records of one "chapterpkg-v1" package, each read from one JSON object of its files. Every key the
// format lists is checked for its type, also where nothing uses its value: a present value of the wrong
// type throws PkgFormatError. Numbers may be integers or reals; integer fields cut the fraction off.

class PkgFormatError : public std::runtime_error {
 public:
  explicit PkgFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// A rectangle on a PDF page in points: origin top-left, y growing downwards.
struct PkgRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  bool operator==(const PkgRect&) const = default;
};

struct PkgManifest {
  QString format;  // missing counts as the empty text

  static PkgManifest fromJson(const kit::OrderedJson& json);
};

struct PkgMetadata {
  QString className;  // key "class"
  QString subject;
  QString chapter;

  static PkgMetadata fromJson(const kit::OrderedJson& json);
};

// Nothing of the teacher profile is used; reading it checks its keys.
struct PkgTeacherProfile {
  static PkgTeacherProfile fromJson(const kit::OrderedJson& json);
};

struct PkgWord {
  QString id;
  PkgRect rect;

  static PkgWord fromJson(const kit::OrderedJson& json);
};

struct PkgSentence {
  QString id;
  int page = 0;  // 1-based
  QString paragraphId;
  QStringList wordIds;
  bool voiced = false;
  std::optional<double> start;
  std::optional<double> end;

  static PkgSentence fromJson(const kit::OrderedJson& json);
};

struct PkgParagraph {
  QString id;
  PkgRect rect;

  static PkgParagraph fromJson(const kit::OrderedJson& json);
};

struct PkgFormula {
  QString id;
  QString paragraphId;
  std::optional<double> start;
  std::optional<double> end;  // none with a start: a span of one point at the start

  static PkgFormula fromJson(const kit::OrderedJson& json);
};

struct PkgDiagram {
  QString id;
  int page = 0;
  PkgRect rect;

  static PkgDiagram fromJson(const kit::OrderedJson& json);
};

struct PkgClipWord {
  QString wordId;
  qint64 startMs = 0;  // both ends included
  qint64 endMs = 0;

  static PkgClipWord fromJson(const kit::OrderedJson& json);
};

struct PkgSentenceTiming {
  qint64 durationMs = 0;
  QList<PkgClipWord> words;  // in the order spoken

  static PkgSentenceTiming fromJson(const kit::OrderedJson& json);
};

// The "version.json" values that are logged: "package_version" (a text) and "format" (any value, as its
// JSON text unless it is a text). Missing ones are empty.
struct PkgVersion {
  QString packageVersion;
  QString format;

  static PkgVersion fromJson(const kit::OrderedJson& json);
};

// "checksum.json": entry path -> digest, in the file's order. Every value must be a text.
QList<std::pair<QString, QString>> pkgChecksumsFromJson(const kit::OrderedJson& json);
