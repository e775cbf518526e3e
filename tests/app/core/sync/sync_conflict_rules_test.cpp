/*
 * Checks how a local and a remote copy of the same record are settled: one side wins, the two are
 * merged, a person has to approve, or a wrongly typed value raises an error. A table of cases
 * feeds one parameterized test, which calls the rules with a kind, both maps and the emergency
 * flag, then compares the outcome and its reason text. The cases share a few timestamps and reason
 * strings, so a reworded reason has to change here too. A separate test at the end covers the
 * resolver that answers a bare winning map.
 */
#include "cloud/value.h"
#include "core/sync/conflict_resolver.h"
#include "core/sync/sync_conflict_rules.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using Map = kit::OrderedMap;

// Local ISO text with no zone, three hours before kNoon. Cases pair the two so that the expected
// winner by time is plain, and set them against other types to show what counts as a time.
const QVariant kMorning = QStringLiteral("2026-05-01T09:00:00.000");
const QVariant kNoon = QStringLiteral("2026-05-01T12:00:00.000");
// A document's "updatedAt" as the cloud reads it back: converts to a date-time and to text, yet no time here.
const QVariant kServerStamp = QVariant::fromValue(
    cloud::Timestamp::fromMicros(QDateTime(QDate(2030, 1, 1), QTime(0, 0)).toMSecsSinceEpoch() * 1000));

// Gives the table a short way to write a map in nested braces. Entry order is kept, which the
// merge case relies on, and side({}) is an empty map.
Map side(std::initializer_list<Map::Entry> entries) {
  return Map(entries);
}

// The first four values name outcomes that resolve returns; typeError stands for a call that
// throws and so has no outcome to inspect.
enum class Expect { local, remote, merged, approval, typeError };

struct Case {
  const char* name;
  SyncEntityType kind;
  Map local;
  // Passed on to the rules as it is. In the general rule it decides equal timestamps: remote wins
  // a tie normally, local wins it when this is true.
  bool emergency;
  Map remote;
  Expect expect;
  // Left empty by the typeError rows, which finish before any reason is compared.
  const char* reason = "";
  // Read just by the merged branch. The local and remote branches compare against the input maps
  // instead, so those rows leave it out.
  Map merged = {};
};

// GoogleTest appends this to the test's name, so each row needs a unique name made of letters,
// digits or underscores; a duplicate or a space would be rejected when the tests are registered.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

class SyncConflictRulesTest : public ::testing::TestWithParam<Case> {};

TEST_P(SyncConflictRulesTest, DecidesAsItsRuleSays) {
  const Case& c = GetParam();
  if (c.expect == Expect::typeError) {
    // The throw is the whole result here, hence the return before the code below asks for an
    // outcome.
    EXPECT_THROW(SyncConflictRules::resolve(c.kind, c.local, c.emergency, c.remote), ConflictTypeError);
    return;
  }
  const ConflictOutcome outcome = SyncConflictRules::resolve(c.kind, c.local, c.emergency, c.remote);
  // Several reasons contain a dash outside ASCII, so the bytes are decoded as UTF-8 explicitly
  // before the exact comparison.
  EXPECT_EQ(outcome.reason, QString::fromUtf8(c.reason));
  switch (c.expect) {
    case Expect::local:
      EXPECT_FALSE(outcome.needsApproval);
      // Comparing optionals makes a missing winner a plain mismatch, with no need to dereference
      // it first.
      EXPECT_EQ(outcome.winner, std::optional<Map>(c.local));
      break;
    case Expect::remote:
      EXPECT_FALSE(outcome.needsApproval);
      EXPECT_EQ(outcome.winner, std::optional<Map>(c.remote));
      break;
    case Expect::merged:
      // ASSERT rather than EXPECT, because the next lines dereference the winner.
      ASSERT_TRUE(outcome.winner);
      // Compares the keys as a list, so order counts. For remote {a:1, b:2} and local {b:3, c:4}
      // the result must list a, b, c: the remote keys in place, b overwritten with 3, and the key
      // found just in local at the end.
      EXPECT_EQ(outcome.winner->keys(), c.merged.keys());
      EXPECT_EQ(*outcome.winner, c.merged);
      break;
    case Expect::approval:
      EXPECT_TRUE(outcome.needsApproval);
      // An outcome that waits for approval must not carry a winner, or a caller could store one
      // side before anyone has decided.
      EXPECT_EQ(outcome.winner, std::nullopt);
      break;
    // Already handled by the early return; the label keeps the switch complete over the enum.
    case Expect::typeError: break;
  }
}

// Also expected for the student row, so it belongs to the fallback rule and not to marks alone.
const char* const kGeneral = "timestamp last-write-wins (no module-specific rule for this entity)";
const char* const kAttendanceGeneral = "neither side is a human override — timestamp last-write-wins";
const char* const kFeeGeneral =
    "amount matches (or one side missing it) — timestamp last-write-wins for other fields";
const char* const kQuizGeneral = "scores tied (or one side missing it) — timestamp last-write-wins";
const char* const kFeeApproval =
    "fee amount differs between local and remote — requires manual approval, never auto-merged";

// Each group sets a special rule against the timestamp, to show which comes first. A quiz score of
// 9 from the morning beats 7 from noon, and a fee of 450 against 500 goes to approval although
// local is newer. Where the special rule cannot decide, as with 500 against 500.0 or two approved
// timetables, the later time wins. Flags must be real booleans: the text "true" does not count as
// a principal's correction.
INSTANTIATE_TEST_SUITE_P(
    Rules, SyncConflictRulesTest,
    ::testing::Values(
        // The general rule.
        Case{"BothWithoutTimeRemote", SyncEntityType::marks, side({{"v", 1}}), true, side({{"v", 2}}),
             Expect::remote, kGeneral},
        Case{"LocalWithoutTimeRemote", SyncEntityType::marks, side({{"updatedAt", "not a time"}}), false,
             side({{"v", 2}}), Expect::remote, kGeneral},
        Case{"IsoTextBeatsServerStamp", SyncEntityType::marks, side({{"updatedAt", kMorning}}), false,
             side({{"updatedAt", kServerStamp}}), Expect::local, kGeneral},
        Case{"NumberIsNoTime", SyncEntityType::marks, side({{"updatedAt", kMorning}}), false,
             side({{"updatedAt", 1'900'000'000'000LL}}), Expect::local, kGeneral},
        Case{"LaterRemoteWins", SyncEntityType::marks, side({{"updatedAt", kMorning}}), true,
             side({{"updatedAt", kNoon}}), Expect::remote, kGeneral},
        Case{"LaterLocalWins", SyncEntityType::marks, side({{"updatedAt", kNoon}}), false,
             side({{"updatedAt", QDateTime(QDate(2026, 5, 1), QTime(9, 0))}}), Expect::local, kGeneral},
        Case{"TieRemoteNormally", SyncEntityType::marks, side({{"updatedAt", kNoon}, {"v", 1}}), false,
             side({{"updatedAt", kNoon}, {"v", 2}}), Expect::remote, kGeneral},
        Case{"TieLocalInEmergency", SyncEntityType::marks, side({{"updatedAt", kNoon}, {"v", 1}}), true,
             side({{"updatedAt", kNoon}, {"v", 2}}), Expect::local, kGeneral},
        Case{"LenientTextAgainstDateTime", SyncEntityType::student, side({{"updatedAt", "2026-05-01 12:00"}}),
             true, side({{"updatedAt", QDateTime(QDate(2026, 5, 1), QTime(12, 0))}}), Expect::local,
             kGeneral},
        // Attendance.
        Case{"PrincipalLocal", SyncEntityType::attendance, side({{"correctedByPrincipal", true}}), false,
             side({{"updatedAt", kNoon}}), Expect::local, "principal correction (local) takes priority"},
        Case{"PrincipalRemote", SyncEntityType::attendance, side({{"updatedAt", kNoon}, {"method", "ai"}}),
             true, side({{"correctedByPrincipal", true}}), Expect::remote,
             "principal correction (remote) takes priority"},
        Case{"PrincipalTextIsNoFlag", SyncEntityType::attendance, side({{"correctedByPrincipal", "true"}}),
             false, side({{"v", 1}}), Expect::remote, kAttendanceGeneral},
        Case{"PrincipalBothFallsToMethod", SyncEntityType::attendance,
             side({{"correctedByPrincipal", true}, {"method", "manual"}}), false,
             side({{"correctedByPrincipal", true}, {"method", "ai"}, {"updatedAt", kNoon}}), Expect::local,
             "human entry (local) beats AI entry (remote)"},
        Case{"HumanRemoteBeatsAiLocal", SyncEntityType::attendance,
             side({{"method", "ai"}, {"updatedAt", kNoon}}), false, side({{"method", "face"}}),
             Expect::remote, "human entry (remote) beats AI entry (local)"},
        Case{"AiBothGeneralRule", SyncEntityType::attendance, side({{"method", "ai"}, {"updatedAt", kNoon}}),
             false, side({{"method", "ai"}, {"updatedAt", kMorning}}), Expect::local, kAttendanceGeneral},
        // Homework.
        Case{"HomeworkMerges", SyncEntityType::homework, side({{"b", 3}, {"c", 4}}), false,
             side({{"a", 1}, {"b", 2}}), Expect::merged,
             "homework fields merged (local overrides remote on overlapping keys)",
             side({{"a", 1}, {"b", 3}, {"c", 4}})},
        // Timetable.
        Case{"ApprovedLocal", SyncEntityType::timetable, side({{"isApproved", true}}), false,
             side({{"updatedAt", kNoon}}), Expect::local, "local is the approved version"},
        Case{"ApprovedRemote", SyncEntityType::timetable, side({{"isApproved", false}, {"updatedAt", kNoon}}),
             false, side({{"isApproved", true}}), Expect::remote, "remote is the approved version"},
        Case{"ApprovedBoth", SyncEntityType::timetable, side({{"isApproved", true}, {"updatedAt", kNoon}}),
             false, side({{"isApproved", true}, {"updatedAt", kMorning}}), Expect::local,
             "both/neither marked approved — latest (by timestamp) wins"},
        // Fee.
        Case{"FeeWholeEqualsReal", SyncEntityType::fee, side({{"amount", 500}, {"updatedAt", kMorning}}),
             false, side({{"amount", 500.0}, {"updatedAt", kNoon}}), Expect::remote, kFeeGeneral},
        Case{"FeeDiffersNewerLocal", SyncEntityType::fee, side({{"amount", 500}, {"updatedAt", kNoon}}), true,
             side({{"amount", 450}, {"updatedAt", kMorning}}), Expect::approval, kFeeApproval},
        Case{"FeeOneSideMissing", SyncEntityType::fee, side({{"amount", 500}, {"updatedAt", kNoon}}), false,
             side({{"amount", QVariant::fromValue(nullptr)}}), Expect::local, kFeeGeneral},
        Case{"FeeAmountText", SyncEntityType::fee, side({{"amount", "x"}}), false, side({{"amount", 450}}),
             Expect::typeError},
        Case{"FeeRemoteAmountTextAlone", SyncEntityType::fee, side({}), false, side({{"amount", "450"}}),
             Expect::typeError},
        // Quiz.
        Case{"QuizHigherRemoteBeatsNewerLocal", SyncEntityType::quiz,
             side({{"score", 7}, {"updatedAt", kNoon}}), false, side({{"score", 9}, {"updatedAt", kMorning}}),
             Expect::remote, "remote has the higher score"},
        Case{"QuizHigherLocal", SyncEntityType::quiz, side({{"score", 9.5}}), false, side({{"score", 9}}),
             Expect::local, "local has the higher score"},
        Case{"QuizTied", SyncEntityType::quiz, side({{"score", 9}, {"updatedAt", kMorning}}), false,
             side({{"score", 9.0}, {"updatedAt", kNoon}}), Expect::remote, kQuizGeneral},
        Case{"QuizScoreFlag", SyncEntityType::quiz, side({{"score", true}}), false, side({{"score", 9}}),
             Expect::typeError}),
    caseName);

// Local wins because noon is later than morning. Its keys are deliberately unsorted, so the second
// check would catch a resolver that rebuilt the map in alphabetical order.
TEST(ConflictResolverTest, AnswersTheWinningMapUnchanged) {
  const Map local{{"updatedAt", kNoon}, {"z", 1}, {"a", "अ"}};
  const Map remote{{"updatedAt", kMorning}};
  const Map winner = ConflictResolver::resolve(local, false, remote);
  EXPECT_EQ(winner, local);
  EXPECT_EQ(winner.keys(), QStringList({"updatedAt", "z", "a"}));
}

}  // namespace
