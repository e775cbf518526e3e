#pragma once

#include "features/hostel_management/data/hostel_firestore_service.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppDialog;
class CommonPrimaryButton;
class QTabBar;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

struct HostelManagementPageOptions {
  // Inside the super-administrator console's frame: no app bar, back button or drawer of its own, so
  // the tab strip stands at the top of the body.
  bool embedded = false;
  // Hostels and rooms only, for the school chosen on this machine (else the user's own).
  bool provisioningOnly = false;
};

// The hostel screen: hostels and their rooms, residents, the morning and night roll calls, visitors,
// the mess menu and fees. Without provisioningOnly it works on the effective school. Several buttons
// act on one built-in sample resident.
class HostelManagementPage : public QWidget {
  Q_OBJECT
 public:
  using Options = HostelManagementPageOptions;
  HostelManagementPage(kit::ProviderContainer& container, Options options, QWidget* parent = nullptr);

  // The sample resident, visitor and fee account the demo buttons store.
  static HostelStudent sampleResident(const QString& schoolId);
  static HostelVisitor sampleVisitor();
  static HostelFeeRecord sampleFeeAccount();
  // "Paid ₹<paid> / Due ₹<owed>", whole rupees; the due is below 0 for an overpaid account.
  static QString feeLine(const HostelFeeRecord& record);
  // "<relation> · In: <hour>:<minute>", without leading zeros.
  static QString visitorLine(const HostelVisitor& visitor);

  const QString& schoolId() const { return m_schoolId; }
  // The tab strip's labels; empty while the page shows only the no-school notice.
  QStringList tabLabels() const;
  QTabBar* tabs() const { return m_tabs; }
  const std::optional<QString>& selectedHostelId() const { return m_selectedHostel; }
  // The rows each list shows, every row as its texts top to bottom then the text on its right.
  const QList<QStringList>& hostelRows() const { return m_hostelRows; }
  const QList<QStringList>& roomRows() const { return m_roomRows; }
  const QList<QStringList>& residentRows() const { return m_residentRows; }
  const QList<QStringList>& visitorRows() const { return m_visitorRows; }
  const QList<QStringList>& menuRows() const { return m_menuRows; }
  const QList<QStringList>& feeRows() const { return m_feeRows; }
  // Taps of the page's buttons, as a person makes them.
  void selectHostel(const QString& hostelId);
  CommonPrimaryButton* addRoomButton() const { return m_addRoom; }
  void markRollCall(HostelAttendanceType type, bool present);
  // Taps the visitor's "Exit"; false when no such row shows one.
  bool exitVisitor(const QString& visitorId);
  // Opens the "Add Hostel" dialog.
  AppDialog* openAddHostel();

 private:
  void _build();
  QWidget* _hostelsTab();
  QWidget* _roomsTab();
  QWidget* _studentsTab();
  QWidget* _attendanceTab();
  QWidget* _visitorsTab();
  QWidget* _messAndFeesTab();
  void _watchRooms();
  void _renderHostels();
  void _renderRooms();
  void _renderResidents();
  void _renderVisitors();
  void _renderMenu();
  void _renderFees();
  void _addRoom();
  QString _resolvedSchool() const;

  static QCoro::Task<> _runAddRoom(QPointer<HostelManagementPage> page, HostelFirestoreService* service,
                                   QString schoolId, QString hostelId, HostelRoom room);
  static QCoro::Task<> _runSaveHostel(QPointer<AppDialog> dialog, HostelFirestoreService* service, Hostel hostel);

  kit::ProviderContainer& m_container;
  Options m_options;
  QString m_schoolId;
  QWidget* m_content = nullptr;
  QTabBar* m_tabs = nullptr;
  std::optional<QString> m_selectedHostel;
  bool m_roomsPending = false;  // "Add Room" waits for the list that holds its room

  std::optional<kit::BroadcastStream<HostelFeed<Hostel>>> m_hostelStream;
  std::optional<kit::BroadcastStream<HostelFeed<HostelRoom>>> m_roomStream;
  std::optional<kit::BroadcastStream<HostelFeed<HostelStudent>>> m_residentStream;
  std::optional<kit::BroadcastStream<HostelFeed<HostelVisitor>>> m_visitorStream;
  std::optional<kit::BroadcastStream<HostelFeed<MessMenuDay>>> m_menuStream;
  std::optional<kit::BroadcastStream<HostelFeed<HostelFeeRecord>>> m_feeStream;
  kit::Subscription m_roomSubscription;
  QObject* m_streamOwner = nullptr;  // every list's listener lives as long as the content it fills

  QList<Hostel> m_hostels;
  QList<HostelRoom> m_rooms;
  QList<HostelStudent> m_residents;
  QList<HostelVisitor> m_visitors;
  QList<MessMenuDay> m_menu;
  QList<HostelFeeRecord> m_fees;

  QVBoxLayout* m_hostelList = nullptr;
  QVBoxLayout* m_roomList = nullptr;
  QVBoxLayout* m_residentList = nullptr;
  QVBoxLayout* m_visitorList = nullptr;
  QVBoxLayout* m_menuList = nullptr;
  QVBoxLayout* m_feeList = nullptr;
  CommonPrimaryButton* m_addRoom = nullptr;

  QList<QStringList> m_hostelRows;
  QList<QStringList> m_roomRows;
  QList<QStringList> m_residentRows;
  QList<QStringList> m_visitorRows;
  QList<QStringList> m_menuRows;
  QList<QStringList> m_feeRows;
  kit::TaskScope m_tasks;  // last: the page's own writes, each checking that the page still shows
};
