#pragma once

#include "cloud/field_path.h"
#include "cloud/value.h"

#include <QString>

#include <optional>
#include <vector>

// The backend-neutral model of documents, writes and queries shared by the embedded store,
// the REST client and its local copy.
namespace cloud {

inline constexpr qint64 kMaxDocumentBytes = 1'048'576;

struct DocumentData {
  QString path;
  Map fields;
  qint64 createMicros = 0;
  qint64 updateMicros = 0;
};

struct FieldTransform {
  FieldPath field;
  Sentinel::Kind kind = Sentinel::Kind::ServerTimestamp;
  Value operand;  // increment amount, or the array of the array operations
};

// One write as the service applies it: replace (no mask) or patch of the masked fields,
// then the transforms in order.
struct Write {
  enum class Kind { Set, Delete };
  enum class Precondition { None, MustExist, MustNotExist };
  Kind kind = Kind::Set;
  QString path;
  Map fields;
  std::optional<std::vector<FieldPath>> mask;
  std::vector<FieldTransform> transforms;
  Precondition precondition = Precondition::None;
};

struct SetOptions {
  bool merge = false;
  std::vector<QString> mergeFields;  // dotted paths; when given, only these fields are merged

  static SetOptions merged() { return SetOptions{true, {}}; }
};

// Builds the write of set(data, options); sentinels become transforms.
Write makeSetWrite(const QString& path, const Map& data, const SetOptions& options = {});
// Builds the write of update(fields): keys are dotted field paths; fails later on a missing document.
Write makeUpdateWrite(const QString& path, const Map& fields);
Write makeDeleteWrite(const QString& path);

// Applies a write to the current state (nullopt = missing). Returns the new fields, or nullopt
// when the document is deleted. Throws "not-found" / "already-exists" on a failed precondition,
// "invalid-argument" when the result is over the size limit.
std::optional<Map> applyWrite(const Write& write, const std::optional<Map>& current, Timestamp commitTime);

// --- queries ---

enum class Op {
  Equal,
  NotEqual,
  Less,
  LessOrEqual,
  Greater,
  GreaterOrEqual,
  ArrayContains,
  ArrayContainsAny,
  In,
  NotIn
};

struct Filter {
  FieldPath field;
  Op op = Op::Equal;
  Value value;
};

struct OrderBy {
  FieldPath field;
  bool descending = false;
};

struct Bound {
  Array values;
  bool inclusive = true;  // startAt/endAt; false for startAfter/endBefore
};

struct QuerySpec {
  QString parentPath;           // document path holding the collection, "" for the root
  QString collectionId;         // the last segment of the collection path
  bool allDescendants = false;  // a collection-group query
  std::vector<Filter> filters;
  std::vector<OrderBy> orders;
  std::optional<int> limit;
  bool limitToLast = false;
  std::optional<Bound> start;
  std::optional<Bound> end;

  QString collectionPath() const;
  // The explicit orders, the inequality field when none is given, and the document id last.
  std::vector<OrderBy> normalizedOrders() const;
  bool inScope(const QString& documentPath) const;
  bool matches(const DocumentData& doc) const;
  int compare(const DocumentData& a, const DocumentData& b) const;
  bool afterStart(const DocumentData& doc) const;
  bool beforeEnd(const DocumentData& doc) const;
  // Filters, orders, applies cursors and limit to a set of candidates.
  std::vector<DocumentData> run(std::vector<DocumentData> candidates) const;
  // Throws "invalid-argument" for queries the service refuses.
  void validate() const;
};

// The value of a field for ordering: document id or the field (nullptr when missing).
std::optional<Value> orderValue(const DocumentData& doc, const FieldPath& field);

}  // namespace cloud
