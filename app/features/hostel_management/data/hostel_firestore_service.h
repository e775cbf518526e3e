#pragma once

#include "features/hostel_management/domain/hostel_models.h"
#include "kit/provider.h"
#include "kit/stream.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class CommunicationService;

namespace cloud {
class Firestore;
}

// One delivery of a watched list, whole, or the error that ended it (a document of the wrong shape
// fails the whole list of its snapshot).
template <class T>
struct HostelFeed {
  QList<T> items;
  std::optional<QString> error;
};

// A school's hostel data in the cloud: hostels and rooms, residents and their beds, roll calls with
// absence alerts, visitors, fees with due reminders and the mess menu. Database failures reach the
// caller; every message goes through the messaging service, to the one student's guardians.
class HostelFirestoreService {
 public:
  HostelFirestoreService(cloud::Firestore& db, CommunicationService& communication)
      : m_db(db), m_communication(communication) {}

  kit::BroadcastStream<HostelFeed<Hostel>> watchHostels(const QString& schoolId) const;
  // Merges the hostel into its document (a new one when its id is empty); gives the document id.
  QCoro::Task<QString> saveHostel(Hostel hostel);
  kit::BroadcastStream<HostelFeed<HostelRoom>> watchRooms(const QString& schoolId, const QString& hostelId) const;
  QCoro::Task<QString> saveRoom(QString schoolId, QString hostelId, HostelRoom room);
  // The residents of every hostel of the school.
  kit::BroadcastStream<HostelFeed<HostelStudent>> watchHostelStudents(const QString& schoolId) const;
  // Merges the resident into its document (a new one when its id is empty), keeping its HST code or
  // giving it one no other resident of the school holds; gives the document id. Checks no bed.
  QCoro::Task<QString> allocateBed(QString schoolId, HostelStudent student);
  // Writes the mark over the day's mark of that roll call; an absence then alerts the student's
  // guardians (a failed write sends nothing).
  QCoro::Task<> markAttendance(QString schoolId, HostelAttendanceRecord record);
  // Newest entry first.
  kit::BroadcastStream<HostelFeed<HostelVisitor>> watchVisitors(const QString& schoolId) const;
  QCoro::Task<QString> logVisitor(QString schoolId, HostelVisitor visitor);
  // Sets the exit to the server's time; the visitor's document must exist.
  QCoro::Task<> exitVisitor(QString schoolId, QString visitorId);
  kit::BroadcastStream<HostelFeed<HostelFeeRecord>> watchHostelFees(const QString& schoolId) const;
  QCoro::Task<> saveHostelFee(QString schoolId, HostelFeeRecord record);
  // Reminds, one after the other, the guardians of every resident who owes something and whose due
  // date is at most 3 whole days away, past, or not set.
  QCoro::Task<> sendFeeDueReminders(QString schoolId);
  // By day name (so "Friday" comes before "Monday").
  kit::BroadcastStream<HostelFeed<MessMenuDay>> watchMessMenu(const QString& schoolId) const;
  // Writes the fixed Monday menu over whatever "Monday" held.
  QCoro::Task<> saveMessDay(QString schoolId);

  // The same, started and not awaited (the page's buttons): on the service's own task scope, a
  // failure logged.
  void startAllocateBed(QString schoolId, HostelStudent student);
  void startMarkAttendance(QString schoolId, HostelAttendanceRecord record);
  void startLogVisitor(QString schoolId, HostelVisitor visitor);
  void startExitVisitor(QString schoolId, QString visitorId);
  void startSaveHostelFee(QString schoolId, HostelFeeRecord record);
  void startFeeDueReminders(QString schoolId);
  void startSaveMessDay(QString schoolId);

  // "<name>: ₹<owed, no decimals> pending."
  static QString feeReminderBody(const HostelFeeRecord& record);
  // "<name> absent in <सुबह|रात> attendance."
  static QString absenceBody(const HostelAttendanceRecord& record);
  // Whole days from `now` to the due date, cut toward zero.
  static qint64 daysUntil(const kit::LocalDateTime& now, const kit::LocalDateTime& due);
  // "HST-" and the milliseconds since the epoch modulo 100000, without leading zeros.
  static QString residentCode(qint64 epochMillis);

 private:
  cloud::Firestore& m_db;
  CommunicationService& m_communication;
  kit::TaskScope m_tasks;  // last: its tasks find the service gone before any other member ends
};

extern const kit::Provider<HostelFirestoreService> hostelFirestoreServiceProvider;
