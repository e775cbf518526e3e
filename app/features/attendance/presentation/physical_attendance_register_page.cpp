/*
 * Lays out one class's monthly register as a page and redraws it whole from shared state. The
 * constructor builds the widgets once; after that, provider changes, a language switch and the
 * filter setters all lead to _render, which reads the register state and hands the filtered rows
 * to the grid. Taps, shortcuts and the class and month controls change no widget themselves: they
 * ask the register's notifier, and the listeners bring the result back. Search, status and gender
 * filters belong to the page and narrow only what the grid shows. Printing and the spreadsheet run
 * as detached coroutines that share one busy flag.
 */
#include "features/attendance/presentation/physical_attendance_register_page.h"

#include "core/attendance/attendance_keys.h"
#include "core/attendance/available_classes.h"
#include "core/attendance/class_roster.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/printing.h"
#include "features/attendance/data/attendance_register_export_service.h"
#include "features/attendance/presentation/attendance_look.h"
#include "features/attendance/presentation/attendance_register_grid.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/excel_export_result.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/plain_surface.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>
#include <exception>

namespace {

// Both lists run January to December and are indexed by month - 1, so they must keep the same
// length and order.
constexpr std::array<const char*, 12> kRegisterMonthsEn{"January",   "February", "March",    "April",
                                                        "May",       "June",     "July",     "August",
                                                        "September", "October",  "November", "December"};
constexpr std::array<const char*, 12> kRegisterMonthsHi{"जनवरी", "फरवरी", "मार्च",  "अप्रैल",  "मई",   "जून",
                                                        "जुलाई",  "अगस्त",  "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};

// The month must be 1 to 12, as the index is not checked. April 2025 reads index 3 and gives
// "April 2025".
QString registerMonthText(const kit::LocalDateTime& month, bool hindi) {
  const auto at = size_t(month.month() - 1);
  return QString::fromUtf8(hindi ? kRegisterMonthsHi[at] : kRegisterMonthsEn[at]) + u' ' +
         QString::number(month.year());
}

// For display only: "Class_5" becomes "Class 5". The argument is a copy, so the raw name, which
// providers and the picker use as the key, is left as it was.
QString registerClassLabel(QString className) {
  return className.replace(u'_', u' ');
}

// Groups the marks into the three status chips: late counts as present, while half day and medical
// count as leave.
bool passesStatus(PhysicalAttendanceRegisterPage::_StatusFilter filter,
                  std::optional<AttendanceStatus> mark) {
  using F = PhysicalAttendanceRegisterPage::_StatusFilter;
  // Tested before the mark is looked at, so that students with no mark still pass when no status
  // is chosen.
  if (filter == F::all) return true;
  // An unmarked day matches none of the named filters, not even absent. From here on the mark can
  // be dereferenced.
  if (!mark) return false;
  switch (filter) {
    case F::present: return *mark == AttendanceStatus::present || *mark == AttendanceStatus::late;
    case F::absent: return *mark == AttendanceStatus::absent;
    case F::leave:
      return *mark == AttendanceStatus::leave || *mark == AttendanceStatus::halfDay ||
             *mark == AttendanceStatus::medical;
    // Already answered above; the case is listed so that the switch names every enumerator.
    case F::all: return true;
  }
  return false;
}

ChoiceChip* registerFilterChip(BiText label, const QString& name) {
  return new ChoiceChip(std::move(label), {.name = name});
}

}  // namespace

// The order matters: _render writes to nearly every widget made here, so they must all exist
// before the listeners are attached and the first render runs. The container is kept by reference
// and must outlive the page.
PhysicalAttendanceRegisterPage::PhysicalAttendanceRegisterPage(kit::ProviderContainer& container,
                                                               QWidget* parent)
    : QWidget(parent), m_container(container) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("registerBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m);
  column->setSpacing(AppSpace::s);

  // 1. The title block of the printed register.
  auto* header =
      new PlainSurface({.fill = AppColors::primary, .radius = AppRadius::m, .name = "registerHeader"});
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m);
  headerColumn->setSpacing(AppSpace::xs);
  // The title and the fields line start empty; _render fills them, which lets them follow the
  // school, month and language.
  m_title =
      new AppText({}, {.role = AppType::title, .color = AppColors::onDark, .name = "registerSchoolTitle"});
  m_fields = new AppText({}, {.role = AppType::body, .color = AppColors::onDark, .name = "registerFields"});
  // _render builds this line with bold labels as HTML, so the format is fixed instead of being
  // detected from the text.
  m_fields->setTextFormat(Qt::RichText);
  headerColumn->addWidget(m_title);
  headerColumn->addWidget(m_fields);
  column->addWidget(header);

  // 2. The controls.
  auto* controls = new QHBoxLayout;
  controls->setSpacing(AppSpace::s);
  // The value passed on is the raw class name, not the label the user sees.
  m_picker = new SelectBox({.label = BiText("Class", "कक्षा"),
                            .name = "registerClassPicker",
                            .onChanged = [this](const QString& value) { chooseClass(value); }});
  m_picker->setMinimumWidth(180);
  m_picker->setMaximumWidth(360);
  controls->addWidget(m_picker);
  controls->addWidget(new IconButton(AppIcons::chevronLeft, BiText("Previous month", "पिछला माह"),
                                     [this] { stepMonth(-1); }, {.name = "registerPreviousMonth"}),
                      0, Qt::AlignBottom);
  m_monthLabel =
      new AppText({}, {.role = AppType::bodyLarge.weighted(700), .wrap = false, .name = "registerMonth"});
  controls->addWidget(m_monthLabel, 0, Qt::AlignBottom);
  controls->addWidget(new IconButton(AppIcons::chevronRight, BiText("Next month", "अगला माह"),
                                     [this] { stepMonth(1); }, {.name = "registerNextMonth"}),
                      0, Qt::AlignBottom);
  // The icon's tooltip explains the shortcuts. It is set in _render because it changes with the
  // language.
  m_keys = new AppIconView(AppIcons::keyboard);
  m_keys->setObjectName(QStringLiteral("registerShortcutsHint"));
  controls->addWidget(m_keys, 0, Qt::AlignBottom);
  controls->addStretch();
  m_excel = new CommonSecondaryButton(BiText("Export Excel", "Excel में सेव करें"), [this] { exportExcel(); },
                                      {.icon = AppIcons::tableView});
  m_excel->setObjectName(QStringLiteral("registerExportExcel"));
  m_print = new CommonPrimaryButton(BiText("Print / PDF", "प्रिंट / PDF"), [this] { printOrShare(); },
                                    {.icon = AppIcons::print});
  m_print->setObjectName(QStringLiteral("registerPrint"));
  m_spinner = new CircularProgress(AppColors::color(AppColors::primary), 28, 3);
  m_spinner->hide();
  // These three take turns in one place: _setBusy shows either the two buttons or the spinner.
  for (QWidget* w : {static_cast<QWidget*>(m_excel), static_cast<QWidget*>(m_print), m_spinner}) {
    // The buttons keep their whole labels; the class picker gives way first.
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    controls->addWidget(w, 0, Qt::AlignBottom);
  }
  column->addLayout(controls);

  auto* filters = new FlowLayout(nullptr, AppSpace::s, AppSpace::s);
  m_searchField = new TextField(
      {.hint = BiText("Search name, roll no, father name...", "नाम, रोल नंबर, पिता का नाम खोजें..."),
       .leading = AppIcons::search,
       .role = AppType::body,
       .name = "registerSearch"});
  // Typing takes the same path as a call from code; setSearchText is written so that the two do
  // not chase each other.
  connect(m_searchField->edit(), &QLineEdit::textChanged, this,
          [this](const QString& text) { setSearchText(text); });
  filters->addWidget(m_searchField);
  // Chip order must match the order of _GenderFilter, because _renderFilters compares a chip's
  // position with the enum's number.
  const std::array<std::pair<BiText, _GenderFilter>, 3> genders{
      {{BiText("All", "सभी"), _GenderFilter::all},
       {BiText("Boys", "लड़के"), _GenderFilter::boys},
       {BiText("Girls", "लड़कियाँ"), _GenderFilter::girls}}};
  for (const auto& [label, filter] : genders) {
    ChoiceChip* chip = registerFilterChip(label, QStringLiteral("registerGender:%1").arg(int(filter)));
    // A plain copy for the lambda to hold, since the array behind the loop's binding is gone once
    // the constructor returns.
    const _GenderFilter chosen = filter;
    connect(chip, &QAbstractButton::clicked, this, [this, chosen] { setGenderFilter(chosen); });
    m_genderChips << chip;
    filters->addWidget(chip);
  }
  // There is no chip for "all", so the chip at position i stands for enum value i + 1.
  // _renderFilters relies on this order.
  const std::array<std::pair<BiText, _StatusFilter>, 3> statuses{
      {{BiText("Only Present", "केवल उपस्थित"), _StatusFilter::present},
       {BiText("Only Absent", "केवल अनुपस्थित"), _StatusFilter::absent},
       {BiText("Only Leave", "केवल छुट्टी"), _StatusFilter::leave}}};
  for (const auto& [label, filter] : statuses) {
    ChoiceChip* chip = registerFilterChip(label, QStringLiteral("registerStatus:%1").arg(int(filter)));
    const _StatusFilter chosen = filter;
    // A click on the chosen chip clears the filter. With absent chosen, "Only Absent" goes back to
    // all, while "Only Leave" switches straight to leave.
    connect(chip, &QAbstractButton::clicked, this,
            [this, chosen] { setStatusFilter(m_status == chosen ? _StatusFilter::all : chosen); });
    m_statusChips << chip;
    filters->addWidget(chip);
  }
  column->addLayout(filters);

  // 3. The legend (late is set on the daily screen only and has no entry).
  auto* legend = new FlowLayout(nullptr, AppSpace::m, AppSpace::xs);
  // One colour swatch with its text; the entries appear in the order of the array below.
  struct LegendEntry {
    QRgb color;
    BiText text;
  };
  const std::array<LegendEntry, 6> entries{{
      {AttendanceInk::present, BiText("P Present", "P उपस्थित")},
      {AttendanceInk::absent, BiText("A Absent", "A अनुपस्थित")},
      {AttendanceInk::leave, BiText("L Leave", "L छुट्टी")},
      {RegisterInk::halfDay, BiText("H Half Day", "H आधा दिन")},
      {AttendanceInk::medical, BiText("M Medical", "M मेडिकल")},
      {RegisterInk::sunday, BiText("Sunday", "रविवार")},
  }};
  for (const LegendEntry& entry : entries) {
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpace::xs);
    auto* swatch = new PlainSurface({.fill = entry.color, .radius = 3});
    swatch->setFixedSize(14, 14);
    row->addWidget(swatch);
    row->addWidget(new AppText(entry.text, {.role = AppType::caption, .wrap = false}));
    legend->addWidget(item);
  }
  column->addLayout(legend);
  column->addWidget(new AppDivider);

  // 4. The grid, or the empty class's message.
  m_body = new QStackedWidget;
  // The notifier is looked up at each tap, not captured, because choosing another class makes the
  // register anew and a kept reference could go stale.
  m_grid = new AttendanceRegisterGrid(
      [this](const Student& student, int day) { _notifier().startCycleCell(student, day); });
  m_body->addWidget(m_grid);
  m_empty = new AppText(BiText("No students in this class", "इस कक्षा में कोई विद्यार्थी नहीं"),
                        {.role = AppType::bodyLarge,
                         .color = AppColors::secondaryText,
                         .align = Qt::AlignCenter,
                         .name = "registerEmpty"});
  m_body->addWidget(m_empty);
  column->addWidget(m_body, 1);

  // The context limits both shortcuts to times when the focus is on this page or one of its
  // children, so they do not act from elsewhere in the window.
  auto* markPresent = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
  markPresent->setContext(Qt::WidgetWithChildrenShortcut);
  connect(markPresent, &QShortcut::activated, this, [this] { markToday(AttendanceStatus::present); });
  auto* markAbsent = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
  markAbsent->setContext(Qt::WidgetWithChildrenShortcut);
  connect(markAbsent, &QShortcut::activated, this, [this] { markToday(AttendanceStatus::absent); });

  AppPageScaffold::fill(this, container, BiText("Attendance Register", "उपस्थिति रजिस्टर"), body,
                        {.backgroundColor = AppColors::color(RegisterInk::paper)});

  // The roster is read again on every visit, as on the daily screen.
  try {
    const QString className = container.read(selectedAttendanceClassProvider).state();
    // A read already under way is recent enough; dropping it would only start it over.
    if (!container.read(classRosterProvider, className).state().isLoading())
      container.invalidate(classRosterProvider, className);
  } catch (...) {
    // _render shows what can be read.
  }
  container.listen(attendanceRegisterProvider, this, [this] { _render(); });
  container.listen(selectedSchoolProvider, this, [this] { _render(); });
  // The grid's headers are the model's: they follow the language with the rest.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _render(); });
  // The school's record may arrive late, so the first render does not wait for it; _loadSchool
  // renders again once it has the record.
  _loadSchool();
  _render();
}

// Fetched from the container on every call and not stored, as the register can be replaced during
// the page's life. Do not keep the reference across a class change or a co_await.
AttendanceRegisterNotifier& PhysicalAttendanceRegisterPage::_notifier() const {
  return m_container.read(attendanceRegisterProvider);
}

// Prefers the school chosen on this computer, then the record fetched by _loadSchool. Either
// counts only if its id equals the effective one, so a record left from another school is never
// shown. With none, the header falls back to its default title.
std::optional<School> PhysicalAttendanceRegisterPage::_school() const {
  const std::optional<QString> effective = m_container.read(effectiveSchoolIdProvider);
  if (!effective) return std::nullopt;
  // Two layers can be empty: the pointer is null when the provider has no value, and the optional
  // it points to may hold no school. Hence the order of the tests below.
  const std::optional<School>* chosen = m_container.read(selectedSchoolProvider).state().value();
  if (chosen && *chosen && (*chosen)->id == *effective) return **chosen;
  if (m_fetchedSchool && m_fetchedSchool->id == *effective) return m_fetchedSchool;
  return std::nullopt;
}

// A school role's own school need not be the one chosen on this computer: its record is read once.
void PhysicalAttendanceRegisterPage::_loadSchool() {
  // Nothing is fetched when there is no effective school or its record is already at hand.
  const std::optional<QString> effective = m_container.read(effectiveSchoolIdProvider);
  if (!effective || _school()) return;
  // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps its
  // parameters in its own frame, while captures would die with the lambda object at the end of
  // this method.
  const auto load = [](QPointer<PhysicalAttendanceRegisterPage> page, const SchoolFirestoreService* schools,
                       QString id) -> QCoro::Task<> {
    std::optional<School> school;
    try {
      school = co_await schools->getSchool(id);
    } catch (...) {
      co_return;  // the header keeps "Lumora"
    }
    // The page may have been closed during the wait, in which case the QPointer is null. A school
    // that was not found leaves the header as it is.
    if (!page || !school) co_return;
    page->m_fetchedSchool = school;
    page->_render();
  };
  // Reading the service provider can itself throw; the page then goes on without the record.
  try {
    kit::detached(load(QPointer<PhysicalAttendanceRegisterPage>(this),
                       &m_container.read(schoolFirestoreServiceProvider), *effective),
                  QStringLiteral("PhysicalAttendanceRegisterPage school"));
  } catch (...) {
  }
}

// Reads the clock on each call, so the answer can change while the page is open. With July 2025
// shown, 14 July 2025 gives 14 and 1 August gives none. Status filters, the shortcuts and the
// grid's today all depend on it.
std::optional<int> PhysicalAttendanceRegisterPage::_todayDay() const {
  const kit::LocalDateTime& month = _notifier().state().month;
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  if (now.year() != month.year() || now.month() != month.month()) return std::nullopt;
  return now.day();
}

// A student must pass all three filters: search, gender and status. Roster order is kept, since
// rows are only skipped.
QList<Student> PhysicalAttendanceRegisterPage::_visibleStudents() const {
  const AttendanceRegisterState& shown = _notifier().state();
  const QString query = m_search.trimmed().toLower();
  const std::optional<int> today = _todayDay();
  QList<Student> visible;
  for (const Student& student : shown.students) {
    if (!query.isEmpty()) {
      // The fields are joined by spaces and searched as one text, so a query may match any part or
      // run over a border: "1" finds roll numbers 1, 10 and 21, and "12 ram" finds roll number 12
      // with a father named Ram.
      const QString haystack =
          (student.name + u' ' + student.nameHindi + u' ' + student.rollNumber + u' ' + student.fatherName)
              .toLower();
      if (!haystack.contains(query)) continue;
    }
    const QString gender = student.gender.toLower();
    // Only the first letter counts, so "Male", "male" and "M" are alike. A student with an empty
    // gender appears only under "All".
    if (m_gender == _GenderFilter::boys && !gender.startsWith(u'm')) continue;
    if (m_gender == _GenderFilter::girls && !gender.startsWith(u'f')) continue;
    if (m_status != _StatusFilter::all) {
      // Status is judged on today's mark alone. In any month but the current one there is no
      // today, so a chosen status hides every row.
      if (!today || !passesStatus(m_status, shown.markOf(student.id, *today))) continue;
    }
    visible.append(student);
  }
  return visible;
}

void PhysicalAttendanceRegisterPage::setSearchText(const QString& text) {
  // When called from code, setText fires textChanged and re-enters this method. The inner call
  // finds the field already equal, stores the text and renders; the outer call then stops at the
  // next test, so there is one render.
  if (m_searchField->text() != text) m_searchField->setText(text);
  if (m_search == text) return;
  m_search = text;
  _render();
}

// Sets the filter as given; the switching off on a second click is done in the chip's handler, not
// here.
void PhysicalAttendanceRegisterPage::setStatusFilter(_StatusFilter filter) {
  m_status = filter;
  _render();
}

void PhysicalAttendanceRegisterPage::setGenderFilter(_GenderFilter filter) {
  m_gender = filter;
  _render();
}

// An empty name or the class already shown is ignored, so picking the same class again does not
// reset the month.
void PhysicalAttendanceRegisterPage::chooseClass(const QString& className) {
  if (className.isEmpty() || className == _notifier().state().className) return;
  // The new class's students are looked up under the school of the register as it stands, before
  // the shared class changes below.
  _notifier().setClass(className, studentsForClass(className, _notifier().state().schoolId));
  // The register follows the shared class: it is made anew for it, on the current month.
  m_container.read(selectedAttendanceClassProvider).setState(className);
}

// Addition on QDate carries the year and shortens the day where needed: January 2026 and -1 gives
// December 2025, and 31 March and -1 gives the last day of February. The new date is complete
// before setMonth is called, so the reference to the old month is not read afterwards.
void PhysicalAttendanceRegisterPage::stepMonth(int by) {
  const kit::LocalDateTime& month = _notifier().state().month;
  _notifier().setMonth(kit::LocalDateTime::fromQDate(month.toQDate().addMonths(by)));
}

// Passes on only the day and the status. The page's search and filters are not part of the
// request, so they do not limit which students are marked.
void PhysicalAttendanceRegisterPage::markToday(AttendanceStatus status) {
  const std::optional<int> today = _todayDay();
  if (!today) return;
  _notifier().startMarkColumnAll(*today, status);
}

// The flag is what keeps a print and an export from running together; hiding the buttons alone
// would not stop calls to the public methods.
void PhysicalAttendanceRegisterPage::_setBusy(bool busy) {
  m_busy = busy;
  m_excel->setVisible(!busy);
  m_print->setVisible(!busy);
  m_spinner->setVisible(busy);
}

namespace {

// Takes the whole roster, not _visibleStudents, so the filters on screen never shorten the printed
// or saved register.
AttendanceRegisterExportService::Register registerSheet(const AttendanceRegisterState& shown,
                                                        std::optional<School> school, QString teacher) {
  return {.className = shown.className,
          .marks = shown.marks,
          .month = shown.month.toQDate(),
          .school = std::move(school),
          .students = shown.students,
          .teacherName = std::move(teacher)};
}

}  // namespace

// Returns at once; the work goes on in a detached coroutine. Busy is set before it starts and
// cleared on success and failure alike, as long as the page still exists.
void PhysicalAttendanceRegisterPage::printOrShare() {
  if (m_busy) return;
  _setBusy(true);
  const auto run = [](QPointer<PhysicalAttendanceRegisterPage> page, engine::Printing* printing,
                      AttendanceRegisterExportService::Register sheet) -> QCoro::Task<> {
    // The error is carried out of the catch as text, so that both outcomes go through the same
    // page check and the same clearing of busy.
    std::optional<QString> failure;
    try {
      co_await AttendanceRegisterExportService::printOrShare(printing, std::move(sheet));
    } catch (...) {
      failure = kit::describeException(std::current_exception());
    }
    // Closing the page does not stop the job; it only leaves nobody to report to. No member may be
    // touched before this check.
    if (!page) co_return;
    if (failure) {
      AppSnackBar::show(
          page,
          ::tr(QStringLiteral("PDF failed: ") + *failure, QStringLiteral("PDF नहीं बन पाई: ") + *failure),
          {.background = AppColors::color(AppColors::danger)});
    }
    page->_setBusy(false);
  };
  // The arguments are gathered now, so the sheet holds the class and month shown at the click even
  // if the user moves on meanwhile.
  kit::detached(
      run(QPointer<PhysicalAttendanceRegisterPage>(this),
          m_container.read(appPluginsProvider).find<engine::Printing>(),
          registerSheet(_notifier().state(), _school(), m_container.read(currentUserProvider).name)),
      QStringLiteral("PhysicalAttendanceRegisterPage print"));
}

// Works like printOrShare and shares its busy flag, but reports success as well: the path is
// passed on with the failure, and stays empty if the export threw.
void PhysicalAttendanceRegisterPage::exportExcel() {
  if (m_busy) return;
  _setBusy(true);
  const auto run = [](QPointer<PhysicalAttendanceRegisterPage> page,
                      AttendanceRegisterExportService::Register sheet) -> QCoro::Task<> {
    QString path;
    std::optional<QString> failure;
    try {
      path = co_await AttendanceRegisterExportService::exportExcel(std::move(sheet));
    } catch (...) {
      failure = kit::describeException(std::current_exception());
    }
    if (!page) co_return;
    showExcelExportResult(page, failure, path);
    page->_setBusy(false);
  };
  kit::detached(
      run(QPointer<PhysicalAttendanceRegisterPage>(this),
          registerSheet(_notifier().state(), _school(), m_container.read(currentUserProvider).name)),
      QStringLiteral("PhysicalAttendanceRegisterPage excel"));
}

// A gender chip's position equals its enum value; a status chip's is one less. With absent (2) the
// status chip at 1 is lit; with all (0) none is, because i + 1 starts at 1.
void PhysicalAttendanceRegisterPage::_renderFilters() {
  for (int i = 0; i < m_genderChips.size(); ++i) m_genderChips[i]->setSelected(int(m_gender) == i);
  for (int i = 0; i < m_statusChips.size(); ++i) m_statusChips[i]->setSelected(int(m_status) == i + 1);
}

// Redraws everything from current state and can be called at any time after construction. It asks
// for no change to the register, so a listener may call it without starting a loop of updates.
void PhysicalAttendanceRegisterPage::_render() {
  AttendanceRegisterNotifier& notifier = _notifier();
  const AttendanceRegisterState& shown = notifier.state();
  const std::optional<School> school = _school();
  m_title->setText(school ? BiText(school->name) : BiText("Lumora", "लुमोरा"));
  // Joins the shown month's calendar year to the last two digits of the next: 2025 gives
  // "2025-26", 2008 gives "2008-09" thanks to the padding, and 2099 gives "2099-00".
  const QString academic = QString::number(shown.month.year()) + u'-' +
                           QString::number((shown.month.year() + 1) % 100).rightJustified(2, u'0');
  const BiText month(registerMonthText(shown.month, false), registerMonthText(shown.month, true));
  // The label shows rich text, so both parts are escaped; otherwise a name holding "<" or "&"
  // would be read as markup.
  const auto field = [](const QString& label, const QString& value) {
    return QStringLiteral("<b>") + label.toHtmlEscaped() + QStringLiteral("</b>: ") + value.toHtmlEscaped();
  };
  const QString udise = school ? school->udiseCode : QStringLiteral("—");
  const QString teacher = m_container.read(currentUserProvider).name;
  const QString className = registerClassLabel(shown.className);
  const QString gap = QStringLiteral(" &nbsp;&nbsp; ");
  m_fields->setText(
      BiText(QStringList{field(QStringLiteral("UDISE"), udise), field(QStringLiteral("Class"), className),
                         field(QStringLiteral("Teacher"), teacher),
                         field(QStringLiteral("Month"), registerMonthText(shown.month, false)),
                         field(QStringLiteral("Academic Year"), academic)}
                 .join(gap),
             QStringList{field(QStringLiteral("UDISE"), udise), field(QStringLiteral("कक्षा"), className),
                         field(QStringLiteral("शिक्षक"), teacher),
                         field(QStringLiteral("माह"), registerMonthText(shown.month, true)),
                         field(QStringLiteral("शैक्षणिक सत्र"), academic)}
                 .join(gap)));
  m_monthLabel->setText(month);
  // The hint is shown whole in either language and display mode.
  const QFontMetrics hintMetrics(AppFonts::font(m_searchField, AppType::body));
  // The extra room is seven line heights, not a fixed number of pixels, so it grows with the font.
  m_searchField->setFixedWidth(hintMetrics.horizontalAdvance(::tr("Search name, roll no, father name...",
                                                                  "नाम, रोल नंबर, पिता का नाम खोजें...")) +
                               hintMetrics.height() * 7);
  m_keys->setToolTip(::tr("Ctrl+P = mark today all Present, Ctrl+A = mark today all Absent",
                          "Ctrl+P = आज सब उपस्थित, Ctrl+A = आज सब अनुपस्थित"));

  QStringList classes = availableClasses(shown.schoolId);
  // The picker must contain the class it is told to show. With A and B available and C shown, the
  // list becomes C, A, B.
  if (!classes.contains(shown.className)) classes.prepend(shown.className);
  QList<SelectOption> choices;
  // The raw name is the option's value and the tidied one its text, so chooseClass receives a name
  // the providers know.
  for (const QString& name : classes) choices.append({name, BiText(registerClassLabel(name))});
  m_picker->setChoices(choices, shown.className);
  _renderFilters();

  // Tests the whole roster, not the filtered rows: filters that match nobody leave the grid up
  // with no rows. The grid keeps its former content while the message is shown.
  if (shown.students.isEmpty()) {
    m_body->setCurrentWidget(m_empty);
    return;
  }
  m_body->setCurrentWidget(m_grid);
  AttendanceRegisterGridContent content{.students = _visibleStudents(),
                                        .marks = shown.marks,
                                        .daysInMonth = shown.daysInMonth(),
                                        .year = shown.month.year(),
                                        .month = shown.month.month(),
                                        .today = _todayDay()};
  // Day d lands at index d - 1, as the grid expects, so the days must be added in order from 1. In
  // a demo register every entry is false and no day takes taps.
  for (int d = 1; d <= content.daysInMonth; ++d)
    content.markable.push_back(notifier.isMarkable(d) && !shown.isDemo);
  // The content is moved into the grid and must not be used after this.
  m_grid->setContent(std::move(content));
}
