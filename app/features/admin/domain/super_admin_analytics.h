#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The system-wide counts of the console dashboard.
struct SuperAdminAnalytics {
  qint64 totalSchools = 0;   // schools not deleted
  qint64 activeSchools = 0;  // of those, the active ones
  qint64 totalAdmins = 0;    // principals and teacher administrators
  qint64 totalStudents = 0;
  qint64 totalTeachers = 0;
  qint64 totalParents = 0;
  qint64 totalHostels = 0;    // hostels of the counted schools
  qint64 totalLibraries = 0;  // one per active school

  // Compact JSON text with the eight keys in field order.
  QString toJson() const;
  // The record of a JSON object: a missing or null key reads as 0; none when the text is not an object
  // or any key holds something other than a whole number.
  static std::optional<SuperAdminAnalytics> fromJson(const QString& text);

  bool operator==(const SuperAdminAnalytics&) const = default;
};
