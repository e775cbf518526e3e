/*
 * Runs the page where staff draft one school day as a list of slots and store it on chosen
 * weekdays, beside a syllabus tab, printing and Excel export. m_start, m_end, m_slots and m_days
 * are the shared draft: loading, templates, dialogs and slot sheets change parts of it and then
 * call _refresh, which redraws the day. Slots hold durations, and computeAutoSchedule turns them
 * into clock times for the tiles and for saving. Work that waits runs in static coroutines holding
 * the page as a QPointer, which they test again after waiting. Exports read the stored week, not
 * the draft.
 */
#include "features/timetable/presentation/pages/timetable_builder/auto_timetable_builder_page.h"

#include "core/auth/session/staff_session.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/signed_in_home.h"
#include "core/logging/app_logger.h"
#include "core/people/staff_firestore_service.h"
#include "core/platform/app_plugins.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/printing.h"
#include "features/academic_planning/domain/syllabus_notifier.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/timetable/data/generator_inputs.h"
#include "features/timetable/data/timetable_export_service.h"
#include "features/timetable/data/timetable_notifier.h"
#include "features/timetable/domain/day_layout.h"
#include "features/timetable/presentation/pages/timetable_builder/add_slot_sheet.h"
#include "features/timetable/presentation/pages/timetable_builder/builder_day_rules.h"
#include "features/timetable/presentation/pages/timetable_builder/magic_build_dialog.h"
#include "features/timetable/presentation/pages/timetable_builder/slot_list.h"
#include "features/timetable/presentation/pages/timetable_builder/slot_tile.h"
#include "features/timetable/presentation/pages/timetable_builder/syllabus_panel.h"
#include "features/timetable/presentation/pages/timetable_builder/teacher_print_dialog.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/excel_export_result.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/time_picker_dialog.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kBuilderClassCount = 12;
constexpr qreal kAddTint = 0.12;
constexpr qreal kAddHover = 0.2;
constexpr qreal kAddRing = 0.5;
// The position is the day number used in m_days and by the chips, with 0 for Monday, so the order
// must not change.
const char* const kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

QHBoxLayout* builderRow(int spacing = AppSpace::s) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}

QWidget* flowOf(const QList<ChoiceChip*>& chips) {
  auto* box = new QWidget;
  auto* flow = new FlowLayout(box, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  for (ChoiceChip* chip : chips) flow->addWidget(chip);
  return box;
}

// "Class_1" to "Class_12", each shown with a blank for the underscore.
QList<SelectOption> classChoices() {
  QList<SelectOption> classes;
  for (int n = 1; n <= kBuilderClassCount; ++n) {
    classes.append({QStringLiteral("Class_%1").arg(n), BiText(QStringLiteral("Class %1").arg(n))});
  }
  return classes;
}

BiText minutesFigure(int minutes) {
  const QString n = QString::number(minutes);
  return BiText(n + QStringLiteral(" min"), n + QStringLiteral(" मिनट"));
}

// A taught period's own colour on its add button, not the purple of a period left to the AI teacher.
QRgb addButtonInk(SlotType type) {
  return slotColor(SlotDraft{.type = type, .teacher = QStringLiteral("teacher")}).rgba();
}

}  // namespace

// Builds the widgets first and loads the class last, since _loadForClass ends in _refresh, which
// uses the class box, time buttons, slot list, chips and save button without checking them for
// null.
AutoTimetableBuilderPage::AutoTimetableBuilderPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("timetableBuilder"));
  m_tabs = new QTabBar;
  m_tabs->setObjectName(QStringLiteral("timetableTabs"));
  m_tabs->setExpanding(false);
  // Both tabs are added without text because _retranslateTabs sets it by index, now and after each
  // language change. They must exist before that call.
  m_tabs->addTab(QString());
  m_tabs->addTab(QString());
  _retranslateTabs();
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _retranslateTabs(); });

  m_stack = new QStackedWidget;
  auto* day = new PageColumn({.width = PageColumn::Width::extraWide,
                              .spacing = AppSpace::m,
                              .name = QStringLiteral("timetableDay")});
  day->add(_classSelectorRow());
  day->add(_templatesRow());
  day->add(_schoolTimeRow());
  // The holder stays for the page's life while _summaryBar replaces the card inside it, so the
  // summary keeps its place between the times and the slot list.
  m_summaryHolder = day->add(new QWidget);
  m_summaryHolder->setLayout(new QVBoxLayout);
  m_summaryHolder->layout()->setContentsMargins(0, 0, 0, 0);
  m_slotList = day->add(new SlotList);
  connect(m_slotList, &SlotList::reordered, this, [this](int from, int to) { _onReorder(from, to); });
  m_empty =
      day->add(new AppText(BiText("Add a period, break, lunch or assembly below —\nor pick a template above.",
                                  "नीचे period, break, lunch या assembly जोड़ें —\nया ऊपर कोई template चुनें।"),
                           {.role = AppType::body,
                            .color = AppColors::secondaryText,
                            .align = Qt::AlignCenter,
                            .name = QStringLiteral("timetableEmpty")}));
  day->add(_addButtonsRow());
  day->add(_applyDaysAndSaveBar());
  day->addStretch();
  m_stack->addWidget(day);

  m_syllabus = new SyllabusPanel(
      {.scan = [this] { _startScan(); },
       .generate = [this] { _generatePlan(); },
       .markComplete =
           [this](const QString& path) { m_container.read(syllabusProvider).markCompleted(path); }});
  m_stack->addWidget(m_syllabus);
  // The tab index is used directly as the stack index. The day is added to the stack first and the
  // syllabus second, matching the tab order; a new tab needs its page at the same position.
  connect(m_tabs, &QTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentIndex);

  QList<QWidget*> actions;
  auto* exports = new QWidget;
  exports->setObjectName(QStringLiteral("timetableExports"));
  auto* exportRow = new QHBoxLayout(exports);
  exportRow->setContentsMargins(0, 0, 0, 0);
  exportRow->setSpacing(0);
  m_exportSpinner = new CircularProgress(AppColors::color(AppColors::onDark), 20, 2);
  m_exportSpinner->setObjectName(QStringLiteral("timetableExportSpinner"));
  m_excelButton = AppBarActions::icon(
      AppIcons::tableView, [this] { _exportExcel(); },
      BiText("Export Excel (this class)", "Excel में सेव करें (यह क्लास)"));
  m_excelButton->setObjectName(QStringLiteral("timetableExcel"));
  m_printButton = AppBarActions::icon(
      AppIcons::print, [this] { _printOrShare(); },
      BiText("Print / PDF (this class)", "प्रिंट / PDF (यह क्लास)"));
  m_printButton->setObjectName(QStringLiteral("timetablePrint"));
  m_teacherPrintButton = AppBarActions::icon(
      AppIcons::personSearch, [this] { _exportTeacherWise(); },
      BiText("Teacher-wise print", "शिक्षक-वार प्रिंट"));
  m_teacherPrintButton->setObjectName(QStringLiteral("timetableTeacherPrint"));
  exportRow->addWidget(m_exportSpinner);
  exportRow->addWidget(m_excelButton);
  exportRow->addWidget(m_printButton);
  exportRow->addWidget(m_teacherPrintButton);
  actions << exports;
  // The generator button is created when its screen is on offer; otherwise m_generatorButton is
  // not assigned here.
  if (ScreenEntries::shows("/ai_auto_generator"_screen)) {
    m_generatorButton = AppBarActions::icon(
        AppIcons::smartToy,
        [this] {
          if (auto* router = kit::AppRouter::of(this)) router->push("/ai_auto_generator"_screen);
        },
        BiText("AI Auto Generator — fill an entire school's timetable at once",
               "AI ऑटो जनरेटर — पूरे स्कूल की टाइमटेबल एक साथ बनाएँ"));
    m_generatorButton->setObjectName(QStringLiteral("timetableGenerator"));
    actions << m_generatorButton;
  }
  auto* scan = new QWidget;
  auto* scanRow = new QHBoxLayout(scan);
  scanRow->setContentsMargins(0, 0, 0, 0);
  m_scanButton = AppBarActions::icon(
      AppIcons::folderOpen, [this] { _startScan(); }, BiText("Scan content", "कंटेंट स्कैन करें"));
  m_scanButton->setObjectName(QStringLiteral("timetableScan"));
  m_scanSpinner = new CircularProgress(AppColors::color(AppColors::onDark), 20, 2);
  m_scanSpinner->setObjectName(QStringLiteral("timetableScanSpinner"));
  scanRow->addWidget(m_scanButton);
  scanRow->addWidget(m_scanSpinner);
  actions << scan;

  AppPageScaffold::fill(this, m_container, BiText("Timetable & Syllabus", "समय-सारणी व पाठ्यक्रम"), m_stack,
                        {.actions = actions, .bottom = m_tabs});

  // A finished scan changes what the syllabus tab shows as well as the scan button, which is why
  // the scan listener below refreshes both. The direct calls after _loadForClass draw the starting
  // state.
  m_container.listen(syllabusProvider, this, [this] { _refreshSyllabus(); });
  m_container.listen(contentScanProvider, this, [this] {
    _refreshScan();
    _refreshSyllabus();
  });
  _loadForClass();
  // Puts the export area into its resting state: spinner hidden, the three buttons shown.
  _setBusy(false);
  _refreshScan();
  _refreshSyllabus();
  // After the first frame: a syllabus tab with chapters to plan, unless a scan has found them or runs.
  const QPointer<AutoTimetableBuilderPage> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    const ScanState& scan = self->m_container.read(contentScanProvider).state();
    if (scan.chapters.isEmpty() && scan.status != ScanStatus::scanning) self->_startScan();
  });
}

// Sets plain strings through tr, which do not follow the language by themselves, so the
// constructor connects this to the language change.
void AutoTimetableBuilderPage::_retranslateTabs() {
  m_tabs->setTabText(0, ::tr("Timetable", "समय-सारणी"));
  m_tabs->setTabText(1, ::tr("Syllabus", "पाठ्यक्रम"));
}

// Counts slots of every kind, breaks and assembly included: slots of 40, 15 and 30 minutes give
// 85.
int AutoTimetableBuilderPage::usedMinutes() const {
  int used = 0;
  for (const SlotDraft& slot : m_slots) used += slot.durationMinutes;
  return used;
}

// Reads the session anew on each call. _refresh uses it to enable the controls, and handlers such
// as _addSlot and _removeSlot ask again, so a control drawn for staff does not edit once the
// session is no longer a staff one.
bool AutoTimetableBuilderPage::canEdit() const {
  return isStaffSession(sessionState(m_container));
}

// The index follows the order in _summaryBar: 0 total, 1 used, 2 remaining. Anything outside gives
// an empty string.
QString AutoTimetableBuilderPage::summaryValue(int index) const {
  return index >= 0 && index < m_figures.size() ? m_figures[index]->text() : QString();
}

QString AutoTimetableBuilderPage::summaryLine() const {
  return m_summaryLine ? m_summaryLine->text() : QString();
}

// ---- loading and the class

void AutoTimetableBuilderPage::_loadForClass() {
  const WeeklyTimetable& week = m_container.read(timetableBuilderProvider).state();
  // Monday, day 0, stands for the whole week when a stored timetable is turned back into a draft.
  // Days stored with a different layout are not shown here, and saving writes the Monday-based
  // draft to whichever days are ticked.
  const QList<Period>* monday = week.schedule.find(0);
  const std::optional<DerivedDay> derived = monday ? deriveDraftFromPeriods(*monday) : std::nullopt;
  // Cleared in both cases, so a class without a usable Monday does not keep the slots of the class
  // shown before. It starts empty with a day from 7:00 to 13:00.
  m_slots.clear();
  if (!derived) {
    m_start = {7, 0};
    m_end = {13, 0};
  } else {
    // The end is not stored with a week: it is where Monday's last stored period ends.
    m_start = derived->start;
    m_end = {monday->last().endHour, monday->last().endMinute};
    m_slots = derived->drafts;
  }
  _refresh();
}

// Choosing the class already shown returns early and keeps the unsaved draft. Another class
// replaces start, end and slots with its own, while the ticked days in m_days stay. The provider
// must be set before loading, so that the load sees the new choice.
void AutoTimetableBuilderPage::_onClassChosen(const QString& className) {
  auto& chosen = m_container.read(selectedTimetableClassProvider);
  if (className == chosen.state()) return;
  chosen.setState(className);
  _loadForClass();
}

QWidget* AutoTimetableBuilderPage::_classSelectorRow() {
  m_classBox = new SelectBox({.label = BiText("Class", "कक्षा"),
                              .name = QStringLiteral("timetableClass"),
                              .onChanged = [this](const QString& value) { _onClassChosen(value); }});
  m_classBox->setChoices(classChoices(), m_container.read(selectedTimetableClassProvider).state());
  auto* box = new QWidget;
  auto* row = builderRow();
  box->setLayout(row);
  row->addWidget(m_classBox, 1);
  // With stretches of 1 and 2 the box takes about a third of the row.
  row->addStretch(2);
  return box;
}

// ---- templates and the magic build

QWidget* AutoTimetableBuilderPage::_templatesRow() {
  auto* magic = new ChoiceChip(BiText("Magic build", "जादू से बनाएँ"),
                               {.icon = AppIcons::flashOn, .name = QStringLiteral("timetableMagicBuild")});
  connect(magic, &QAbstractButton::clicked, this, [this] { _openSmartBuild(); });
  // Kept with the template chips so that _refresh disables it together with them for those who may
  // not edit.
  m_templateChips << magic;
  for (const TimetableTemplate& day : kTimetableTemplates) {
    auto* chip = new ChoiceChip(BiText(day.name),
                                {.icon = AppIcons::sparkle, .name = QStringLiteral("timetableTemplate")});
    connect(chip, &QAbstractButton::clicked, this, [this, day] { _applyTemplate(day); });
    m_templateChips << chip;
  }
  return flowOf(m_templateChips);
}

// Replaces the times and all slots of the draft at once. Nothing is stored until the save button
// is used, and the ticked days are left alone.
void AutoTimetableBuilderPage::_applyTemplate(const TimetableTemplate& day) {
  if (!canEdit()) return;
  m_start = day.start;
  m_end = day.end;
  m_slots = day.makeSlots();
  _refresh();
}

void AutoTimetableBuilderPage::_openSmartBuild() {
  if (!canEdit()) return;
  kit::detached(_smartBuildTask(QPointer<AutoTimetableBuilderPage>(this)),
                QStringLiteral("AutoTimetableBuilderPage"));
}

// Static and given a QPointer because the page can be destroyed while the dialog is open. The part
// before co_await runs at once with the page alive; after it the pointer must be tested before
// use.
QCoro::Task<> AutoTimetableBuilderPage::_smartBuildTask(QPointer<AutoTimetableBuilderPage> page) {
  const MagicBuildValues seed = MagicBuildValues::seeded(page->m_start, page->m_end);
  const std::optional<MagicBuildValues> built = co_await askMagicBuild(page, seed);
  // A cancelled dialog gives no values, and the draft stays as it was.
  if (!page || !built) co_return;
  page->m_start = built->start;
  page->m_end = built->end;
  // An empty lunch time tells buildSmartDay to plan no lunch, so the lunch choice is passed as an
  // optional rather than as a separate flag.
  page->m_slots = buildSmartDay(built->start, built->end, built->periodLength, built->lunchLength,
                                built->lunch ? std::optional<TimeOfDay>(built->lunchAt) : std::nullopt);
  page->_refresh();
}

// ---- school times

QWidget* AutoTimetableBuilderPage::_schoolTimeRow() {
  m_startButton = new AppButton({}, [this] { _pickTime(true); },
                                {.icon = AppIcons::schedule, .variant = AppButtonVariant::outlined});
  m_startButton->setObjectName(QStringLiteral("timetableStart"));
  m_endButton = new AppButton({}, [this] { _pickTime(false); },
                              {.icon = AppIcons::schedule, .variant = AppButtonVariant::outlined});
  m_endButton->setObjectName(QStringLiteral("timetableEnd"));
  auto* box = new QWidget;
  auto* row = builderRow(AppSpace::m);
  box->setLayout(row);
  row->addWidget(m_startButton);
  row->addWidget(m_endButton);
  row->addStretch();
  return box;
}

void AutoTimetableBuilderPage::_pickTime(bool start) {
  if (!canEdit()) return;
  kit::detached(_pickTimeTask(QPointer<AutoTimetableBuilderPage>(this), start),
                QStringLiteral("AutoTimetableBuilderPage"));
}

// Serves both buttons: start says which end of the day is read before the dialog and written after
// it. Slots carry no clock times, so moving the start from 7:00 to 7:30 needs no change to them;
// _refresh times them anew from m_start.
QCoro::Task<> AutoTimetableBuilderPage::_pickTimeTask(QPointer<AutoTimetableBuilderPage> page, bool start) {
  const TimeOfDay current = start ? page->m_start : page->m_end;
  const std::optional<QTime> picked = co_await pickTime(page, QTime(current.hour, current.minute));
  if (!page || !picked) co_return;
  // The picked time is brought to a five-minute step before it is stored, so the time on the
  // button may differ slightly from the one picked.
  const TimeOfDay snapped = snapToFiveMinutes({picked->hour(), picked->minute()});
  (start ? page->m_start : page->m_end) = snapped;
  page->_refresh();
}

// ---- slots

namespace {

// Offers the school's teachers in an open slot sheet: the staff list's teachers (its cache when the
// cloud cannot be read), then anyone the generator's roster holds besides them.
QCoro::Task<> offerSchoolTeachers(QPointer<AddSlotSheet> sheet, StaffFirestoreService* staff,
                                  QString schoolId, QStringList roster) {
  // Names from the staff list come first and the roster after them, so when both hold a name the
  // staff entry is the one kept: setTeachers drops the repeats. A failed fetch is logged and the
  // roster alone is still offered.
  QStringList names;
  try {
    const QList<StaffProfile> teachers = co_await staff->fetchTeachers(schoolId);
    for (const StaffProfile& t : teachers) names << t.name;
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("teachers not read: ") + QString::fromUtf8(e.what()),
                       QStringLiteral("AutoTimetableBuilderPage"));
  }
  names << roster;
  // The sheet may have been closed during the fetch, in which case the names are dropped.
  if (sheet) sheet->setTeachers(names);
}

}  // namespace

// The sheet is already open when this runs, and the names appear in it once the fetch ends. The
// roster is read here, before the wait, and handed over by value, so the coroutine needs neither
// the page nor its container.
void AutoTimetableBuilderPage::_offerTeachers(AddSlotSheet* sheet) {
  if (!sheet->hasTeacherConcept()) return;
  QStringList roster;
  for (const TeacherSubjects& t : m_container.read(teacherRosterProvider).state()) roster << t.name;
  // Without an effective school id the teachers of "school_001" are asked for; _teacherTask uses
  // the same fallback.
  const QString schoolId = m_container.read(effectiveSchoolIdProvider).value_or(QStringLiteral("school_001"));
  kit::detached(offerSchoolTeachers(QPointer<AddSlotSheet>(sheet),
                                    &m_container.read(staffFirestoreServiceProvider), schoolId, roster),
                QStringLiteral("slot teachers"));
}

// The sheet returns at once and the slot arrives later through submitted, always at the end of the
// day. Dismissing the sheet changes nothing. With this as the connection's context, the lambda is
// not called after the page is gone.
void AutoTimetableBuilderPage::_addSlot(SlotType type) {
  if (!canEdit()) return;
  AddSlotSheet* sheet = showAddSlotSheet(this, type);
  if (!sheet) return;
  _offerTeachers(sheet);
  connect(sheet, &AddSlotSheet::submitted, this, [this](const SlotDraft& slot) {
    m_slots.append(slot);
    _refresh();
  });
}

void AutoTimetableBuilderPage::_editSlot(int index) {
  if (!canEdit() || index < 0 || index >= m_slots.size()) return;
  // A copy, not a reference: it both fills the sheet and later serves to check that the slot at
  // this index is still the one being edited.
  const SlotDraft current = m_slots[index];
  AddSlotSheet* sheet = showAddSlotSheet(this, current.type, current);
  if (!sheet) return;
  _offerTeachers(sheet);
  connect(sheet, &AddSlotSheet::submitted, this, [this, index, current](const SlotDraft& slot) {
    // The sheet is modal, yet the slot is looked for again rather than trusted to stand where it stood.
    if (index >= m_slots.size() || !(m_slots[index] == current)) return;
    m_slots[index] = slot;
    _refresh();
  });
}

void AutoTimetableBuilderPage::_editDuration(int index) {
  if (!canEdit() || index < 0 || index >= m_slots.size()) return;
  kit::detached(_durationTask(QPointer<AutoTimetableBuilderPage>(this), index),
                QStringLiteral("AutoTimetableBuilderPage"));
}

QCoro::Task<> AutoTimetableBuilderPage::_durationTask(QPointer<AutoTimetableBuilderPage> page, int index) {
  const SlotDraft current = page->m_slots[index];
  // Shared between the chips and this coroutine, so the value stays valid whichever of them ends
  // first. It stays empty until a length is tapped.
  auto chosen = std::make_shared<std::optional<int>>();
  auto* content = new QWidget;
  QList<ChoiceChip*> chips;
  for (int minutes : standardSlotLengths()) {
    auto* chip =
        new ChoiceChip(minutesFigure(minutes),
                       {.minimumWidth = 72, .name = QStringLiteral("durationOption_%1").arg(minutes)});
    chip->setSelected(minutes == current.durationMinutes);
    QObject::connect(chip, &QAbstractButton::clicked, chip, [chip, chosen, minutes] {
      *chosen = minutes;
      // Closes the dialog the same way as a cancel, so the answer is read from chosen and not from
      // the dialog's result. Tapping 40, for example, stores 40, closes the dialog and resumes the
      // coroutine below.
      if (auto* dialog = qobject_cast<QDialog*>(chip->window())) dialog->reject();
    });
    chips << chip;
  }
  auto* flow = new FlowLayout(content, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  for (ChoiceChip* chip : chips) flow->addWidget(chip);
  AppDialogOptions dialog{
      .title = BiText("Change duration", "अवधि बदलें"),
      .content = content,
      .buttons = {{BiText("Cancel", "रद्द"), DialogTone::text, QStringLiteral("durationCancel")}},
      .name = QStringLiteral("duration"),
      .minWidth = 420};
  co_await AppDialog::ask(page, std::move(dialog));
  // No stored value means the dialog was cancelled or closed without a tap.
  if (!page || !chosen->has_value()) co_return;
  // The slot is changed only if the same one still stands at this index; after a removal or a
  // reorder in the meantime the choice is dropped.
  if (index >= page->m_slots.size() || !(page->m_slots[index] == current)) co_return;
  page->m_slots[index].durationMinutes = **chosen;
  page->_refresh();
}

void AutoTimetableBuilderPage::_removeSlot(int index) {
  if (!canEdit() || index < 0 || index >= m_slots.size()) return;
  m_slots.removeAt(index);
  _refresh();
}

// newIndex is the insertion point counted before the slot is taken out, so it may equal the size,
// meaning the end.
void AutoTimetableBuilderPage::_onReorder(int oldIndex, int newIndex) {
  if (!canEdit() || oldIndex < 0 || oldIndex >= m_slots.size() || newIndex < 0 || newIndex > m_slots.size())
    return;
  // Taking the slot out shifts those behind it one place forward. Moving A in [A, B, C] from 0 to
  // 3 inserts at 2 of [B, C] and gives [B, C, A]; moving C from 2 to 0 needs no correction and
  // gives [C, A, B].
  if (oldIndex < newIndex) --newIndex;
  const SlotDraft moved = m_slots.takeAt(oldIndex);
  m_slots.insert(newIndex, moved);
  _refresh();
}

QWidget* AutoTimetableBuilderPage::_addButtonsRow() {
  const std::pair<SlotType, BiText> kinds[] = {{SlotType::normal, BiText("+ Period", "+ कालांश")},
                                               {SlotType::breakShort, BiText("+ Break", "+ ब्रेक")},
                                               {SlotType::lunch, BiText("+ Lunch", "+ लंच")},
                                               {SlotType::assembly, BiText("+ Assembly", "+ प्रार्थना सभा")},
                                               {SlotType::game, BiText("+ Games", "+ खेल")},
                                               {SlotType::exam, BiText("+ Exam", "+ परीक्षा")}};
  for (const auto& [type, label] : kinds) {
    // Idle and selected look alike because these chips act as plain buttons and have no chosen
    // state to show.
    const ChoiceChipColors look =
        ChoiceChipColors::tinted(addButtonInk(type), kAddTint, kAddHover, kAddRing, 700);
    auto* chip = new ChoiceChip(
        label, {.idle = look, .selected = look, .height = 40, .name = QStringLiteral("timetableAdd")});
    connect(chip, &QAbstractButton::clicked, this, [this, type] { _addSlot(type); });
    m_addButtons << chip;
  }
  return flowOf(m_addButtons);
}

// ---- days and saving

QWidget* AutoTimetableBuilderPage::_applyDaysAndSaveBar() {
  auto* card = new AppCard({.name = QStringLiteral("timetableApplyDays")});
  card->add(new SectionHeading(BiText("Apply to days", "किन दिनों पर लागू करें")));
  // Six days, Monday to Saturday; the loop index is the day number that goes into m_days and on to
  // applyToDays.
  for (int day = 0; day < 6; ++day) {
    auto* chip = new ChoiceChip(
        BiText(kDayNames[day]),
        {.minimumWidth = 64, .selectedMark = AppIcons::check, .name = QStringLiteral("timetableDay")});
    connect(chip, &QAbstractButton::clicked, this, [this, day] {
      if (!canEdit()) return;
      // A tap adds or removes the day. m_days therefore holds added days in tapping order, not in
      // weekday order.
      if (m_days.contains(day)) {
        m_days.removeAll(day);
      } else {
        m_days.append(day);
      }
      _refresh();
    });
    m_dayChips << chip;
  }
  card->add(flowOf(m_dayChips));
  // Created without an action. _refresh supplies one while the draft can be saved and takes it
  // away otherwise.
  m_saveButton = new CommonPrimaryButton(BiText("Save Timetable", "समय-सारणी सेव करें"), nullptr,
                                         {.fullWidth = true, .icon = AppIcons::save});
  m_saveButton->setObjectName(QStringLiteral("timetableSave"));
  card->add(m_saveButton);
  return card;
}

// Refuses an empty day, a day longer than the school time and a second save while one runs.
// m_saving is set before _refresh, so the button loses its action at once. The days are copied and
// the periods computed here, which means edits made during the save do not alter what is being
// written.
void AutoTimetableBuilderPage::save() {
  if (m_slots.isEmpty() || remainingMinutes() < 0 || m_saving) return;
  m_saving = true;
  _refresh();
  kit::detached(
      _saveTask(QPointer<AutoTimetableBuilderPage>(this), &m_container.read(timetableBuilderProvider), m_days,
                computeAutoSchedule(m_start, m_slots)),
      QStringLiteral("AutoTimetableBuilderPage"));
}

// Takes the notifier and the data as arguments so that the write does not depend on the page: if
// the page closes meanwhile, the save goes on and only the message is skipped.
QCoro::Task<> AutoTimetableBuilderPage::_saveTask(QPointer<AutoTimetableBuilderPage> page,
                                                  TimetableNotifier* notifier, QList<int> days,
                                                  QList<Period> periods) {
  std::optional<QString> failure;
  try {
    co_await notifier->applyToDays(std::move(days), std::move(periods));
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  // Cleared before the result is handled, so that after a failure _refresh gives the save button
  // its action back and the unchanged draft can be saved again.
  page->m_saving = false;
  if (failure) {
    page->_refresh();
    AppSnackBar::show(page,
                      ::tr(QStringLiteral("Timetable not saved: ") + *failure,
                           QStringLiteral("समय-सारणी सेव नहीं हुई: ") + *failure),
                      {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  // No _refresh is needed on success because _saved leaves the page.
  page->_saved();
}

void AutoTimetableBuilderPage::_saved() {
  AppSnackBar::show(this, ::tr("Timetable saved ✓", "समय-सारणी सेव हुई ✓"),
                    {.background = AppColors::color(AppColors::success)});
  // Goes back to the page before when there is one. Opened as the first page, there is nothing to
  // pop, and the user is sent to the signed-in home instead.
  auto* router = kit::AppRouter::of(this);
  if (router && router->canPop()) {
    router->pop();
  } else {
    goToSignedInHome(this, m_container);
  }
}

// ---- printing and export

void AutoTimetableBuilderPage::_setBusy(bool busy) {
  // The flag and the visible state change together: the print and export handlers test m_busy, and
  // the spinner takes the place of the three buttons.
  m_busy = busy;
  m_exportSpinner->setVisible(busy);
  for (AppBarIconButton* button : {m_excelButton, m_printButton, m_teacherPrintButton})
    button->setVisible(!busy);
}

std::optional<School> AutoTimetableBuilderPage::_school() const {
  // Two kinds of absence fold into one here: value() is null while the provider holds no value,
  // and the value itself may be an empty optional when no school is chosen.
  const std::optional<School>* chosen = m_container.read(selectedSchoolProvider).state().value();
  return chosen ? *chosen : std::nullopt;
}

// Gives the stored week of the notifier, so unsaved slots on the page do not appear in a print or
// an Excel file. It is returned by value, and the tasks keep their own copy while they wait.
WeekSchedule AutoTimetableBuilderPage::_storedSchedule() const {
  return m_container.read(timetableBuilderProvider).state().schedule;
}

engine::Printing* AutoTimetableBuilderPage::_printing() const {
  return m_container.read(appPluginsProvider).find<engine::Printing>();
}

void AutoTimetableBuilderPage::_printOrShare() {
  if (m_busy) return;
  // Set before the task starts, so a second tap is already refused while the first runs. The task
  // clears it at its end.
  _setBusy(true);
  kit::detached(
      _printTask(QPointer<AutoTimetableBuilderPage>(this), _printing(),
                 m_container.read(selectedTimetableClassProvider).state(), _storedSchedule(), _school()),
      QStringLiteral("AutoTimetableBuilderPage"));
}

QCoro::Task<> AutoTimetableBuilderPage::_printTask(QPointer<AutoTimetableBuilderPage> page,
                                                   engine::Printing* printing, QString className,
                                                   WeekSchedule schedule, std::optional<School> school) {
  std::optional<QString> failure;
  try {
    // Both fields are copied out first because the school itself is moved into the call below.
    const QString mobile = school ? school->principalMobile : QString();
    const QString principal = school ? school->principalName : QString();
    co_await TimetableExportService::printOrShareWeeklyGrid(printing, std::move(className), mobile, principal,
                                                            std::move(schedule), std::move(school));
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  if (failure) {
    AppSnackBar::show(
        page, ::tr(QStringLiteral("PDF failed: ") + *failure, QStringLiteral("PDF नहीं बन पाई: ") + *failure),
        {.background = AppColors::color(AppColors::danger)});
  }
  // Reached after success and failure alike; otherwise the spinner would stay and the export
  // buttons remain hidden.
  page->_setBusy(false);
}

void AutoTimetableBuilderPage::_exportExcel() {
  if (m_busy) return;
  _setBusy(true);
  kit::detached(
      _excelTask(QPointer<AutoTimetableBuilderPage>(this),
                 m_container.read(selectedTimetableClassProvider).state(), _storedSchedule(), _school()),
      QStringLiteral("AutoTimetableBuilderPage"));
}

// On failure path stays empty and failure holds the reason. Both go to showExcelExportResult,
// which tells the user in either case.
QCoro::Task<> AutoTimetableBuilderPage::_excelTask(QPointer<AutoTimetableBuilderPage> page, QString className,
                                                   WeekSchedule schedule, std::optional<School> school) {
  std::optional<QString> failure;
  QString path;
  try {
    path = co_await TimetableExportService::exportWeeklyGridExcel(std::move(className), std::move(schedule),
                                                                  std::move(school));
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  showExcelExportResult(page, failure, path);
  page->_setBusy(false);
}

// Unlike the other two exports this does not set busy yet, since the name is asked first and a
// cancelled dialog must leave the buttons as they are. _teacherTask sets it once a name is given.
void AutoTimetableBuilderPage::_exportTeacherWise() {
  if (m_busy) return;
  kit::detached(_teacherTask(QPointer<AutoTimetableBuilderPage>(this)),
                QStringLiteral("AutoTimetableBuilderPage"));
}

QCoro::Task<> AutoTimetableBuilderPage::_teacherTask(QPointer<AutoTimetableBuilderPage> page) {
  const std::optional<QString> typed = co_await askTeacherName(page);
  // The dialog is modal, yet another action may have begun before it opened.
  if (!page || !typed || typed->isEmpty() || page->m_busy) co_return;
  const QString name = *typed;
  // From here to the end each path must reach the final _setBusy(false), which is why reading the
  // timetables sits inside the try as well.
  page->_setBusy(true);
  std::optional<QString> failure;
  try {
    const QString schoolId =
        page->m_container.read(effectiveSchoolIdProvider).value_or(QStringLiteral("school_001"));
    // Searches the timetables of all the school's classes, not just the class chosen on the page.
    const TeacherWeek week =
        TimetableExportService::teacherWeek(name, TimetableExportService::loadAllClassTimetables(schoolId));
    // No match is an ordinary answer, not a failure: it shows a neutral message and nothing is
    // printed.
    if (week.empty()) {
      AppSnackBar::show(
          page, ::tr(QStringLiteral("No periods found for \"") + name + QStringLiteral("\" in any class."),
                     u'"' + name + QStringLiteral("\" के लिए किसी भी क्लास में कोई period नहीं मिला।")));
    } else {
      co_await TimetableExportService::printOrShareTeacherWeek(page->_printing(), page->_school(), name,
                                                               week);
    }
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  if (failure) {
    AppSnackBar::show(page,
                      ::tr(QStringLiteral("Failed: ") + *failure, QStringLiteral("नहीं हो पाया: ") + *failure),
                      {.background = AppColors::color(AppColors::danger)});
  }
  page->_setBusy(false);
}

// ---- the syllabus tab

void AutoTimetableBuilderPage::_startScan() {
  ContentScanNotifier& scan = m_container.read(contentScanProvider);
  // Both the scan button and the automatic start after opening come through here, so a scan
  // already running is not started twice. Progress and results come back through the
  // contentScanProvider listener, not from this call.
  if (scan.state().status == ScanStatus::scanning) return;
  scan.startScan();
}

void AutoTimetableBuilderPage::_generatePlan() {
  if (!canEdit()) return;
  // The returned text is the reason for a refusal; an empty optional means the plan was made. The
  // new plan reaches the panel through the syllabusProvider listener.
  if (const std::optional<QString> refused = m_container.read(syllabusProvider).generateSchedule()) {
    AppSnackBar::show(this, *refused, {.background = AppColors::color(AppColors::danger)});
    return;
  }
  AppSnackBar::show(this, QStringLiteral("Syllabus schedule generated offline."),
                    {.background = AppColors::color(AppColors::primary)});
}

void AutoTimetableBuilderPage::_refreshScan() {
  const bool scanning = m_container.read(contentScanProvider).state().status == ScanStatus::scanning;
  m_scanButton->setVisible(!scanning);
  // Disabled as well as hidden, so the button cannot be triggered while the spinner stands in its
  // place.
  m_scanButton->setEnabled(!scanning);
  m_scanSpinner->setVisible(scanning);
}

// Joins scan results, syllabus state and the right to edit into one set of data for the panel.
// Both providers feed it, which is why both listeners call it.
void AutoTimetableBuilderPage::_refreshSyllabus() {
  const ScanState& scan = m_container.read(contentScanProvider).state();
  m_syllabus->setData({.scannedChapters = static_cast<int>(scan.chapters.size()),
                       .scannedPath = scan.scannedPath,
                       .errorMessage = scan.errorMessage,
                       .scanning = scan.status == ScanStatus::scanning,
                       .state = m_container.read(syllabusProvider).state(),
                       .editable = canEdit()});
}

// ---- drawing the day

void AutoTimetableBuilderPage::_summaryBar() {
  LayoutTools::clearLater(m_summaryHolder);
  // These point to labels of the card being replaced, so they are dropped before the new ones are
  // added; summaryValue reads this list.
  m_figures.clear();
  const bool over = overflowing();
  m_summary = new AppCard({.elevation = AppCard::Elevation::flat,
                           .fill = over ? AppColors::dangerFill : AppColors::successFill,
                           .borderColor = over ? AppColors::danger : AppColors::success,
                           .padding = QMargins(AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m),
                           .name = QStringLiteral("timetableSummary")});
  auto* figures = builderRow(AppSpace::m);
  // The order here fixes the meaning of the index in summaryValue and of i == 2 below.
  const std::pair<BiText, int> values[] = {{BiText("Total", "कुल"), totalSchoolMinutes()},
                                           {BiText("Used", "इस्तेमाल"), usedMinutes()},
                                           {BiText("Remaining", "बचा"), remainingMinutes()}};
  for (int i = 0; i < 3; ++i) {
    auto* figure = new QVBoxLayout;
    figure->setSpacing(0);
    figure->addWidget(
        new AppText(values[i].first,
                    {.role = AppType::caption, .color = AppColors::secondaryText, .align = Qt::AlignCenter}));
    // Only the remaining figure turns red: at -30 it is drawn in the danger colour, at 0 it keeps
    // the normal one.
    const bool red = i == 2 && values[i].second < 0;
    auto* value =
        new AppText(minutesFigure(values[i].second), {.role = AppType::title,
                                                      .color = red ? AppColors::danger : AppColors::onSurface,
                                                      .align = Qt::AlignCenter,
                                                      .name = QStringLiteral("timetableFigure")});
    figure->addWidget(value);
    m_figures << value;
    figures->addLayout(figure, 1);
  }
  m_summary->column()->addLayout(figures);
  // Reset because the old line went with the old card. It stays null when the day fits and there
  // is no suggestion, and summaryLine then returns an empty string. The warning takes precedence
  // over a suggestion.
  m_summaryLine = nullptr;
  if (over) {
    m_summaryLine = m_summary->add(
        new AppText(BiText("⚠️ School time is over — remove or shorten a period before saving.",
                           "⚠️ विद्यालय समय समाप्त हो चुका है — सेव करने से पहले कोई period हटाएँ या छोटा "
                           "करें।"),
                    {.role = AppType::body.weighted(600),
                     .color = AppColors::danger,
                     .name = QStringLiteral("timetableSummaryLine")}));
  } else if (const std::optional<BiText> hint = smartSuggestion(remainingMinutes(), QStringLiteral("💡 "))) {
    m_summaryLine = m_summary->add(
        new AppText(*hint, {.role = AppType::body, .name = QStringLiteral("timetableSummaryLine")}));
  }
  m_summaryHolder->layout()->addWidget(m_summary);
}

// Redraws the day from the draft, the chosen class and the session, and decides what can be used.
// It does not watch the draft, so code that changes m_start, m_end, m_slots, m_days or m_saving
// has to call it afterwards.
void AutoTimetableBuilderPage::_refresh() {
  const bool editable = canEdit();
  m_classBox->setChoices(classChoices(), m_container.read(selectedTimetableClassProvider).state());
  for (ChoiceChip* chip : m_templateChips) chip->setEnabled(editable);
  m_startButton->setLabel(timeButtonText(QStringLiteral("Start"), QStringLiteral("शुरू"), m_start));
  m_endButton->setLabel(timeButtonText(QStringLiteral("End"), QStringLiteral("बंद"), m_end));
  // A null action takes the function away from the button when editing is not allowed; _pickTime
  // checks again on its own.
  m_startButton->setAction(editable ? std::function<void()>([this] { _pickTime(true); }) : nullptr);
  m_endButton->setAction(editable ? std::function<void()>([this] { _pickTime(false); }) : nullptr);
  _summaryBar();

  // Yields one period per slot in the same order, which the loop relies on when it pairs
  // periods[i] with m_slots[i].
  const QList<Period> periods = computeAutoSchedule(m_start, m_slots);
  // Tiles are made anew on each redraw because their actions capture the slot's index. After slot
  // 2 is removed, the former slot 3 gets a new tile whose actions carry 2; a kept tile would act
  // on the wrong slot.
  QList<SlotTile*> tiles;
  for (int i = 0; i < m_slots.size(); ++i) {
    SlotTileActions actions;
    // Without the right to edit the actions stay empty, and the list is told the same through its
    // second argument.
    if (editable) {
      actions = {.edit = [this, i] { _editSlot(i); },
                 .editDuration = [this, i] { _editDuration(i); },
                 .remove = [this, i] { _removeSlot(i); }};
    }
    tiles << new SlotTile(m_slots[i], periods[i], actions);
  }
  m_slotList->setTiles(tiles, editable);
  // The list and the hint text take turns: exactly one of them is set visible.
  m_slotList->setVisible(!m_slots.isEmpty());
  m_empty->setVisible(m_slots.isEmpty());

  for (ChoiceChip* chip : m_addButtons) chip->setEnabled(editable);
  // Chips were added from day 0 upwards, so a chip's position is its day number.
  for (int day = 0; day < m_dayChips.size(); ++day) {
    m_dayChips[day]->setSelected(m_days.contains(day));
    m_dayChips[day]->setEnabled(editable);
  }
  // Saving needs staff rights, no save in progress, at least one slot, a day that fits the school
  // time and at least one ticked day. A draft with slots but no day ticked therefore leaves the
  // button without an action.
  const bool savable = editable && !m_saving && !m_slots.isEmpty() && !overflowing() && !m_days.isEmpty();
  m_saveButton->setAction(savable ? std::function<void()>([this] { save(); }) : nullptr);
}
