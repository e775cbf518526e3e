#pragma once

#include "features/timetable/domain/academic_year.h"

// Makes the year's teaching plan against the academic year.
class SyllabusEngine {
 public:
  SyllabusEngine() = delete;

  // The built-in year for the process clock's today: 1 April to 31 March of the school year that holds
  // today (January to March belong to the year that began the April before).
  static AcademicYear defaultAcademicYear();
};
