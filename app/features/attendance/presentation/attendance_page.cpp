/*
 * Builds today's attendance page once and then redraws its changing parts from the providers. The
 * constructor makes the lasting widgets, drops data that has gone stale, listens to the attendance
 * provider and draws; from then on a change of that provider leads back to _render. Clicks alter
 * no widget here: they go to the attendance notifier or to the selected class, and the page
 * follows when the provider reports the change. Nothing about the day is stored in the page, so
 * _render must be able to rebuild the summary and the roster from provider state alone.
 */
#include "features/attendance/presentation/attendance_page.h"

#include "core/attendance/attendance_keys.h"
#include "core/attendance/attendance_provider.h"
#include "core/attendance/available_classes.h"
#include "core/attendance/class_roster.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/attendance/presentation/attendance_look.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/brand_stat_tile.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/equal_columns_layout.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/select_box.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>
#include <optional>

namespace {

// The ink tints the idle button and fills the selected one, and it also colours the roll chip of a
// student with this mark. The symbol is UTF-8 and is the only text on the button.
struct AttendanceMarkLook {
  AttendanceStatus status;
  QRgb ink;
  const char* symbol;
};

// In the order of AttendanceStatus, which is the order of the buttons.
constexpr std::array<AttendanceMarkLook, 6> kAttendanceMarkLooks{{
    {AttendanceStatus::present, AttendanceInk::present, "✅"},
    {AttendanceStatus::absent, AttendanceInk::absent, "❌"},
    {AttendanceStatus::late, AttendanceInk::late, "⏰"},
    {AttendanceStatus::leave, AttendanceInk::leave, "📝"},
    {AttendanceStatus::halfDay, AttendanceInk::halfDay, "🌗"},
    {AttendanceStatus::medical, AttendanceInk::medical, "🏥"},
}};

// The row is found by position and its own status field is not compared, so the table needs one
// row for each status, in index order. A status added to the enum needs its row here too.
const AttendanceMarkLook& attendanceLookOf(AttendanceStatus status) {
  return kAttendanceMarkLooks[static_cast<std::size_t>(attendanceStatusIndex(status))];
}

// "Class_8" shows as "Class 8".
QString attendanceClassLabel(const QString& className) {
  // The replacement works in place, so it is done on a copy: the name with the underscore stays
  // the value by which the class is chosen.
  QString shown = className;
  return shown.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The share of present marks as a whole percentage, the fraction cut off (10 of 12 is 83).
int attendancePercent(const DailyAttendanceState& day) {
  // Multiplying first keeps the sum in whole numbers: 10 * 100 / 12 gives 83, while 10 / 12 * 100
  // would give 0. A day without students counts as 0 instead of dividing by zero.
  return day.total() == 0 ? 0 : day.presentCount() * 100 / day.total();
}

QString attendanceSchool(kit::ProviderContainer& container) {
  return AttendanceKeys::schoolOrDefault(container.read(effectiveSchoolIdProvider));
}

// Outside a router the tap does nothing.
void pushAttendanceRoute(QWidget* from, const QString& route) {
  if (kit::AppRouter* router = kit::AppRouter::of(from)) router->push(route);
}

// The day's counts, a bar of the present share and its caption.
QWidget* attendanceSummaryBar(const DailyAttendanceState& day) {
  auto* bar = new QWidget;
  auto* column = new QVBoxLayout(bar);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  auto* tiles = new EqualColumnsLayout(nullptr, AppSpace::m, AppSpace::m);
  struct Figure {
    const char* name;
    AppIcon icon;
    int value;
    BiText label;
    QRgb accent;
  };
  // Leave, half day and medical have no tile of their own, so the first three figures need not add
  // up to the total.
  const std::array<Figure, 4> figures{{
      {"attendancePresent", AppIcons::check, day.presentCount(), BiText("Present", "उपस्थित"),
       AttendanceInk::present},
      {"attendanceAbsent", AppIcons::close, day.absentCount(), BiText("Absent", "अनुपस्थित"),
       AttendanceInk::absent},
      {"attendanceLate", AppIcons::schedule, day.lateCount(), BiText("Late", "देर से"),
       AttendanceInk::late},
      {"attendanceTotal", AppIcons::groups, day.total(), BiText("Total", "कुल"), AppColors::primary},
  }};
  for (const Figure& f : figures) {
    auto* tile =
        new BrandStatTile(f.icon, BiText(QString::number(f.value)), f.label, AppColors::color(f.accent));
    tile->setObjectName(QString::fromLatin1(f.name));
    tiles->addWidget(tile);
  }
  column->addLayout(tiles);
  auto* progress = new ProgressLine(AppColors::outlineVariant, AttendanceInk::present, 8);
  progress->setObjectName(QStringLiteral("attendanceProgress"));
  // The bar takes the exact share, not the cut percentage: 10 of 12 fills 0.833 of it above a
  // caption of 83%. The zero case is kept apart because 0.0 / 0 is not a number.
  progress->setFraction(day.total() == 0 ? 0.0 : static_cast<qreal>(day.presentCount()) / day.total());
  column->addWidget(progress);
  column->addWidget(new AppText(
      BiText(
          QString::number(attendancePercent(day)) + QStringLiteral("% ") + QStringLiteral("attendance today"),
          QString::number(attendancePercent(day)) + QStringLiteral("% ") + QStringLiteral("उपस्थिति आज")),
      {.color = AppColors::secondaryText, .name = "attendanceCaption"}));
  return bar;
}

// The object name holds only the status, so it repeats in each student's row; the tile around the
// buttons carries the student's id.
ChoiceChip* attendanceMarkButton(const AttendanceMarkLook& look, bool current) {
  auto* button = new ChoiceChip(
      BiText(QString::fromUtf8(look.symbol)),
      {.idle = ChoiceChipColors::tinted(look.ink, 0.10, 0.22, 0),
       .selected = {.fill = look.ink, .text = AppColors::onDark},
       .font = AppType::bodyLarge,
       .radius = AppRadius::s,
       .height = 40,
       .paddingLeft = 8,
       .paddingRight = 8,
       .centred = true,
       .minimumWidth = 44,
       .name = QStringLiteral("attendanceMark:") + QString::fromLatin1(attendanceStatusName(look.status))});
  // The selection is set once, when the button is made. A changed mark shows because _render
  // builds new buttons, not because old ones are updated.
  button->setSelected(current);
  return button;
}

}  // namespace

// All the member widgets must exist before the first _render, which uses them without null checks.
// The provider work therefore stands at the end.
AttendancePage::AttendancePage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  m_column = new PageColumn({.width = PageColumn::Width::extraWide, .name = "attendanceBody"});
  m_demoNotice = m_column->add(new Notice({.tone = NoticeTone::warning, .name = "attendanceDemoNotice"}));
  m_picker =
      m_column->add(new SelectBox({.label = BiText("Class", "कक्षा"),
                                   .name = "attendanceClassPicker",
                                   .onChanged = [this](const QString& value) { chooseClass(value); }}));
  // Only a holder: _render empties it and puts a new summary in. It needs its layout from the
  // start, since _render adds through m_summary->layout().
  m_summary = m_column->add(new QWidget);
  auto* summaryColumn = new QVBoxLayout(m_summary);
  summaryColumn->setContentsMargins(0, 0, 0, 0);
  // The same test guards the calendar button in the bar below, so the two ways to the monthly
  // register come and go together.
  if (ScreenEntries::shows("/attendance_register"_screen)) {
    m_column->add(
        new AppListTile(BiText("Monthly Register", "पूरे महीने का रजिस्टर देखें"),
                        [this] { pushAttendanceRoute(this, "/attendance_register"_screen); },
                        {.icon = AppIcons::calendarMonth, .name = "attendanceRegisterBanner"}));
  }
  // Kept as a plain QWidget pointer, but _render casts it back to AppCard without a check, so it
  // has to remain an AppCard.
  m_roster = m_column->add(new AppCard(
      {.padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s}, .name = "attendanceRoster"}));
  // Room below the last student, so that the floating submit button never covers their buttons.
  m_column->addSpacing(AppSpace::xxxl * 2);
  m_column->addStretch();

  QList<QWidget*> actions;
  if (ScreenEntries::shows("/attendance_register"_screen)) {
    actions << AppBarActions::icon(
        AppIcons::calendarMonth,
        [this] { pushAttendanceRoute(this, "/attendance_register"_screen); },
        BiText("Monthly Register", "मासिक रजिस्टर"));
  }
  if (ScreenEntries::shows("/face_attendance"_screen)) {
    actions << AppBarActions::icon(
        AppIcons::face, [this] { pushAttendanceRoute(this, "/face_attendance"_screen); },
        BiText(QStringLiteral("Face Attendance")));
  }
  // Made without an action: _render gives it one while the day is open and takes it away again
  // afterwards.
  m_allPresent = AppBarActions::text(BiText(QStringLiteral("All Present")), nullptr, AppIcons::check);
  m_allPresent->setObjectName(QStringLiteral("attendanceAllPresent"));
  // The frame shows every action it is given whenever it rebuilds the bar: the button sits in a holder
  // of its own, so that it can stay hidden over the sample roster.
  auto* allPresentHolder = new QWidget;
  auto* holderRow = new QHBoxLayout(allPresentHolder);
  holderRow->setContentsMargins(0, 0, 0, 0);
  holderRow->addWidget(m_allPresent);
  // With a fixed policy the holder keeps to its layout's size hint, which leaves out a hidden
  // button, so the empty holder does not stretch in the bar.
  allPresentHolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  actions << allPresentHolder;
  m_submit = new CommonPrimaryButton(BiText(QStringLiteral("Submit Attendance")), [this] { submit(); },
                                     {.icon = AppIcons::send});
  m_submit->setObjectName(QStringLiteral("attendanceSubmit"));
  AppPageScaffold::fill(this, container, BiText("Attendance", "उपस्थिति"), m_column,
                        {.actions = actions, .floatingActionButton = m_submit});

  // A notifier made on an earlier day (the program left open overnight) gives way to today's; the
  // roster is read again, as on every visit, and the marks not yet submitted stay.
  try {
    // The days are compared as text, so that two moments of the same day count as equal whatever
    // their time.
    if (AttendanceKeys::dayText(_notifier().state().date) !=
        AttendanceKeys::dayText(kit::LocalDateTime::now()))
      container.invalidate(attendanceProvider);
    const QString className = container.read(selectedAttendanceClassProvider).state();
    // A roster still loading is left alone: invalidating it would only start the same read again.
    if (!container.read(classRosterProvider, className).state().isLoading())
      container.invalidate(classRosterProvider, className);
  } catch (...) {
    // _render shows what can be read.
  }
  // The listener is tied to this page, so it ends with it. The _render after it draws the first
  // state without waiting for a change.
  container.listen(attendanceProvider, this, [this] { _render(); });
  _render();
}

// Read anew at each use and not kept in a member: a new class or an invalidation replaces the
// notifier, and a stored reference would then point to the old one.
AttendanceNotifier& AttendancePage::_notifier() const {
  return m_container.read(attendanceProvider);
}

void AttendancePage::chooseClass(const QString& className) {
  // An empty value or the class already chosen changes nothing, so the notifier is not made anew
  // for it.
  if (className.isEmpty() || className == m_container.read(selectedAttendanceClassProvider).state()) return;
  // The attendance notifier follows the class: the page draws again when it is made anew.
  m_container.read(selectedAttendanceClassProvider).setState(className);
}

// The lambda captures nothing on purpose. It is gone when submit returns while the coroutine may
// still be waiting; parameters are copied into the coroutine's frame, captures are not.
void AttendancePage::submit() {
  const auto run = [](QPointer<AttendancePage> page, AttendanceNotifier* notifier) -> QCoro::Task<> {
    const std::optional<QString> failure = co_await notifier->submitAttendance();
    // The page can be closed during the wait, which the QPointer shows as null. No value in
    // failure means success and needs no message.
    if (!page || !failure) co_return;
    AppSnackBar::show(page, *failure, {.background = AppColors::color(AppColors::danger)});
  };
  kit::detached(run(QPointer<AttendancePage>(this), &_notifier()), QStringLiteral("AttendancePage submit"));
}

// Runs for every change, so each call has to leave the page right whatever it showed before: it
// sets or clears each part and never adds to an earlier drawing.
void AttendancePage::_render() {
  AttendanceNotifier& notifier = _notifier();
  const ClassRoster roster = m_container.read(studentListProvider);
  const bool demo = notifier.isDemo();
  // A copy, so the marks appended for the sample roster reach the summary and the rows below but
  // not the notifier.
  DailyAttendanceState day = notifier.state();
  // The sample roster holds no marks: it is shown with everyone present.
  if (demo) {
    for (const Student& student : roster.students) day.statusMap.append({student.id, AttendanceStatus::present});
  }
  // A class of the school without students yet has nothing to mark or submit.
  const bool empty = roster.students.isEmpty();
  // One flag decides between buttons and chips, shows the submit button and arms "All Present". A
  // submitted day, for example, has filled chips, no submit button and an "All Present" that does
  // nothing.
  const bool open = !demo && !day.isSubmitted && !empty;

  m_demoNotice->setMessage(
      demo ? std::optional<BiText>(
                 BiText("These are sample students: no student list is stored for this class yet. "
                        "Nothing is saved for them.",
                        "ये नमूना छात्र हैं: इस कक्षा की छात्र सूची अभी उपलब्ध नहीं है। इनके लिए कुछ भी "
                        "सहेजा नहीं जाता।"))
           : std::nullopt);

  // Taken from the day's state, so that the picker names the class whose marks are drawn.
  const QString selected = day.className;
  QStringList classes = availableClasses(attendanceSchool(m_container));
  // A selected class that the school's list lacks is put first, so that the picker can still show
  // it as its current value.
  if (!classes.contains(selected)) classes.prepend(selected);
  QList<SelectOption> choices;
  // The raw name is the value handed back to chooseClass; only the label is made readable.
  for (const QString& name : classes) choices.append({name, BiText(attendanceClassLabel(name))});
  m_picker->setChoices(choices, selected);

  LayoutTools::clearLater(m_summary);
  m_summary->layout()->addWidget(new BrandSection(BiText("Today's Attendance", "आज की उपस्थिति"),
                                                  AppIcons::personCheck, attendanceSummaryBar(day)));

  // A mark button's own click can lead here through the notifier, so the button being replaced may
  // still be inside its signal. That is why the old rows go through clearLater.
  LayoutTools::clearLater(m_roster);
  auto* card = static_cast<AppCard*>(m_roster);
  if (empty) {
    card->add(new AppText(BiText("No students in this class", "इस कक्षा में कोई छात्र नहीं"),
                          {.color = AppColors::secondaryText, .name = "attendanceNoStudents"}));
  }
  for (int i = 0; i < roster.students.size(); ++i) {
    const Student& student = roster.students[i];
    if (i > 0) card->add(new AppDivider);
    // A student without a stored mark is drawn as present, with that button selected; drawing it
    // stores nothing.
    const AttendanceStatus status = day.statusOf(student.id).value_or(AttendanceStatus::present);
    const AttendanceMarkLook& look = attendanceLookOf(status);
    auto* tile = card->add(new QWidget);
    tile->setObjectName(QStringLiteral("attendanceTile:") + student.id);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, AppSpace::xs, 0, AppSpace::xs);
    row->setSpacing(AppSpace::m);
    row->addWidget(new AppChip(BiText(student.rollNumber), {.accent = look.ink, .name = "attendanceRoll"}), 0,
                   Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    names->addWidget(new AppText(BiText(student.name),
                                 {.role = AppType::bodyLarge.weighted(600), .name = "attendanceName"}));
    if (!student.nameHindi.isEmpty()) {
      names->addWidget(new AppText(
          BiText(student.nameHindi),
          {.role = AppType::caption, .color = AppColors::secondaryText, .name = "attendanceNameHindi"}));
    }
    row->addLayout(names, 1);
    if (open) {
      for (const AttendanceMarkLook& mark : kAttendanceMarkLooks) {
        ChoiceChip* button = attendanceMarkButton(mark, mark.status == status);
        // The click comes after _render has returned and its roster is gone, so the closure takes
        // copies of the id and the status instead of referring to the loop variables.
        const QString id = student.id;
        const AttendanceStatus chosen = mark.status;
        // The notifier is looked up at the click, not when the button is made, for the reason
        // given at _notifier.
        connect(button, &QAbstractButton::clicked, this,
                [this, id, chosen] { _notifier().markStudent(id, chosen); });
        row->addWidget(button, 0, Qt::AlignVCenter);
      }
    } else {
      // A closed day shows just the one mark, in a filled chip that has no click handler.
      row->addWidget(new AppChip(BiText(QString::fromUtf8(look.symbol)),
                                 {.accent = look.ink, .filled = true, .name = "attendanceChip"}),
                     0, Qt::AlignVCenter);
    }
  }

  // Visibility and action are set apart: after submission the button stays in sight without an
  // action, and over sample students or an empty class it is hidden.
  m_allPresent->setVisible(!demo && !empty);
  m_allPresent->setAction(open ? std::function<void()>([this] { _notifier().markAllPresent(); }) : nullptr);
  m_submit->setVisible(open);
}
