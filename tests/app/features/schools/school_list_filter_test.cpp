/*
 * Checks two plain rules of the schools feature, with no page or database: which schools a list
 * filter lets through, and which users may see a school. The filter cases all run over one fixed
 * list of four schools and compare the ids that come out, in order. The access cases build a user
 * for each row and ask for a single yes or no.
 */
#include "features/schools/domain/school_access.h"
#include "features/schools/domain/school_list_filter.h"

#include <gtest/gtest.h>

namespace {

// Tehsil and principal are derived from the other arguments: "Pune" gives "Pune Tehsil", and the
// name gives "Principal of Lake View School". Some of the search cases below look for exactly
// these texts.
School listSchool(const QString& id, const QString& name, const QString& code, const QString& udise,
                  const QString& state, const QString& district, SchoolStatus status = SchoolStatus::active) {
  School s;
  s.id = id;
  s.name = name;
  s.schoolCode = code;
  s.udiseCode = udise;
  s.state = state;
  s.district = district;
  s.tehsil = district + " Tehsil";
  s.principalName = "Principal of " + name;
  s.status = status;
  return s;
}

// Keeps the order of the schools, so comparing the ids also checks that the filter didn't sort
// them.
QStringList idsOf(const QList<School>& schools) {
  QStringList out;
  for (const School& s : schools) out << s.id;
  return out;
}

// The differences carry the cases: "b" is inactive, "c" has its code in lower case, and "d" is
// deleted but shares state and district with "c", so it would turn up in many results if it
// weren't left out.
const QList<School> kSchools{
    listSchool("a", "Govt School Rampur", "SCH001", "09120100123", "Uttar Pradesh", "Agra"),
    listSchool("b", "Sunrise Academy", "SCH002", "09120100456", "Uttar Pradesh", "Mathura",
               SchoolStatus::inactive),
    listSchool("c", "Lake View School", "sch003", "27050200789", "Maharashtra", "Pune"),
    listSchool("d", "Old School", "SCH004", "27050200111", "Maharashtra", "Pune", SchoolStatus::deleted),
};

}  // namespace

TEST(SchoolListFilterTest, ApplyKeepsTheGivenOrderAndEveryConditionMustHold) {
  struct Case {
    const char* what;
    SchoolListFilter filter;
    QStringList ids;
  };
  // The query is trimmed and ignores case, so "  sCh00 " finds the codes of "a", "b" and "c".
  // "20100" lies inside 09120100123 and 09120100456 but not in 27050200789. State has to match
  // exactly. In the combined case "c" fails on the state and "b" on the status, which leaves "a".
  const Case cases[] = {
      {"empty filter: every school but the deleted one", {}, {"a", "b", "c"}},
      {"school code in any case", {.query = "  sCh00 "}, {"a", "b", "c"}},
      {"school code exactly", {.query = "SCH003"}, {"c"}},
      {"digits inside UDISE codes", {.query = "20100"}, {"a", "b"}},
      {"name without regard to case", {.query = "SUNRISE"}, {"b"}},
      {"district, tehsil, state and principal", {.query = "pune tehsil"}, {"c"}},
      {"principal's name", {.query = "principal of lake"}, {"c"}},
      {"state exactly", {.state = "Maharashtra"}, {"c"}},
      {"state in another case is no match", {.state = "maharashtra"}, {}},
      {"district", {.state = "Uttar Pradesh", .district = "Mathura"}, {"b"}},
      {"status", {.status = SchoolStatus::active}, {"a", "c"}},
      {"a deleted status still lists no deleted school", {.status = SchoolStatus::deleted}, {}},
      {"all conditions together",
       {.query = "school", .state = "Uttar Pradesh", .status = SchoolStatus::active},
       {"a"}},
      {"nothing matches", {.query = "zzz"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(idsOf(c.filter.apply(kSchools)), c.ids) << c.what;
}

TEST(SchoolListFilterTest, CopyWithReplacesGivenFieldsAndClearsOnlyWhatItIsTold) {
  // All four fields are set, so that a field lost or changed by mistake shows up in the
  // comparisons.
  const SchoolListFilter start{"rampur", "Uttar Pradesh", "Agra", SchoolStatus::inactive};
  EXPECT_EQ(start.copyWith({}), start);
  // An empty query is a value that was given, so it replaces the old one; only a field left out
  // keeps it.
  EXPECT_EQ(start.copyWith({.query = ""}),
            (SchoolListFilter{"", "Uttar Pradesh", "Agra", SchoolStatus::inactive}));
  // Leaving out the district means "keep it", so removing it takes the separate flag. A new state
  // needs this, or "Agra" would stay behind under "Bihar".
  EXPECT_EQ(start.copyWith({.state = "Bihar", .clearDistrict = true}),
            (SchoolListFilter{"rampur", "Bihar", std::nullopt, SchoolStatus::inactive}));
  EXPECT_EQ(start.copyWith({.district = "Mathura"}),
            (SchoolListFilter{"rampur", "Uttar Pradesh", "Mathura", SchoolStatus::inactive}));
  EXPECT_EQ(start.copyWith({.clearStatus = true}),
            (SchoolListFilter{"rampur", "Uttar Pradesh", "Agra", std::nullopt}));
}

TEST(SchoolAccessTest, WhoSeesWhichSchool) {
  // `defaulted` marks a school id that was filled in because the profile had none.
  const auto user = [](UserRole role, const QString& school, std::optional<QString> ngo = std::nullopt,
                       bool defaulted = false) {
    AppUser u;
    u.role = role;
    u.schoolId = school;
    u.schoolIdDefaulted = defaulted;
    u.ngoId = std::move(ngo);
    return u;
  };
  struct Case {
    const char* what;
    AppUser user;
    QString schoolId;
    std::optional<QString> schoolNgo;
    bool sees;
  };
  // For a principal the school must match and must come from the profile: "school_001" equals
  // itself but was filled in, so the answer is no. An NGO administrator is refused only when both
  // NGO ids are known and differ, as with "n1" and "n2"; if either is missing the answer is yes.
  // Teachers and parents are refused even for their own school.
  const Case cases[] = {
      {"super administrator, any school", user(UserRole::superAdmin, "x"), "s1", "n2", true},
      {"principal, own school", user(UserRole::principal, "s1"), "s1", std::nullopt, true},
      {"principal, another school", user(UserRole::principal, "s2"), "s1", std::nullopt, false},
      {"principal whose profile names no school", user(UserRole::principal, "school_001", std::nullopt, true),
       "school_001", std::nullopt, false},
      {"NGO administrator, own NGO", user(UserRole::ngoAdmin, "", "n1"), "s1", "n1", true},
      {"NGO administrator, another NGO", user(UserRole::ngoAdmin, "", "n1"), "s1", "n2", false},
      {"NGO administrator, a school of no NGO", user(UserRole::ngoAdmin, "", "n1"), "s1", std::nullopt, true},
      {"NGO administrator without an NGO id", user(UserRole::ngoAdmin, ""), "s1", "n2", true},
      {"teacher of the school", user(UserRole::teacher, "s1"), "s1", std::nullopt, false},
      {"parent of the school", user(UserRole::parent, "s1"), "s1", std::nullopt, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SchoolAccess::maySee(c.user, c.schoolId, c.schoolNgo), c.sees) << c.what;
}
