/*
 * Shows one school's staff in three tabs: a staff list with add, edit and delete, today's
 * attendance switches, and leave requests. The school id is fixed when the page is built, and an
 * empty id leaves the tabs with placeholders or nothing to load. Live data flows from streams into
 * members such as m_staff, m_attendanceStaff and m_leaves, and a render method then rebuilds that
 * tab's rows from them. User actions go the other way: a dialog or switch starts a detached
 * coroutine that awaits the service and then touches the page only if it still exists. The leave
 * dialog picks its people from the attendance tab's list, so the two tabs share that state.
 */
#include "features/staff_management/presentation/staff_management_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/people/staff_firestore_service.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/staff_management/domain/staff_add_flow.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/menu_entry.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/plain_surface.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace {

// Goes with each detached coroutine below, so whatever escapes one is tied to this page.
const QString kStaffPageTag = QStringLiteral("StaffManagementPage");
const ScreenTarget kBulkImportRoute = "/personnel_bulk_import"_screen;
constexpr int kStaffAvatarSize = 40;

QVBoxLayout* staffListLayout(QWidget* area) {
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  return layout;
}

// Hands back two things besides the column: the area whose children a render method clears, and
// the layout it fills again. Both must be set before a stream is listened to, because the
// listeners render into them. The stretch takes the spare height, so a short list stays at the
// top.
PageColumn* staffTabColumn(const QString& name, QWidget** area, QVBoxLayout** layout) {
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = name});
  *area = column->add(new QWidget);
  *layout = staffListLayout(*area);
  column->addStretch(1);
  return column;
}

QWidget* staffRow(QWidget* leading, QWidget* middle, QWidget* trailing) {
  return LayoutTools::listRow(leading, middle, trailing, AppSpace::m);
}

QWidget* staffLines(const QList<QWidget*>& lines) {
  return LayoutTools::stackedLines(lines, AppSpace::xxs);
}

// The radius is half the side, 20 for a 40 pixel square, which makes the surface a circle. A name
// such as "asha" gives the letter "A", and an empty name gives "?" so the circle is never blank.
QWidget* staffAvatar(const QString& name) {
  auto* avatar = new PlainSurface({.fill = AppColors::primaryWash, .radius = kStaffAvatarSize / 2.0});
  avatar->setFixedSize(kStaffAvatarSize, kStaffAvatarSize);
  auto* layout = new QVBoxLayout(avatar);
  layout->setContentsMargins(0, 0, 0, 0);
  const QString letter = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
  layout->addWidget(new AppText(BiText(letter), {.role = AppType::title,
                                                 .color = AppColors::primary,
                                                 .align = Qt::AlignCenter,
                                                 .wrap = false,
                                                 .name = QStringLiteral("staffAvatar")}));
  return avatar;
}

AppCard* staffCard(const QString& name) {
  return new AppCard({.padding = {AppSpace::l, AppSpace::m, AppSpace::m, AppSpace::m}, .name = name});
}

// Plain text format is set because a Qt label otherwise guesses the format from its content, and a
// typed name holding tags would be drawn as markup.
AppText* plainName(const QString& text, const QString& name) {
  auto* label = new AppText(BiText(text), {.role = AppType::bodyLarge.weighted(600), .name = name});
  label->setTextFormat(Qt::PlainText);
  return label;
}

AppText* plainDetail(const QString& text, const QString& name) {
  auto* label = new AppText(BiText(text), {.color = AppColors::secondaryText, .name = name});
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The tab number is used directly as the array index, so it must be 0, 1 or 2 and the order here
// must match the order of the tab constants. There is no range check.
BiText staffTabLabel(int tab) {
  // These three stay English in both languages.
  static const char* kLabels[] = {"Staff", "Attendance", "Leave"};
  return BiText(kLabels[tab]);
}

// Each option's value is the type's name and not its label, because the dialogs turn the selected
// value back into a type with fromName. With bothLabels the text joins the English and Hindi
// labels with a slash, otherwise it is the type's usual label.
QList<SelectOption> staffKindChoices(bool bothLabels) {
  QList<SelectOption> choices;
  for (StaffType type : StaffTypeX::all()) {
    const BiText text =
        bothLabels
            ? BiText(StaffTypeX::englishLabel(type) + QStringLiteral(" / ") + StaffTypeX::hindiLabel(type))
            : StaffTypeX::label(type);
    choices << SelectOption{StaffTypeX::name(type), text};
  }
  return choices;
}

}  // namespace

// The school id has to be known before the tabs are built, since each tab builder tests it to
// decide whether to subscribe. The scaffold comes last because it takes the finished tabs, views
// and buttons.
StaffManagementPage::StaffManagementPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("staffManagementPage"));
  const AppUser user = container.read(currentUserProvider);
  // Set once here and not changed afterwards, so the page keeps to this school for its whole life.
  // An empty id means no school is chosen, and every load below is skipped in that case.
  m_schoolId = officeSchoolId(container, user);

  m_tabs = new QTabBar;
  m_tabs->setObjectName(QStringLiteral("staffTabs"));
  // Tabs and views are matched by position alone: the index sent by currentChanged goes straight
  // to the stack. A new tab needs its constant, its label and its view added at the same place in
  // each order.
  for (int t = staffTab; t <= leaveTab; ++t) m_tabs->addTab(staffTabLabel(t).text());
  m_views = new QStackedWidget;
  m_views->setObjectName(QStringLiteral("staffTabViews"));
  m_views->addWidget(_staffTab());
  m_views->addWidget(_attendanceTab());
  m_views->addWidget(_leaveTab());
  connect(m_tabs, &QTabBar::currentChanged, m_views, &QStackedWidget::setCurrentIndex);

  AppPageScaffold::Options frame;
  // The personnel import is for administrators, and offered only while its page is declared.
  const bool administrator = user.role == UserRole::principal || user.role == UserRole::teacherAdmin;
  if (administrator && ScreenEntries::shows(kBulkImportRoute)) {
    auto* bulk = AppBarActions::icon(
        AppIcons::uploadFile,
        [this] {
          // The router is looked up at the time of the click, and without one the button does
          // nothing.
          if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(kBulkImportRoute);
        },
        BiText("Bulk Import"));
    bulk->setObjectName(QStringLiteral("staffBulkImport"));
    m_bulkImport = bulk;
    frame.actions = {bulk};
  }
  m_addButton =
      new IconButton(AppIcons::personAdd, BiText("Add Staff", "कर्मचारी जोड़ें"), [this] { openAddDialog(); },
                     {.color = AppColors::onDark,
                      .fill = AppColors::primary,
                      .radius = 28,
                      .hover = IconButtonHover::lighten,
                      .iconSize = 26,
                      .boxSize = 56,
                      .fixedSize = true,
                      .name = QStringLiteral("staffAdd")});
  frame.floatingActionButton = m_addButton;
  frame.bottom = m_tabs;
  AppPageScaffold::fill(this, container, BiText("Staff Management", "कर्मचारी"), m_views, frame);
}

StaffManagementPage::~StaffManagementPage() {
  // Nothing else shows this school's list: its stream ends with the screen (not read again here).
  disconnect(&m_container, nullptr, this, nullptr);
  // Ended on the next turn of the loop: ending it tells every listener at once, and while a window is
  // torn down another page listening may already have lost its widgets (it re-rendered into a
  // deleted layout). By the next turn such a page is gone, and a live one just reads the list again.
  if (!m_schoolId.isEmpty()) {
    // The lambda holds the container and a copy of the school id but not the page, which is
    // already destroyed when it runs. Passing the container as the context object drops the call
    // if the container goes first.
    QTimer::singleShot(0, &m_container, [container = &m_container, school = m_schoolId] {
      container->invalidate(staffListStreamProvider, school);
    });
  }
}

// Joins type label, mobile and employee id with a middle dot. Label "Teacher", mobile "555" and id
// "E7" give "Teacher · 555 · E7", and without an employee id the line ends after the mobile, with
// no dangling separator.
QString StaffManagementPage::staffLine(const StaffProfile& staff) {
  QString line = StaffTypeX::label(staff.type).text() + QStringLiteral(" · ") + staff.mobile;
  if (!staff.employeeId.isEmpty()) line += QStringLiteral(" · ") + staff.employeeId;
  return line;
}

// Days are written without a year, so a leave from 3 March to 5 March for "fever" reads "3/3 -
// 5/3: fever".
QString StaffManagementPage::leaveLine(const StaffLeave& leave) {
  return kit::formatDate(leave.fromDate, u"d/M") + QStringLiteral(" - ") +
         kit::formatDate(leave.toDate, u"d/M") + QStringLiteral(": ") + leave.reason;
}

void StaffManagementPage::_showSnack(const QString& text, QRgb background) {
  AppSnackBar::show(this, text, {.background = AppColors::color(background)});
}

// ---- Staff tab

QWidget* StaffManagementPage::_staffTab() {
  // Sets m_staffArea and m_staffLayout, which the first _readStaffList call below already needs
  // for rendering.
  PageColumn* column = staffTabColumn(QStringLiteral("staffListTab"), &m_staffArea, &m_staffLayout);
  if (!m_schoolId.isEmpty()) {
    const QString school = m_schoolId;
    // The container sends this signal for its other providers too, so the handler compares the
    // provider's address and the school argument before it reads anything.
    connect(&m_container, &kit::ProviderContainer::providerChanged, this,
            [this, school](const void* provider, const QString& arg) {
              if (provider == &staffListStreamProvider && arg == school) _readStaffList();
            });
  }
  // The signal reports only later changes, so the state at this moment is read once by hand. It
  // also draws the message for a page without a school.
  _readStaffList();
  return column;
}

// Copies the stream's current value into m_staff and redraws. An unset m_staff means there is no
// list to show, because it is loading, failed or has no school, while a set but empty one means
// the school has no staff. _renderStaff and trigger depend on that difference.
void StaffManagementPage::_readStaffList() {
  if (m_schoolId.isEmpty()) {
    m_staff.reset();
  } else {
    const kit::AsyncValue<QList<StaffProfile>>& state =
        m_container.read(staffListStreamProvider, m_schoolId).state();
    if (const QList<StaffProfile>* staff = state.value()) {
      m_staff = *staff;
    } else {
      m_staff.reset();
    }
  }
  _renderStaff();
}

// Rebuilds the whole tab each time. The cases are tested in a fixed order, and each of the first
// four ends the method: no school, stream error, no value yet, empty list, and then the rows.
// m_staffRows is cleared at the start, so it stays empty in all cases but the last.
void StaffManagementPage::_renderStaff() {
  LayoutTools::clearLater(m_staffArea);
  m_staffRows.clear();
  if (m_schoolId.isEmpty()) {
    m_staffLayout->addWidget(new PageMessage(BiText("Select a school first", "पहले स्कूल चुनें")));
    return;
  }
  const kit::AsyncValue<QList<StaffProfile>>& state =
      m_container.read(staffListStreamProvider, m_schoolId).state();
  // Tested before m_staff, so a stream in error shows the error box even when a list is held. It
  // must also come before the loading test, or a failure without a value would spin forever.
  if (state.hasError()) {
    const QString error = state.errorMessage();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("staffLoadError"));
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(AppSpace::s);
    layout->addWidget(new AppIconView(AppIcons::cloudOff, {.size = 48, .color = AppColors::secondaryText}), 0,
                      Qt::AlignHCenter);
    // A permission-denied error is worded as a connection still being made, and any other error as
    // a failed load. The error's own text appears beneath in both cases.
    layout->addWidget(new PageMessage(error.contains(QStringLiteral("permission-denied"))
                                          ? BiText("Connecting to server…", "सर्वर से जुड़ रहे हैं…")
                                          : BiText("Could not load staff", "कर्मचारी लोड नहीं हो सके")));
    auto* detail = new AppText(BiText(error), {.role = AppType::caption,
                                               .color = AppColors::mutedText,
                                               .align = Qt::AlignCenter,
                                               .name = QStringLiteral("staffLoadErrorText")});
    detail->setTextFormat(Qt::PlainText);
    layout->addWidget(detail);
    // Retry only invalidates the stream. The redraw then comes through the providerChanged handler
    // set up in _staffTab, so this button needs no render call.
    const QString school = m_schoolId;
    layout->addWidget(new CommonSecondaryButton(
                          BiText("Retry", "फिर कोशिश"),
                          [this, school] { m_container.invalidate(staffListStreamProvider, school); }),
                      0, Qt::AlignHCenter);
    m_staffLayout->addWidget(box);
    return;
  }
  if (!m_staff) {
    auto* spinner = new CircularProgress(AppColors::color(AppColors::primary));
    spinner->setObjectName(QStringLiteral("staffLoading"));
    m_staffLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    return;
  }
  if (m_staff->isEmpty()) {
    m_staffLayout->addWidget(
        new PageMessage(BiText("No staff — tap + to add", "कोई कर्मचारी नहीं — + दबाकर जोड़ें")));
    return;
  }
  for (const StaffProfile& staff : *m_staff) {
    AppCard* card = staffCard(QStringLiteral("staffRow"));
    auto* more = new IconButton(AppIcons::menu, BiText("Actions", "कार्य"), {},
                                {.color = AppColors::secondaryText,
                                 .iconSize = 22,
                                 .boxSize = 36,
                                 .name = QStringLiteral("staffRowMenu")});
    // The profile is copied into the handler because m_staff may be replaced while the card is on
    // screen. Edit and delete therefore work on the profile as it was when the row was drawn.
    connect(more, &QAbstractButton::clicked, this, [this, more, staff] {
      QMenu menu(more);
      addMenuEntry(&menu, BiText("Edit", "संपादित करें"), AppColors::onSurface,
                        [this, staff] { _openEdit(staff); });
      addMenuEntry(&menu, BiText("Delete", "हटाएँ"), AppColors::danger,
                        [this, staff] { _openDelete(staff); });
      // Opens at the button's lower left corner: the point (0, height) in the button's own
      // coordinates, mapped to the screen.
      menu.exec(more->mapToGlobal(QPoint(0, more->height())));
    });
    card->add(staffRow(staffAvatar(staff.name),
                       staffLines({plainName(staff.name, QStringLiteral("staffRowName")),
                                   plainDetail(staffLine(staff), QStringLiteral("staffRowLine"))}),
                       more));
    m_staffLayout->addWidget(card);
    // Keeps the id next to its card in display order, which is what shownStaffIds and
    // staffRowLines walk through.
    m_staffRows << qMakePair(staff.id, static_cast<QWidget*>(card));
  }
}

QStringList StaffManagementPage::shownStaffIds() const {
  QStringList ids;
  for (const auto& [id, row] : m_staffRows) ids << id;
  return ids;
}

// Reads the text from the labels on screen and not from m_staff, so the result is what was really
// drawn. The lookup goes by object name, so renaming the label in _renderStaff would empty this
// list.
QStringList StaffManagementPage::staffRowLines() const {
  QStringList lines;
  for (const auto& [id, row] : m_staffRows) {
    if (auto* line = row->findChild<AppText*>(QStringLiteral("staffRowLine"))) lines << line->text();
  }
  return lines;
}

// Opens the same dialog as the row's menu would, without the menu. Returns false when no list is
// loaded or no member has this id, and true as soon as the dialog has been opened, whatever the
// user then answers.
bool StaffManagementPage::trigger(const QString& staffId, RowAction action) {
  if (!m_staff) return false;
  for (const StaffProfile& staff : *m_staff) {
    if (staff.id != staffId) continue;
    if (action == RowAction::edit) {
      _openEdit(staff);
    } else {
      _openDelete(staff);
    }
    return true;
  }
  return false;
}

// Asks before deleting. The Delete button does not close the dialog by itself: it shows a loading
// state, and _runDelete closes the dialog once the service has answered.
void StaffManagementPage::_openDelete(const StaffProfile& staff) {
  const QString body = staff.name + QStringLiteral(" (") + StaffTypeX::label(staff.type).text() +
                       QStringLiteral(")\n\n") +
                       ::tr("This action cannot be undone.", "यह क्रिया पूर्ववत नहीं की जा सकती।");
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText("Delete Staff?", "कर्मचारी हटाएँ?"),
             .body = BiText(body),
             .buttons = {{.label = BiText("Cancel", "रद्द करें"), .name = QStringLiteral("deleteStaffCancel")},
                         {.label = BiText("Delete", "हटाएँ"),
                          .tone = DialogTone::danger,
                          .name = QStringLiteral("deleteStaffConfirm"),
                          .closes = false}},
             .name = QStringLiteral("deleteStaff"),
             .minWidth = 380});
  // The delete can outlast both the page and the dialog, so the coroutine gets guarded pointers
  // that turn null when their object is destroyed.
  const QPointer<StaffManagementPage> self(this);
  const QPointer<QWidget> shown(dialog);
  connect(dialog, &AppDialog::answered, this, [self, staff, shown, dialog](int index) {
    // Buttons are numbered in the order given above, so 0 is Cancel and 1 is Delete. The loading
    // test stops a second click from starting a second delete while the first is under way.
    if (index != 1 || dialog->button(1)->isLoading()) return;
    dialog->button(1)->setLoading(true);
    kit::detached(_runDelete(self, staff, shown), kStaffPageTag);
  });
}

// The arguments are taken by value because a coroutine goes on after its caller has returned, when
// references to the caller's objects would be dangling. The page is tested again after the wait
// for the same reason.
QCoro::Task<> StaffManagementPage::_runDelete(QPointer<StaffManagementPage> page, StaffProfile staff,
                                              QPointer<QWidget> dialog) {
  if (!page) co_return;
  StaffFirestoreService& service = page->m_container.read(staffFirestoreServiceProvider);
  // The failure is kept as text so that success and error share the same path below: close the
  // dialog, drop the row, show one message.
  std::optional<QString> failure;
  try {
    co_await service.deleteStaff(staff.schoolId, staff.id);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // The cast holds because the only widget passed in is the AppDialog opened by _openDelete. The
  // pointer is null if that dialog was destroyed during the wait.
  if (dialog) static_cast<QDialog*>(dialog.data())->accept();
  if (!page) co_return;
  // Gone from the list at once; a delete the cloud refused comes back with the next live list.
  if (page->m_staff) {
    // Works on the list as it is now, which may have been replaced during the wait, and matches by
    // id alone. If the member is already gone, nothing is removed and the redraw does no harm.
    page->m_staff->removeIf([&staff](const StaffProfile& s) { return s.id == staff.id; });
    page->_renderStaff();
  }
  page->_showSnack(
      failure ? ::tr("Error", "त्रुटि") + QStringLiteral(": ") + *failure
              : ::tr(staff.name + QStringLiteral(" deleted"), staff.name + QStringLiteral(" हटाया गया")),
      AppColors::danger);
}

// Fills the fields from the given profile and keeps a full copy of it, which Save uses as the base
// for the changed record.
void StaffManagementPage::_openEdit(const StaffProfile& staff) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  auto* name = new TextField({.label = BiText("Name", "नाम"), .name = QStringLiteral("editStaffName")});
  name->setText(staff.name);
  auto* mobile =
      new TextField({.label = BiText("Mobile", "मोबाइल"), .name = QStringLiteral("editStaffMobile")});
  mobile->setText(staff.mobile);
  mobile->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  auto* kind = new SelectBox({.label = BiText("Role", "भूमिका"), .name = QStringLiteral("editStaffRole")});
  kind->setChoices(staffKindChoices(false), StaffTypeX::name(staff.type));
  layout->addWidget(name);
  layout->addWidget(mobile);
  layout->addWidget(kind);
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText("Edit Staff", "कर्मचारी संपादित करें"),
             .content = content,
             .buttons = {{.label = BiText("Cancel", "रद्द करें"), .name = QStringLiteral("editStaffCancel")},
                         {.label = BiText("Save", "सहेजें"),
                          .tone = DialogTone::primary,
                          .name = QStringLiteral("editStaffSave")}},
             .name = QStringLiteral("editStaff"),
             .minWidth = 420});
  const QPointer<StaffManagementPage> self(this);
  // The field pointers are plain ones, valid because the fields belong to the dialog's content and
  // the dialog is still there while it reports its answer. They must not be carried on into the
  // coroutine.
  connect(dialog, &AppDialog::answered, this, [self, staff, name, mobile, kind](int index) {
    if (index != 1 || !self) return;
    // Only these three change: code, designation, photo, salary and the rest stay as stored.
    StaffProfile changed = staff;
    changed.name = name->text().trimmed();
    changed.mobile = mobile->text().trimmed();
    // With nothing selected the stored type is kept, so saving cannot change the role by accident.
    changed.type = StaffTypeX::fromName(kind->value().value_or(StaffTypeX::name(staff.type)));
    kit::detached(_runUpdate(self, changed), kStaffPageTag);
    self->_showSnack(::tr("Staff updated", "कर्मचारी अपडेट हो गया"), AppColors::inverseSurface);
  });
}

// Writes the profile and then invalidates the stream, which makes the list tab read it again
// through providerChanged. An exception from the write skips that step and leaves through
// kit::detached.
QCoro::Task<> StaffManagementPage::_runUpdate(QPointer<StaffManagementPage> page, StaffProfile staff) {
  if (!page) co_return;
  // Taken before the wait so that the line after it needs the page only as a sign of life. If the
  // page has closed meanwhile, its destructor sees to the stream instead.
  kit::ProviderContainer& container = page->m_container;
  co_await container.read(staffFirestoreServiceProvider).updateStaff(staff);
  // The list starts again from the cache, which holds the change even when it waits to be sent.
  if (page) container.invalidate(staffListStreamProvider, staff.schoolId);
}

// ---- Add

void StaffManagementPage::openAddDialog() {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  auto* name = new TextField({.label = BiText("Name"), .name = QStringLiteral("addStaffName")});
  auto* mobile = new TextField({.label = BiText("Mobile"), .name = QStringLiteral("addStaffMobile")});
  mobile->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  auto* kind = new SelectBox({.name = QStringLiteral("addStaffRole")});
  // Teacher is preselected, so a role is chosen even when the user types only a name.
  kind->setChoices(staffKindChoices(true), StaffTypeX::name(StaffType::teacher));
  layout->addWidget(name);
  layout->addWidget(mobile);
  layout->addWidget(kind);
  // No cancel button: Escape dismisses it.
  AppDialog* dialog = AppDialog::open(this, {.title = BiText("Add Staff"),
                                             .content = content,
                                             .buttons = {{.label = BiText("Save"),
                                                          .tone = DialogTone::primary,
                                                          .name = QStringLiteral("addStaffSave"),
                                                          .closes = false}},
                                             .name = QStringLiteral("addStaff"),
                                             .minWidth = 420});
  const QPointer<StaffManagementPage> self(this);
  // Save is the only button, so the index is not looked at. An empty or blank name returns early
  // and leaves the dialog open with what was typed, which works because the button has closes set
  // to false.
  connect(dialog, &AppDialog::answered, this, [self, dialog, name, mobile, kind](int) {
    const QString typed = name->text().trimmed();
    if (typed.isEmpty() || !self) return;
    // All three inputs are read before accept, since closing the dialog may take its fields with
    // it.
    const StaffType type = StaffTypeX::fromName(kind->value().value_or(QStringLiteral("teacher")));
    const QString phone = mobile->text().trimmed();
    dialog->accept();
    self->_add(typed, phone, type);
  });
}

void StaffManagementPage::_add(const QString& name, const QString& mobile, StaffType type) {
  kit::detached(_runAdd(QPointer<StaffManagementPage>(this), name, mobile, type), kStaffPageTag);
}

// Creates the staff record and its login through StaffAddFlow, then reports by the kind of
// outcome: nothing when abandoned, a warning when the record was saved without a login, and the
// login dialog when one was made. Without a school it ends before anything is written.
QCoro::Task<> StaffManagementPage::_runAdd(QPointer<StaffManagementPage> page, QString name, QString mobile,
                                           StaffType type) {
  if (!page || page->m_schoolId.isEmpty()) co_return;
  const StaffAddOutcome outcome =
      co_await StaffAddFlow::run(page->m_container, name, mobile, page->m_schoolId, type);
  if (!page) co_return;
  switch (outcome.kind) {
    case StaffAddOutcome::Kind::abandoned: break;
    case StaffAddOutcome::Kind::noLogin:
      page->_showSnack(
          ::tr("Staff saved, but login could not be created (no internet?). Try \"Provision Login\" later.",
               "कर्मचारी सेव हो गया, पर login नहीं बन पाया (इंटरनेट नहीं?)। बाद में दोबारा कोशिश करें।"),
          AppColors::warning);
      break;
    // Unlike noLogin, this kind carries a reason, which is added to the message in both languages.
    case StaffAddOutcome::Kind::loginFailed:
      page->_showSnack(::tr("Staff saved, but login could not be created: " + outcome.error,
                            "कर्मचारी सेव हो गया, पर login नहीं बन पाया: " + outcome.error),
                       AppColors::warning);
      break;
    case StaffAddOutcome::Kind::loginMade: page->_showLogin(outcome); break;
  }
}

// Shows the new login id and temporary password for handing over. The page stores neither, so it
// cannot show them again once this dialog is closed.
void StaffManagementPage::_showLogin(const StaffAddOutcome& outcome) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  const QString name = outcome.record.name;
  // Adds one label to the content per call, so the order of the calls is the order on screen.
  // Plain text format matters here because a password may hold characters that would otherwise be
  // read as markup.
  const auto line = [layout](const QString& text, AppTextOptions options) {
    auto* label = new AppText(BiText(text), options);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
  };
  line(::tr("Share these with " + name + " to sign in:", name + " को login देने के लिए यह दें:"),
       {.name = QStringLiteral("staffLoginIntro")});
  line(
      ::tr("Login ID", "Login ID") + QStringLiteral(": ") + outcome.loginId,
      {.role = AppType::bodyLarge.weighted(600), .selectable = true, .name = QStringLiteral("staffLoginId")});
  // Selectable, like the login id, so that it can be copied instead of retyped.
  line(::tr("Password", "पासवर्ड") + QStringLiteral(": ") + outcome.temporaryPassword,
       {.role = AppType::bodyLarge.weighted(600),
        .selectable = true,
        .name = QStringLiteral("staffLoginPassword")});
  line(
      ::tr("They can change the password after first login.", "पहली बार login करने के बाद वे पासवर्ड बदल सकते हैं।"),
      {.role = AppType::caption, .color = AppColors::mutedText, .name = QStringLiteral("staffLoginNote")});
  AppDialog::open(this, {.title = BiText("Staff Login Created", "कर्मचारी का Login बन गया"),
                         .content = content,
                         .buttons = {{.label = BiText("Done", "ठीक है"),
                                      .tone = DialogTone::primary,
                                      .name = QStringLiteral("staffLoginDone")}},
                         .name = QStringLiteral("staffLogin"),
                         .minWidth = 480});
}

// ---- Attendance tab

QWidget* StaffManagementPage::_attendanceTab() {
  PageColumn* column =
      staffTabColumn(QStringLiteral("staffAttendanceTab"), &m_attendanceArea, &m_attendanceLayout);
  if (!m_schoolId.isEmpty()) {
    StaffFirestoreService& service = m_container.read(staffFirestoreServiceProvider);
    m_attendanceStream = service.watchStaff(m_schoolId);
    m_attendanceStream->listen(this, [this](const QList<StaffProfile>& staff) {
      m_attendanceStaff = staff;
      _renderAttendance();
    });
    kit::detached(_readPresence(QPointer<StaffManagementPage>(this)), kStaffPageTag);
  }
  // Draws the tab as far as it is known now, and the listener and _readPresence draw it again
  // later.
  _renderAttendance();
  return column;
}

// Loads today's marks into m_presence, keyed by staff id. If one member has several marks, the
// last in the list wins. On failure the map is left as it was and only a message is shown.
QCoro::Task<> StaffManagementPage::_readPresence(QPointer<StaffManagementPage> page) {
  if (!page) co_return;
  StaffFirestoreService& service = page->m_container.read(staffFirestoreServiceProvider);
  QList<StaffAttendance> marks;
  try {
    marks = co_await service.fetchAttendance(page->m_schoolId, kit::LocalDateTime::now());
  } catch (const std::exception& e) {
    // Unread presence shows as not marked, as an unmarked day does.
    if (page)
      page->_showSnack(::tr("Error", "त्रुटि") + QStringLiteral(": ") + QString::fromUtf8(e.what()),
                       AppColors::danger);
    co_return;
  }
  if (!page) co_return;
  for (const StaffAttendance& mark : marks) page->m_presence.insert(mark.staffId, mark.present);
  page->_renderAttendance();
}

// Rebuilds one card per member from m_attendanceStaff and m_presence. The old switches go with
// their cards, so m_switches is emptied first and filled with the new ones.
void StaffManagementPage::_renderAttendance() {
  LayoutTools::clearLater(m_attendanceArea);
  m_switches.clear();
  for (const StaffProfile& staff : m_attendanceStaff) {
    AppCard* card = staffCard(QStringLiteral("staffAttendanceRow"));
    auto* toggle = new AppSwitch;
    toggle->setObjectName(QStringLiteral("staffPresence"));
    // Nobody is present before someone marks it: an unmarked member shows off and says so.
    const std::optional<bool> marked =
        m_presence.contains(staff.id) ? std::optional<bool>(m_presence.value(staff.id)) : std::nullopt;
    // Must stay ahead of the connect below. Setting the switch afterwards would emit toggled and
    // write a mark for each present member on every redraw.
    toggle->setChecked(marked.value_or(false));
    connect(toggle, &QAbstractButton::toggled, this, [this, staff](bool on) { _setPresence(staff, on); });
    auto* state = new AppText(presenceText(marked),
                              {.role = AppType::caption,
                               .color = marked ? AppColors::secondaryText : AppColors::warningDark,
                               .name = QStringLiteral("staffPresenceState")});
    card->add(staffRow(
        nullptr,
        staffLines({plainName(staff.name, QStringLiteral("staffAttendanceName")),
                    plainDetail(StaffTypeX::englishLabel(staff.type), QStringLiteral("staffAttendanceKind")),
                    state}),
        toggle));
    m_attendanceLayout->addWidget(card);
    m_switches.insert(staff.id, toggle);
  }
}

// Three states, not two: no value means nobody has marked the member today, which differs from a
// stored absence even though the switch is off in both.
BiText StaffManagementPage::presenceText(std::optional<bool> present) {
  if (!present) return BiText("Not marked today", "आज दर्ज नहीं");
  return *present ? BiText("Present", "उपस्थित") : BiText("Absent", "अनुपस्थित");
}

// Finds the caption by going from the switch to its parent and searching below it. This relies on
// both sitting under the same parent, so wrapping the switch in another widget would make the
// result empty. An unknown id gives an empty string as well.
QString StaffManagementPage::presenceShown(const QString& staffId) const {
  const QPointer<AppSwitch> toggle = m_switches.value(staffId);
  QWidget* row = toggle ? toggle->parentWidget() : nullptr;
  const AppText* state = row ? row->findChild<AppText*>(QStringLiteral("staffPresenceState")) : nullptr;
  return state ? state->text() : QString();
}

// Null when the id has no row or when its switch has been destroyed since the last redraw.
AppSwitch* StaffManagementPage::presenceSwitch(const QString& staffId) const {
  return m_switches.value(staffId).data();
}

// Builds the mark at the moment of the switch, with the current local time as its date, so a slow
// write still carries the time of the click.
void StaffManagementPage::_setPresence(const StaffProfile& staff, bool present) {
  kit::detached(
      _runMark(QPointer<StaffManagementPage>(this), StaffAttendance{.staffId = staff.id,
                                                                    .staffName = staff.name,
                                                                    .date = kit::LocalDateTime::now(),
                                                                    .present = present}),
      kStaffPageTag);
}

// Stores one mark. m_presence and the caption change only after the write has succeeded, so until
// then the switch is ahead of the text beside it.
QCoro::Task<> StaffManagementPage::_runMark(QPointer<StaffManagementPage> page, StaffAttendance attendance) {
  if (!page) co_return;
  std::optional<QString> failure;
  try {
    co_await page->m_container.read(staffFirestoreServiceProvider)
        .markAttendance(page->m_schoolId, attendance);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!page) co_return;
  if (!failure) {
    page->m_presence.insert(attendance.staffId, attendance.present);
    page->_renderAttendance();
    co_return;
  }
  // What is stored stands: the switch goes back.
  if (AppSwitch* toggle = page->presenceSwitch(attendance.staffId)) {
    // Signals are blocked while the switch goes back, since its toggled signal would call
    // _setPresence and start another write. A failed switch to on has present true, so the switch
    // is set to false and an unmarked member reads "Not marked today" as before.
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(!attendance.present);
  }
  page->_showSnack(::tr("Error", "त्रुटि") + QStringLiteral(": ") + *failure, AppColors::danger);
}

// ---- Leave tab

QWidget* StaffManagementPage::_leaveTab() {
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("staffLeaveTab")});
  if (!m_schoolId.isEmpty()) {
    m_leaveRequest =
        column->add(new CommonSecondaryButton(BiText("New Leave Request", "नया अवकाश आवेदन"),
                                              [this] { openLeaveDialog(); }, {.icon = AppIcons::add}),
                    0, Qt::AlignLeft);
    m_leaveRequest->setObjectName(QStringLiteral("staffLeaveRequest"));
  }
  m_leaveArea = column->add(new QWidget);
  m_leaveLayout = staffListLayout(m_leaveArea);
  column->addStretch(1);
  if (!m_schoolId.isEmpty()) {
    m_leaveStream = m_container.read(staffFirestoreServiceProvider).watchLeaves(m_schoolId);
    m_leaveStream->listen(this, [this](const StaffLeavesFeed& feed) {
      if (feed.error) return;  // the last list stays
      m_leaves = feed.leaves;
      _renderLeaves();
    });
  }
  // Shows the empty message at first, also before the first feed has come in, as m_leaves starts
  // without entries.
  _renderLeaves();
  return column;
}

// Redraws all leave cards from m_leaves and records each line in m_leaveLines as it goes, so
// leaveLines always matches the cards.
void StaffManagementPage::_renderLeaves() {
  LayoutTools::clearLater(m_leaveArea);
  m_leaveLines.clear();
  if (m_leaves.isEmpty()) {
    m_leaveLayout->addWidget(new PageMessage(BiText("No leave requests")));
    return;
  }
  for (const StaffLeave& leave : m_leaves) {
    AppCard* card = staffCard(QStringLiteral("staffLeaveRow"));
    const QString line = leaveLine(leave);
    // Approved is green in meaning and rejected is danger. Every other status falls through to
    // warning, including one added later.
    const ChipTone tone = leave.status == LeaveStatus::approved   ? ChipTone::success
                          : leave.status == LeaveStatus::rejected ? ChipTone::danger
                                                                  : ChipTone::warning;
    auto* chip = new AppChip(BiText(LeaveStatusX::name(leave.status)),
                             {.tone = tone, .name = QStringLiteral("staffLeaveStatus")});
    card->add(staffRow(nullptr,
                       staffLines({plainName(leave.staffName, QStringLiteral("staffLeaveName")),
                                   plainDetail(line, QStringLiteral("staffLeaveLine"))}),
                       chip));
    m_leaveLayout->addWidget(card);
    m_leaveLines << line;
  }
}

// Returns the open dialog, or null after a message when there is nobody to choose. The test reads
// the attendance tab's list, so it also refuses while that list has not arrived yet.
AppDialog* StaffManagementPage::openLeaveDialog() {
  if (m_attendanceStaff.isEmpty()) {
    _showSnack(::tr("No staff in this school yet — add staff first",
                    "इस स्कूल में अभी कोई कर्मचारी नहीं — पहले कर्मचारी जोड़ें"),
               AppColors::warning);
    return nullptr;
  }
  // A copy, so the choices and the later lookup agree even if the live list changes while the
  // dialog is open. The check above guarantees it has a first entry to preselect.
  const QList<StaffProfile> staff = m_attendanceStaff;
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  auto* member =
      new SelectBox({.label = BiText("Staff member", "कर्मचारी"), .name = QStringLiteral("leaveStaff")});
  QList<SelectOption> members;
  for (const StaffProfile& s : staff) members << SelectOption{s.id, BiText(s.name)};
  member->setChoices(members, staff.front().id);
  layout->addWidget(member);
  // Both days start today; the dialog owns them.
  auto days = std::make_shared<std::pair<QDate, QDate>>(QDate::currentDate(), QDate::currentDate());
  const auto dayLabel = [](bool first, QDate day) {
    const QString shown =
        QStringLiteral(": ") + kit::formatDate(kit::LocalDateTime::fromQDate(day), u"d/M/yyyy");
    return first ? BiText(QStringLiteral("From") + shown, QStringLiteral("से") + shown)
                 : BiText(QStringLiteral("To") + shown, QStringLiteral("तक") + shown);
  };
  // Each day button opens the picker set below, once the dialog it opens over exists.
  auto pick = std::make_shared<std::function<void(bool)>>();
  auto* from = new AppTextButton(dayLabel(true, days->first), [pick] { (*pick)(true); },
                                 {.icon = AppIcons::calendarToday});
  from->setObjectName(QStringLiteral("leaveFrom"));
  auto* to = new AppTextButton(dayLabel(false, days->second), [pick] { (*pick)(false); },
                               {.icon = AppIcons::calendarToday});
  to->setObjectName(QStringLiteral("leaveTo"));
  layout->addWidget(from, 0, Qt::AlignLeft);
  layout->addWidget(to, 0, Qt::AlignLeft);
  auto* reason = new TextField({.label = BiText("Reason", "कारण"), .name = QStringLiteral("leaveReason")});
  layout->addWidget(reason);
  auto* failure = new AppText({}, {.color = AppColors::danger, .name = QStringLiteral("leaveError")});
  failure->hide();
  layout->addWidget(failure);
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText("New Leave Request", "नया अवकाश आवेदन"),
             .content = content,
             .buttons = {{.label = BiText("Cancel", "रद्द करें"), .name = QStringLiteral("leaveCancel")},
                         {.label = BiText("Request", "आवेदन करें"),
                          .tone = DialogTone::primary,
                          .name = QStringLiteral("leaveSubmit"),
                          .closes = false}},
             .name = QStringLiteral("leaveRequest"),
             .minWidth = 440});
  // Guarded pointers, because the buttons and the date picker's callback use these widgets later,
  // when the dialog may have closed. The function stored in pick must not capture pick itself, or
  // it would keep itself alive.
  const QPointer<AppDialog> guard(dialog);
  const QPointer<AppTextButton> fromButton(from);
  const QPointer<AppTextButton> toButton(to);
  *pick = [guard, days, dayLabel, fromButton, toButton](bool first) {
    if (!guard) return;
    // The range is worked out at each opening, one year either way: on 15/6/2030 it runs from
    // 15/6/2029 to 15/6/2031. Choosing an end before the start is possible here and is caught on
    // submit.
    const QDate today = QDate::currentDate();
    const QDate shown = first ? days->first : days->second;
    DatePickerDialog::open(guard, {.initial = shown, .first = today.addYears(-1), .last = today.addYears(1)},
                           [days, dayLabel, fromButton, toButton, first](QDate picked) {
                             (first ? days->first : days->second) = picked;
                             const QPointer<AppTextButton>& target = first ? fromButton : toButton;
                             if (target) target->setLabel(dayLabel(first, picked));
                           });
  };
  const QPointer<StaffManagementPage> self(this);
  // The dialog is the context object, so the connection ends with it. That leaves the page to be
  // tested separately, through self.
  connect(dialog, &AppDialog::answered, dialog,
          [self, guard, staff, member, reason, failure, days](int index) {
            // Only button 1, Request, goes on. A request under way keeps that button loading,
            // which stops a second one from being sent.
            if (index != 1 || !self || !guard || guard->button(1)->isLoading()) return;
            const auto refuse = [failure, guard](const BiText& why) {
              failure->setText(why);
              failure->show();
              // The line makes the dialog taller.
              guard->adjustSize();
            };
            const std::optional<QString> id = member->value();
            // Looks in the handler's own copy of the list, where the iterator stays valid until
            // the profile has been passed on by value. With nothing selected the test is false for
            // every member, which ends in the refusal below.
            const auto chosen = std::find_if(staff.cbegin(), staff.cend(),
                                             [&id](const StaffProfile& s) { return id && s.id == *id; });
            if (chosen == staff.cend()) {
              refuse(BiText("Staff member: choose who the leave is for.", "कर्मचारी: चुनें कि अवकाश किसका है।"));
              return;
            }
            // Equal days pass, so a one-day leave is allowed: from 5/3 to 5/3 is accepted, and
            // from 5/3 to 4/3 is refused.
            if (days->second < days->first) {
              refuse(BiText("To: the last day cannot be before the first.",
                            "तक: अंतिम दिन पहले दिन से पहले नहीं हो सकता।"));
              return;
            }
            // Trimmed for the test alone, so a reason of spaces is refused while a real one is
            // sent as typed.
            if (reason->text().trimmed().isEmpty()) {
              refuse(BiText("Reason: write why the leave is asked for.", "कारण: अवकाश का कारण लिखें।"));
              return;
            }
            // Clears an earlier refusal, so an old message does not stand beside a request that is
            // now being sent.
            failure->hide();
            kit::detached(_runLeave(self, guard, failure, *chosen, days->first, days->second, reason->text()),
                          kStaffPageTag);
          });
  return dialog;
}

// Files the request while the dialog stays open. Success closes it and shows a message on the
// page. Failure shows the error inside the dialog and leaves the input there for another try.
QCoro::Task<> StaffManagementPage::_runLeave(QPointer<StaffManagementPage> page, QPointer<AppDialog> dialog,
                                             QPointer<AppText> failure, StaffProfile staff, QDate first,
                                             QDate last, QString reason) {
  if (!page) co_return;
  StaffFirestoreService& service = page->m_container.read(staffFirestoreServiceProvider);
  // Runs before the first wait, so the button is already loading when the click handler returns
  // and the test there can rely on it.
  if (dialog) dialog->button(1)->setLoading(true);
  std::optional<QString> error;
  try {
    co_await service.requestLeave(page->m_schoolId, staff.id, staff.name, first, last, reason);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // If the page or the dialog has gone during the wait, the result is dropped without a message,
  // although the request may have been stored.
  if (!page || !dialog) co_return;
  // Done ahead of the error branch, because the button must be usable again for another try.
  dialog->button(1)->setLoading(false);
  if (error) {
    dialog->showFailure(failure, *error);
    co_return;
  }
  // The new request is not added to m_leaves here. It appears when the leave stream delivers its
  // next list.
  dialog->done(1);
  page->_showSnack(::tr("Leave request filed", "अवकाश आवेदन दर्ज हुआ"), AppColors::success);
}

QStringList StaffManagementPage::leaveLines() const {
  return m_leaveLines;
}
