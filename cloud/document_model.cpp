/*
 * Turns set, update and delete calls into Write values, applies a Write to a document's fields,
 * and evaluates queries over documents in memory. The make functions split the caller's data into
 * plain fields, a mask and transforms; applyWrite() later combines these with the current state,
 * so the two sides must agree on what a masked path without a value means: erase it. For queries,
 * run() filters with matches(), cuts by the cursors, sorts with compare() and applies the limit
 * last. Sorting and cursors both rest on normalizedOrders(), which keeps them consistent.
 */
#include "cloud/document_model.h"

#include "cloud/cloud_exception.h"

#include <algorithm>
#include <cmath>

namespace cloud {

namespace {

// Walks nested maps and arrays and throws at an array element that is itself a sentinel. A
// transform is addressed by a field path, and an array element has none.
void checkNoSentinelInArrays(const Value& v, const QString& where) {
  if (v.isArray()) {
    for (const Value& item : v.toArray()) {
      if (item.isSentinel())
        throwInvalid(QStringLiteral("FieldValue cannot be used inside an array (%1)").arg(where));
      checkNoSentinelInArrays(item, where);
    }
  } else if (v.isMap()) {
    for (const auto& [k, item] : v.toMap()) checkNoSentinelInArrays(item, where);
  }
}

void checkKeys(const Map& m) {
  for (const auto& [k, v] : m) {
    if (k.isEmpty()) throwInvalid(QStringLiteral("Field names cannot be empty"));
    if (v.isMap()) checkKeys(v.toMap());
  }
}

void checkSize(const QString& path, const Map& fields) {
  // The path counts too, by its UTF-8 length: "users/ann" adds 9 + 1 + 32 = 42 bytes to the stored
  // fields.
  const qint64 size = storedSize(fields) + path.toUtf8().size() + 1 + 32;
  if (size > kMaxDocumentBytes) {
    throwInvalid(QStringLiteral("Document '%1' is %2 bytes, over the limit of %3 bytes")
                     .arg(path)
                     .arg(size)
                     .arg(kMaxDocumentBytes));
  }
}

// Splits data into plain fields and transforms; `leaves` gets the masked paths of a merge.
void extract(const Map& data, const FieldPath* prefix, bool allowDelete, bool expandMaps, Map& plain,
             std::vector<FieldTransform>& transforms, std::vector<FieldPath>* leaves) {
  for (const auto& [key, value] : data) {
    // A key is taken as one literal segment, so "a.b" here is a single field name and not a path;
    // only nesting makes paths longer.
    const FieldPath path = prefix ? prefix->child(key) : FieldPath(QStringList{key});
    if (const Sentinel* s = value.sentinel()) {
      if (s->kind == Sentinel::Kind::Delete) {
        if (!allowDelete)
          throwInvalid(
              QStringLiteral("FieldValue.delete() can only be used with update or set with merge (%1)")
                  .arg(path.canonical()));
        // The path enters the mask with no value in plain, which makes applyWrite() erase the
        // field.
        if (leaves) leaves->push_back(path);
        continue;
      }
      // The path is not added to leaves. In a plain merge, a masked path without a value would be
      // erased before the transform reads it, and an increment of 1 on 5 would give 1, not 6.
      transforms.push_back(FieldTransform{path, s->kind, s->operand ? *s->operand : Value()});
      continue;
    }
    checkNoSentinelInArrays(value, path.canonical());
    // A merge goes down to the leaves so that siblings survive: {a: {b: 1}} masks a.b and leaves
    // a.c alone. An empty map has no leaves, so it is kept as a value itself.
    if (expandMaps && value.isMap() && !value.toMap().isEmpty()) {
      extract(value.toMap(), &path, allowDelete, expandMaps, plain, transforms, leaves);
      continue;
    }
    assign(plain, path, value);
    if (leaves) leaves->push_back(path);
  }
}

// Computes a field's new value; current is null when the field is missing.
Value applyTransform(const FieldTransform& t, const Value* current, Timestamp commitTime) {
  switch (t.kind) {
    case Sentinel::Kind::ServerTimestamp: return Value(commitTime);
    case Sentinel::Kind::Increment: {
      // A missing or non-numeric field counts as no start value, so the result is the operand
      // alone.
      if (!current || !current->isNumber()) return t.operand;
      if (current->type() == Value::Type::Integer && t.operand.type() == Value::Type::Integer) {
        qint64 out = 0;
        if (__builtin_add_overflow(current->toInt(), t.operand.toInt(), &out)) {
          // Integers saturate instead of wrapping. Overflow needs both numbers to have the same
          // sign, so the operand's sign tells which end was passed.
          out =
              t.operand.toInt() > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        }
        return Value(out);
      }
      return Value(current->toDouble() + t.operand.toDouble());
    }
    case Sentinel::Kind::ArrayUnion: {
      // A field that is not an array starts as an empty one. Testing against out also drops
      // repeats within the operand: [1, 2] with [2, 3, 3] becomes [1, 2, 3].
      Array out = current && current->isArray() ? current->toArray() : Array();
      for (const Value& e : t.operand.toArray()) {
        const bool present = std::any_of(out.begin(), out.end(), [&](const Value& x) {
          return typeOrder(x) == typeOrder(e) && compareValues(x, e) == 0;
        });
        if (!present) out.push_back(e);
      }
      return Value(std::move(out));
    }
    case Sentinel::Kind::ArrayRemove: {
      // Every equal element goes, not just the first; a field that is missing or not an array
      // becomes an empty array.
      Array out;
      if (current && current->isArray()) {
        for (const Value& x : current->toArray()) {
          const Array& drop = t.operand.toArray();
          const bool removed = std::any_of(drop.begin(), drop.end(), [&](const Value& e) {
            return typeOrder(x) == typeOrder(e) && compareValues(x, e) == 0;
          });
          if (!removed) out.push_back(x);
        }
      }
      return Value(std::move(out));
    }
    // The make functions turn a delete into a masked path or drop it, so no transform they build
    // has this kind.
    case Sentinel::Kind::Delete: break;
  }
  return Value();
}

}  // namespace

Write makeSetWrite(const QString& path, const Map& data, const SetOptions& options) {
  paths::document(path);
  checkKeys(data);
  Write w;
  w.path = path;
  // Naming mergeFields means a merge even when the merge flag is false.
  const bool merge = options.merge || !options.mergeFields.empty();
  std::vector<FieldPath> leaves;
  // Without a merge the document is replaced as a whole, so delete sentinels are refused and no
  // mask is collected.
  extract(data, nullptr, merge, merge, w.fields, w.transforms, merge ? &leaves : nullptr);
  if (!options.mergeFields.empty()) {
    std::vector<FieldPath> chosen;
    for (const QString& f : options.mergeFields) chosen.push_back(FieldPath::parse(f));
    // Only the named fields are written, transforms included.
    std::erase_if(w.transforms, [&](const FieldTransform& t) {
      return std::none_of(chosen.begin(), chosen.end(),
                          [&](const FieldPath& c) { return c.isPrefixOf(t.field); });
    });
    // w.fields may still hold fields outside the chosen ones; applyWrite() looks up masked paths
    // only, so they are not written.
    w.mask = chosen;
  } else if (merge) {
    // Empty data gives an empty mask, not a missing one: applyWrite() then keeps the existing
    // fields, where a missing mask would replace them all.
    w.mask = leaves;
  }
  checkSize(path, w.fields);
  return w;
}

Write makeUpdateWrite(const QString& path, const Map& fields) {
  paths::document(path);
  if (fields.isEmpty()) throwInvalid(QStringLiteral("update() needs at least one field"));
  Write w;
  w.path = path;
  w.precondition = Write::Precondition::MustExist;
  std::vector<FieldPath> mask;
  for (const auto& [key, value] : fields) {
    // Unlike in makeSetWrite(), the key is parsed as a path, so "a.b" changes b inside a and keeps
    // the rest of a.
    const FieldPath field = FieldPath::parse(key);
    if (value.isMap()) checkKeys(value.toMap());
    if (const Sentinel* s = value.sentinel()) {
      if (s->kind == Sentinel::Kind::Delete) {
        mask.push_back(field);
      } else {
        w.transforms.push_back(FieldTransform{field, s->kind, s->operand ? *s->operand : Value()});
      }
      continue;
    }
    if (value.isMap()) {
      // Sentinels nested in an updated map still apply at their own paths.
      Map plain;
      extract(value.toMap(), &field, true, false, plain, w.transforms, nullptr);
      // extract() stored the entries under the full path of the field, so they are looked up
      // there. Nothing is found when the map was empty or held only sentinels; an empty map then
      // stands in, ready for the transforms.
      const Value* inner = lookup(plain, field);
      assign(w.fields, field, inner ? *inner : Value(Map()));
    } else {
      checkNoSentinelInArrays(value, field.canonical());
      assign(w.fields, field, value);
    }
    // The mask names the map itself, not its leaves, so an updated map replaces the old one with
    // all its keys.
    mask.push_back(field);
  }
  w.mask = mask;
  checkSize(path, w.fields);
  return w;
}

// There is no precondition, so deleting a missing document succeeds in applyWrite().
Write makeDeleteWrite(const QString& path) {
  Write w;
  w.kind = Write::Kind::Delete;
  w.path = paths::document(path);
  return w;
}

std::optional<Map> applyWrite(const Write& write, const std::optional<Map>& current, Timestamp commitTime) {
  if (write.precondition == Write::Precondition::MustExist && !current) {
    throw CloudException(QStringLiteral("not-found"),
                         QStringLiteral("No document to update: %1").arg(write.path));
  }
  if (write.precondition == Write::Precondition::MustNotExist && current) {
    throw CloudException(QStringLiteral("already-exists"),
                         QStringLiteral("Document already exists: %1").arg(write.path));
  }
  if (write.kind == Write::Kind::Delete) return std::nullopt;
  Map out;
  if (!write.mask) {
    out = write.fields;
  } else {
    // A missing document starts from an empty map, so a merge creates it.
    out = current.value_or(Map());
    for (const FieldPath& f : *write.mask) {
      if (const Value* v = lookup(write.fields, f)) {
        assign(out, f, *v);
      } else {
        erase(out, f);
      }
    }
  }
  // Transforms run after the mask, each on the result of the ones before, and share one commit
  // time.
  for (const FieldTransform& t : write.transforms)
    assign(out, t.field, applyTransform(t, lookup(out, t.field), commitTime));
  // The size is checked again because a merge can outgrow the limit although the write alone
  // fitted: 600,000 stored bytes plus 600,000 new ones exceed 1,048,576.
  checkSize(write.path, out);
  return out;
}

// --- queries ---

QString QuerySpec::collectionPath() const {
  return parentPath.isEmpty() ? collectionId : parentPath + QLatin1Char('/') + collectionId;
}

namespace {
bool isInequality(Op op) {
  return op == Op::Less || op == Op::LessOrEqual || op == Op::Greater || op == Op::GreaterOrEqual ||
         op == Op::NotEqual || op == Op::NotIn;
}

bool sameTypeEqual(const Value& a, const Value& b) {
  return typeOrder(a) == typeOrder(b) && compareValues(a, b) == 0;
}

// NaN differs from itself under ordinary comparison, so filters test for it separately.
bool isNaN(const Value& v) {
  return v.type() == Value::Type::Double && std::isnan(v.toDouble());
}
}  // namespace

std::vector<OrderBy> QuerySpec::normalizedOrders() const {
  std::vector<OrderBy> out = orders;
  if (out.empty()) {
    for (const Filter& f : filters) {
      if (isInequality(f.op)) {
        // Only the first inequality filter sets the implied order, and it is ascending.
        out.push_back(OrderBy{f.field, false});
        break;
      }
    }
  }
  const bool hasId =
      std::any_of(out.begin(), out.end(), [](const OrderBy& o) { return o.field.isDocumentId(); });
  // The id breaks ties, so different documents never rank equal. It follows the last order's
  // direction: age descending becomes age descending, id descending.
  if (!hasId) out.push_back(OrderBy{FieldPath::documentId(), !out.empty() && out.back().descending});
  return out;
}

bool QuerySpec::inScope(const QString& documentPath) const {
  const QString parent = paths::parentOf(documentPath);
  if (!allDescendants) return parent == collectionPath();
  // A group without a collection id is every document below the parent (a kindless query).
  if (!collectionId.isEmpty() && paths::lastSegment(parent) != collectionId) return false;
  // The slash keeps parent "users/ann" from also taking in documents below "users/anna".
  return parentPath.isEmpty() || documentPath.startsWith(parentPath + QLatin1Char('/'));
}

std::optional<Value> orderValue(const DocumentData& doc, const FieldPath& field) {
  if (field.isDocumentId()) return Value(Reference{doc.path});
  const Value* v = lookup(doc.fields, field);
  if (!v) return std::nullopt;
  return *v;
}

// All filters must hold, and a document that lacks a filtered field fails whatever the operator.
bool QuerySpec::matches(const DocumentData& doc) const {
  if (!inScope(doc.path)) return false;
  for (const Filter& f : filters) {
    const std::optional<Value> v = orderValue(doc, f.field);
    switch (f.op) {
      case Op::Equal:
        if (!v || !(isNaN(f.value) ? isNaN(*v) : sameTypeEqual(*v, f.value))) return false;
        break;
      case Op::NotEqual:
        // A null field fails as well: a filter for "not 5" does not return documents where the
        // field is null.
        if (!v || v->isNull() || (isNaN(f.value) ? isNaN(*v) : sameTypeEqual(*v, f.value))) return false;
        break;
      case Op::Less:
      case Op::LessOrEqual:
      case Op::Greater:
      case Op::GreaterOrEqual: {
        // Range filters compare within one type order only, and NaN on either side matches
        // nothing.
        if (!v || typeOrder(*v) != typeOrder(f.value) || isNaN(*v) || isNaN(f.value)) return false;
        const int c = compareValues(*v, f.value);
        if (f.op == Op::Less && !(c < 0)) return false;
        if (f.op == Op::LessOrEqual && !(c <= 0)) return false;
        if (f.op == Op::Greater && !(c > 0)) return false;
        if (f.op == Op::GreaterOrEqual && !(c >= 0)) return false;
        break;
      }
      case Op::ArrayContains: {
        if (!v || !v->isArray()) return false;
        const Array& a = v->toArray();
        if (std::none_of(a.begin(), a.end(), [&](const Value& x) { return sameTypeEqual(x, f.value); }))
          return false;
        break;
      }
      case Op::ArrayContainsAny: {
        if (!v || !v->isArray()) return false;
        const Array& a = v->toArray();
        const Array& want = f.value.toArray();
        const bool any = std::any_of(a.begin(), a.end(), [&](const Value& x) {
          return std::any_of(want.begin(), want.end(), [&](const Value& w) { return sameTypeEqual(x, w); });
        });
        if (!any) return false;
        break;
      }
      case Op::In: {
        const Array& want = f.value.toArray();
        if (!v ||
            std::none_of(want.begin(), want.end(), [&](const Value& w) { return sameTypeEqual(*v, w); }))
          return false;
        break;
      }
      case Op::NotIn: {
        const Array& skip = f.value.toArray();
        // As with NotEqual, missing and null fields do not match, even when the list does not name
        // null.
        if (!v || v->isNull() ||
            std::any_of(skip.begin(), skip.end(), [&](const Value& w) { return sameTypeEqual(*v, w); }))
          return false;
        break;
      }
    }
  }
  // A document without an ordered field drops out of the query.
  for (const OrderBy& o : orders) {
    // Looking at the explicit orders is enough: the inequality filter behind an implied order has
    // already refused documents without that field.
    if (!o.field.isDocumentId() && !lookup(doc.fields, o.field)) return false;
  }
  return true;
}

int QuerySpec::compare(const DocumentData& a, const DocumentData& b) const {
  for (const OrderBy& o : normalizedOrders()) {
    const std::optional<Value> x = orderValue(a, o.field);
    const std::optional<Value> y = orderValue(b, o.field);
    int c = 0;
    if (x && y) {
      c = compareValues(*x, *y);
    } else {
      // A missing value sorts before a present one, and two missing values tie so that the next
      // order decides.
      c = x ? 1 : (y ? -1 : 0);
    }
    if (c) return o.descending ? -c : c;
  }
  return 0;
}

namespace {
// Compares a document with a cursor over the first orders; 0 when equal on all given values.
int compareToBound(const QuerySpec& q, const DocumentData& doc, const Bound& bound) {
  const std::vector<OrderBy> orders = q.normalizedOrders();
  // A cursor may give fewer values than there are orders. With age alone given, all documents of
  // age 30 compare equal to a cursor at 30, so an exclusive start skips every one of them.
  for (size_t i = 0; i < bound.values.size() && i < orders.size(); ++i) {
    const std::optional<Value> v = orderValue(doc, orders[i].field);
    Value want = bound.values[i];
    if (orders[i].field.isDocumentId() && want.isString()) {
      // A plain id in a cursor names a document of the queried collection.
      want = Value(Reference{q.collectionPath() + QLatin1Char('/') + want.toString()});
    }
    int c = v ? compareValues(*v, want) : -1;
    // The flip makes the sign mean position in the query: under a descending order, 40 against a
    // cursor at 30 gives -1, which is before it.
    if (orders[i].descending) c = -c;
    if (c) return c;
  }
  return 0;
}
}  // namespace

bool QuerySpec::afterStart(const DocumentData& doc) const {
  if (!start) return true;
  const int c = compareToBound(*this, doc, *start);
  return start->inclusive ? c >= 0 : c > 0;
}

bool QuerySpec::beforeEnd(const DocumentData& doc) const {
  if (!end) return true;
  const int c = compareToBound(*this, doc, *end);
  return end->inclusive ? c <= 0 : c < 0;
}

std::vector<DocumentData> QuerySpec::run(std::vector<DocumentData> candidates) const {
  std::vector<DocumentData> out;
  for (DocumentData& d : candidates) {
    if (matches(d) && afterStart(d) && beforeEnd(d)) out.push_back(std::move(d));
  }
  std::stable_sort(out.begin(), out.end(),
                   [this](const DocumentData& a, const DocumentData& b) { return compare(a, b) < 0; });
  // The limit must come after sorting. From 1 to 5 with limit 2, the result is 1, 2, or with
  // limitToLast 4, 5, still in query order. A limit of 0 gives no documents; a negative one must
  // have been refused by validate(), which is not called here.
  if (limit && static_cast<int>(out.size()) > *limit) {
    if (limitToLast) {
      out.erase(out.begin(), out.end() - *limit);
    } else {
      out.resize(*limit);
    }
  }
  return out;
}

void QuerySpec::validate() const {
  if (limit && *limit < 0) throwInvalid(QStringLiteral("A query limit cannot be negative"));
  if (limitToLast && orders.empty()) throwInvalid(QStringLiteral("limitToLast() needs an orderBy()"));
  for (const Filter& f : filters) {
    if (f.op == Op::In || f.op == Op::NotIn || f.op == Op::ArrayContainsAny) {
      // The type is tested before toArray() is used, and later checks rely on the value being an
      // array.
      if (!f.value.isArray() || f.value.toArray().empty())
        throwInvalid(QStringLiteral("'%1' filter needs a non-empty list").arg(f.field.canonical()));
      if (f.value.toArray().size() > 30)
        throwInvalid(QStringLiteral("A list filter takes at most 30 values"));
    }
    if (f.value.isSentinel()) throwInvalid(QStringLiteral("FieldValue cannot be used in a query"));
  }
  // The implied orders count too: a query ordered by age alone accepts two cursor values, the age
  // and the document id.
  const size_t orderCount = normalizedOrders().size();
  for (const auto* b : {&start, &end}) {
    if (*b && (*b)->values.size() > orderCount)
      throwInvalid(QStringLiteral("A query cursor has more values than orders"));
  }
}

}  // namespace cloud
