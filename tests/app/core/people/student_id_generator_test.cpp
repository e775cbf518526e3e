/*
 * Checks how a student code is put together from prefix, year, class code and running number, and
 * how the next number is found among existing codes.
 */
#include "core/people/student_id_generator.h"

#include <gtest/gtest.h>

namespace {

TEST(StudentIdGenerator, TheClassCodeIsTheFirstRunOfDigitsPaddedToTwo) {
  const std::vector<std::pair<QString, QString>> cases{
      {"Class_8", "08"},  {"Class_10", "10"},   {"Nursery", "00"}, {"Class_123", "123"},
      {"Class_8A", "08"}, {"Class 8 B2", "08"}, {"", "00"}};
  for (const auto& [name, code] : cases) {
    EXPECT_EQ(StudentIdGenerator::classCodeFromName(name), code) << name.toStdString();
  }
}

TEST(StudentIdGenerator, TheSequenceFollowsTheHighestCodeOfTheSamePrefixYearAndClass) {
  const QStringList codes{"SCH2025-08-0001", "SCH2025-08-0007", "SCH2025-09-0003", "SCH2024-08-0009",
                          "SCH2025-08-00X1", "sch2025-08-0044", "SCH2025-08-"};
  // Just 0001 and 0007 fit, giving 8. The argument "sch" is upper-cased, but the stored lower-case
  // 0044 is not.
  const int next = StudentIdGenerator::nextSequence(codes, "08", "sch", 2025);
  EXPECT_EQ(next, 8);
  EXPECT_EQ(StudentIdGenerator::generate("08", "sch", next, 2025), "SCH2025-08-0008");
  EXPECT_EQ(StudentIdGenerator::nextSequence({}, "08", "SCH", 2025), 1);
  // The class "8" is padded to "08" before matching, and numbering runs past 9999.
  EXPECT_EQ(StudentIdGenerator::nextSequence({"SCH2025-08-9999"}, "8", "SCH", 2025), 10000);
  EXPECT_EQ(StudentIdGenerator::generate("08", "SCH", 10000, 2025), "SCH2025-08-10000");
}

}  // namespace
