#include "kit/digest.h"
#include "kit/json.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace {

using kit::OrderedJson;

QByteArray compact(const QVariant& v) {
  return kit::compactJson(kit::toOrderedJson(v));
}

TEST(JsonTest, CompactTextOfQVariants) {
  const std::pair<QVariant, QByteArray> cases[] = {
      {QVariant(5), "5"},
      {QVariant(5.0), "5.0"},
      {QVariant(77.0), "77.0"},
      {QVariant(0.1), "0.1"},
      {QVariant(-0.0), "-0.0"},
      {QVariant(1e16), "10000000000000000.0"},
      {QVariant(1e21), "1e+21"},
      {QVariant(1e-7), "1e-7"},
      {QVariant(2.5f), "2.5"},
      {QVariant(qint64(-9223372036854775807LL - 1)), "-9223372036854775808"},
      {QVariant(std::numeric_limits<quint64>::max()), "18446744073709551615"},
      {QVariant(7u), "7"},
      {QVariant(true), "true"},
      {QVariant(), "null"},
      {QVariant::fromValue(nullptr), "null"},
      {QVariant(QString()), "\"\""},
      {QVariant(QStringLiteral("नमस्ते")), "\"नमस्ते\""},
      {QVariant(QStringLiteral("a\"b\\c/d")), R"("a\"b\\c/d")"},
      {QVariant(QString::fromUtf8("\b\t\n\f\r\x01\x1f\x7f")), R"("\b\t\n\f\r\u0001\u001f)"
                                                              "\x7f\""},
      {QVariant(QStringList{"x", "y"}), R"(["x","y"])"},
      {QVariant(QVariantList{1, 2.0, QVariant(), QVariantList{}}), "[1,2.0,null,[]]"},
      {QVariant(QVariantMap{{"b", 1}, {"a", QVariantMap{}}}), R"({"a":{},"b":1})"},
      {QVariant(QVariantHash{{"b", 1}, {"a", 2}}), R"({"a":2,"b":1})"},
      {QVariant::fromValue(kit::OrderedMap{{"z", 1}, {"a", QVariantList{1.5}}, {"m", QVariant()}}),
       R"({"z":1,"a":[1.5],"m":null})"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(compact(value), expected) << expected.toStdString();
  }
}

TEST(JsonTest, ValuesWithoutAJsonFormAreRefused) {
  EXPECT_THROW(compact(QVariant(QByteArray("x"))), kit::JsonError);
  EXPECT_THROW(compact(QVariant(QDateTime::currentDateTime())), kit::JsonError);
  EXPECT_THROW(compact(QVariant(std::numeric_limits<double>::quiet_NaN())), kit::JsonError);
  EXPECT_THROW(compact(QVariant(QVariantList{std::numeric_limits<double>::infinity()})), kit::JsonError);
  EXPECT_THROW(kit::compactJson(OrderedJson(std::string("bad \xff byte"))), kit::JsonError);
  EXPECT_THROW(kit::compactJson(OrderedJson(std::string("\xed\xa0\x80"))), kit::JsonError);  // a surrogate
}

TEST(JsonTest, ReadingKeepsWholeNumbersRealsAndNullApart) {
  const auto json =
      kit::parseJson(R"([1, 1.0, null, true, "x", 18446744073709551615, -9223372036854775808, 1e2, {}])");
  ASSERT_TRUE(json);
  const QVariantList list = kit::fromOrderedJson(*json).toList();
  ASSERT_EQ(list.size(), 9);
  const int expected[] = {QMetaType::LongLong, QMetaType::Double,  QMetaType::Nullptr,
                          QMetaType::Bool,     QMetaType::QString, QMetaType::ULongLong,
                          QMetaType::LongLong, QMetaType::Double,  QMetaType::QVariantMap};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(list[i].typeId(), expected[i]) << i;
  EXPECT_TRUE(list[2].isValid());
  EXPECT_TRUE(list[2].isNull());
  EXPECT_EQ(list[5].toULongLong(), std::numeric_limits<quint64>::max());
  EXPECT_EQ(list[6].toLongLong(), std::numeric_limits<qint64>::min());
}

TEST(JsonTest, OrderedObjectsRoundTripByteForByte) {
  const QString text = QStringLiteral(R"({"z":1,"a":[1,2.5,{"m":null,"b":"नाम"}],"k":1.0,"e":{}})");
  const auto ordered = kit::decodeJson(text, kit::JsonObjects::Ordered);
  ASSERT_TRUE(ordered);
  EXPECT_EQ(ordered->typeId(), qMetaTypeId<kit::OrderedMap>());
  EXPECT_EQ(ordered->value<kit::OrderedMap>().keys(), QStringList({"z", "a", "k", "e"}));
  EXPECT_EQ(kit::encodeJson(*ordered), text);

  const auto sorted = kit::decodeJson(text);
  ASSERT_TRUE(sorted);
  EXPECT_EQ(kit::encodeJson(*sorted),
            QStringLiteral(R"({"a":[1,2.5,{"b":"नाम","m":null}],"e":{},"k":1.0,"z":1})"));
}

TEST(JsonTest, OrderedMapReplacesInPlaceAndAppendsNewKeys) {
  kit::OrderedMap map{{"b", 1}, {"a", 2}};
  map.insert("b", 3);
  map.insert("c", 4);
  EXPECT_EQ(map.keys(), QStringList({"b", "a", "c"}));
  EXPECT_EQ(map.value("b"), QVariant(3));
  EXPECT_TRUE(map.remove("a"));
  EXPECT_FALSE(map.remove("a"));
  EXPECT_FALSE(map.value("a").isValid());
  EXPECT_EQ(map.toMap(), (QVariantMap{{"b", 3}, {"c", 4}}));
}

TEST(JsonTest, MalformedTextIsNotParsed) {
  for (const char* text : {"", "{", "[1,]", "nul", "1 2", "{\"a\" 1}", "\"\xff\""}) {
    EXPECT_FALSE(kit::parseJson(text)) << text;
  }
  EXPECT_FALSE(kit::decodeJson(QStringLiteral("{'a': 1}")));
}

TEST(DigestTest, KnownVectorsAndJsonOverTheCompactText) {
  EXPECT_EQ(kit::sha256Hex(QByteArray()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(kit::sha256Hex(QByteArray("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  OrderedJson payload = OrderedJson::object();
  payload["b"] = 1;
  payload["a"] = 2.0;
  EXPECT_EQ(kit::sha256Hex(payload), kit::sha256Hex(QByteArray(R"({"b":1,"a":2.0})")));

  kit::Sha256 hasher;
  hasher.addData("a");
  hasher.addData("bc");
  EXPECT_EQ(hasher.hexResult(), kit::sha256Hex(QByteArray("abc")));
  EXPECT_EQ(hasher.hexResult(), kit::sha256Hex(QByteArray()));  // starts afresh after a result
}

}  // namespace
