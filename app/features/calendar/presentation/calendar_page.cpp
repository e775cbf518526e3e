/*
 * Draws the calendar page as a month bar, the tiles of the shown month, the tiles of the next 14
 * days and, for staff, a dialog that adds an event. The events live in the notifier and the page
 * itself keeps only the month; a change of either ends in _render(), which empties the column and
 * builds it again. A save goes from the dialog through saveCalendarEvent() to
 * CalendarNotifier::addEvent(), and the page picks up the new list through its subscription, not
 * through a call from the dialog.
 */
#include "features/calendar/presentation/calendar_page.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/calendar/domain/calendar_notifier.h"
#include "features/calendar/presentation/calendar_look.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/format.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>
#include <exception>
#include <memory>

namespace {

// The add dialog offers the kinds in this order. A kind left out here cannot be picked there, but
// events that already have it are still drawn.
constexpr std::array kCalendarTypesShown{CalendarEventType::holiday,     CalendarEventType::exam,
                                         CalendarEventType::nationalDay, CalendarEventType::birthday,
                                         CalendarEventType::schoolEvent, CalendarEventType::reminder};

QRgb calendarTypeInk(CalendarEventType type) {
  switch (type) {
    case CalendarEventType::holiday: return CalendarInk::holiday;
    case CalendarEventType::exam: return CalendarInk::exam;
    case CalendarEventType::nationalDay: return CalendarInk::nationalDay;
    case CalendarEventType::birthday: return CalendarInk::birthday;
    case CalendarEventType::schoolEvent: return CalendarInk::schoolEvent;
    case CalendarEventType::reminder: return CalendarInk::reminder;
  }
  // Reached only by a value that is none of the enumerators above; such an event is drawn in the
  // colour of a school event.
  return CalendarInk::schoolEvent;
}

// Day/month/year without leading zeros.
QString calendarDayText(const kit::LocalDateTime& date) {
  // 5 March 2026 reads "5/3/2026".
  return kit::formatDate(date, u"d/M/yyyy");
}

// The first day of the month `offset` months after the one `date` lies in.
kit::LocalDateTime calendarMonthStart(const kit::LocalDateTime& date, int offset = 0) {
  // The sum is passed on as it is: January with -1 gives month 0 and December with 1 gives month
  // 13, so paging across a year relies on the constructor to carry the month over. Day 1 exists in
  // every month, which a kept day such as the 31st would not.
  return kit::LocalDateTime(date.year(), date.month() + offset, 1);
}

// A StateError already carries a sentence meant for the user and is shown alone. Other errors get
// a bilingual lead-in, with what() read as UTF-8.
QString calendarSaveFailureText(const std::exception& e) {
  if (const auto* refused = dynamic_cast<const StateError*>(&e)) return refused->message();
  return ::tr("The event could not be saved: ", "कार्यक्रम सहेजा नहीं जा सका: ") + QString::fromUtf8(e.what());
}

// Runs the dialog's save: the dialog closes when the event is stored and stays open with the reason
// when it is not.
QCoro::Task<> saveCalendarEvent(QPointer<AppDialog> dialog, CalendarNotifier* notifier,
                                kit::LocalDateTime date, QString title, QString titleHi,
                                CalendarEventType type) {
  // Button 1 is Save, by its place in the button list of openAddDialog(). Its loading state also
  // tells the answer handler there that a save is under way.
  if (dialog) {
    if (auto* save = dialog->button(1)) save->setLoading(true);
  }
  // The reason is kept for after the try block, so that success and failure share the same dialog
  // check and the same reset of the button.
  std::optional<QString> failure;
  try {
    // The texts and the date are the coroutine's own copies and last through the wait. The
    // notifier is a plain pointer and has to outlive it.
    co_await notifier->addEvent(date, std::move(title), std::move(titleHi), type);
  } catch (const std::exception& e) {
    failure = calendarSaveFailureText(e);
  }
  // The dialog can be closed and destroyed during the wait; the QPointer is then null and there is
  // nothing left to update.
  if (!dialog) co_return;
  if (auto* save = dialog->button(1)) save->setLoading(false);
  if (failure) {
    AppSnackBar::show(dialog, *failure, {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  // Save is declared with closes = false, so pressing it leaves the dialog open, and it is closed
  // here after the event is stored.
  dialog->accept();
}

}  // namespace

CalendarPage::CalendarPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_notifier(container.read(calendarProvider)),
      m_month(calendarMonthStart(kit::LocalDateTime::now())) {
  m_column = new PageColumn({.width = PageColumn::Width::wide, .name = "calendarBody"});
  QList<QWidget*> actions;
  // Asked once, while the page is built: a session that changes later neither adds nor removes the
  // action on an open page. addEvent() checks the session again for itself.
  if (isStaffSession(container.read(authSessionProvider).state())) {
    auto* add = new AppBarIconButton(
        AppIcons::add, [this] { openAddDialog(); }, BiText("Add Event", "कार्यक्रम"));
    add->setObjectName(QStringLiteral("calendarAdd"));
    m_addAction = add;
    actions << add;
  }
  AppPageScaffold::fill(this, container, BiText("Calendar", "कैलेंडर"), m_column, {.actions = actions});
  // The subscription redraws the page when the notifier changes; the call after it makes the first
  // drawing. m_column must exist before either runs.
  kit::subscribe(this, &m_notifier, [this] { _render(); });
  _render();
}

QString CalendarPage::monthLabel() const {
  return kit::formatDate(m_month, u"MMM yyyy");
}

void CalendarPage::showPreviousMonth() {
  m_month = calendarMonthStart(m_month, -1);
  _render();
}

void CalendarPage::showNextMonth() {
  m_month = calendarMonthStart(m_month, 1);
  _render();
}

// Often runs inside the click of a month bar button, and that button is among the widgets removed
// here. They must therefore outlive the running handler and not be deleted on the spot.
void CalendarPage::_render() {
  LayoutTools::clearLater(m_column->column());
  m_column->add(_monthBar());

  // The two sections filter separately, so an event can stand in both. On 10 March an event of 15
  // March appears under March and under Upcoming; after paging to April it remains only under
  // Upcoming.
  const QList<CalendarEvent> month = m_notifier.eventsForMonth(m_month);
  for (const CalendarEvent& event : month) m_column->add(_eventTile(event, false));
  if (month.isEmpty()) {
    m_column->add(new AppText(QStringLiteral("No events this month."),
                              {.color = AppColors::secondaryText, .name = "calendarMonthEmpty"}));
  }

  m_column->add(new SectionHeading(BiText("Upcoming (14 days)", "आगामी")));
  const QList<CalendarEvent> upcoming = m_notifier.upcoming();
  for (const CalendarEvent& event : upcoming) m_column->add(_eventTile(event, true));
  if (upcoming.isEmpty()) {
    m_column->add(new AppText(QStringLiteral("No upcoming events."),
                              {.color = AppColors::secondaryText, .name = "calendarUpcomingEmpty"}));
  }
  m_column->addStretch();
}

QWidget* CalendarPage::_monthBar() {
  auto* card = new AppCard(
      {.padding = {AppSpace::s, AppSpace::s, AppSpace::s, AppSpace::s}, .name = "calendarMonthBar"});
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppSpace::s);
  row->addWidget(new IconButton(AppIcons::chevronLeft, BiText("Previous month", "पिछला महीना"),
                                [this] { showPreviousMonth(); },
                                {.color = AppColors::primary, .name = "calendarPreviousMonth"}));
  // Stretch 1 gives the label all the spare width, which keeps the two buttons at the edges
  // however long the month's text is.
  row->addWidget(
      new AppText(monthLabel(),
                  {.role = AppType::title, .align = Qt::AlignCenter, .wrap = false, .name = "calendarMonth"}),
      1);
  row->addWidget(new IconButton(AppIcons::chevronRight, BiText("Next month", "अगला महीना"),
                                [this] { showNextMonth(); },
                                {.color = AppColors::primary, .name = "calendarNextMonth"}));
  card->column()->addLayout(row);
  return card;
}

// The name holds the event's id, so the two tiles of an event shown in both sections have the same
// name. `reminderMark` is true only for the upcoming section.
QWidget* CalendarPage::_eventTile(const CalendarEvent& event, bool reminderMark) const {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                            .name = QStringLiteral("calendarEvent:") + event.id});
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(AppIcons::event, QColor::fromRgba(calendarTypeInk(event.type)),
                                 {.size = 24, .badge = 44}),
                 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(AppSpace::xs);
  // Titles are the school's own texts: shown as they are, in both languages.
  texts->addWidget(new AppText(event.titleHi + QStringLiteral(" / ") + event.title,
                               {.role = AppType::bodyLarge.weighted(600), .name = "calendarEventTitle"}));
  texts->addWidget(new AppText(
      calendarDayText(event.date) + QStringLiteral(" · ") + calendarEventTypeHindiLabel(event.type),
      {.color = AppColors::secondaryText, .name = "calendarEventDay"}));
  // The texts take the spare width, which pushes a bell to the right edge.
  row->addLayout(texts, 1);
  if (reminderMark && event.reminderEnabled) {
    auto* bell = new AppIconView(AppIcons::ringingBell,
                                 QColor::fromRgba(CalendarInk::reminderBell), {.size = 22});
    bell->setObjectName(QStringLiteral("calendarEventReminder"));
    row->addWidget(bell, 0, Qt::AlignVCenter);
  }
  card->column()->addLayout(row);
  return card;
}

// Builds the form first, then the dialog around it, and connects the date button and the Save
// answer last, because both need the dialog.
AppDialog* CalendarPage::openAddDialog() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  auto* english = new TextField({.label = BiText("Title (English)"), .name = "addEventTitle"});
  auto* hindi = new TextField({.label = BiText("Title (Hindi)"), .name = "addEventTitleHi"});
  auto* type = new SelectBox({.label = BiText("Type"), .name = "addEventType"});
  QList<SelectOption> types;
  // The name serves as label and as stored choice. The Save handler turns it back into a type with
  // calendarEventTypeFromName(), so the two functions must agree on the names.
  for (const CalendarEventType t : kCalendarTypesShown) {
    types << SelectOption{calendarEventTypeName(t), BiText(calendarEventTypeName(t))};
  }
  type->setChoices(types, calendarEventTypeName(CalendarEventType::schoolEvent));
  column->addWidget(english);
  column->addWidget(hindi);
  column->addWidget(type);

  // The date starts as the moment the dialog opened; a picked day is that day at midnight.
  auto chosen = std::make_shared<kit::LocalDateTime>(kit::LocalDateTime::now());
  auto* dateRow = new QHBoxLayout;
  dateRow->setContentsMargins(0, 0, 0, 0);
  dateRow->setSpacing(AppSpace::s);
  auto* dateText = new AppText(QStringLiteral("Date: ") + calendarDayText(*chosen),
                               {.role = AppType::bodyLarge, .wrap = false, .name = "addEventDate"});
  dateRow->addWidget(dateText, 1);
  // The action stays empty for now: the picker opens over the dialog, which does not exist yet.
  auto* pick = new IconButton(AppIcons::calendarToday, BiText("Pick a date", "तारीख चुनें"), {},
                              {.color = AppColors::primary, .name = "addEventPickDate"});
  dateRow->addWidget(pick);
  column->addLayout(dateRow);

  AppDialog* dialog = AppDialog::open(
      this,
      {.title = BiText("Add Event", "कार्यक्रम"),
       .content = content,
       .buttons =
           {{.label = BiText("Cancel"), .name = "addEventCancel"},
            {.label = BiText("Save"), .tone = DialogTone::primary, .name = "addEventSave", .closes = false}},
       .name = "addEvent",
       .minWidth = 420});
  QPointer<AppDialog> guard(dialog);
  QPointer<AppText> shownDate(dateText);
  pick->setAction([guard, chosen, shownDate] {
    if (!guard) return;
    // The picker starts at the day chosen last, not at today, and offers 1 January 2024 to 1
    // January 2030.
    DatePickerDialog::open(
        guard, {.initial = chosen->toQDate(), .first = QDate(2024, 1, 1), .last = QDate(2030, 1, 1)},
        [chosen, shownDate](QDate day) {
          *chosen = kit::LocalDateTime::fromQDate(day);
          if (shownDate) shownDate->setText(QStringLiteral("Date: ") + calendarDayText(*chosen));
        });
  });
  CalendarNotifier* notifier = &m_notifier;
  // The dialog is the context object, so the connection ends with it; that is why the plain
  // pointers to its fields can be captured. Index 1 is Save, and other answers need no work here.
  connect(dialog, &AppDialog::answered, dialog, [guard, notifier, chosen, english, hindi, type](int index) {
    if (index != 1 || !guard) return;
    // Without this check a second press during a slow save would add the event twice.
    if (auto* save = guard->button(1); save && save->isLoading()) return;
    const QString title = english->text();
    // With "Sports Day" and no Hindi title, the tile reads "Sports Day / Sports Day".
    const QString titleHi = hindi->text().isEmpty() ? title : hindi->text();
    const CalendarEventType kind = calendarEventTypeFromName(type->value().value_or(QString()));
    // Nobody awaits this task, so saveCalendarEvent() reports failures itself. The date is copied
    // at the press, and a day picked afterwards does not alter the running save.
    kit::detached(saveCalendarEvent(guard, notifier, *chosen, title, titleHi, kind),
                  QStringLiteral("calendar save"));
  });
  return dialog;
}
