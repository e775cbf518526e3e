/*
 * Checks how a folder of JSON files and audio files becomes an ordered list of lesson beats. The
 * tests write the script, the companion files and the audio files they need into a new folder,
 * load it, and compare the concepts, texts, board text and audio paths that come back. Loading
 * happens after the writing, so a test has to lay out its folder first. One table varies the
 * companion files around a single concept, and another lists scripts that must give no pack at
 * all.
 */
#include "features/ebook_ai_teach/presentation/lesson_pack.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <map>

namespace {

// Both leads end in a space, so a beat's text can be appended directly. A beat with nothing to
// append is expected to be the lead without that space, which is why one case below compares with
// `trimmed()`.
const QString kTrickLead = QStringLiteral("इसे याद रखने की एक आसान तरकीब है — ");
const QString kRealLifeLead = QStringLiteral("इसे रोज़मर्रा की ज़िंदगी में ऐसे समझिए — ");

// A pack folder written file by file; `load` reads it back.
class LessonPackTest : public ::testing::Test {
 protected:
  // The UUID gives each test its own root, so files of another run cannot be picked up. `m_root`
  // stays the parent of the pack folder because some tests look for a pack beside a PDF or under a
  // name that does not exist.
  void SetUp() override {
    m_root = lumora::test::freshDir(QStringLiteral("packs/") + QUuid::createUuid().toString(QUuid::Id128));
    folder = QDir(m_root).filePath(QStringLiteral("ai_pack"));
    QDir().mkpath(folder);
  }

  // Makes the parent folder first, so a name such as `audio/concept_01.mp3` works. The file closes
  // when `f` goes out of scope, which puts the bytes on disk before the caller loads the pack. A
  // failed ASSERT returns from this helper alone, and the calling test goes on.
  void write(const QString& name, const QByteArray& bytes) const {
    const QString path = QDir(folder).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Three placeholder bytes are enough here, because loading a pack ties audio to beats by file
  // name and the tests never play these files.
  void audio(const QStringList& names) const {
    for (const QString& n : names) write(QStringLiteral("audio/") + n, "mp3");
  }
  QString audioPath(const QString& name) const {
    return QDir(folder).filePath(QStringLiteral("audio/") + name);
  }

  // The beats of `concept`: kind -> text.
  static std::map<BeatKind, QString> textsOf(const LessonPack& pack, const QString& conceptText) {
    // A later beat of the same kind overwrites an earlier one, and the order of the beats is lost.
    // Comparing the whole map still catches a kind that should not be there, since an extra key
    // makes the maps unequal.
    std::map<BeatKind, QString> out;
    for (const Beat& b : pack.beats())
      if (b.conceptName == conceptText) out[b.kind] = b.text;
    return out;
  }

  QString m_root;
  QString folder;
};

// Two ways of counting meet here. The null first segment uses up audio number 01, so A is voiced
// by `concept_02.mp3` and B by `concept_03.mp3`, while `conceptIndex` counts just the kept
// concepts and gives 0 and 1.
TEST_F(LessonPackTest, SkipsEmptySegmentsButCountsThemForAudioNames) {
  write("teacher_script.json", R"({"segments": [null,
      {"concept": "A", "say": "x"},
      {"concept": "B", "say": "y", "memory_trick": "t"}]})");
  audio({"concept_02.mp3", "concept_03.mp3"});

  const std::optional<LessonPack> pack = LessonPack::load(folder);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->concepts(), QStringList({"A", "B"}));
  // Whole beats are compared, so a field filled by mistake fails too. B's trick has no audio path
  // because `concept_03_trick.mp3` was not written; it does not borrow the file of B's
  // explanation.
  const QList<Beat> expected{
      {.conceptIndex = 0,
       .conceptName = "A",
       .kind = BeatKind::explain,
       .text = "x",
       .sourceText = std::nullopt,
       .boardText = std::nullopt,
       .audioPath = audioPath("concept_02.mp3")},
      {.conceptIndex = 1,
       .conceptName = "B",
       .kind = BeatKind::explain,
       .text = "y",
       .sourceText = std::nullopt,
       .boardText = std::nullopt,
       .audioPath = audioPath("concept_03.mp3")},
      {.conceptIndex = 1,
       .conceptName = "B",
       .kind = BeatKind::trick,
       .text = kTrickLead + "t",
       .sourceText = std::nullopt,
       .boardText = std::nullopt,
       .audioPath = std::nullopt},
  };
  EXPECT_EQ(pack->beats(), expected);
  // Counts beats that have audio, not all beats: two of the three here.
  EXPECT_EQ(pack->voicedCount(), 2);
}

// Every file of the folder about one concept: nine beats in their order, each voiced by its own file.
TEST_F(LessonPackTest, TeachesAConceptFromEveryFileInKindOrder) {
  // The segment brings its own board, example, trick and mistake, all reading "unused". None of
  // them may show up in the result, which proves that the companion files take precedence over the
  // segment's own texts.
  write("teacher_script.json", R"({"segments": [{"concept": "Light", "source_text": " Light travels. ",
      "say": "It goes straight.", "board": "unused", "example": "unused", "memory_trick": "unused",
      "common_mistake": "unused"}]})");
  write("real_life_examples.json",
        R"({"examples": [{"concept": "Light", "items": [" A torch ", "a shadow"]}]})");
  write("memory_tricks.json", R"({"tricks": [{"concept": "Light", "trick": "Straight as a ruler"}]})");
  write("common_mistakes.json", R"({"mistakes": [{"concept": "Light", "mistake": "It bends by itself"}]})");
  // This list carries no concept names. An entry goes with the segment at the same position, so
  // the first entry belongs to "Light".
  write("exam_priority.json", R"({"very_important": ["Define a ray"]})");
  // The blank step in the middle must vanish without leaving a double space, so the expected text
  // runs "Draw rays Mark the dark".
  write("worked_examples.json", R"({"examples": [{"concept": "Light", "problem": "Find the shadow",
      "steps": ["Draw rays", " ", "Mark the dark"], "answer": "Behind the ball"}]})");
  // Mixes the accepted shapes of a question: a bare string, a list, and an object with a
  // `question` member. They come out as "Q1 Q2 Q3".
  write("practice_engine.json",
        R"({"sets": [{"concept": "Light", "easy": "Q1", "medium": ["Q2", {"question": "Q3"}]}]})");
  write("concept_summary.json", R"({"summaries": [{"concept": "Light", "summary": "Light goes straight"}]})");
  write("board_sequence.json", R"({"items": [{"when_concept": "Light", "write": ["Ray", "Shadow"]}]})");
  // Eight files for nine beats: the book beat has none, and its expected file name below is empty.
  audio({"concept_01.mp3", "concept_01_reallife.mp3", "concept_01_trick.mp3", "concept_01_mistake.mp3",
         "concept_01_examtip.mp3", "concept_01_worked.mp3", "concept_01_practice.mp3",
         "concept_01_summary.mp3"});

  const std::optional<LessonPack> pack = LessonPack::load(folder);
  ASSERT_TRUE(pack);
  struct Expected {
    BeatKind kind;
    QString text;
    QString file;
  };
  // The order of the rows is part of the check, since beats are compared by position. An empty
  // file name stands for a beat without audio.
  const std::vector<Expected> expected{
      {BeatKind::book, "Light travels.", ""},
      {BeatKind::explain, "It goes straight.", "concept_01.mp3"},
      {BeatKind::realLife, kRealLifeLead + "A torch a shadow", "concept_01_reallife.mp3"},
      {BeatKind::trick, kTrickLead + "Straight as a ruler", "concept_01_trick.mp3"},
      {BeatKind::mistake, "रुकिए — यहाँ ज़्यादातर बच्चे यह गलती करते हैं। It bends by itself",
       "concept_01_mistake.mp3"},
      {BeatKind::examTip, "बोर्ड परीक्षा के लिए ध्यान रखिए — Define a ray", "concept_01_examtip.mp3"},
      {BeatKind::worked,
       "अब एक उदाहरण खुद हल करके देखते हैं — Find the shadow Draw rays Mark the dark तो अंतिम उत्तर है — Behind the "
       "ball",
       "concept_01_worked.mp3"},
      {BeatKind::practice, "अब खुद अभ्यास कीजिए — Q1 Q2 Q3", "concept_01_practice.mp3"},
      {BeatKind::summary, "संक्षेप में — Light goes straight", "concept_01_summary.mp3"},
  };
  // Has to be an ASSERT: with fewer beats than expected, the loop below would index past the end
  // of the list.
  ASSERT_EQ(pack->beats().size(), qsizetype(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const Beat& b = pack->beats()[qsizetype(i)];
    SCOPED_TRACE(b.text.toStdString());
    EXPECT_EQ(b.kind, expected[i].kind);
    EXPECT_EQ(b.text, expected[i].text);
    EXPECT_EQ(b.audioPath,
              expected[i].file.isEmpty() ? std::nullopt : std::optional(audioPath(expected[i].file)));
    // Source and board text belong to the concept, so all nine beats carry the same pair. The
    // source text is trimmed, and the two entries of `write` are joined by a line break.
    EXPECT_EQ(b.sourceText, "Light travels.");
    EXPECT_EQ(b.boardText, "Ray\nShadow");
  }
}

// One concept "A" with a say text, the segment's other keys and the companion files varied.
struct CompanionCase {
  // `board` may be left out, which means that no beat of the case has board text. `name` is kept
  // as a bare pointer, so it must be a string that outlives the case, as the literals below do.
  CompanionCase(const char* n, QByteArray extra, std::map<QString, QByteArray> f,
                std::map<BeatKind, QString> b, std::optional<QString> bo = std::nullopt)
      : name(n),
        segmentExtra(std::move(extra)),
        files(std::move(f)),
        beats(std::move(b)),
        board(std::move(bo)) {}
  const char* name;
  QByteArray segmentExtra;  // more members of the segment, after a comma
  // File name to content. The names are written exactly as given, so a case can also vary their
  // letter case.
  std::map<QString, QByteArray> files;
  std::map<BeatKind, QString> beats;  // besides explain
  std::optional<QString> board;
};

// Joins the folder helpers of the fixture with gtest's parameter, so the table's cases can use
// `write` and `folder` directly.
class LessonPackCompanionTest : public LessonPackTest, public ::testing::WithParamInterface<CompanionCase> {};

// Builds a one-segment script, adds the case's companion files, and compares all beat texts of "A"
// with the case's map.
TEST_P(LessonPackCompanionTest, GivesTheConceptsBeats) {
  const CompanionCase& c = GetParam();
  // The concept is padded with spaces on purpose, so in each case a companion entry for a bare "A"
  // must still match it. The comma is added only when there are extra members, because a trailing
  // comma would make the script invalid JSON.
  write("teacher_script.json", R"({"segments": [{"concept": "  A  ", "say": "s")" +
                                   (c.segmentExtra.isEmpty() ? QByteArray() : ", " + c.segmentExtra) + "}]}");
  for (const auto& [name, bytes] : c.files) write(name, bytes);
  const std::optional<LessonPack> pack = LessonPack::load(folder);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->concepts(), QStringList{"A"});
  std::map<BeatKind, QString> expected = c.beats;
  // The segment's "say" text is the same in all cases, so its beat is added here instead of being
  // repeated in the table.
  expected[BeatKind::explain] = "s";
  EXPECT_EQ(textsOf(*pack, "A"), expected);
  for (const Beat& b : pack->beats()) EXPECT_EQ(b.boardText, c.board) << b.text.toStdString();
}

// Case names become gtest names, so they must be unique and use letters, digits and underscores
// only. Note how blanks differ: a blank trick falls back to the segment's "m", but blank real-life
// items leave the lead alone and do not fall back to "own". Likewise an empty `write` suppresses
// the segment's board "b". A companion that cannot be parsed counts as absent, so the segment's
// trick is used again.
INSTANTIATE_TEST_SUITE_P(
    Cases, LessonPackCompanionTest,
    ::testing::Values(
        CompanionCase{"bare_concept_names_match_a_padded_one",
                      "",
                      {{"memory_tricks.json", R"({"tricks": [{"concept": "A", "trick": "t"}]})"}},
                      {{BeatKind::trick, kTrickLead + "t"}}},
        CompanionCase{"the_later_of_two_entries_wins_and_stray_entries_are_ignored",
                      "",
                      {{"memory_tricks.json",
                        R"({"tricks": ["x", null, {"trick": "no concept"}, {"concept": "A", "trick": "old"},
                            {"concept": "A", "trick": "new"}]})"}},
                      {{BeatKind::trick, kTrickLead + "new"}}},
        CompanionCase{
            "blank_items_give_the_lead_in_alone_and_not_the_segments_example",
            R"("example": "own")",
            {{"real_life_examples.json", R"({"examples": [{"concept": "A", "items": ["  ", ""]}]})"}},
            {{BeatKind::realLife, kRealLifeLead.trimmed()}}},
        CompanionCase{"the_segments_own_texts_stand_in_for_missing_companions",
                      R"("example": "e", "memory_trick": "m", "common_mistake": "c", "board": " b ")",
                      {{"memory_tricks.json", R"({"tricks": [{"concept": "A", "trick": "  "}]})"}},
                      {{BeatKind::realLife, kRealLifeLead + "e"},
                       {BeatKind::trick, kTrickLead + "m"},
                       {BeatKind::mistake, "रुकिए — यहाँ ज़्यादातर बच्चे यह गलती करते हैं। c"}},
                      "b"},
        CompanionCase{"a_present_but_empty_write_gives_no_board_text",
                      R"("board": "b")",
                      {{"board_sequence.json", R"({"items": [{"when_concept": "A", "write": ""}]})"}},
                      {}},
        CompanionCase{"a_write_text_is_the_board_text",
                      R"("board": "b")",
                      {{"board_sequence.json", R"({"items": [{"when_concept": "A", "write": "  w  "}]})"}},
                      {},
                      "w"},
        CompanionCase{
            "a_worked_example_without_steps_gives_no_beat",
            "",
            {{"worked_examples.json", R"({"examples": [{"concept": "A", "problem": "p", "answer": "x"}]})"}},
            {}},
        CompanionCase{
            "a_worked_example_with_blank_steps_gives_no_beat",
            "",
            {{"worked_examples.json",
              R"({"examples": [{"concept": "A", "problem": "p", "steps": [" ", ""], "answer": "x"}]})"}},
            {}},
        CompanionCase{"a_worked_example_without_an_answer_ends_with_its_steps",
                      "",
                      {{"worked_examples.json",
                        R"({"examples": [{"concept": "A", "problem": "p", "steps": ["s1"]}]})"}},
                      {{BeatKind::worked, "अब एक उदाहरण खुद हल करके देखते हैं — p s1"}}},
        CompanionCase{"practice_lists_easy_medium_then_hard_and_skips_quiz_only_objects",
                      "",
                      {{"practice_engine.json",
                        R"({"sets": [{"concept": "A", "easy": " e ", "medium": {"question": "m"},
                            "hard": [{"q": "quiz only", "a": "x"}, "h"]}]})"}},
                      {{BeatKind::practice, "अब खुद अभ्यास कीजिए — e m h"}}},
        CompanionCase{"a_malformed_companion_file_contributes_nothing",
                      R"("memory_trick": "m")",
                      {{"memory_tricks.json", R"({"tricks": [{"concept": "A", "trick": "t"})"},
                       {"concept_summary.json", R"(["not an object"])"}},
                      {{BeatKind::trick, kTrickLead + "m"}}},
        CompanionCase{"a_byte_order_mark_is_accepted",
                      "",
                      {{"memory_tricks.json",
                        "\xEF\xBB\xBF"
                        R"({"tricks": [{"concept": "A", "trick": "t"}]})"}},
                      {{BeatKind::trick, kTrickLead + "t"}}},
        CompanionCase{"fixed_names_match_in_any_case",
                      "",
                      {{"Memory_Tricks.JSON", R"({"tricks": [{"concept": "A", "trick": "t"}]})"}},
                      {{BeatKind::trick, kTrickLead + "t"}}},
        CompanionCase{"numbers_are_taken_as_their_text",
                      "",
                      {{"concept_summary.json", R"({"summaries": [{"concept": "A", "summary": 2.5}]})"},
                       {"memory_tricks.json", R"({"tricks": [{"concept": "A", "trick": 7}]})"}},
                      {{BeatKind::summary, "संक्षेप में — 2.5"}, {BeatKind::trick, kTrickLead + "7"}}}),
    [](const ::testing::TestParamInfo<CompanionCase>& info) { return std::string(info.param.name); });

// A tip is picked by the segment's position in the script but kept under the concept's name. That
// is why a concept taught twice ends up with one tip for both runs, and why B, whose entry is
// blank, gets none.
TEST_F(LessonPackTest, ExamTipsFollowSegmentPositions) {
  // Entry 0 belongs to the skipped segment, entry 2 is blank, entry 4 lies past the script.
  write("teacher_script.json", R"({"segments": [{"say": "none"}, {"concept": "A", "say": "a"},
      {"concept": "B", "say": "b"}, {"concept": "A", "say": "a again"}]})");
  write("exam_priority.json", R"({"very_important": ["lost", "tip A", " ", "tip A2", "extra"]})");
  const std::optional<LessonPack> pack = LessonPack::load(folder);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->concepts(), QStringList({"A", "B", "A"}));
  QStringList tips;
  QList<int> tipConcepts;
  for (const Beat& b : pack->beats()) {
    if (b.kind != BeatKind::examTip) continue;
    tips << b.text;
    tipConcepts << b.conceptIndex;
  }
  // The later segment's tip for A replaces the earlier one, in both runs of A.
  EXPECT_EQ(tips,
            QStringList({"बोर्ड परीक्षा के लिए ध्यान रखिए — tip A2", "बोर्ड परीक्षा के लिए ध्यान रखिए — tip A2"}));
  // The two runs of A stay separate concepts with indexes 0 and 2, although they share their name
  // and their tip.
  EXPECT_EQ(tipConcepts, QList<int>({0, 2}));
}

// Numbers are padded to two digits and grow beyond that when needed: 3 gives "03", 10 gives "10"
// and 100 gives "100".
TEST_F(LessonPackTest, NamesAudioFilesByTheSegmentsPosition) {
  EXPECT_EQ(LessonPack::audioFileName(3, BeatKind::trick), "concept_03_trick.mp3");
  QByteArray segments;
  // Fills 98 of the 100 places with empty objects, so positions 10 and 100 are reached while just
  // two concepts are kept.
  for (int i = 1; i <= 100; ++i) {
    if (i > 1) segments += ",";
    segments +=
        (i == 10 || i == 100) ? "{\"concept\": \"C" + QByteArray::number(i) + "\", \"say\": \"x\"}" : "{}";
  }
  write("teacher_script.json", "{\"segments\": [" + segments + "]}");
  // The upper-case name must be found as well, and the path returned must keep the spelling found
  // on disk.
  audio({"concept_10.mp3", "CONCEPT_100.MP3"});
  const std::optional<LessonPack> pack = LessonPack::load(folder);
  ASSERT_TRUE(pack);
  ASSERT_EQ(pack->beats().size(), 2);
  EXPECT_EQ(pack->beats()[0].audioPath, audioPath("concept_10.mp3"));
  EXPECT_EQ(pack->beats()[1].audioPath, audioPath("CONCEPT_100.MP3"));
}

TEST_F(LessonPackTest, FindsTheFolderAndItsScriptInAnyCase) {
  // The lower-case folder made by `SetUp` has to go first. On a file system that ignores case,
  // `AI_Pack` would otherwise resolve to the existing `ai_pack` and keep its spelling.
  QDir(folder).removeRecursively();
  const QString upper = QDir(m_root).filePath("AI_Pack");
  QDir().mkpath(upper + "/Audio");
  QFile script(upper + "/TEACHER_SCRIPT.json");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(R"({"segments": [{"concept": "A", "say": "x"}]})");
  // Closing flushes the script; `load` would otherwise read the file while its bytes may still sit
  // in the write buffer.
  script.close();
  QFile mp3(upper + "/Audio/Concept_01.Mp3");
  ASSERT_TRUE(mp3.open(QIODevice::WriteOnly));
  mp3.close();

  // Takes the path of the PDF and looks for the pack folder beside it. The PDF itself is never
  // created here, so its existence does not matter.
  const QString found = LessonPack::folderOf(QDir(m_root).filePath("chapter.pdf"));
  EXPECT_EQ(QDir::fromNativeSeparators(found), upper);
  const std::optional<LessonPack> pack = LessonPack::load(found);
  ASSERT_TRUE(pack);
  EXPECT_EQ(QDir::fromNativeSeparators(pack->beats()[0].audioPath.value_or("")),
            upper + "/Audio/Concept_01.Mp3");
}

// `load` reports failure as an empty optional, whether the script is absent, malformed or has
// nothing to teach. The last case has a valid concept name but a blank text, so it yields no beat
// and therefore no pack.
TEST_F(LessonPackTest, GivesNoPackWithoutAUsableScript) {
  struct Case {
    const char* name;
    std::optional<QByteArray> script;
  };
  const std::vector<Case> cases{
      {"no script", std::nullopt},
      {"undecodable", R"({"segments": [)"},
      {"not an object", R"([{"concept": "A", "say": "x"}])"},
      {"no segments", R"({"concepts": []})"},
      {"segments not an array", R"({"segments": {"concept": "A", "say": "x"}})"},
      {"empty segments", R"({"segments": []})"},
      {"only blank concepts", R"({"segments": [{"concept": "  ", "say": "x"}, null, 3]})"},
      {"a concept without texts", R"({"segments": [{"concept": "A", "say": "  "}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so the previous script must be removed; otherwise a case without
    // a script would read the one before it.
    QFile::remove(QDir(folder).filePath("teacher_script.json"));
    if (c.script) write("teacher_script.json", *c.script);
    EXPECT_FALSE(LessonPack::load(folder));
  }
  EXPECT_FALSE(LessonPack::load(QDir(m_root).filePath("missing")));
}

}  // namespace
