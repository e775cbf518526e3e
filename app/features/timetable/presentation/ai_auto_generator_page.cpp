/*
 * Shows a three-tab page that collects teachers and weekly subject loads, runs the timetable
 * generator over the chosen classes and saves what it produces. Rosters, loads and leaves live in
 * providers: edits go to the notifiers, and listeners rebuild the matching widgets from the new
 * state. A run takes a snapshot of those providers plus the bell times of one reference class, and
 * keeps its outcome in m_result, from which the result card is drawn. Saving needs such a result
 * and clears it on success. Dialogs and saving are detached coroutines that hold the page through
 * a QPointer, so they check it again after each wait.
 */
#include "features/timetable/presentation/ai_auto_generator_page.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/timetable/data/generator_inputs.h"
#include "features/timetable/data/generator_storage.h"
#include "features/timetable/data/timetable_notifier.h"
#include "features/timetable/domain/generator_service.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/wheel_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <memory>
#include <utility>

namespace {

const QString kGeneratorPageTag = QStringLiteral("AiAutoGeneratorPage");
// The slider in the add-subject dialog starts at 4 and runs from 1 to 12. The starting value is
// also the default of the dialog's captured answer, so the two agree even before anything is read
// from the slider.
constexpr int kFirstPeriodsPerWeek = 4;
constexpr int kMostPeriodsPerWeek = 12;

// The array order has to match the tab values from teachersTab to generateTab, because the tab
// number is used directly as the index, with no range check. The array is static, so the returned
// reference stays valid after the call.
const BiText& generatorTabLabel(int tab) {
  static const BiText kLabels[] = {BiText("Teachers", "शिक्षक"), BiText("Subject Load", "विषय भार"),
                                   BiText("Generate", "बनाएँ")};
  return kLabels[tab];
}

QList<SelectOption> generatorClassChoices() {
  QList<SelectOption> choices;
  // The stored value stays in the raw form, such as Class_7, which is the key the providers and
  // the generator receive; the readable "Class 7" is for display alone.
  for (const QString& c : AiAutoGeneratorPage::classNames())
    choices << SelectOption{c, BiText(AiAutoGeneratorPage::classLabel(c))};
  return choices;
}

// The leading widget has stretch 1 and takes the spare width, while the trailing one keeps its own
// width and sits at the top, so a button stays level with the first line when the text beside it
// wraps.
QWidget* generatorRow(QWidget* leading, QWidget* trailing, int spacing = AppSpace::m) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  layout->addWidget(leading, 1);
  layout->addWidget(trailing, 0, Qt::AlignTop);
  return row;
}

IconButton* generatorDeleteButton(BiText label, std::function<void()> action, const QString& name) {
  return new IconButton(AppIcons::deleteIcon, std::move(label), std::move(action),
                        {.color = AppColors::danger, .name = name});
}

// A chip of the page: tinted in `ink`; chosen, either a stronger tint (a subject, always chosen) or
// `ink` itself with white text (a class picked among the others).
enum class GeneratorChipPick { tint, solid };

// Builds a chip without connecting it or choosing it: the caller sets the selected state and the
// click handler. `icon` is the ordinary icon and `mark` the one for the selected state, which is
// how subject chips get their close cross and class chips their tick.
ChoiceChip* generatorChip(BiText label, std::optional<AppIcon> icon, std::optional<AppIcon> mark, QRgb ink,
                          const QString& name, GeneratorChipPick pick = GeneratorChipPick::tint) {
  ChoiceChipColors look = ChoiceChipColors::tinted(ink, 0.10, 0.18, 0.35, 600);
  ChoiceChipColors picked = pick == GeneratorChipPick::solid
                                ? ChoiceChipColors{.fill = ink, .text = AppColors::onDark, .weight = 700}
                                : ChoiceChipColors::tinted(ink, 0.22, 0.26, 1, 700);
  return new ChoiceChip(std::move(label), {.idle = look,
                                           .selected = picked,
                                           .icon = icon,
                                           .iconSize = 15,
                                           .iconSlot = 15,
                                           .height = 32,
                                           .textRoom = 8,
                                           .paddingLeft = 10,
                                           .paddingRight = 10,
                                           .selectedMark = mark,
                                           .markSize = 14,
                                           .name = name});
}

QWidget* generatorFlow(const QList<QWidget*>& items) {
  auto* box = new QWidget;
  auto* flow = new FlowLayout(box, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  for (QWidget* item : items) flow->addWidget(item);
  return box;
}

// Opens a dialog and waits for it to close: the index of the closing answer, or none. `take` reads the
// dialog's fields as an answer is given, while they still exist (the dialog deletes itself once closed).
QCoro::Task<std::optional<int>> askGeneratorDialog(QWidget* context, AppDialog::Options options,
                                                   std::function<void()> take) {
  // The handlers below capture copies of this future, and completing a copy wakes the coroutine
  // waiting on the original. `context` is used just once, before the wait, so the coroutine does
  // not touch it again if the page goes away while the dialog is open.
  kit::Future<std::optional<int>> answer;
  AppDialog* dialog = AppDialog::open(context, std::move(options));
  // `take` runs for whichever answer is given, Cancel included, so captured fields alone do not
  // mean the user confirmed. Callers must also test the returned index.
  QObject::connect(dialog, &AppDialog::answered, dialog, [take = std::move(take)](int) { take(); });
  QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog](int) mutable {
    const int index = dialog->answer();
    answer.complete(index == AppDialog::kNoAnswer ? std::nullopt : std::optional<int>(index));
  });
  // Covers a dialog destroyed without having finished, for example together with its parent.
  // Without it the waiting coroutine would never resume. No context object is passed, since the
  // dialog itself is what is going away, and the lambda relies on nothing but its own copy of the
  // future.
  QObject::connect(dialog, &QObject::destroyed, [answer]() mutable { answer.complete(std::nullopt); });
  co_return co_await answer;
}

// The order matters: the answer is the button's index, so Cancel is 0 and Add is 1, and the
// callers compare with 1. Putting another button before Add would make them read the wrong choice.
QList<AppDialogButton> generatorDialogButtons(const QString& name) {
  return {
      {.label = BiText("Cancel", "रद्द"), .name = name + QStringLiteral("Cancel")},
      {.label = BiText("Add", "जोड़ें"), .tone = DialogTone::primary, .name = name + QStringLiteral("Confirm")}};
}

// A dialog of one text field: the trimmed text when "Add" was chosen with something typed, else none.
QCoro::Task<std::optional<QString>> askGeneratorText(QWidget* context, BiText title, BiText label,
                                                     QString name) {
  auto* field = new TextField({.label = std::move(label), .name = name + QStringLiteral("Name")});
  // The text lives in shared storage because the line edit is gone by the time the coroutine
  // resumes. The raw `edit` pointer is used only inside `take`, which runs while the dialog still
  // has its fields.
  auto typed = std::make_shared<QString>();
  QLineEdit* edit = field->edit();
  AppDialog::Options options{.title = std::move(title),
                             .content = field,
                             .buttons = generatorDialogButtons(name),
                             .name = name,
                             .minWidth = 380};
  std::function<void()> take = [typed, edit] { *typed = edit->text().trimmed(); };
  const std::optional<int> chosen = co_await askGeneratorDialog(context, std::move(options), std::move(take));
  // An empty optional also compares unequal to 1, so this one test covers both Cancel and a dialog
  // closed without an answer. Text made up of spaces was trimmed to nothing and counts as not
  // typed.
  if (chosen != 1 || typed->isEmpty()) co_return std::nullopt;
  co_return *typed;
}

}  // namespace

AiAutoGeneratorPage::AiAutoGeneratorPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("aiAutoGeneratorPage"));
  m_tabs = new QTabBar;
  m_tabs->setObjectName(QStringLiteral("generatorTabs"));
  for (int t = teachersTab; t <= generateTab; ++t) m_tabs->addTab(generatorTabLabel(t).text());
  // The tab bar holds plain strings that were resolved when the tabs were added, so a change of
  // language has to write them again.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _retranslateTabs(); });

  m_views = new QStackedWidget;
  m_views->setObjectName(QStringLiteral("generatorTabViews"));
  // Pages go in with the same order as the tabs, because the tab index is passed straight to
  // setCurrentIndex. Building them here also creates the list layouts, the leave note and the
  // generate button, which the refresh calls further down use without a null check; those calls
  // and the listeners must therefore come after these three lines.
  m_views->addWidget(_teachersTab());
  m_views->addWidget(_requirementsTab());
  m_views->addWidget(_generateTab());
  connect(m_tabs, &QTabBar::currentChanged, m_views, &QStackedWidget::setCurrentIndex);

  container.listen(teacherRosterProvider, this, [this] { _rebuildTeachers(); });
  container.listen(approvedLeavesProvider, this, [this] { _refreshLeaveNote(); });
  // A change of school makes the loads anew: follow the new member of the class shown.
  container.listen(effectiveSchoolIdProvider, this, [this] { _watchLoadClass(); });
  _rebuildTeachers();
  _watchLoadClass();
  _refreshLeaveNote();

  AppPageScaffold::fill(this, container, BiText("AI Auto Timetable Generator", "AI ऑटो टाइमटेबल जनरेटर"),
                        m_views, {.bottom = m_tabs});
}

AiAutoGeneratorPage::~AiAutoGeneratorPage() = default;

// The twelve keys Class_1 to Class_12, built once and shared. Their order is also the order of the
// class chips, and classChip() depends on that to turn a name into a chip.
const QStringList& AiAutoGeneratorPage::classNames() {
  static const QStringList kClasses = [] {
    QStringList list;
    for (int n = 1; n <= 12; ++n) list << QStringLiteral("Class_") + QString::number(n);
    return list;
  }();
  return kClasses;
}

QString AiAutoGeneratorPage::classLabel(const QString& className) {
  // Works on a copy, since replace() changes the string in place. Class_7 becomes "Class 7"; this
  // is for display, and the result must not be used as a provider key.
  return QString(className).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Puts the class in front of the message, as in "• [Class 7] " followed by the text. A warning
// without Hindi text shows its English message in both languages instead of an empty line.
BiText AiAutoGeneratorPage::noteLine(const GeneratorWarning& warning) {
  const QString lead = QStringLiteral("• [") + classLabel(warning.className) + QStringLiteral("] ");
  return BiText(lead + warning.message, lead + (warning.hindi.isEmpty() ? warning.message : warning.hindi));
}

// Builds both languages side by side from the same parts. For Class_5, period 3 and subject Maths
// with no teacher free, the English line is "• [Class 5] ", the day's name, then ", period 3 —
// Maths: no qualified teacher free". A period number of zero or less leaves the period part out,
// and a reason other than NoTeacherFree gets the wording about too few periods.
BiText AiAutoGeneratorPage::openLine(const GeneratorOpenPeriod& open) {
  const QString lead = QStringLiteral("• [") + classLabel(open.className) + QStringLiteral("] ");
  QString english = lead + AutoTimetableGeneratorService::dayName(open.day);
  QString hindi = lead + AutoTimetableGeneratorService::hindiDayName(open.day);
  if (open.periodNumber > 0) {
    english += QStringLiteral(", period ") + QString::number(open.periodNumber);
    hindi += QStringLiteral(", period ") + QString::number(open.periodNumber);
  }
  english += QStringLiteral(" — ") + open.subject + QStringLiteral(": ");
  hindi += QStringLiteral(" — ") + open.subject + QStringLiteral(": ");
  if (open.reason == GeneratorOpenPeriod::Reason::NoTeacherFree) {
    english += QStringLiteral("no qualified teacher free");
    hindi += QStringLiteral("कोई योग्य शिक्षक खाली नहीं");
  } else {
    english += QStringLiteral("not enough periods that day");
    hindi += QStringLiteral("उस दिन पर्याप्त period नहीं");
  }
  return {english, hindi};
}

WeeklyTimetable AiAutoGeneratorPage::_loadClassSchedule(const QString& schoolId, const QString& className) {
  return TimetableNotifier::_loadOrDefaultTimetable(schoolId, className);
}

// Falls back to school_001 when the provider holds no school. Both the reading of the reference
// class and the saving of results go through here, so they resolve the id by the same rule, though
// each reads it at its own moment.
QString AiAutoGeneratorPage::_schoolId() const {
  return m_container.read(effectiveSchoolIdProvider).value_or(QStringLiteral("school_001"));
}

void AiAutoGeneratorPage::_retranslateTabs() {
  for (int t = teachersTab; t <= generateTab; ++t) m_tabs->setTabText(t, generatorTabLabel(t).text());
}

void AiAutoGeneratorPage::_showFailure(const QString& message) {
  AppSnackBar::show(this, message, {.background = AppColors::color(AppColors::danger)});
}

// Common wrapper for roster and load edits. The change reports a refusal either by returning a
// message or by throwing StateError, and both end in the same snack bar; an empty optional shows
// nothing. It runs before this method returns, which is why callers may capture their locals by
// reference. Other exception types pass through to the caller.
void AiAutoGeneratorPage::_edit(const std::function<std::optional<QString>()>& change) {
  try {
    if (const std::optional<QString> failure = change()) _showFailure(*failure);
  } catch (const StateError& e) {
    _showFailure(e.message());
  }
}

// ---- Teachers

QWidget* AiAutoGeneratorPage::_teachersTab() {
  auto* column =
      new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("generatorTeachersTab")});
  auto* hint = new AppText(
      BiText("Pre-filled from your Staff list where possible — add subjects each teacher can teach.",
             "जहाँ संभव था, आपकी Staff सूची से पहले से भर दिया — हर शिक्षक जो विषय पढ़ा सकते हैं वे जोड़ें।"),
      {.color = AppColors::secondaryText, .name = QStringLiteral("generatorTeachersHint")});
  // The dialog coroutine is detached and can outlast the page, so it is handed a QPointer that
  // turns null on destruction, not a raw `this`.
  const QPointer<AiAutoGeneratorPage> self(this);
  auto* add = new IconButton(AppIcons::personAdd, BiText("Add teacher", "शिक्षक जोड़ें"),
                             [self] { kit::detached(_addTeacherDialog(self), kGeneratorPageTag); },
                             {.color = AppColors::primary, .name = QStringLiteral("generatorAddTeacher")});
  column->add(generatorRow(hint, add));
  // Starts as an empty holder. _rebuildTeachers() fills it and later replaces its contents, while
  // the hint and the add button above it stay as they are.
  m_teacherList = column->add(new QWidget);
  m_teacherLayout = new QVBoxLayout(m_teacherList);
  m_teacherLayout->setContentsMargins(0, 0, 0, 0);
  m_teacherLayout->setSpacing(AppSpace::m);
  column->addStretch(1);
  return column;
}

// Draws the whole list again from the roster after a change. It can be the consequence of a click
// on a chip or button inside the very list it clears. Since the cards are rebuilt with the roster,
// the index captured by each handler matches the entry it was drawn from. An empty roster gives a
// message and leaves m_teacherCards empty.
void AiAutoGeneratorPage::_rebuildTeachers() {
  LayoutTools::clearLater(m_teacherList);
  m_teacherCards.clear();
  const QList<TeacherSubjects> roster = m_container.read(teacherRosterProvider).state();
  if (roster.isEmpty()) {
    auto* empty = new PageMessage(BiText("No teachers yet.", "अभी कोई शिक्षक नहीं।"));
    empty->setObjectName(QStringLiteral("generatorNoTeachers"));
    m_teacherLayout->addWidget(empty);
    return;
  }
  const QPointer<AiAutoGeneratorPage> self(this);
  for (int i = 0; i < roster.size(); ++i) {
    const TeacherSubjects& teacher = roster[i];
    auto* card = new AppCard({.padding = {AppSpace::l, AppSpace::m, AppSpace::m, AppSpace::m},
                              .name = QStringLiteral("generatorTeacherCard")});
    auto* details = new QWidget;
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(AppSpace::s);
    detailsLayout->addWidget(new AppText(
        BiText(teacher.name),
        {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("generatorTeacherName")}));
    QList<QWidget*> chips;
    for (int s = 0; s < teacher.subjects.size(); ++s) {
      const QString subject = teacher.subjects[s];
      ChoiceChip* chip = generatorChip(BiText(subject), std::nullopt, AppIcons::close, AppColors::primary,
                                       QStringLiteral("generatorSubjectChip"));
      chip->setSelected(true);
      // The chip is a remove button. The handler reads the roster again instead of using the list
      // it was drawn from: with Maths and Science stored, clicking Maths passes just Science to
      // setSubjects. removeOne takes out the first match, so a subject listed twice keeps its
      // other entry, and value(i) yields an empty teacher when the index is past the end.
      connect(chip, &QAbstractButton::clicked, this, [this, i, subject] {
        _edit([this, i, subject] {
          QStringList subjects = m_container.read(teacherRosterProvider).state().value(i).subjects;
          subjects.removeOne(subject);
          return m_container.read(teacherRosterProvider).setSubjects(i, subjects);
        });
      });
      chips << chip;
    }
    ChoiceChip* addSubject = generatorChip(BiText("Add subject", "विषय जोड़ें"), AppIcons::add, std::nullopt,
                                           AppColors::secondary, QStringLiteral("generatorAddSubjectChip"));
    // A copy is needed because `roster` is local to this method, while the handler runs long after
    // it has returned.
    const QString name = teacher.name;
    connect(addSubject, &QAbstractButton::clicked, this,
            [self, i, name] { kit::detached(_addSubjectToTeacher(self, i, name), kGeneratorPageTag); });
    chips << addSubject;
    detailsLayout->addWidget(generatorFlow(chips));
    auto* remove = generatorDeleteButton(
        BiText("Remove teacher", "शिक्षक हटाएँ"),
        [this, i] { _edit([this, i] { return m_container.read(teacherRosterProvider).removeTeacher(i); }); },
        QStringLiteral("generatorRemoveTeacher"));
    card->add(generatorRow(details, remove));
    m_teacherLayout->addWidget(card);
    m_teacherCards << card;
  }
}

QCoro::Task<> AiAutoGeneratorPage::_addTeacherDialog(QPointer<AiAutoGeneratorPage> page) {
  if (!page) co_return;
  const std::optional<QString> name = co_await askGeneratorText(
      page, BiText("Add Teacher", "शिक्षक जोड़ें"), BiText("Name", "नाम"), QStringLiteral("addTeacher"));
  // The page may have been destroyed while the dialog was open, so it is checked again before use.
  // A missing name means cancelled or left empty, and ends quietly.
  if (!page || !name) co_return;
  page->_edit([&page, &name] { return page->m_container.read(teacherRosterProvider).addTeacher(*name); });
}

QCoro::Task<> AiAutoGeneratorPage::_addSubjectToTeacher(QPointer<AiAutoGeneratorPage> page, int index,
                                                        QString name) {
  if (!page) co_return;
  const BiText title(QStringLiteral("Subject ") + name + QStringLiteral(" can teach"),
                     name + QStringLiteral(" जो विषय पढ़ा सकते हैं"));
  const std::optional<QString> typed =
      co_await askGeneratorText(page, title, BiText("Subject", "विषय"), QStringLiteral("addSubject"));
  if (!page || !typed) co_return;
  const QString subject = *typed;
  page->_edit([&page, index, &subject] {
    TeacherRosterNotifier& roster = page->m_container.read(teacherRosterProvider);
    // The index was taken when the chip was drawn, and the roster may have become shorter while
    // the dialog was open. An index now out of range drops the edit without a message. The
    // explicit optional type gives both returns of the lambda the same type, as its deduced return
    // type requires.
    if (index < 0 || index >= roster.state().size()) return std::optional<QString>();
    QStringList subjects = roster.state()[index].subjects;
    subjects << subject;
    return roster.setSubjects(index, subjects);
  });
}

// ---- Subject load

QWidget* AiAutoGeneratorPage::_requirementsTab() {
  auto* column =
      new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("generatorRequirementsTab")});
  // Picking another class does more than store the name: the subscription has to move to that
  // class's load, which _watchLoadClass() does before drawing the rows.
  m_loadClassBox = column->add(new SelectBox({.label = BiText("Class", "कक्षा"),
                                              .name = QStringLiteral("generatorLoadClass"),
                                              .onChanged = [this](const QString& c) {
                                                m_loadClass = c;
                                                _watchLoadClass();
                                              }}));
  m_loadClassBox->setChoices(generatorClassChoices(), m_loadClass);
  m_requirementList = column->add(new QWidget);
  m_requirementLayout = new QVBoxLayout(m_requirementList);
  m_requirementLayout->setContentsMargins(0, 0, 0, 0);
  m_requirementLayout->setSpacing(AppSpace::s);
  const QPointer<AiAutoGeneratorPage> self(this);
  auto* add = new AppButton(BiText("Add Subject", "विषय जोड़ें"),
                            [self] { kit::detached(_addRequirementDialog(self), kGeneratorPageTag); },
                            {.icon = AppIcons::add});
  add->setObjectName(QStringLiteral("generatorAddRequirement"));
  column->add(add, 0, Qt::AlignLeft);
  column->addStretch(1);
  return column;
}

// Each class has its own load notifier, so the subscription to the previous one is dropped before
// the new one is made. Otherwise changes to a class no longer shown would still redraw the list,
// and subscriptions would pile up with each switch. The direct rebuild at the end shows the new
// class at once, without waiting for its load to change. It needs the requirement list to have
// been built.
void AiAutoGeneratorPage::_watchLoadClass() {
  disconnect(m_loadWatch);
  SubjectRequirementsNotifier& load = m_container.read(subjectRequirementsProvider, m_loadClass);
  m_loadWatch = kit::subscribe(this, &load, [this] { _rebuildRequirements(); });
  _rebuildRequirements();
}

// Follows the same pattern as the teacher list: clear, then either one message or a row per
// subject. It reads the load of m_loadClass, so that has to be set before the call.
void AiAutoGeneratorPage::_rebuildRequirements() {
  LayoutTools::clearLater(m_requirementList);
  m_requirementRows.clear();
  const QList<SubjectRequirement> load = m_container.read(subjectRequirementsProvider, m_loadClass).state();
  if (load.isEmpty()) {
    auto* empty =
        new PageMessage(BiText("No subjects set for this class yet.", "इस कक्षा के लिए अभी कोई विषय सेट नहीं।"));
    empty->setObjectName(QStringLiteral("generatorNoRequirements"));
    m_requirementLayout->addWidget(empty);
    return;
  }
  for (int i = 0; i < load.size(); ++i) {
    const SubjectRequirement& r = load[i];
    auto* row = new AppCard({.elevation = AppCard::Elevation::flat,
                             .padding = {AppSpace::l, AppSpace::xs, AppSpace::xs, AppSpace::xs},
                             .name = QStringLiteral("generatorRequirementRow")});
    auto* line = new QWidget;
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(AppSpace::m);
    lineLayout->addWidget(
        new AppText(BiText(r.subject),
                    {.role = AppType::bodyLarge, .name = QStringLiteral("generatorRequirementSubject")}),
        1);
    const QString count = QString::number(r.periodsPerWeek);
    lineLayout->addWidget(
        new AppText(BiText(count + QStringLiteral(" periods/week"), count + QStringLiteral(" period/सप्ताह")),
                    {.role = AppType::label,
                     .color = AppColors::secondaryText,
                     .wrap = false,
                     .name = QStringLiteral("generatorRequirementCount")}));
    // The row remembers the class it was drawn for, so its delete button edits that load even
    // though m_loadClass can change later. The index `i` refers to the load as it was drawn, and
    // the rows are rebuilt when the load changes.
    const QString className = m_loadClass;
    lineLayout->addWidget(generatorDeleteButton(
        BiText("Remove subject", "विषय हटाएँ"),
        [this, className, i] {
          _edit([this, className, i] {
            return m_container.read(subjectRequirementsProvider, className).removeAt(i);
          });
        },
        QStringLiteral("generatorRemoveRequirement")));
    row->add(line);
    m_requirementLayout->addWidget(row);
    m_requirementRows << row;
  }
}

QCoro::Task<> AiAutoGeneratorPage::_addRequirementDialog(QPointer<AiAutoGeneratorPage> page) {
  if (!page) co_return;
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  auto* field =
      new TextField({.label = BiText("Subject", "विषय"), .name = QStringLiteral("addRequirementSubject")});
  layout->addWidget(field);
  auto* countRow = new QHBoxLayout;
  countRow->setSpacing(AppSpace::m);
  countRow->addWidget(
      new AppText(BiText("Periods/week:", "Period/सप्ताह:"), {.role = AppType::label, .wrap = false}));
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QStringLiteral("addRequirementPeriods"));
  guardWheel(slider);
  slider->setRange(1, kMostPeriodsPerWeek);
  slider->setSingleStep(1);
  // A click in the groove or a Page key then moves by a single period. Qt's default page step of
  // 10 would jump across nearly the whole range of 1 to 12.
  slider->setPageStep(1);
  slider->setValue(kFirstPeriodsPerWeek);
  countRow->addWidget(slider, 1);
  auto* value = new AppText(BiText(QString::number(kFirstPeriodsPerWeek)),
                            {.role = AppType::bodyLarge.weighted(700),
                             .align = Qt::AlignRight | Qt::AlignVCenter,
                             .wrap = false,
                             .name = QStringLiteral("addRequirementPeriodsValue")});
  value->setMinimumWidth(28);
  countRow->addWidget(value);
  // The label got its first text from the same constant as the slider, so this connection has to
  // carry later movements only.
  QObject::connect(slider, &QSlider::valueChanged, value,
                   [value](int v) { value->setText(BiText(QString::number(v))); });
  layout->addLayout(countRow);

  AppDialog::Options options{.title = BiText("Add Subject", "विषय जोड़ें"),
                             .content = content,
                             .buttons = generatorDialogButtons(QStringLiteral("addRequirement")),
                             .name = QStringLiteral("addRequirement"),
                             .minWidth = 420};
  struct Typed {
    QString subject;
    int periods = kFirstPeriodsPerWeek;
  };
  // Subject and count are copied out together when an answer is given, since neither field can be
  // read once the dialog has gone. Shared ownership keeps the copy alive for both the dialog's
  // handler and the coroutine.
  auto typed = std::make_shared<Typed>();
  QLineEdit* edit = field->edit();
  std::function<void()> take = [typed, edit, slider] {
    typed->subject = edit->text().trimmed();
    typed->periods = slider->value();
  };
  const std::optional<int> chosen = co_await askGeneratorDialog(page, std::move(options), std::move(take));
  if (!page || chosen != 1 || typed->subject.isEmpty()) co_return;
  // The class is read after the dialog has closed, so the subject goes to the class shown at that
  // moment. It must come after the page check above.
  const QString className = page->m_loadClass;
  page->_edit([&page, &className, typed] {
    return page->m_container.read(subjectRequirementsProvider, className).add(typed->subject, typed->periods);
  });
}

// ---- Generate

QWidget* AiAutoGeneratorPage::_generateTab() {
  auto* column =
      new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("generatorGenerateTab")});
  // Kept so that _runGenerate() can scroll this tab to the result.
  m_generateColumn = column;
  column->add(new AppText(
      BiText(
          "Uses whichever class's period-TIME structure (already built in the Auto Timetable Builder) as the "
          "shared bell schedule for every class generated below.",
          "नीचे जितनी भी क्लास बनेंगी, उन सबके लिए यह वही period-समय ढांचा इस्तेमाल करेगा जो चुनी हुई क्लास में Auto "
          "Timetable Builder से पहले से बना है।"),
      {.color = AppColors::secondaryText, .name = QStringLiteral("generatorExplanation")}));
  m_referenceBox =
      column->add(new SelectBox({.label = BiText("Reference bell-time class", "संदर्भ समय-ढांचा (क्लास)"),
                                 .name = QStringLiteral("generatorReferenceClass"),
                                 .onChanged = [this](const QString& c) { m_referenceClass = c; }}));
  m_referenceBox->setChoices(generatorClassChoices(), m_referenceClass);

  column->add(new SectionHeading(BiText("Generate timetables for:", "इनके लिए टाइमटेबल बनाएँ:")));
  QList<QWidget*> chips;
  for (const QString& c : classNames()) {
    ChoiceChip* chip = generatorChip(BiText(classLabel(c)), std::nullopt, AppIcons::check, AppColors::primary,
                                     QStringLiteral("generatorClass_") + c, GeneratorChipPick::solid);
    chip->setSelected(m_selected.contains(c));
    connect(chip, &QAbstractButton::clicked, this, [this, c] { _toggleClass(c); });
    // Chips are appended in the order of classNames(), and classChip() relies on equal positions
    // in the two lists.
    m_classChips << chip;
    chips << chip;
  }
  column->add(generatorFlow(chips));

  m_leaveNote =
      column->add(new Notice({.tone = NoticeTone::info, .name = QStringLiteral("generatorLeaveNote")}));
  // Created without an action. _refreshGenerateButton() gives it one when at least one class is
  // chosen and no run is in progress.
  m_generateButton = new CommonPrimaryButton(BiText("Generate", "बनाएँ"), {},
                                             {.labelWhileLoading = true, .icon = AppIcons::sparkle});
  m_generateButton->setObjectName(QStringLiteral("generatorRun"));
  column->add(m_generateButton, 0, Qt::AlignLeft);
  _refreshGenerateButton();

  m_resultHolder = column->add(new QWidget);
  m_resultLayout = new QVBoxLayout(m_resultHolder);
  m_resultLayout->setContentsMargins(0, 0, 0, 0);
  column->addStretch(1);
  return column;
}

ChoiceChip* AiAutoGeneratorPage::classChip(const QString& className) const {
  // Looks the chip up by the position of its class name. An unknown name gives null, and value()
  // does the same for a position that has no chip yet, so callers need a null check.
  const qsizetype at = classNames().indexOf(className);
  return at < 0 ? nullptr : m_classChips.value(at);
}

void AiAutoGeneratorPage::_toggleClass(const QString& className) {
  // removeOne reports whether the class was there, so one call both tests and removes. A newly
  // chosen class goes to the end: picking Class_5 and then Class_2 on an empty selection leaves
  // them in that order, which is also the order passed to the generator. The chip is then set from
  // m_selected, keeping the list as the source of truth.
  if (!m_selected.removeOne(className)) m_selected << className;
  if (ChoiceChip* chip = classChip(className)) chip->setSelected(m_selected.contains(className));
  _refreshGenerateButton();
}

// The number counts leave records, not people, so two approved leaves of one teacher show as 2.
// With no records the message is taken away altogether.
void AiAutoGeneratorPage::_refreshLeaveNote() {
  const qsizetype n = m_container.read(approvedLeavesProvider).state().size();
  if (n == 0) {
    m_leaveNote->setMessage(std::nullopt);
    return;
  }
  const QString count = QString::number(n);
  m_leaveNote->setMessage(BiText(
      count + QStringLiteral(
                  " approved staff leave(s) on file — those teachers will be skipped on their leave days."),
      count + QStringLiteral(" स्वीकृत staff leave दर्ज — उन शिक्षकों को उनकी छुट्टी वाले दिन नहीं दिया जाएगा।")));
}

// Must be called after a change to m_busy or m_selected, since the button does not watch either.
// It removes the action while a run is going on or no class is chosen, the same condition that
// _runGenerate() tests again on entry.
void AiAutoGeneratorPage::_refreshGenerateButton() {
  m_generateButton->setLoading(m_busy);
  if (m_busy || m_selected.isEmpty()) {
    m_generateButton->setAction({});
  } else {
    m_generateButton->setAction([this] { _runGenerate(); });
  }
}

// Runs from start to end within the call: load the reference week, collect the inputs, generate,
// check the workload, redraw. Exceptions derived from std::exception are logged and shown, and the
// code after the try block then clears m_busy, so the button becomes usable again after a failed
// run too.
void AiAutoGeneratorPage::_runGenerate() {
  if (m_busy || m_selected.isEmpty()) return;
  m_busy = true;
  _refreshGenerateButton();
  try {
    const WeeklyTimetable reference = _loadClassSchedule(_schoolId(), m_referenceClass);
    bool hasPeriods = false;
    // One day with periods is enough: a week in which only Monday is filled passes, while a week
    // whose days are all empty is refused before the generator is called.
    for (const auto& day : reference.schedule.days()) hasPeriods = hasPeriods || !day.second.isEmpty();
    if (!hasPeriods) {
      _showFailure(::tr(
          "Reference class has no built period structure yet — build it in the Auto Timetable Builder first.",
          "संदर्भ क्लास का period ढांचा अभी नहीं बना — पहले Auto Timetable Builder में बनाएँ।"));
    } else {
      // Holds one entry per chosen class, including those whose load is empty. The values are
      // copied out of the providers, so the generator works on a fixed set of inputs.
      QHash<QString, QList<SubjectRequirement>> requirements;
      for (const QString& c : m_selected)
        requirements.insert(c, m_container.read(subjectRequirementsProvider, c).state());
      const QList<TeacherSubjects> roster = m_container.read(teacherRosterProvider).state();
      const QSet<QString> unavailable =
          unavailableTeachersThisWeek(m_container.read(approvedLeavesProvider).state());
      GeneratorResult result = AutoTimetableGeneratorService::generate(m_selected, reference.schedule,
                                                                       requirements, roster, unavailable);
      // Workload warnings are worked out from the finished schedules and appended, so they appear
      // after the generator's own in the notes. m_result is assigned last: if either call throws,
      // the result of an earlier run is left in place and is drawn again below.
      result.warnings << AutoTimetableGeneratorService::checkWorkload(result.schedules);
      m_result = std::move(result);
    }
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("generation failed: ") + QString::fromUtf8(e.what()), kGeneratorPageTag);
    _showFailure(QString::fromUtf8(e.what()));
  }
  m_busy = false;
  _refreshGenerateButton();
  _rebuildResult();
  // The notes stand below the class chips: bring their heading to the top once they are laid out.
  if (m_resultSection) {
    QTimer::singleShot(0, this, [this, section = m_resultSection] {
      // The section can be replaced or removed before the timer fires, so the guarded pointer is
      // tested first.
      if (!section || !m_generateColumn->widget()) return;
      // Where the section stands is known once the pending layouts have run.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      // The position is measured within the scrolled content, which is the unit the vertical
      // scroll bar uses. Taking off AppSpace::m leaves a small gap above the card. QScrollBar
      // limits the value to its range, so with little content below, the view stops at its end and
      // the card stands lower than the top.
      const int top = section->mapTo(m_generateColumn->widget(), QPoint()).y();
      m_generateColumn->verticalScrollBar()->setValue(top - AppSpace::m);
    });
  }
}

void AiAutoGeneratorPage::_rebuildResult() {
  LayoutTools::clearLater(m_resultHolder);
  // Cleared before the early return, so that with no result the text getters give empty lists and
  // nothing refers to the card being removed.
  m_resultSection = nullptr;
  m_secondPass = nullptr;
  m_applyButton = nullptr;
  if (!m_result) return;
  auto* section = new AppCard({.name = QStringLiteral("generatorResult")});
  section->column()->setSpacing(AppSpace::s);
  section->add(new SectionHeading(BiText("Result", "परिणाम")));
  // What the second pass did after the first fill, and what neither could staff or place, in a box of
  // its own under the heading.
  if (m_result->completedBySecondPass > 0 || !m_result->open.isEmpty()) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("generatorSecondPass"));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(AppSpace::xs);
    // With 3 periods completed and 2 still open, the box holds four labels: the count of 3, the
    // "Still open: 2" heading and one line for each open period. With nothing open it holds the
    // first line alone.
    const QString done = QString::number(m_result->completedBySecondPass);
    lines->addWidget(new AppText(
        BiText(QStringLiteral("Second pass: ") + done +
                   QStringLiteral(" more period(s) given a teacher after the first fill."),
               QStringLiteral("दूसरा चरण: पहली भराई के बाद ") + done +
                   QStringLiteral(" और period को शिक्षक मिला।")),
        {.role = AppType::body.weighted(600), .name = QStringLiteral("generatorSecondPassDone")}));
    if (!m_result->open.isEmpty()) {
      const QString left = QString::number(m_result->open.size());
      lines->addWidget(
          new AppText(BiText(QStringLiteral("Still open: ") + left + QStringLiteral(" period(s):"),
                             QStringLiteral("अब भी खुले: ") + left + QStringLiteral(" period:")),
                      {.role = AppType::body.weighted(700),
                       .color = AppColors::warningDark,
                       .name = QStringLiteral("generatorStillOpen")}));
      for (const GeneratorOpenPeriod& open : m_result->open) {
        lines->addWidget(new AppText(
            openLine(open), {.role = AppType::caption, .name = QStringLiteral("generatorOpenPeriod")}));
      }
    }
    section->add(box);
    // The box is remembered separately because its labels are nested one level deeper than the
    // notes, and secondPassTexts() reads them from here.
    m_secondPass = box;
  }
  const QList<GeneratorWarning>& warnings = m_result->warnings;
  if (!warnings.isEmpty()) {
    const QString n = QString::number(warnings.size());
    section->add(new AppText(BiText(QStringLiteral("⚠️ ") + n + QStringLiteral(" note(s):"),
                                    QStringLiteral("⚠️ ") + n + QStringLiteral(" सूचना:")),
                             {.role = AppType::body.weighted(700),
                              .color = AppColors::warningDark,
                              .name = QStringLiteral("generatorNotesHeading")}));
    for (const GeneratorWarning& w : warnings) {
      section->add(
          new AppText(noteLine(w), {.role = AppType::caption, .name = QStringLiteral("generatorNote")}));
    }
  } else {
    section->add(new AppText(BiText(QStringLiteral("✅ No conflicts — every period was filled."),
                                    QStringLiteral("✅ कोई टकराव नहीं — हर period भर दिया गया।")),
                             {.role = AppType::body.weighted(600),
                              .color = AppColors::successDark,
                              .name = QStringLiteral("generatorNoConflicts")}));
  }
  auto* apply =
      new CommonPrimaryButton(BiText("Apply & Save All", "लागू करें व सेव करें"), [this] { _applyGenerated(); },
                              {.icon = AppIcons::save, .tone = ButtonTone::success});
  apply->setObjectName(QStringLiteral("generatorApply"));
  section->add(apply, 0, Qt::AlignLeft);
  m_resultLayout->addWidget(section);
  // Stored as a general widget, but resultTexts() casts it back to AppCard, so whatever is
  // assigned here has to be one.
  m_resultSection = section;
  m_applyButton = apply;
}

QStringList AiAutoGeneratorPage::resultTexts() const {
  QStringList texts;
  if (!m_resultSection) return texts;
  // Reads the card's direct items in display order. Headings and labels are told apart by
  // qobject_cast, which gives null for other types and for items without a widget. The second-pass
  // box is a plain container, so its lines are not included here.
  const QVBoxLayout* lines = static_cast<AppCard*>(m_resultSection.data())->column();
  for (int i = 0; i < lines->count(); ++i) {
    const QWidget* w = lines->itemAt(i)->widget();
    if (const auto* heading = qobject_cast<const BrandText*>(w)) texts << heading->text();
    if (const auto* label = qobject_cast<const QLabel*>(w)) texts << label->text();
  }
  return texts;
}

QStringList AiAutoGeneratorPage::secondPassTexts() const {
  QStringList texts;
  if (!m_secondPass) return texts;
  // Direct children are enough, since _rebuildResult() puts the lines straight into the box.
  for (const QLabel* label : m_secondPass->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    texts << label->text();
  return texts;
}

QList<QWidget*> AiAutoGeneratorPage::teacherCards() const {
  QList<QWidget*> out;
  for (const QPointer<QWidget>& w : m_teacherCards) {
    // A guarded pointer becomes null when its widget is destroyed; such entries are left out, so
    // callers get live cards only.
    if (w) out << w;
  }
  return out;
}

QList<QWidget*> AiAutoGeneratorPage::requirementRows() const {
  QList<QWidget*> out;
  for (const QPointer<QWidget>& w : m_requirementRows) {
    if (w) out << w;
  }
  return out;
}

void AiAutoGeneratorPage::_applyGenerated() {
  if (!m_result) return;
  // Session, school id and schedules are handed over as they stand at the click. The save
  // therefore does not depend on the page, and later changes of school or selection do not affect
  // it.
  kit::detached(_saveResult(QPointer<AiAutoGeneratorPage>(this),
                            m_container.read(authSessionProvider).state(), _schoolId(), m_result->schedules),
                kGeneratorPageTag);
}

QCoro::Task<> AiAutoGeneratorPage::_saveResult(QPointer<AiAutoGeneratorPage> page, AuthSessionState session,
                                               QString schoolId, GeneratedSchedules schedules) {
  // The count has to be taken before the schedules are moved into the save call, because the
  // success message uses it afterwards.
  const qsizetype saved = schedules.size();
  std::optional<QString> failure;
  try {
    co_await saveGeneratedSchedules(std::move(session), std::move(schoolId), std::move(schedules));
  } catch (const StateError& e) {
    failure = e.message();
  } catch (const std::exception& e) {
    // A StateError carries a message fit to show as it is. Other exceptions are logged with their
    // raw text, and the user sees the wording from generatorWriteFailure() instead. Either way the
    // outcome is kept in `failure`, so it can be reported after the page has been checked.
    AppLogger::warning(QStringLiteral("generated weeks not saved: ") + QString::fromUtf8(e.what()),
                       kGeneratorPageTag);
    failure = generatorWriteFailure(QString::fromUtf8(e.what()));
  }
  // If the page was closed during the save, the outcome is not shown, though a failure of the
  // second kind has already been logged.
  if (!page) co_return;
  if (failure) {
    // m_result is left untouched here, so the result card and its Apply button remain for another
    // try.
    page->_showFailure(*failure);
    co_return;
  }
  const QString n = QString::number(saved);
  AppSnackBar::show(
      page,
      ::tr(n + QStringLiteral(" class timetable(s) saved ✓"), n + QStringLiteral(" क्लास की टाइमटेबल सेव हुई ✓")),
      {.background = AppColors::color(AppColors::success)});
  // Clearing the result and redrawing removes the card together with its Apply button, so the
  // saved weeks are not offered again. The reset must come first, since _rebuildResult() draws
  // whatever m_result holds.
  page->m_result.reset();
  page->_rebuildResult();
}
