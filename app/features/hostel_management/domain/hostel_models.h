#pragma once

#include "cloud/value.h"
#include "kit/date_time.h"

#include <QString>

#include <optional>

// A school's hostel. The room and bed totals hold what was written with it: nothing keeps them in
// step with the rooms.
struct Hostel {
  QString id;
  QString schoolId;
  QString name;
  QString nameHi;
  QString wardenName;
  QString wardenMobile;
  int totalRooms = 0;
  int totalBeds = 0;

  // A value of the wrong kind (a count stored as a real or a text) raises std::invalid_argument.
  static Hostel fromFirestore(const QString& id, const cloud::Map& data);
  cloud::Map toFirestore() const;
};

// One room of a hostel; its free beds are totalBeds - occupiedBeds.
struct HostelRoom {
  QString id;
  QString hostelId;
  QString roomNumber;
  int totalBeds = 4;
  int occupiedBeds = 0;
  QString floor = QStringLiteral("1");

  int freeBeds() const { return totalBeds - occupiedBeds; }
  static HostelRoom fromFirestore(const QString& id, const cloud::Map& data);
  cloud::Map toFirestore() const;
};

// A resident: the student, the bed and whom to call.
struct HostelStudent {
  QString id;
  QString schoolId;
  QString hostelId;
  QString studentId;  // the student's id in the school's records
  QString studentName;
  QString hostelStudentId;  // the hostel's own code, "HST-" and digits when the store makes it
  QString roomNumber;
  QString bedNumber;
  QString guardianName;
  QString guardianMobile;
  QString emergencyContact;
  QString emergencyMobile;

  static HostelStudent fromFirestore(const QString& id, const cloud::Map& data);
  cloud::Map toFirestore() const;
};

enum class HostelAttendanceType { morning, night };

namespace HostelAttendanceTypeX {
QString name(HostelAttendanceType type);  // "morning", "night"
// The roll call's Hindi word, used in the alert body in both languages: "सुबह", "रात".
QString hindiWord(HostelAttendanceType type);
}  // namespace HostelAttendanceTypeX

// One morning or night mark of a resident; written, never read back.
struct HostelAttendanceRecord {
  QString studentId;
  QString studentName;
  HostelAttendanceType type = HostelAttendanceType::morning;
  kit::LocalDateTime date;
  bool present = true;

  cloud::Map toFirestore() const;
  // studentId_type_year-month-day of the mark's local date, no leading zeros: one document per
  // student, roll call and day.
  QString documentId() const;
};

// A visitor's entry and, once they have left, exit.
struct HostelVisitor {
  QString id;
  QString studentId;  // the resident visited
  QString visitorName;
  QString relation;
  kit::LocalDateTime entryTime;             // the time of reading when not stored
  std::optional<kit::LocalDateTime> exitTime;  // none while inside

  bool inside() const { return !exitTime.has_value(); }
  static HostelVisitor fromFirestore(const QString& id, const cloud::Map& data);
  cloud::Map toFirestore() const;
};

// A resident's hostel fee account, filed under the student id. Amounts are rupees.
struct HostelFeeRecord {
  QString studentId;
  QString studentName;
  double totalDue = 0;
  double paid = 0;
  std::optional<kit::LocalDateTime> nextDueDate;

  // What is still owed, in whole paise (below 0 when overpaid).
  qint64 owedPaise() const;
  static HostelFeeRecord fromFirestore(const cloud::Map& data);
  cloud::Map toFirestore() const;
};

// One day of the mess menu, filed under the day's name.
struct MessMenuDay {
  QString day;
  QString breakfast;
  QString lunch;
  QString dinner;
  std::optional<QString> specialMeal;

  static MessMenuDay fromFirestore(const cloud::Map& data);
  cloud::Map toFirestore() const;
};
