/*
 * Checks the path from QVariant through OrderedJson to compact text and back, together with the
 * SHA-256 helpers that work on that text. Exact bytes matter here, because a digest over JSON
 * changes with key order or with the way a number is written. Later tests compare the direct
 * string writer with the general one, and write documents large enough to make the buffers grow.
 */
#include "kit/digest.h"
#include "kit/json.h"
#include "kit/json_string.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace {

using kit::OrderedJson;

// Runs both steps, so an exception may come from the conversion or from the writer.
QByteArray compact(const QVariant& v) {
  return kit::compactJson(kit::toOrderedJson(v));
}

// A real keeps a fraction or an exponent, so 5.0 is not mistaken for the integer 5 when read back.
// Keys of a QVariantMap or QVariantHash come out sorted, while an OrderedMap keeps the order of
// insertion. A null QString is still a string and gives two quotes, not null. The slash and U+007F
// are written as they are.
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

// Refusal is by exception, and it also reaches values nested in a list. The last two rows skip the
// QVariant step: invalid UTF-8 in a std::string is found only by the writer.
TEST(JsonTest, ValuesWithoutAJsonFormAreRefused) {
  EXPECT_THROW(compact(QVariant(QByteArray("x"))), kit::JsonError);
  EXPECT_THROW(compact(QVariant(QDateTime::currentDateTime())), kit::JsonError);
  EXPECT_THROW(compact(QVariant(std::numeric_limits<double>::quiet_NaN())), kit::JsonError);
  EXPECT_THROW(compact(QVariant(QVariantList{std::numeric_limits<double>::infinity()})), kit::JsonError);
  EXPECT_THROW(kit::compactJson(OrderedJson(std::string("bad \xff byte"))), kit::JsonError);
  EXPECT_THROW(kit::compactJson(OrderedJson(std::string("\xed\xa0\x80"))), kit::JsonError);  // a surrogate
}

// A number with a fraction or an exponent becomes a double, so 1e2 is not a whole number here.
// Integers become qint64, and quint64 only when they are too large for that.
TEST(JsonTest, ReadingKeepsWholeNumbersRealsAndNullApart) {
  const auto json =
      kit::parseJson(R"([1, 1.0, null, true, "x", 18446744073709551615, -9223372036854775808, 1e2, {}])");
  ASSERT_TRUE(json);
  const QVariantList list = kit::fromOrderedJson(*json).toList();
  // Has to stop the test on a mismatch, since the lines below index up to 8.
  ASSERT_EQ(list.size(), 9);
  const int expected[] = {QMetaType::LongLong, QMetaType::Double,  QMetaType::Nullptr,
                          QMetaType::Bool,     QMetaType::QString, QMetaType::ULongLong,
                          QMetaType::LongLong, QMetaType::Double,  QMetaType::QVariantMap};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(list[i].typeId(), expected[i]) << i;
  // JSON null is a valid QVariant holding nullptr, which sets it apart from a default QVariant
  // that holds nothing.
  EXPECT_TRUE(list[2].isValid());
  EXPECT_TRUE(list[2].isNull());
  EXPECT_EQ(list[5].toULongLong(), std::numeric_limits<quint64>::max());
  EXPECT_EQ(list[6].toLongLong(), std::numeric_limits<qint64>::min());
}

TEST(JsonTest, OrderedObjectsRoundTripByteForByte) {
  // The keys are out of alphabetical order at both levels, so a sorted container anywhere on the
  // way would show in the text.
  const QString text = QStringLiteral(R"({"z":1,"a":[1,2.5,{"m":null,"b":"नाम"}],"k":1.0,"e":{}})");
  const auto ordered = kit::decodeJson(text, kit::JsonObjects::Ordered);
  ASSERT_TRUE(ordered);
  EXPECT_EQ(ordered->typeId(), qMetaTypeId<kit::OrderedMap>());
  EXPECT_EQ(ordered->value<kit::OrderedMap>().keys(), QStringList({"z", "a", "k", "e"}));
  EXPECT_EQ(kit::encodeJson(*ordered), text);

  // Without the option the objects are sorted, nested ones too: b moves ahead of m inside the
  // array.
  const auto sorted = kit::decodeJson(text);
  ASSERT_TRUE(sorted);
  EXPECT_EQ(kit::encodeJson(*sorted),
            QStringLiteral(R"({"a":[1,2.5,{"b":"नाम","m":null}],"e":{},"k":1.0,"z":1})"));
}

// Inserting an existing key changes the value but not its position, so b stays first after the
// second insert. Looking up a missing key gives an invalid QVariant, and toMap gives up the order.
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

// Parsing reports bad text through an empty result, not an exception. The rows include a second
// value after a complete one and a string with a byte that is not UTF-8.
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

  // The overload for JSON hashes the compact text. Key b stays ahead of a and 2.0 keeps its .0;
  // either change would give another digest for the same data.
  OrderedJson payload = OrderedJson::object();
  payload["b"] = 1;
  payload["a"] = 2.0;
  EXPECT_EQ(kit::sha256Hex(payload), kit::sha256Hex(QByteArray(R"({"b":1,"a":2.0})")));

  kit::Sha256 hasher;
  // Feeding the bytes in pieces must give the digest of the whole, wherever the cut falls.
  hasher.addData("a");
  hasher.addData("bc");
  EXPECT_EQ(hasher.hexResult(), kit::sha256Hex(QByteArray("abc")));
  EXPECT_EQ(hasher.hexResult(), kit::sha256Hex(QByteArray()));  // starts afresh after a result
}

// A text of megabytes with every kind of character spread through it, so that the writers' buffers grow
// many times and every escape lands at another offset.
QString longMixedText() {
  const QString pieces[] = {QStringLiteral("plain ascii words "),
                            QStringLiteral("\"quoted\""),
                            QStringLiteral("back\\slash"),
                            QStringLiteral("कक्षा 8 विज्ञान"),
                            QStringLiteral("é ü ß"),
                            QStringLiteral("😀🎓"),
                            QString(QChar(0)),
                            QStringLiteral("\t\n\r\b\f"),
                            QString(QChar(0x1f)),
                            QString(QChar(0x7f)),
                            QString(QChar(0xFFFF)),
                            QStringLiteral("{\"x\":1.5,\"y\":[1,2]}")};
  QString text;
  // There are 12 pieces and 7 shares no factor with 12, so the index visits all of them before it
  // repeats: 0, 7, 2, 9 and so on. The limit counts UTF-16 units, not bytes.
  for (int i = 0; text.size() < 1'200'000; ++i) text += pieces[(i * 7) % std::size(pieces)];
  return text;
}

// The general writer starts from UTF-8 and the direct one from UTF-16, so they meet only in the
// output. U+07FF and U+0800 lie on either side of the step from two to three UTF-8 bytes; U+FFFF
// and U+10000 do the same for three and four, where surrogate pairs begin.
TEST(JsonTest, TextWrittenStraightFromUtf16MatchesTheGeneralWriter) {
  const QString cases[] = {
      QString(),
      QStringLiteral("x"),
      QStringLiteral("नमस्ते \"quoted\" \\ \n tab\t 😀"),
      QString::fromUtf8("\b\t\n\f\r\x01\x1f\x7f"),
      QString(QStringLiteral("a%1b")).arg(QChar(0)),
      QString(QChar(0x07FF)) + QChar(0x0800) + QChar(0xFFFD) + QChar(0xFFFF),
      QString::fromUcs4(U"\U00010000\U0010FFFF"),
      longMixedText(),
  };
  for (const QString& text : cases) {
    const QByteArray general = kit::compactJson(kit::OrderedJson(text.toStdString()));
    const QByteArray direct = kit::compactJsonString(text);
    // The message shows only the first 40 units, as the last case is over a million long.
    EXPECT_EQ(direct, general) << text.left(40).toStdString();
    const auto back = kit::parseJson(direct);
    ASSERT_TRUE(back) << text.left(40).toStdString();
    EXPECT_EQ(QString::fromStdString(back->get<std::string>()), text);
  }
}

// Covers a high half at the end of the text, a low half with no high half before it, and a high
// half followed by an ordinary letter.
TEST(JsonTest, TextWithALoneSurrogateHasNoDirectJsonForm) {
  for (const QString& text :
       {QString(QChar(0xD800)), QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b"),
        QChar(0xDBFF) + QStringLiteral("x")}) {
    EXPECT_THROW(kit::compactJsonString(text), kit::JsonError);
  }
}

TEST(JsonTest, LargeDocumentsWriteAsTheyParse) {
  // A whiteboard's worth of numbers among texts: the writer's buffer grows from nothing to megabytes.
  OrderedJson strokes = OrderedJson::array();
  // 500 strokes of 200 points make 100,000 reals, many of them with long fractions.
  for (int i = 0; i < 500; ++i) {
    OrderedJson points = OrderedJson::array();
    for (int j = 0; j < 200; ++j) points.push_back(100.0 + i * 1.7 + j * 0.37 / 3.0);
    OrderedJson stroke = OrderedJson::object();
    stroke["points"] = std::move(points);
    stroke["tool"] = i % 3 == 0 ? "pencil" : "pen";
    // The constant is too large for a signed 32-bit int, so the sum is made in 64 bits.
    stroke["color"] = 4278190080LL + i;
    strokes.push_back(std::move(stroke));
  }
  const QByteArray text = kit::compactJson(strokes);
  const auto back = kit::parseJson(text);
  ASSERT_TRUE(back);
  // Equal values show that no digits were lost; writing the parsed copy again, below, shows that
  // key order and number texts are stable too.
  EXPECT_EQ(*back, strokes);
  EXPECT_EQ(kit::compactJson(*back), text);
  EXPECT_TRUE(text.startsWith(R"([{"points":[100.0,100.12333333333333,)")) << text.left(60).toStdString();
}

}  // namespace
