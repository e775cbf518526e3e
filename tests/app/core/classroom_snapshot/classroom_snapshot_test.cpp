/*
 * Fixes the stored JSON form of ClassroomSnapshot and SessionRecord: order of keys, spelling of
 * numbers and texts, defaults for missing members and refusal of wrong types. toJson writes the
 * record in a set order, the canonical text is its compact form, and the checksum is computed from
 * the record's content. On the way back fromJson reads members by name, and verifies() computes
 * the checksum again from the record it got and not from the characters that were read. A change
 * in how anything is written can therefore make snapshots already stored fail their check.
 */
#include "core/classroom_snapshot/models/classroom_snapshot.h"
#include "core/classroom_snapshot/models/session_record.h"
#include "core/classroom_snapshot/models/snapshot_json_fields.h"

#include "snapshot_fixtures.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

using snapshot_json::SnapshotFormatError;
using snapshot_test::fullSnapshot;

namespace {

kit::OrderedJson parsed(const QByteArray& text) {
  auto json = kit::parseJson(text);
  // A text that does not parse fails the test here and goes on as an empty value. In the tests
  // that expect an exception, a slip in the JSON therefore cannot pass for a wrong type.
  EXPECT_TRUE(json.has_value()) << text.toStdString();
  return json.value_or(kit::OrderedJson());
}

std::string canonical(const kit::OrderedJson& json) {
  return kit::compactJson(json).toStdString();
}

// The stored form of a snapshot, as the storage writes it.
ClassroomSnapshot stored(ClassroomSnapshot s) {
  s.checksum = s.computeChecksum();
  return s;
}

// OrderedJson yields its members in the order they were inserted, so the result shows the order in
// which a record writes them.
std::vector<std::string> keysOf(const kit::OrderedJson& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

}  // namespace

TEST(ClassroomSnapshotTest, WrittenAndReadBackIsTheSameRecordAndVerifies) {
  const ClassroomSnapshot original = stored(fullSnapshot());
  ASSERT_EQ(original.checksum.size(), 64);
  // The checksum is hex in lower case. The comparison in verifies() respects case, so the spelling
  // matters.
  EXPECT_EQ(original.checksum, original.checksum.toLower());

  const ClassroomSnapshot back = ClassroomSnapshot::fromJson(parsed(original.toCanonicalText()));
  EXPECT_EQ(back, original);
  EXPECT_TRUE(back.verifies());
  EXPECT_EQ(back.toCanonicalText(), original.toCanonicalText());

  // The stored form computes its checksum afresh, whatever the record held.
  ClassroomSnapshot stale = fullSnapshot();
  stale.checksum = QStringLiteral("stale");
  EXPECT_EQ(stale.toStoredText(), original.toCanonicalText());
}

TEST(ClassroomSnapshotTest, KeysInTableOrderWithChecksumLastOnlyWhenAsked) {
  const ClassroomSnapshot s = stored(fullSnapshot());
  // The order is part of the stored form: the checksum depends on it, so moving a member in toJson
  // would make older records fail to verify. The nested parts below are held to their order for
  // the same reason.
  const std::vector<std::string> table{"sessionId", "schoolId",  "schoolName", "teacherId",  "teacherName",
                                       "className", "subject",   "chapter",    "pkgPath",    "pdfPath",
                                       "packageId", "timeline",  "voice",      "whiteboard", "quiz",
                                       "camera",    "window",    "attendance", "version",    "savedAtIso"};
  EXPECT_EQ(keysOf(s.toJson(false)), table);
  std::vector<std::string> withChecksum = table;
  withChecksum.push_back("checksum");
  EXPECT_EQ(keysOf(s.toJson()), withChecksum);

  EXPECT_EQ(keysOf(s.timeline.toJson()),
            (std::vector<std::string>{"currentPage", "paragraphId", "sentenceId", "wordId", "formulaHighlightId",
                                      "diagramHighlightId", "scrollY", "zoomLevel"}));
  EXPECT_EQ(keysOf(s.voice.toJson()),
            (std::vector<std::string>{"sentenceIndex", "positionInClipMs", "speed", "isPaused", "playbackStatus"}));
  EXPECT_EQ(keysOf(s.whiteboard->toJson()),
            (std::vector<std::string>{"strokes", "tool", "color", "width", "undoStackDepth"}));
  EXPECT_EQ(keysOf(s.whiteboard->strokes.first().toJson()),
            (std::vector<std::string>{"points", "tool", "color", "width"}));
  EXPECT_EQ(keysOf(snapshot_test::sessionRecord("x").toJson()),
            (std::vector<std::string>{"sessionId", "teacherId", "teacherName", "className", "subject", "chapter",
                                      "startedAtIso", "lastSavedAtIso"}));
}

TEST(ClassroomSnapshotTest, AbsentPartsAreWrittenAsNull) {
  ClassroomSnapshot s;
  // Leaving out the checksum keeps savedAtIso as the last member, which the check on the end of
  // the text relies on.
  const std::string text = canonical(s.toJson(false));
  // An absent part is written as null and not left out. The checksum covers these nulls, so
  // dropping them would change it.
  for (const char* key : {"packageId", "whiteboard", "quiz", "camera", "window", "attendance"})
    EXPECT_NE(text.find(std::string("\"") + key + "\":null"), std::string::npos) << key;
  EXPECT_NE(text.find("\"timeline\":{\"currentPage\":1,\"paragraphId\":null"), std::string::npos) << text;
  EXPECT_NE(text.find("\"voice\":{\"sentenceIndex\":0,\"positionInClipMs\":0,\"speed\":1.0,\"isPaused\":false,"
                      "\"playbackStatus\":\"idle\"}"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("\"version\":\"1.0.0\",\"savedAtIso\":\"\"}")) << text;
}

TEST(ClassroomSnapshotTest, VerificationIsOverTheRecordNotTheStoredCharacters) {
  const ClassroomSnapshot s = stored(fullSnapshot());
  const kit::OrderedJson json = parsed(s.toCanonicalText());

  // Spacing and member order differ: still the same record.
  kit::OrderedJson reordered = kit::OrderedJson::object();
  const std::vector<std::string> keys = keysOf(json);
  // The members go in backwards, which puts the checksum first and the session id last.
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) reordered[*it] = json.at(*it);
  const std::string spaced = reordered.dump(2);
  // This guards the test itself: if the two texts were equal, the check after it would prove
  // nothing.
  ASSERT_NE(spaced, canonical(json));
  EXPECT_TRUE(ClassroomSnapshot::fromJson(parsed(QByteArray::fromStdString(spaced))).verifies());

  struct Case {
    const char* what;
    std::function<void(kit::OrderedJson&)> edit;
    bool verifies;
  };
  // An edit that reads back to the same record still verifies. A missing version takes the default
  // "1.0.0", which is what was written, and a speed of 1 becomes the real 1.0 and is written "1.0"
  // again. The order of the answers is part of the record, so swapping them breaks the checksum
  // although the pairs are the same.
  const std::vector<Case> cases{
      {"speed 1.0 -> 1.25", [](kit::OrderedJson& j) { j["voice"]["speed"] = 1.25; }, false},
      {"a whiteboard point moved", [](kit::OrderedJson& j) { j["whiteboard"]["strokes"][0]["points"][0] = 11.0; },
       false},
      {"answers in another order",
       [](kit::OrderedJson& j) {
         j["quiz"]["answersGiven"] = kit::OrderedJson::object({{"q1", "A"}, {"q2", "B"}});
       },
       false},
      {"checksum in upper case",
       [](kit::OrderedJson& j) { j["checksum"] = QString::fromStdString(j["checksum"].get<std::string>()).toUpper().toStdString(); },
       false},
      {"no checksum", [](kit::OrderedJson& j) { j.erase("checksum"); }, false},
      {"no version", [](kit::OrderedJson& j) { j.erase("version"); }, true},
      {"no quiz", [](kit::OrderedJson& j) { j.erase("quiz"); }, false},  // this one has a quiz
      {"whole speed written as 1", [](kit::OrderedJson& j) { j["voice"]["speed"] = 1; }, true},
  };
  for (const Case& c : cases) {
    // Each case edits its own copy, so the edits do not add up.
    kit::OrderedJson edited = json;
    c.edit(edited);
    EXPECT_EQ(ClassroomSnapshot::fromJson(edited).verifies(), c.verifies) << c.what;
  }

  // Without a quiz, a missing "quiz" reads as the null that was written.
  ClassroomSnapshot noQuiz = fullSnapshot();
  noQuiz.quiz.reset();
  kit::OrderedJson noQuizJson = stored(noQuiz).toJson();
  noQuizJson.erase("quiz");
  // The version goes too, to show that two missing members with matching defaults still give the
  // written record.
  noQuizJson.erase("version");
  EXPECT_TRUE(ClassroomSnapshot::fromJson(noQuizJson).verifies());

  kit::OrderedJson withoutChecksum = json;
  withoutChecksum.erase("checksum");
  // A missing checksum is no format error. It reads as an empty text, which then fails to verify.
  EXPECT_EQ(ClassroomSnapshot::fromJson(withoutChecksum).checksum, QString());
}

TEST(ClassroomSnapshotTest, CanonicalNumbersAndTexts) {
  struct Case {
    double speed;
    const char* text;
  };
  // Whole values keep a ".0" so that they read as reals. 1e20 is still written out in full while
  // 1e21 takes an exponent, and at the small end 0.000001 is plain while 1.5e-7 is not. A number
  // printer with other limits would change the checksums of stored records.
  for (const Case& c : std::vector<Case>{{3, "3.0"},
                                         {1, "1.0"},
                                         {0.5, "0.5"},
                                         {1.25, "1.25"},
                                         {0.1, "0.1"},
                                         {1e21, "1e+21"},
                                         {1e20, "100000000000000000000.0"},
                                         {1.5e-7, "1.5e-7"},
                                         {0.000001, "0.000001"},
                                         {-2.5, "-2.5"}}) {
    VoiceSnapshotData voice{.speed = c.speed};
    // The comma after the number closes the match. Without it an expected "1.0" would also be
    // found at the start of "1.05".
    EXPECT_NE(canonical(voice.toJson()).find(std::string("\"speed\":") + c.text + ","), std::string::npos)
        << c.text << " in " << canonical(voice.toJson());
  }

  ClassroomSnapshot s;
  s.teacherName = QStringLiteral("a\tb") + QChar(0x1F) + QStringLiteral("\"q\\ \n\r\b\f é अध्याय");
  const std::string text = canonical(s.toJson(false));
  EXPECT_NE(text.find("\"teacherName\":\"a\\tb\\u001f\\\"q\\\\ \\n\\r\\b\\f é अध्याय\""), std::string::npos)
      << text;

  // Integers stay plain; a whole real does not become an integer.
  WhiteboardSnapshotData board;
  // The width is a real and shows as 3.0, the depth is an integer and shows as 0. The colour
  // 4278190080 is above 2147483647, so it does not fit a signed 32-bit integer.
  EXPECT_EQ(canonical(board.toJson()),
            "{\"strokes\":[],\"tool\":\"pen\",\"color\":4278190080,\"width\":3.0,\"undoStackDepth\":0}");
}

TEST(ClassroomSnapshotTest, StrokeWidthIsTheSinglePrecisionValueWidened) {
  // In double precision 0.6 * 3.0 is close to 1.8. Rounded to single precision and widened again
  // it becomes 1.7999999523162842, and those are the digits that get stored.
  const StrokeSnapshot pencil{.points = {5, 5}, .tool = QStringLiteral("pencil"),
                              .width = singlePrecisionWidth(0.6 * 3.0)};
  EXPECT_EQ(canonical(pencil.toJson()),
            "{\"points\":[5.0,5.0],\"tool\":\"pencil\",\"color\":4278190080,\"width\":1.7999999523162842}");
  const StrokeSnapshot back = StrokeSnapshot::fromJson(pencil.toJson());
  // Equality can be exact: widening loses nothing, and the written digits are enough to read the
  // same double back.
  EXPECT_EQ(back.width, pencil.width);
}

TEST(ClassroomSnapshotTest, MissingMembersTakeTheirDefaults) {
  // A packageId of null reads the same as none at all. The second stroke is an empty object, so
  // each of its members comes from the defaults.
  const ClassroomSnapshot s = ClassroomSnapshot::fromJson(parsed(R"({"sessionId":"s1","packageId":null,
      "whiteboard":{"strokes":[{"points":[1,2]},{}]}})"));
  EXPECT_EQ(s.sessionId, "s1");
  EXPECT_EQ(s.schoolName, QString());
  EXPECT_FALSE(s.packageId.has_value());
  EXPECT_EQ(s.timeline, TimelineSnapshotData{});
  EXPECT_EQ(s.timeline.currentPage, 1);
  EXPECT_EQ(s.voice.speed, 1.0);
  EXPECT_EQ(s.voice.playbackStatus, "idle");
  EXPECT_EQ(s.version, "1.0.0");
  EXPECT_FALSE(s.quiz || s.camera || s.window || s.attendance);

  ASSERT_TRUE(s.whiteboard.has_value());
  const WhiteboardSnapshotData& board = *s.whiteboard;
  EXPECT_EQ(board.tool, "pen");
  EXPECT_EQ(board.color, 4278190080);
  EXPECT_EQ(board.width, 3.0);
  ASSERT_EQ(board.strokes.size(), 2);
  // The points were written as whole numbers. They are read as reals and so go out again with
  // ".0".
  EXPECT_EQ(board.strokes[0].points, (QList<double>{1.0, 2.0}));
  EXPECT_NE(canonical(board.strokes[0].toJson()).find("\"points\":[1.0,2.0]"), std::string::npos);
  const StrokeSnapshot& bare = board.strokes[1];
  EXPECT_TRUE(bare.points.isEmpty());
  EXPECT_EQ(bare.tool, "pen");
  EXPECT_EQ(bare.color, 4278190080);
  EXPECT_EQ(bare.width, 3.0);

  const QuizSnapshotData quiz = QuizSnapshotData::fromJson(parsed("{}"));
  EXPECT_TRUE(quiz.answersGiven.isEmpty());
  // This flag defaults to true, unlike a plain bool member set to zero.
  EXPECT_TRUE(WindowSnapshotData::fromJson(parsed("{}")).sidebarOpen);
  // A null chapter is taken as missing and leaves the default, so the record equals one that has
  // just its session id set.
  EXPECT_EQ(SessionRecord::fromJson(parsed(R"({"sessionId":"s1","chapter":null})")),
            (SessionRecord{.sessionId = "s1"}));
}

TEST(ClassroomSnapshotTest, WholeNumbersAreCutTowardZero) {
  // The fraction is dropped and not rounded: 2.9 becomes 2 and 1830.99 becomes 1830. The negative
  // case tells cutting from rounding down, as -3.7 becomes -3 where rounding down would give -4.
  const ClassroomSnapshot s = ClassroomSnapshot::fromJson(parsed(
      R"({"timeline":{"currentPage":2.9},"voice":{"sentenceIndex":-3.7,"positionInClipMs":1830.99},
          "attendance":{"presentCount":28.5,"totalMarked":30}})"));
  EXPECT_EQ(s.timeline.currentPage, 2);
  EXPECT_EQ(s.voice.sentenceIndex, -3);
  EXPECT_EQ(s.voice.positionInClipMs, 1830);
  EXPECT_EQ(s.attendance->presentCount, 28);
}

TEST(ClassroomSnapshotTest, FreeFormObjectsKeepTheirOrder) {
  const ClassroomSnapshot s = ClassroomSnapshot::fromJson(parsed(
      R"({"quiz":{"answersGiven":{"q9":"C","q1":"A","q5":"B"}},
          "window":{"panelStates":{"zeta":true,"alpha":false}}})"));
  // Neither list of keys is in alphabetical order, so a container that sorts would give q1, q5, q9
  // and fail here. The order has to last through reading and writing, because the checksum depends
  // on it.
  EXPECT_EQ(s.quiz->answersGiven.keys(), (QStringList{"q9", "q1", "q5"}));
  EXPECT_EQ(s.window->panelStates.keys(), (QStringList{"zeta", "alpha"}));
  const std::string text = canonical(s.toJson(false));
  EXPECT_NE(text.find(R"("answersGiven":{"q9":"C","q1":"A","q5":"B"})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("panelStates":{"zeta":true,"alpha":false})"), std::string::npos) << text;
}

TEST(ClassroomSnapshotTest, AValueOfTheWrongTypeMakesTheRecordUnreadable) {
  // One wrong value deep inside makes the whole record unreadable; no part is silently replaced by
  // its default. Near misses count as wrong too: 0 is not a bool, "2" is not a number, and 1e20 is
  // a number but too large for a page.
  for (const char* text : {
           R"([])",
           R"({"sessionId":5})",
           R"({"packageId":true})",
           R"({"timeline":[]})",
           R"({"timeline":{"currentPage":"2"}})",
           R"({"timeline":{"currentPage":1e20}})",
           R"({"timeline":{"scrollY":"top"}})",
           R"({"voice":{"speed":"fast"}})",
           R"({"voice":{"isPaused":0}})",
           R"({"whiteboard":[]})",
           R"({"whiteboard":{"strokes":{}}})",
           R"({"whiteboard":{"strokes":[7]}})",
           R"({"whiteboard":{"strokes":[{"points":[1,"2"]}]}})",
           R"({"whiteboard":{"color":"black"}})",
           R"({"quiz":{"answersGiven":{"q1":2}}})",
           R"({"quiz":{"answersGiven":[]}})",
           R"({"camera":{"lastContext":1}})",
           R"({"window":{"panelStates":{"ai":"open"}}})",
           R"({"window":{"sidebarOpen":"yes"}})",
           R"({"attendance":{"submitted":1}})",
           R"({"attendance":"none"})",
           R"({"version":1})",
           R"({"checksum":null,"savedAtIso":12})",
       }) {
    // The exception type matters: an error of the JSON library that slipped through unconverted
    // would fail this check.
    EXPECT_THROW(ClassroomSnapshot::fromJson(parsed(text)), SnapshotFormatError) << text;
  }
  EXPECT_THROW(SessionRecord::fromJson(parsed(R"({"teacherId":1})")), SnapshotFormatError);
  EXPECT_THROW(SessionRecord::fromJson(parsed(R"("s1")")), SnapshotFormatError);
}

TEST(ClassroomSnapshotTest, ClassKeyJoinsTeacherClassAndSubject) {
  ClassroomSnapshot s;
  s.teacherId = QStringLiteral("t1");
  s.className = QStringLiteral("Class 8");
  // An empty subject keeps its separator, so the key has three fields whichever of them are empty.
  EXPECT_EQ(s.classKey(), "t1|Class 8|");
  s.subject = QStringLiteral("Science");
  EXPECT_EQ(s.classKey(), "t1|Class 8|Science");
}

TEST(ClassroomSnapshotTest, TextsAreKeptExactly) {
  // Spaces at the ends and the underscore must come through unchanged. Trimming or tidying them
  // while reading would also alter the text that the checksum covers.
  const ClassroomSnapshot s =
      ClassroomSnapshot::fromJson(parsed(R"({"teacherName":"  Ravi  ","className":"Class_8 "})"));
  EXPECT_EQ(s.teacherName, "  Ravi  ");
  EXPECT_EQ(s.className, "Class_8 ");
}
