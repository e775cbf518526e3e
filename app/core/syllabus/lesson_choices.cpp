/*
 * Supplies the fixed pick lists of classes and subjects as plain text in display order. Both
 * functions work alike: the list is built on the first call, kept for the program's lifetime and
 * handed out by const reference, so callers share one copy.
 */
#include "core/syllabus/lesson_choices.h"

namespace LessonChoices {

// Classes 11 and 12 appear once per stream, so the list has 10 + 3 + 3 = 16 entries and a plain
// "Class 11" is not among them.
const QStringList& classes() {
  static const QStringList list{
      "Class 1",           "Class 2",           "Class 3",           "Class 4",
      "Class 5",           "Class 6",           "Class 7",           "Class 8",
      "Class 9",           "Class 10",          "Class 11 (Science)", "Class 11 (Commerce)",
      "Class 11 (Arts)",   "Class 12 (Science)", "Class 12 (Commerce)", "Class 12 (Arts)"};
  return list;
}

// An entry has no id beside its text: changing a spelling changes the name that material is filed
// under. "Other" stays last as the catch-all.
const QStringList& subjects() {
  static const QStringList list{"Hindi",
                                "English",
                                "Maths",
                                "Science",
                                "Social Science",
                                "Sanskrit",
                                "EVS",
                                "Physics",
                                "Chemistry",
                                "Biology",
                                "Economics",
                                "Accountancy",
                                "Business Studies",
                                "History",
                                "Geography",
                                "Political Science",
                                "Sociology",
                                "Computer",
                                "Physical Education",
                                "General Knowledge",
                                "Rajasthani Sahitya",
                                "Rajasthani Sahitya (Gadya)",
                                "Rajasthani Sahitya (Padya)",
                                "Home Science",
                                "Agriculture",
                                "Other"};
  return list;
}

}  // namespace LessonChoices
