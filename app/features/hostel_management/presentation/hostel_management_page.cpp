/*
 * Draws one school's hostel data from live lists and turns button taps into writes. The
 * constructor resolves the school and calls _build, which drops the old content, makes the tabs
 * and then attaches a listener to each list it needs; a listener stores the items it receives and
 * redraws its own tab. Writes leave the stored lists alone, so a change appears when the service
 * delivers its next list. Rooms depend on the selected hostel and have a subscription of their
 * own, restarted by _watchRooms. Tabs must exist before listeners, because the draw methods fill
 * layouts that the tab builders set.
 */
#include "features/hostel_management/presentation/hostel_management_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "kit/task_scope.h"
#include "kit/format.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <exception>

namespace {

// Handed to the task scope with the add-room and save-hostel tasks. Both rethrow a failed write
// after restoring their button, so the error still reaches the scope under this tag.
const QString kHostelPageTag = QStringLiteral("HostelManagementPage");

// The one sample resident of the demo buttons (roll call, visitor and fee account too).
const QString kSampleStudentId = QStringLiteral("s02");
const QString kSampleStudentName = QStringLiteral("Rohan Verma");
// Used both as the sample resident's guardian and, with a suffix, as the sample visitor's name, so
// the two demo records agree.
const QString kSampleGuardian = QStringLiteral("Suresh Verma");

// Names and numbers people typed are shown as they are, never read as markup.
AppText* hostelPlain(const QString& text, AppTextOptions options = {}) {
  // The plain format is forced after construction, whatever options the caller gives. A name typed
  // as "<b>Ravi" therefore appears with its three tag characters instead of turning bold.
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

QWidget* hostelHeading(BiText text) {
  return new AppText(std::move(text), {.role = AppType::title});
}

// A list area: rows are added to the layout it gives back.
QWidget* hostelListArea(QVBoxLayout** layout) {
  // The caller gets the widget to place in a tab and, through the out parameter, the layout to
  // keep. The draw methods go back from that layout to this widget with parentWidget() when they
  // clear a list, so the area must hold nothing but rows.
  auto* area = new QWidget;
  *layout = new QVBoxLayout(area);
  (*layout)->setContentsMargins(0, 0, 0, 0);
  (*layout)->setSpacing(AppSpace::s);
  return area;
}

// One row: an icon, its lines (the first one bold) and a widget on the right.
QWidget* hostelRow(AppIcon icon, QRgb iconColor, const QStringList& lines, QWidget* trailing) {
  // The lines and the trailing widget are handed over to the card's layouts, which take ownership
  // as Qt parents. A null trailing widget is allowed and leaves the right side empty.
  auto* card = new AppCard({.padding = {AppSpace::l, AppSpace::m, AppSpace::m, AppSpace::m}});
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(AppSpace::m);
  h->addWidget(new AppIconView(icon, {.size = 26, .color = iconColor}), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  // Both branches go through hostelPlain, so text from stored records is never read as markup,
  // whichever line it lands on. An empty list gives a card with just the icon.
  for (int i = 0; i < lines.size(); ++i) {
    texts->addWidget(i == 0 ? hostelPlain(lines[i], {.role = AppType::bodyLarge})
                            : hostelPlain(lines[i], {.color = AppColors::secondaryText}));
  }
  // The stretch of 1 gives the texts all spare width, which pushes the trailing widget to the
  // right edge.
  h->addLayout(texts, 1);
  if (trailing) h->addWidget(trailing, 0, Qt::AlignVCenter);
  card->add(row);
  return card;
}

// Gives back the same object twice: as a plain widget for the tab strip, and as a PageColumn
// through the out parameter so that the tab builder can add to it.
QWidget* hostelTabColumn(PageColumn** column) {
  *column = new PageColumn({.width = PageColumn::Width::extraWide});
  return *column;
}

// English in both languages. A tab strip reads "&" as the mark of a shortcut key: it is doubled.
QString hostelTabName(int tab) {
  // The index is not checked, so callers must stay within 0 to 5. The order here has to match the
  // order in which _build pairs names with tab builders, or a tab would carry another's label.
  static const char* kNames[] = {"Hostels", "Rooms", "Students", "Attendance", "Visitors", "Mess && Fees"};
  return QString::fromLatin1(kNames[tab]);
}

}  // namespace

// Resolves the school before the first _build, which reads m_schoolId, and then listens for
// changes that would give a different school. The container is kept by reference and must outlive
// the page.
HostelManagementPage::HostelManagementPage(kit::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), m_container(container), m_options(options) {
  setObjectName(QStringLiteral("hostelManagementPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_schoolId = _resolvedSchool();
  // The chosen school loads after the page may open, and the user may change: the page follows both.
  const auto follow = [this] {
    // Several providers can report for what is one change, or for a change that leaves the school
    // as it was. Comparing ids first avoids a rebuild that would lose the selected hostel and the
    // current tab for nothing.
    const QString school = _resolvedSchool();
    if (school == m_schoolId) return;
    m_schoolId = school;
    _build();
  };
  container.listen(currentUserProvider, this, follow);
  // The second source must match the one _resolvedSchool reads in the same mode: the school chosen
  // on this machine for provisioning, the effective school otherwise.
  if (m_options.provisioningOnly) container.listen(selectedSchoolProvider, this, follow);
  else container.listen(effectiveSchoolIdProvider, this, follow);
  _build();
}

// In provisioning mode a chosen school wins, then the user's stored school, then an empty string,
// which _build answers with a notice. Otherwise officeSchoolId decides from the container and the
// user.
QString HostelManagementPage::_resolvedSchool() const {
  const AppUser user = m_container.read(currentUserProvider);
  if (!m_options.provisioningOnly)
    return officeSchoolId(m_container, user);
  // Three things can be absent: the value itself, a school inside it, and that school's id. Each
  // is tested before the next is read, and any gap falls through to the user's own school.
  const std::optional<School>* chosen = m_container.read(selectedSchoolProvider).state().value();
  if (chosen && *chosen && !(*chosen)->id.isEmpty()) return (*chosen)->id;
  return user.storedSchoolId().value_or(QString());
}

// Builds a fresh record on each call and writes nothing; the allocate button passes it to the
// service. The student id and name are the shared sample constants, so roll calls and the fee
// account refer to the same resident.
HostelStudent HostelManagementPage::sampleResident(const QString& schoolId) {
  HostelStudent s;
  s.schoolId = schoolId;
  // A fixed id, independent of the hostel selected on the Rooms tab.
  s.hostelId = QStringLiteral("demo");
  s.studentId = kSampleStudentId;
  s.studentName = kSampleStudentName;
  s.roomNumber = QStringLiteral("101");
  s.bedNumber = QStringLiteral("B2");
  s.guardianName = kSampleGuardian;
  s.guardianMobile = QStringLiteral("9876501234");
  s.emergencyContact = QStringLiteral("Kavita Verma");
  s.emergencyMobile = QStringLiteral("9876505678");
  return s;
}

// Entry time is the moment of the call, so each tap on the log button makes a visitor who has just
// come in. The id is not set here.
HostelVisitor HostelManagementPage::sampleVisitor() {
  HostelVisitor v;
  v.studentId = kSampleStudentId;
  v.visitorName = kSampleGuardian + QStringLiteral(" (Father)");
  v.relation = QStringLiteral("Father");
  v.entryTime = kit::LocalDateTime::now();
  return v;
}

// The amounts are whole rupees: 15000 due in total with 10000 paid leaves 5000 open. The next due
// date is counted from the call, so it is 10 days ahead whenever the button is tapped.
HostelFeeRecord HostelManagementPage::sampleFeeAccount() {
  HostelFeeRecord f;
  f.studentId = kSampleStudentId;
  f.studentName = kSampleStudentName;
  f.totalDue = 15000;
  f.paid = 10000;
  f.nextDueDate = kit::LocalDateTime::now().addDays(10);
  return f;
}

// The paid amount is rounded from rupees, while the open amount starts as paise and is converted
// to rupees before rounding. No digit grouping is added: 10000 paid reads "Paid ₹10000".
QString HostelManagementPage::feeLine(const HostelFeeRecord& record) {
  return QStringLiteral("Paid ₹") + QString::number(kit::roundToInt(record.paid)) + QStringLiteral(" / Due ₹") +
         QString::number(kit::roundToInt(kit::rupeesOf(record.owedPaise())));
}

// Hour and minute are turned into text separately and without padding, so an entry at 14:30 reads
// "In: 14:30" and one at 9:05 reads "In: 9:5".
QString HostelManagementPage::visitorLine(const HostelVisitor& visitor) {
  return visitor.relation + QStringLiteral(" · In: ") + QString::number(visitor.entryTime.hour()) +
         QStringLiteral(":") + QString::number(visitor.entryTime.minute());
}

// Reads the labels back from the live strip and undoes the doubling made in hostelTabName, so
// "Mess && Fees" comes out as "Mess & Fees". Without a strip the list is empty.
QStringList HostelManagementPage::tabLabels() const {
  QStringList labels;
  if (m_tabs) {
    for (int i = 0; i < m_tabs->count(); ++i) labels << m_tabs->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&"));
  }
  return labels;
}

// Starts the page again for the current m_schoolId. All state of the former school goes first,
// then the old widgets, then new tabs and listeners are made; nothing of one school may remain
// visible or selected under another.
void HostelManagementPage::_build() {
  m_hostelStream.reset();
  m_roomStream.reset();
  m_residentStream.reset();
  m_visitorStream.reset();
  m_menuStream.reset();
  m_feeStream.reset();
  m_roomSubscription.cancel();
  // Clearing the selection lets the first hostel list of the new school choose its own first
  // hostel.
  m_selectedHostel.reset();
  m_roomsPending = false;
  m_hostels.clear();
  m_rooms.clear();
  m_residents.clear();
  m_visitors.clear();
  m_menu.clear();
  m_fees.clear();
  m_hostelRows.clear();
  m_roomRows.clear();
  m_residentRows.clear();
  m_visitorRows.clear();
  m_menuRows.clear();
  m_feeRows.clear();
  // These pointers lead into the content about to be deleted. Null tells the draw methods,
  // tabLabels and _runAddRoom that the widget does not exist, and it stays null for tabs that are
  // not built below.
  m_tabs = nullptr;
  m_addRoom = nullptr;
  m_hostelList = m_roomList = m_residentList = m_visitorList = m_menuList = m_feeList = nullptr;
  if (m_content) {
    m_content->hide();
    m_content->setParent(nullptr);
    // Deletion waits for the event loop, so a rebuild does not destroy widgets whose handlers may
    // still be running. The old object also still occupies its address when the new one is
    // created, which keeps the two owner pointers different.
    m_content->deleteLater();
  }
  m_content = new QWidget;
  // Marks which content is current. Listeners capture the owner they were made for and compare it
  // with this field.
  m_streamOwner = m_content;
  layout()->addWidget(m_content);
  const BiText title("Hostel Management", "छात्रावास");

  // Leaves before any stream is opened, so no query is made with an empty school id. The tab
  // pointers remain null, and the listeners set in the constructor rebuild the page once a school
  // is known.
  if (m_options.provisioningOnly && m_schoolId.isEmpty()) {
    auto* notice = new PageMessage(BiText("Select a school from School Management to provision hostels.",
                                          "स्कूल प्रबंधन से स्कूल चुनें।"),
                                   AppColors::secondaryText);
    notice->setObjectName(QStringLiteral("hostelNoSchool"));
    AppPageScaffold::fill(m_content, m_container, title, notice, {.embedded = m_options.embedded});
    return;
  }

  // Calling a tab builder also sets its list layout. In provisioning mode the last four builders
  // are not called, so their layouts stay null and their draw methods return at once.
  QList<AdminTab> tabs{{BiText(hostelTabName(0)), _hostelsTab()}, {BiText(hostelTabName(1)), _roomsTab()}};
  if (!m_options.provisioningOnly) {
    tabs << AdminTab{BiText(hostelTabName(2)), _studentsTab()} << AdminTab{BiText(hostelTabName(3)), _attendanceTab()}
         << AdminTab{BiText(hostelTabName(4)), _visitorsTab()} << AdminTab{BiText(hostelTabName(5)), _messAndFeesTab()};
  }
  // The floating button belongs to the frame, not to one tab, and is offered in provisioning mode
  // too. Each tab column leaves kFloatingButtonRoom at its end so that its last row can be
  // scrolled clear of the button.
  auto* add = new IconButton(AppIcons::homeWork, BiText("Add Hostel", "छात्रावास जोड़ें"), [this] { openAddHostel(); },
                             {.color = AppColors::onDark,
                              .fill = AppColors::primary,
                              .radius = 28,
                              .hover = IconButtonHover::lighten,
                              .iconSize = 26,
                              .boxSize = 56,
                              .fixedSize = true,
                              .name = QStringLiteral("hostelAdd")});
  const AdminTabFrame::Parts parts = AdminTabFrame::fill(
      m_content, m_container, title, tabs,
      {.inConsole = m_options.embedded, .floatingActionButton = add, .name = QStringLiteral("hostel")});
  m_tabs = parts.tabs;

  HostelFirestoreService& service = m_container.read(hostelFirestoreServiceProvider);
  QObject* owner = m_streamOwner;
  m_hostelStream = service.watchHostels(m_schoolId);
  m_hostelStream->listen(owner, [this, owner](const HostelFeed<Hostel>& feed) {
    // The former content lives on until the event loop deletes it, so its listener could still be
    // called. Without this test a list of the former school would overwrite the new one's.
    if (owner != m_streamOwner) return;
    m_hostels = feed.items;  // a failed list shows as empty
    // Just the first list that holds a hostel makes a selection. Later lists keep the one in
    // force, so a live update does not move the user away from the hostel they picked.
    if (!m_selectedHostel && !m_hostels.isEmpty()) {
      m_selectedHostel = m_hostels.first().id;
      _watchRooms();
    }
    _renderHostels();
  });
  // Called directly so that the tab says to select a hostel, and hides "Add Room", while no hostel
  // is selected. The other lists are first drawn when their listeners are called.
  _renderRooms();
  // Provisioning stops here: residents, visitors, menus and fees are not even read in that mode.
  if (m_options.provisioningOnly) return;
  m_residentStream = service.watchHostelStudents(m_schoolId);
  m_residentStream->listen(owner, [this, owner](const HostelFeed<HostelStudent>& feed) {
    if (owner != m_streamOwner) return;
    m_residents = feed.items;
    _renderResidents();
  });
  m_visitorStream = service.watchVisitors(m_schoolId);
  m_visitorStream->listen(owner, [this, owner](const HostelFeed<HostelVisitor>& feed) {
    if (owner != m_streamOwner) return;
    m_visitors = feed.items;
    _renderVisitors();
  });
  m_menuStream = service.watchMessMenu(m_schoolId);
  m_menuStream->listen(owner, [this, owner](const HostelFeed<MessMenuDay>& feed) {
    if (owner != m_streamOwner) return;
    m_menu = feed.items;
    _renderMenu();
  });
  m_feeStream = service.watchHostelFees(m_schoolId);
  m_feeStream->listen(owner, [this, owner](const HostelFeed<HostelFeeRecord>& feed) {
    if (owner != m_streamOwner) return;
    m_fees = feed.items;
    _renderFees();
  });
}

// Makes an empty list area and records its layout in m_hostelList; the rows come later from
// _renderHostels.
QWidget* HostelManagementPage::_hostelsTab() {
  PageColumn* column = nullptr;
  QWidget* tab = hostelTabColumn(&column);
  column->add(hostelListArea(&m_hostelList));
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  return tab;
}

QWidget* HostelManagementPage::_roomsTab() {
  PageColumn* column = nullptr;
  QWidget* tab = hostelTabColumn(&column);
  // Kept in a field because _renderRooms shows, hides and enables it. It is set together with
  // m_roomList, so a check of that layout covers both.
  m_addRoom = column->add(new CommonPrimaryButton(BiText("Add Room"), [this] { _addRoom(); }, {.icon = AppIcons::add}),
                          0, Qt::AlignLeft);
  m_addRoom->setObjectName(QStringLiteral("hostelAddRoom"));
  column->add(hostelListArea(&m_roomList));
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  return tab;
}

QWidget* HostelManagementPage::_studentsTab() {
  PageColumn* column = nullptr;
  QWidget* tab = hostelTabColumn(&column);
  auto* allocate = column->add(new CommonPrimaryButton(
                                   BiText("Allocate Bed (Demo)"),
                                   [this] {
                                     // Starts the write and returns without waiting. The resident
                                     // list is redrawn when the stream brings the new state, not
                                     // by this tap.
                                     m_container.read(hostelFirestoreServiceProvider)
                                         .startAllocateBed(m_schoolId, sampleResident(m_schoolId));
                                   },
                                   {.icon = AppIcons::bed}),
                               0, Qt::AlignLeft);
  allocate->setObjectName(QStringLiteral("hostelAllocate"));
  column->add(hostelListArea(&m_residentList));
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  return tab;
}

QWidget* HostelManagementPage::_attendanceTab() {
  PageColumn* column = nullptr;
  QWidget* tab = hostelTabColumn(&column);
  column->add(hostelHeading(BiText("Mark Hostel Attendance")));
  // The roll calls offered, one row each. The name is the stem of the buttons' object names:
  // "hostelNight" gives "hostelNightPresent" and "hostelNightAbsent".
  const struct {
    HostelAttendanceType type;
    const char* english;
    const char* name;
  } calls[] = {{HostelAttendanceType::morning, "Morning", "hostelMorning"},
               {HostelAttendanceType::night, "Night", "hostelNight"}};
  for (const auto& call : calls) {
    // Copied out of the local array, because the button handlers run long after this method has
    // returned.
    const HostelAttendanceType type = call.type;
    const QString name = QString::fromLatin1(call.name);
    auto* buttons = new QWidget;
    auto* h = new QHBoxLayout(buttons);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new IconButton(AppIcons::checkCircle, BiText("Present", "उपस्थित"),
                                [this, type] { markRollCall(type, true); },
                                {.color = AppColors::success, .iconSize = 30, .boxSize = 48, .name = name + "Present"}));
    h->addWidget(new IconButton(AppIcons::cancel, BiText("Absent", "अनुपस्थित"),
                                [this, type] { markRollCall(type, false); },
                                {.color = AppColors::danger, .iconSize = 30, .boxSize = 48, .name = name + "Absent"}));
    column->add(hostelRow(AppIcons::person, AppColors::primary,
                          {QString::fromLatin1(call.english) + QStringLiteral(" / ") +
                           HostelAttendanceTypeX::hindiWord(type)},
                          buttons));
  }
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  return tab;
}

QWidget* HostelManagementPage::_visitorsTab() {
  PageColumn* column = nullptr;
  QWidget* tab = hostelTabColumn(&column);
  auto* log = column->add(new CommonPrimaryButton(
                              BiText("Log Visitor Entry"),
                              [this] {
                                // The sample visitor is built at the tap, not when the tab is
                                // made, so the entry time is the time of the tap.
                                m_container.read(hostelFirestoreServiceProvider).startLogVisitor(m_schoolId, sampleVisitor());
                              },
                              {.icon = AppIcons::personAdd}),
                          0, Qt::AlignLeft);
  log->setObjectName(QStringLiteral("hostelLogVisitor"));
  column->add(hostelListArea(&m_visitorList));
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  return tab;
}

QWidget* HostelManagementPage::_messAndFeesTab() {
  PageColumn* column = nullptr;
  QWidget* tab = hostelTabColumn(&column);
  // Two lists share this tab, each in its own list area, so redrawing the menu leaves the fee rows
  // untouched and the other way round.
  column->add(hostelHeading(BiText("Weekly Mess Menu", "साप्ताहिक मेनू")));
  auto* saveMenu = column->add(
      new CommonPrimaryButton(BiText("Save Monday Menu"),
                              [this] {
                                m_container.read(hostelFirestoreServiceProvider).startSaveMessDay(m_schoolId);
                              },
                              {.icon = AppIcons::restaurant}),
      0, Qt::AlignLeft);
  saveMenu->setObjectName(QStringLiteral("hostelSaveMenu"));
  column->add(hostelListArea(&m_menuList));
  column->add(new AppDivider);
  column->add(hostelHeading(BiText("Hostel Fees", "छात्रावास शुल्क")));
  auto* notify = column->add(new CommonPrimaryButton(
                                 BiText("Save Fee & Notify Parents"),
                                 [this] {
                                   HostelFirestoreService& service = m_container.read(hostelFirestoreServiceProvider);
                                   // Both start at once: the reminders do not wait for the sample account.
                                   service.startSaveHostelFee(m_schoolId, sampleFeeAccount());
                                   service.startFeeDueReminders(m_schoolId);
                                 },
                                 {.icon = AppIcons::notifications}),
                             0, Qt::AlignLeft);
  notify->setObjectName(QStringLiteral("hostelNotifyFees"));
  column->add(hostelListArea(&m_feeList));
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  return tab;
}

void HostelManagementPage::selectHostel(const QString& hostelId) {
  // A tap on the hostel already selected keeps its running subscription and its rows. An empty
  // selection never equals an id, so a first choice always goes through.
  if (m_selectedHostel == hostelId) return;
  m_selectedHostel = hostelId;
  _watchRooms();
}

// Moves the room subscription to the selected hostel. The selection must be set beforehand, as
// both callers do. The tab is emptied and redrawn first, so rooms of the former hostel do not
// stand under the new one while its list is loading.
void HostelManagementPage::_watchRooms() {
  // This subscription has no owner object, unlike the other lists, so it must be cancelled by hand
  // here and in _build.
  m_roomSubscription.cancel();
  m_rooms.clear();
  m_roomsPending = true;  // until the hostel's list arrives
  _renderRooms();
  if (!m_selectedHostel) return;
  m_roomStream = m_container.read(hostelFirestoreServiceProvider).watchRooms(m_schoolId, *m_selectedHostel);
  const QString hostel = *m_selectedHostel;
  m_roomSubscription = m_roomStream->listen([this, hostel](const HostelFeed<HostelRoom>& feed) {
    // Compares with the hostel this listener was made for, so a late list for another hostel is
    // dropped instead of being shown or releasing the button too early.
    if (m_selectedHostel != hostel) return;
    m_rooms = feed.items;
    m_roomsPending = false;
    _renderRooms();
  });
}

// Saves a room numbered from the current list. On success nothing here enables the button again:
// the list that follows the write reaches the listener in _watchRooms, which clears m_roomsPending
// and redraws. On failure _runAddRoom does it.
void HostelManagementPage::_addRoom() {
  // While the list is pending m_rooms is empty or out of date, and a number counted from it could
  // already be in use.
  if (!m_selectedHostel || m_roomsPending) return;
  // The number comes from the rooms listed: a second tap before the list holds the first room
  // would give the same number, so the button waits for that list.
  m_roomsPending = true;
  m_addRoom->setEnabled(false);
  HostelRoom room;
  room.hostelId = *m_selectedHostel;
  // Counts on from 101: with no rooms listed the number is R-101, with three it is R-104.
  room.roomNumber = QStringLiteral("R-") + QString::number(m_rooms.size() + 101);
  m_tasks.spawn(_runAddRoom(QPointer<HostelManagementPage>(this), &m_container.read(hostelFirestoreServiceProvider),
                            m_schoolId, *m_selectedHostel, room),
                kHostelPageTag);
}

// Static and given everything by value or pointer, so it does not rely on the page while it is
// suspended. The page may be closed during the save, which is why it arrives as a QPointer.
QCoro::Task<> HostelManagementPage::_runAddRoom(QPointer<HostelManagementPage> page, HostelFirestoreService* service,
                                                QString schoolId, QString hostelId, HostelRoom room) {
  try {
    co_await service->saveRoom(schoolId, hostelId, room);
  } catch (const std::exception&) {
    // Nothing was added, so no list will come: the button is offered again.
    if (page && page->m_selectedHostel == hostelId && page->m_addRoom) {
      // Reached when the page still exists, shows the same hostel and has the button. For another
      // hostel the pending flag belongs to that hostel's list and must not be cleared here.
      page->m_roomsPending = false;
      page->m_addRoom->setEnabled(true);
    }
    throw;
  }
}

// Builds a record for the sample resident, stamped with the current time, and starts the write. No
// page state changes, so there is nothing to redraw.
void HostelManagementPage::markRollCall(HostelAttendanceType type, bool present) {
  HostelAttendanceRecord record;
  record.studentId = kSampleStudentId;
  record.studentName = kSampleStudentName;
  record.type = type;
  record.date = kit::LocalDateTime::now();
  record.present = present;
  m_container.read(hostelFirestoreServiceProvider).startMarkAttendance(m_schoolId, record);
}

// Searches the list last received and starts the write just for a visitor who is still inside; an
// unknown id or one already out gives false and no write. The row changes to "Out" when the stream
// delivers the updated visitor.
bool HostelManagementPage::exitVisitor(const QString& visitorId) {
  for (const HostelVisitor& v : m_visitors) {
    if (v.id != visitorId || !v.inside()) continue;
    m_container.read(hostelFirestoreServiceProvider).startExitVisitor(m_schoolId, visitorId);
    return true;
  }
  return false;
}

// Redraws the tab from m_hostels and fills m_hostelRows with the same texts, so both must be
// changed together. The other draw methods follow this pattern.
void HostelManagementPage::_renderHostels() {
  if (!m_hostelList) return;
  LayoutTools::clearLater(m_hostelList->parentWidget());
  m_hostelRows.clear();
  if (m_hostels.isEmpty()) {
    m_hostelList->addWidget(new PageMessage(BiText("No hostels — tap + to add")));
    return;
  }
  for (const Hostel& h : m_hostels) {
    const QStringList lines{h.name + QStringLiteral(" / ") + h.nameHi,
                            QStringLiteral("Warden: ") + h.wardenName + QStringLiteral(" · ") + h.wardenMobile};
    m_hostelRows << lines;
    // The handler keeps a copy of the id, since m_hostels is replaced with each new list while the
    // tile may still be there.
    const QString id = h.id;
    auto* tile = new AppListTile(BiText(lines[0]), [this, id] { selectHostel(id); },
                                 {.icon = AppIcons::house, .iconColor = AppAccents::purple, .lines = {BiText(lines[1])},
                                  .name = QStringLiteral("hostel_") + id});
    m_hostelList->addWidget(tile);
  }
}

// Also sets the state of "Add Room": visible once a hostel is selected, enabled once its list has
// arrived. Any change to either condition needs a call to this method.
void HostelManagementPage::_renderRooms() {
  if (!m_roomList) return;
  LayoutTools::clearLater(m_roomList->parentWidget());
  m_roomRows.clear();
  m_addRoom->setVisible(m_selectedHostel.has_value());
  m_addRoom->setEnabled(!m_roomsPending);
  if (!m_selectedHostel) {
    m_roomList->addWidget(new PageMessage(BiText("Select a hostel first")));
    return;
  }
  for (const HostelRoom& room : m_rooms) {
    // Three texts: the first two go on the left and the third on the right. With floor 1, 2 beds
    // taken and 6 in total, the second reads "Floor 1 · 2/6 beds".
    const QStringList lines{QStringLiteral("Room ") + room.roomNumber,
                            QStringLiteral("Floor %1 · %2/%3 beds").arg(room.floor).arg(room.occupiedBeds).arg(room.totalBeds),
                            QStringLiteral("%1 free").arg(room.freeBeds())};
    m_roomRows << lines;
    m_roomList->addWidget(hostelRow(AppIcons::meetingRoom, AppColors::primary, lines.mid(0, 2),
                                    hostelPlain(lines[2], {.role = AppType::bodyLarge, .color = AppColors::success})));
  }
}

void HostelManagementPage::_renderResidents() {
  if (!m_residentList) return;
  LayoutTools::clearLater(m_residentList->parentWidget());
  m_residentRows.clear();
  for (const HostelStudent& s : m_residents) {
    const QStringList lines{s.studentName, QStringLiteral("ID: ") + s.hostelStudentId + QStringLiteral(" · Room ") +
                                               s.roomNumber + QStringLiteral(" Bed ") + s.bedNumber};
    m_residentRows << lines;
    m_residentList->addWidget(hostelRow(AppIcons::person, AppColors::primary, lines, nullptr));
  }
}

void HostelManagementPage::_renderVisitors() {
  if (!m_visitorList) return;
  LayoutTools::clearLater(m_visitorList->parentWidget());
  m_visitorRows.clear();
  for (const HostelVisitor& v : m_visitors) {
    // Asked once per visitor, so the recorded text and the widget on the right agree: a button
    // "Exit" while inside, a plain "Out" afterwards.
    const bool inside = v.inside();
    const QStringList lines{v.visitorName, visitorLine(v), inside ? QStringLiteral("Exit") : QStringLiteral("Out")};
    m_visitorRows << lines;
    QWidget* trailing = nullptr;
    if (inside) {
      const QString id = v.id;
      auto* exit = new AppTextButton(BiText("Exit"), [this, id] { exitVisitor(id); });
      exit->setObjectName(QStringLiteral("hostelExit_") + id);
      trailing = exit;
    } else {
      trailing = hostelPlain(lines[2], {.color = AppColors::secondaryText});
    }
    m_visitorList->addWidget(hostelRow(AppIcons::person, AppColors::primary, lines.mid(0, 2), trailing));
  }
}

void HostelManagementPage::_renderMenu() {
  if (!m_menuList) return;
  LayoutTools::clearLater(m_menuList->parentWidget());
  m_menuRows.clear();
  for (const MessMenuDay& d : m_menu) {
    const QStringList lines{d.day, QStringLiteral("B: ") + d.breakfast + QStringLiteral(" · L: ") + d.lunch +
                                       QStringLiteral(" · D: ") + d.dinner};
    m_menuRows << lines;
    m_menuList->addWidget(hostelRow(AppIcons::restaurant, AppAccents::deepOrange, lines, nullptr));
  }
}

void HostelManagementPage::_renderFees() {
  if (!m_feeList) return;
  LayoutTools::clearLater(m_feeList->parentWidget());
  m_feeRows.clear();
  for (const HostelFeeRecord& f : m_fees) {
    const QStringList lines{f.studentName, feeLine(f)};
    m_feeRows << lines;
    m_feeList->addWidget(hostelRow(AppIcons::payments, AppAccents::teal, lines, nullptr));
  }
}

// Opens the dialog with sample values filled in and returns it while it is still open. Saving
// happens in the answered handler, which passes a copy of the typed values to _runSaveHostel.
AppDialog* HostelManagementPage::openAddHostel() {
  auto* content = new QWidget;
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(AppSpace::s);
  auto* name = new TextField({.label = BiText("Hostel Name"), .name = QStringLiteral("hostelName")});
  name->setText(QStringLiteral("Boys Hostel Block A"));
  auto* warden = new TextField({.label = BiText("Warden"), .name = QStringLiteral("hostelWarden")});
  warden->setText(QStringLiteral("Mahesh Yadav"));
  auto* mobile = new TextField({.label = BiText("Warden Mobile"), .name = QStringLiteral("hostelWardenMobile")});
  mobile->setText(QStringLiteral("9812345670"));
  v->addWidget(name);
  v->addWidget(warden);
  v->addWidget(mobile);
  AppDialog* dialog = AppDialog::open(this, {.title = BiText("Add Hostel"),
                                             .content = content,
                                             .buttons = {{.label = BiText("Save"),
                                                          .tone = DialogTone::primary,
                                                          .name = QStringLiteral("hostelSave"),
                                                          .closes = false}},
                                             .name = QStringLiteral("hostelAddDialog"),
                                             .minWidth = 420});
  const QPointer<AppDialog> guard(dialog);
  // Fixed at opening: if the page changes school while the dialog is up, the hostel is still saved
  // to the school it was opened for.
  const QString school = m_schoolId;
  HostelFirestoreService* service = &m_container.read(hostelFirestoreServiceProvider);
  connect(dialog, &AppDialog::answered, this, [this, guard, service, school, name, warden, mobile](int index) {
    // Only Save, at index 0, goes on. The guard must come before the field pointers are used, as
    // they belong to the dialog, and the loading test keeps a second tap from saving the hostel
    // twice.
    if (index != 0 || !guard || guard->button(0)->isLoading()) return;
    Hostel hostel;
    hostel.schoolId = school;
    hostel.name = name->text();
    hostel.wardenName = warden->text();
    hostel.wardenMobile = mobile->text();
    hostel.nameHi = QStringLiteral("छात्रावास");
    m_tasks.spawn(_runSaveHostel(guard, service, hostel), kHostelPageTag);
  });
  return dialog;
}

// Runs without the page: the dialog may be closed during the save, so it is tested again after the
// wait. Save does not close the dialog by itself; done(0) does that after success, while a failure
// only makes the button usable again.
QCoro::Task<> HostelManagementPage::_runSaveHostel(QPointer<AppDialog> dialog, HostelFirestoreService* service,
                                                   Hostel hostel) {
  // Set before the first co_await, so the loading test in the answered handler already holds for
  // the next tap.
  if (dialog) dialog->button(0)->setLoading(true);
  try {
    co_await service->saveHostel(hostel);
  } catch (const std::exception&) {
    // The dialog stays open with what was typed, for another try.
    if (dialog) dialog->button(0)->setLoading(false);
    throw;
  }
  if (dialog) dialog->done(0);
}

