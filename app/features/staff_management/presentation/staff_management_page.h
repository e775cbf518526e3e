#pragma once

#include "core/people/staff_attendance.h"
#include "core/people/staff_firestore_service.h"
#include "core/people/staff_leave.h"
#include "core/people/staff_profile.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppDialog;
class AppSwitch;
class AppText;
class BiText;
class CommonSecondaryButton;
class IconButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
struct StaffAddOutcome;

namespace kit {
class ProviderContainer;
}

// The school office's staff screen ("/staff"): the Staff tab lists, edits and deletes staff members and
// adds them (with a login made by the server and shown once), the Attendance tab marks today's presence,
// the Leave tab shows the leave requests. The school is the effective one, else the user's own.
class StaffManagementPage : public QWidget {
  Q_OBJECT
 public:
  enum Tab { staffTab = 0, attendanceTab, leaveTab };
  enum class RowAction { edit, remove };

  explicit StaffManagementPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~StaffManagementPage() override;

  const QString& schoolId() const { return m_schoolId; }
  QTabBar* tabBar() const { return m_tabs; }
  QStackedWidget* tabViews() const { return m_views; }
  // The "Bulk Import" app-bar action, or null where it is not offered.
  QWidget* bulkImportAction() const { return m_bulkImport; }
  IconButton* addButton() const { return m_addButton; }

  // The ids of the staff rows shown, in order, and their detail lines ("Teacher · 98… · SCH…").
  QStringList shownStaffIds() const;
  QStringList staffRowLines() const;
  // Runs a row menu's entry for the member of that id, as choosing it does; false when not shown.
  bool trigger(const QString& staffId, RowAction action);
  // The attendance switch of a member, or null.
  AppSwitch* presenceSwitch(const QString& staffId) const;
  // The leave rows' lines as shown ("5/3 - 12/3: Fever").
  QStringList leaveLines() const;
  // What a member's attendance row says of today ("Not marked today", "Present", "Absent").
  QString presenceShown(const QString& staffId) const;
  static BiText presenceText(std::optional<bool> present);
  // The Leave tab's button and its dialog: a staff member, the first and last day (today at first) and
  // a reason; "Request" refuses a blank reason or a last day before the first (the dialog says why and
  // stays), else files the request as pending. With no staff listed it says so and opens nothing.
  CommonSecondaryButton* leaveRequestButton() const { return m_leaveRequest; }
  AppDialog* openLeaveDialog();

  // "<kind label> · <mobile>" and " · <employee id>" when there is one.
  static QString staffLine(const StaffProfile& staff);
  // "<from day>/<from month> - <to day>/<to month>: <reason>".
  static QString leaveLine(const StaffLeave& leave);

  // Opens the add dialog; what its Save does.
  void openAddDialog();
  void _add(const QString& name, const QString& mobile, StaffType type);

 private:
  QWidget* _staffTab();
  QWidget* _attendanceTab();
  QWidget* _leaveTab();
  void _renderStaff();
  void _renderAttendance();
  void _renderLeaves();
  void _readStaffList();
  void _openEdit(const StaffProfile& staff);
  void _openDelete(const StaffProfile& staff);
  void _setPresence(const StaffProfile& staff, bool present);
  void _showSnack(const QString& text, QRgb background);
  void _showLogin(const StaffAddOutcome& outcome);

  static QCoro::Task<> _runAdd(QPointer<StaffManagementPage> page, QString name, QString mobile,
                               StaffType type);
  static QCoro::Task<> _runDelete(QPointer<StaffManagementPage> page, StaffProfile staff,
                                  QPointer<QWidget> dialog);
  static QCoro::Task<> _runUpdate(QPointer<StaffManagementPage> page, StaffProfile staff);
  static QCoro::Task<> _runMark(QPointer<StaffManagementPage> page, StaffAttendance attendance);
  static QCoro::Task<> _readPresence(QPointer<StaffManagementPage> page);
  static QCoro::Task<> _runLeave(QPointer<StaffManagementPage> page, QPointer<AppDialog> dialog,
                                 QPointer<AppText> failure, StaffProfile staff, QDate first, QDate last,
                                 QString reason);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  QTabBar* m_tabs = nullptr;
  QStackedWidget* m_views = nullptr;
  QWidget* m_bulkImport = nullptr;
  IconButton* m_addButton = nullptr;

  QWidget* m_staffArea = nullptr;
  QVBoxLayout* m_staffLayout = nullptr;
  // The list shown: the stream's last list less what this screen deleted since.
  std::optional<QList<StaffProfile>> m_staff;
  QList<QPair<QString, QWidget*>> m_staffRows;

  // The tabs' own streams, listened to for the screen's lifetime.
  std::optional<kit::BroadcastStream<QList<StaffProfile>>> m_attendanceStream;
  std::optional<kit::BroadcastStream<StaffLeavesFeed>> m_leaveStream;

  QWidget* m_attendanceArea = nullptr;
  QVBoxLayout* m_attendanceLayout = nullptr;
  QList<StaffProfile> m_attendanceStaff;
  QHash<QString, bool> m_presence;  // today's stored presence by staff id
  QHash<QString, QPointer<AppSwitch>> m_switches;

  CommonSecondaryButton* m_leaveRequest = nullptr;
  QWidget* m_leaveArea = nullptr;
  QVBoxLayout* m_leaveLayout = nullptr;
  QList<StaffLeave> m_leaves;
  QStringList m_leaveLines;
};
