#pragma once

#include "cloud/value.h"

#include <QString>
#include <QStringList>

namespace cloud {

// A path to a field inside a document: "address.city" is {"address", "city"}.
class FieldPath {
 public:
  FieldPath() = default;
  // Segments as given (a segment may hold dots); none may be empty.
  explicit FieldPath(QStringList segments);
  // Parses dotted text; an empty text or an empty part is an "invalid-argument" failure.
  static FieldPath parse(const QString& dotted);
  // The document's id, for ordering and cursors.
  static FieldPath documentId();

  const QStringList& segments() const { return m_segments; }
  bool isDocumentId() const;
  bool isEmpty() const { return m_segments.isEmpty(); }
  // Canonical text: segments joined by dots, a segment that is not a plain identifier in backticks.
  QString canonical() const;
  static FieldPath fromCanonical(const QString& text);
  FieldPath child(const QString& segment) const;
  bool isPrefixOf(const FieldPath& other) const;

  friend bool operator==(const FieldPath&, const FieldPath&) = default;
  friend bool operator<(const FieldPath& a, const FieldPath& b) { return a.m_segments < b.m_segments; }

 private:
  QStringList m_segments;
};

// Field access inside a map by path.
const Value* lookup(const Map& fields, const FieldPath& path);
// Sets the value, creating (or replacing non-map) intermediate maps.
void assign(Map& fields, const FieldPath& path, Value value);
// Removes the field; missing intermediates are fine.
void erase(Map& fields, const FieldPath& path);

// Validated slash-separated paths of documents and collections.
namespace paths {
// Splits and checks: non-empty, no empty segment, no "." or "..", no reserved "__x__" ids.
QStringList split(const QString& path);
// Throws unless the path names a document (even number of segments).
QString document(const QString& path);
// Throws unless the path names a collection (odd number of segments).
QString collection(const QString& path);
QString parentOf(const QString& documentPath);  // the collection path
QString lastSegment(const QString& path);
// A random 20-character id of letters and digits.
QString generateId();
}  // namespace paths

}  // namespace cloud
