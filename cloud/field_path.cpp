/*
 * Handles names of fields inside nested maps and slash-separated paths of documents and
 * collections. A FieldPath is a list of segments, read from dotted or canonical text, and lookup,
 * assign and erase walk a Map along it one segment at a time. The paths functions check or cut
 * plain strings and make new ids. Bad input is reported through throwInvalid.
 */
#include "cloud/field_path.h"

#include "cloud/cloud_exception.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace cloud {

namespace {
const QString kDocumentId = QStringLiteral("__name__");

bool isSimpleSegment(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
  return re.match(s).hasMatch();
}
}  // namespace

// child, parse and fromCanonical build through here, so an empty segment from any of them is
// refused.
FieldPath::FieldPath(QStringList segments) : m_segments(std::move(segments)) {
  if (m_segments.isEmpty()) throwInvalid(QStringLiteral("A field path needs at least one name"));
  for (const QString& s : m_segments) {
    if (s.isEmpty()) throwInvalid(QStringLiteral("Invalid field path: a part is empty"));
  }
}

// Splits at every dot and knows no quoting, so a name that itself contains a dot has to come
// through the constructor, child or fromCanonical.
FieldPath FieldPath::parse(const QString& dotted) {
  if (dotted.isEmpty()) throwInvalid(QStringLiteral("Invalid field path '': it is empty"));
  if (dotted == kDocumentId) return documentId();
  const QStringList parts = dotted.split(QLatin1Char('.'));
  for (const QString& p : parts) {
    if (p.isEmpty()) throwInvalid(QStringLiteral("Invalid field path '%1': a part is empty").arg(dotted));
  }
  return FieldPath(parts);
}

FieldPath FieldPath::documentId() {
  return FieldPath(QStringList{kDocumentId});
}

bool FieldPath::isDocumentId() const {
  return m_segments.size() == 1 && m_segments.front() == kDocumentId;
}

QString FieldPath::canonical() const {
  QStringList out;
  for (const QString& s : m_segments) {
    if (isSimpleSegment(s)) {
      out << s;
    } else {
      QString escaped = s;
      // Backslashes must be doubled before backquotes are escaped. The other way round, the
      // backslash added for a backquote would be doubled too, and fromCanonical would end the
      // quote early.
      escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
          .replace(QLatin1Char('`'), QStringLiteral("\\`"));
      out << QLatin1Char('`') + escaped + QLatin1Char('`');
    }
  }
  return out.join(QLatin1Char('.'));
}

// Reverses canonical with one flag: inside backquotes a dot is part of the name and a backslash
// takes the next character literally; outside, a dot ends the segment.
FieldPath FieldPath::fromCanonical(const QString& text) {
  QStringList segments;
  QString current;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == QLatin1Char('\\') && i + 1 < text.size()) {
        current += text[++i];
      } else if (c == QLatin1Char('`')) {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == QLatin1Char('`')) {
      quoted = true;
    } else if (c == QLatin1Char('.')) {
      segments << current;
      current.clear();
    } else {
      current += c;
    }
  }
  if (quoted) throwInvalid(QStringLiteral("Invalid field path '%1': unclosed quote").arg(text));
  // The last segment has no dot after it. Text that is empty or ends in a dot adds an empty one
  // here, which the constructor refuses.
  segments << current;
  return FieldPath(segments);
}

FieldPath FieldPath::child(const QString& segment) const {
  QStringList s = m_segments;
  s << segment;
  return FieldPath(s);
}

// Compares whole segments: a is a prefix of a.b and of itself, but not of ab.
bool FieldPath::isPrefixOf(const FieldPath& other) const {
  if (m_segments.size() > other.m_segments.size()) return false;
  for (int i = 0; i < m_segments.size(); ++i) {
    if (m_segments[i] != other.m_segments[i]) return false;
  }
  return true;
}

// Answers null when a name is missing or a value on the way is not a map. The pointer leads into
// `fields`, so it must not be kept across changes to them.
const Value* lookup(const Map& fields, const FieldPath& path) {
  const Map* current = &fields;
  const Value* found = nullptr;
  for (int i = 0; i < path.segments().size(); ++i) {
    found = current->find(path.segments()[i]);
    if (!found) return nullptr;
    if (i + 1 < path.segments().size()) {
      if (!found->isMap()) return nullptr;
      current = &found->toMap();
    }
  }
  return found;
}

void assign(Map& fields, const FieldPath& path, Value value) {
  Map* current = &fields;
  const QStringList& s = path.segments();
  for (int i = 0; i + 1 < s.size(); ++i) {
    Value* next = current->find(s[i]);
    // A missing or non-map value on the way gives way to an empty map: setting a.b to 1 in {a: 5}
    // leaves {a: {b: 1}}. It is looked up again because `next` was null or pointed at the old
    // value.
    if (!next || !next->isMap()) {
      current->insert(s[i], Value(Map()));
      next = current->find(s[i]);
    }
    current = &next->mutableMap();
  }
  current->insert(s.back(), std::move(value));
}

// Creates nothing on the way, and a map emptied by it stays: erasing a.b from {a: {b: 1}} leaves
// {a: {}}.
void erase(Map& fields, const FieldPath& path) {
  Map* current = &fields;
  const QStringList& s = path.segments();
  for (int i = 0; i + 1 < s.size(); ++i) {
    Value* next = current->find(s[i]);
    if (!next || !next->isMap()) return;
    current = &next->mutableMap();
  }
  current->remove(s.back());
}

namespace paths {

QStringList split(const QString& path) {
  if (path.trimmed().isEmpty()) throwInvalid(QStringLiteral("Invalid path '': it is empty"));
  const QStringList segments = path.split(QLatin1Char('/'));
  for (const QString& s : segments) {
    if (s.isEmpty()) throwInvalid(QStringLiteral("Invalid path '%1': a segment is empty").arg(path));
    if (s == QLatin1String(".") || s == QLatin1String(".."))
      throwInvalid(QStringLiteral("Invalid path '%1': '.' and '..' are not ids").arg(path));
    // The length test demands at least one character between the underscores: __a__ is refused,
    // four bare underscores are not.
    if (s.size() > 4 && s.startsWith(QLatin1String("__")) && s.endsWith(QLatin1String("__")))
      throwInvalid(QStringLiteral("Invalid path '%1': ids of the form __id__ are reserved").arg(path));
    // Counts UTF-8 bytes, not characters: 750 two-byte letters just fit, 751 do not.
    if (s.toUtf8().size() > 1500)
      throwInvalid(QStringLiteral("Invalid path: an id is longer than 1500 bytes"));
  }
  return segments;
}

// Collections and ids alternate, so a/b names a document and a/b/c a collection. The path comes
// back unchanged.
QString document(const QString& path) {
  if (split(path).size() % 2 != 0)
    throwInvalid(QStringLiteral("Invalid document path '%1': it needs an even number of segments").arg(path));
  return path;
}

QString collection(const QString& path) {
  if (split(path).size() % 2 != 1)
    throwInvalid(
        QStringLiteral("Invalid collection path '%1': it needs an odd number of segments").arg(path));
  return path;
}

QString parentOf(const QString& documentPath) {
  const int slash = documentPath.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : documentPath.left(slash);
}

QString lastSegment(const QString& path) {
  // Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole path is returned.
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString generateId() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString id;
  id.reserve(20);
  // The bound must equal the alphabet's 62 characters; index 62 would be the terminating zero.
  for (int i = 0; i < 20; ++i) id += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(62)]);
  return id;
}

}  // namespace paths

}  // namespace cloud
