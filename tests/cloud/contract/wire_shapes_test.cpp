/*
 * Pins down the value model by calling the codec and REST encoding functions directly, with no
 * backend running. Recorded JSON is decoded to typed values, and writes and queries are encoded
 * and compared as whole strings, so even a changed key order fails. Both encodings are then
 * decoded again to check a few fields. The remaining tests cover the stored form, the order
 * between value types and the conversion to and from QVariant.
 */
#include "cloud/cloud_exception.h"
#include "cloud/document_model.h"
#include "cloud/rest/rest_document_backend.h"
#include "cloud/value_codec.h"

#include <QSize>

#include <gtest/gtest.h>

#include <cmath>

using namespace cloud;
using codec::Json;

namespace {

// The prefix between a relative path such as schools/s1 and the full name used in JSON. Encoding
// adds it and decoding strips it.
const QString kRoot = QStringLiteral("projects/demo/databases/(default)/documents");

TEST(WireShapes, RecordedRestValuesDecodeToTypedValues) {
  struct Case {
    const char* json;
    Value expected;
  };
  // Integers travel as strings: -9007199254740993 lies just past 2^53 in size, so a detour through
  // double would change it. A doubleValue of 4 stays a double although it has no fraction.
  // Nanoseconds are cut, not rounded, to microseconds, so .123456789 becomes 123456. The +05:30
  // case is the same 10:00 UTC. A map without fields or an array without values is empty, not an
  // error. The byte case needs its length because it starts with a zero byte.
  const std::vector<Case> cases = {
      {R"({"integerValue":"42"})", Value(42)},
      {R"({"integerValue":"-9007199254740993"})", Value(qint64(-9007199254740993LL))},
      {R"({"doubleValue":4})", Value(4.0)},
      {R"({"nullValue":null})", Value()},
      {R"({"booleanValue":true})", Value(true)},
      {R"({"stringValue":"कक्षा 8"})", Value(QStringLiteral("कक्षा 8"))},
      {R"({"timestampValue":"2026-01-01T10:00:00.123456789Z"})", Value(Timestamp{1'767'261'600'123'456})},
      {R"({"timestampValue":"2026-01-01T15:30:00+05:30"})", Value(Timestamp{1'767'261'600'000'000})},
      {R"({"mapValue":{}})", Value(Map{})},
      {R"({"arrayValue":{}})", Value(Array{})},
      {R"({"mapValue":{"fields":{"z":{"integerValue":"1"},"a":{"arrayValue":{"values":[{"stringValue":"x"}]}}}}})",
       Value(Map{{"z", 1}, {"a", Array{"x"}}})},
      {R"({"referenceValue":"projects/demo/databases/(default)/documents/schools/s1"})",
       Value(Reference{"schools/s1"})},
      {R"({"bytesValue":"AAH/"})", Value(QByteArray("\x00\x01\xff", 3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Value v = codec::fromRest(Json::parse(c.json), kRoot);
    EXPECT_EQ(v, c.expected);
  }
}

TEST(WireShapes, UnknownOrBrokenValuesAreAnError) {
  // Each text is valid JSON, so parsing succeeds and the exception has to come from the decoder: a
  // number with trailing letters, an unknown tag, a bare string where an object is due, and a time
  // that cannot be read.
  for (const char* bad : {R"({"integerValue":"4x"})", R"({"weirdValue":1})", R"("text")",
                          R"({"timestampValue":"yesterday"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(codec::fromRest(Json::parse(bad), kRoot), CloudException);
  }
}

TEST(WireShapes, WritesEncodeMaskTransformsAndPrecondition) {
  // One plain value and three field transforms. Only name enters fields and updateMask; the others
  // become updateTransforms, in the order given here and not sorted. An update also demands that
  // the document exists, hence the currentDocument condition.
  const Write w = makeUpdateWrite("schools/s1", Map{{"name", "A"},
                                                    {"stats.count", FieldValue::increment(1)},
                                                    {"at", FieldValue::serverTimestamp()},
                                                    {"tags", FieldValue::arrayUnion({"x"})}});
  const Json j = rest::encodeWrite(w, kRoot);
  EXPECT_EQ(
      j.dump(),
      R"({"update":{"name":"projects/demo/databases/(default)/documents/schools/s1","fields":{"name":{"stringValue":"A"}}},)"
      R"("updateMask":{"fieldPaths":["name"]},"updateTransforms":[{"fieldPath":"stats.count","increment":{"integerValue":"1"}},)"
      R"({"fieldPath":"at","setToServerValue":"REQUEST_TIME"},{"fieldPath":"tags","appendMissingElements":{"values":[{"stringValue":"x"}]}}],)"
      R"("currentDocument":{"exists":true}})");
  const Write back = rest::decodeWrite(j, kRoot);
  EXPECT_EQ(back.path, "schools/s1");
  EXPECT_EQ(back.transforms.size(), 3u);
  EXPECT_EQ(back.precondition, Write::Precondition::MustExist);
}

TEST(WireShapes, QueriesEncodeFiltersOrdersCursorsAndLimit) {
  QuerySpec q;
  q.parentPath = "schools/s1";
  q.collectionId = "students";
  q.filters.push_back(Filter{FieldPath::parse("classId"), Op::Equal, Value("8")});
  // Equality with null has no fieldFilter form here; it is encoded as a unaryFilter with IS_NULL.
  q.filters.push_back(Filter{FieldPath::parse("leftAt"), Op::Equal, Value()});
  // Only name is asked for, yet the encoded query also orders by __name__, which settles ties
  // between equal names.
  q.orders.push_back(OrderBy{FieldPath::parse("name"), false});
  // An inclusive start is written as before set to true: the cursor stands ahead of documents
  // equal to A, so they are part of the result.
  q.start = Bound{{Value("A")}, true};
  q.limit = 50;
  const Json j = rest::encodeQuery(q, kRoot);
  EXPECT_EQ(
      j.dump(),
      R"({"from":[{"collectionId":"students","allDescendants":false}],"where":{"compositeFilter":{"op":"AND","filters":[)"
      R"({"fieldFilter":{"field":{"fieldPath":"classId"},"op":"EQUAL","value":{"stringValue":"8"}}},)"
      R"({"unaryFilter":{"op":"IS_NULL","field":{"fieldPath":"leftAt"}}}]}},)"
      R"("orderBy":[{"field":{"fieldPath":"name"},"direction":"ASCENDING"},{"field":{"fieldPath":"__name__"},"direction":"ASCENDING"}],)"
      R"("startAt":{"values":[{"stringValue":"A"}],"before":true},"limit":50})");
  // The parent path is not part of the encoded query, so the decoder has to be given it.
  const QuerySpec back = rest::decodeQuery(j, "schools/s1", kRoot);
  EXPECT_EQ(back.filters.size(), 2u);
  EXPECT_TRUE(back.start->inclusive);
  EXPECT_EQ(*back.limit, 50);
}

TEST(StoredForm, RoundTripsEveryTypeAndKeepsDollarKeysApart) {
  // Keys that begin with a dollar sign are ordinary data and must not be taken for type marks: $ts
  // with 5 stays a number. NaN and infinity have no JSON literal but must survive. The comparison
  // below can pass only if Value's equality treats NaN as equal to itself.
  const Map m{{"$ts", 5},
              {"n", std::nan("")},
              {"inf", -INFINITY},
              {"g", GeoPoint{28.6, 77.2}},
              {"r", Reference{"a/b"}},
              {"t", Timestamp{-1}},
              {"big", qint64(9'007'199'254'740'993LL)},
              {"inner", Map{{"$$x", "y"}}}};
  EXPECT_EQ(codec::decodeStored(codec::encodeStored(m)), m);
  EXPECT_THROW(codec::decodeStored("{not json"), CloudException);
}

TEST(ValueOrder, FollowsTheServicesTypeOrder) {
  // Each entry must sort below the next. NaN comes before all other numbers, integers and doubles
  // share one scale (-1, 0.5, 1), and strings go by code and not by alphabet, so B precedes a.
  const std::vector<Value> ascending = {Value(),
                                        Value(false),
                                        Value(std::nan("")),
                                        Value(-1),
                                        Value(0.5),
                                        Value(1),
                                        Value(Timestamp{0}),
                                        Value("B"),
                                        Value("a"),
                                        Value(QByteArray("a")),
                                        Value(Reference{"a/b"}),
                                        Value(GeoPoint{0, 0}),
                                        Value(Array{}),
                                        Value(Map{})};
  for (size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(compareValues(ascending[i], ascending[i + 1]), 0) << i;
  }
  // Ordering and equality differ on purpose-built input: 4 and 4.0 tie when compared, yet are not
  // equal values. A tie in compareValues therefore does not mean that two values are
  // interchangeable.
  EXPECT_EQ(compareValues(Value(4), Value(4.0)), 0);
  EXPECT_FALSE(Value(4) == Value(4.0));
}

TEST(ValueVariant, ConvertsForAppCode) {
  // Integer and double stay distinct variant types, and null keeps its key. Timestamps count
  // microseconds, so 1,000,000 becomes 1000 milliseconds.
  const Value v(Map{{"i", 4}, {"d", 4.0}, {"n", nullptr}, {"t", Timestamp{1'000'000}}});
  const QVariantMap m = v.toVariant().toMap();
  EXPECT_EQ(m.value("i").typeId(), QMetaType::LongLong);
  EXPECT_EQ(m.value("d").typeId(), QMetaType::Double);
  EXPECT_TRUE(m.contains("n"));
  EXPECT_TRUE(m.value("n").isNull());
  EXPECT_EQ(m.value("t").toDateTime().toMSecsSinceEpoch(), 1000);
  EXPECT_EQ(Value::fromVariant(m).toMap().value("i"), Value(4));
  EXPECT_EQ(Value::fromVariant(QVariant::fromValue(FieldValue::serverTimestamp())),
            FieldValue::serverTimestamp());
  // A variant type with no counterpart in the value model is refused, not turned into null.
  EXPECT_THROW(Value::fromVariant(QVariant::fromValue(QSize(1, 1))), CloudException);
}

}  // namespace
