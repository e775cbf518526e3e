/*
 * Lets the user view and edit the academic year: its first and last day, holidays and exam
 * windows. The page keeps no edited copy. Each action takes the notifier's current year, changes
 * one part of a copy and passes it to _save; the provider's change then calls _rebuild, which
 * draws all four cards anew. Pickers and dialogs report back later, so their handlers check that
 * the page still exists and read the year again at that moment.
 */
#include "features/academic_planning/presentation/academic_year_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/academic_planning/domain/academic_year_notifier.h"
#include "features/academic_planning/presentation/academic_year_save.h"
#include "features/academic_planning/presentation/add_exam_period_dialog.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/equal_columns_layout.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/plain_surface.h"
#include "shared/widgets/section_card.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Gives the short form used in all the page's cards, such as "5 Jan 2026".
QString yearDayText(const kit::LocalDateTime& day) {
  return kit::formatDate(day, u"d MMM yyyy");
}

// A large number over its label.
QWidget* yearFigure(int value, BiText label, const QString& name) {
  auto* box = new QWidget;
  box->setObjectName(name);
  auto* lines = new QVBoxLayout(box);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(AppSpace::xxs);
  // The number and its label take their object names from the box: "workingDays" gives
  // "workingDaysValue" and "workingDaysLabel".
  lines->addWidget(new AppText(BiText(QString::number(value)), {.role = AppType::display,
                                                                .color = AppColors::primary,
                                                                .align = Qt::AlignCenter,
                                                                .wrap = false,
                                                                .name = name + QStringLiteral("Value")}));
  lines->addWidget(new AppText(std::move(label), {.role = AppType::label,
                                                  .color = AppColors::secondaryText,
                                                  .align = Qt::AlignCenter,
                                                  .name = name + QStringLiteral("Label")}));
  return box;
}

// A holiday's date on a tinted pill with its delete mark.
QWidget* holidayChip(const kit::LocalDateTime& day, std::function<void()> onDelete) {
  auto* chip =
      new PlainSurface({.fill = AppColors::chipFill, .radius = 16, .name = QStringLiteral("holidayChip")});
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(AppSpace::m, AppSpace::xxs, AppSpace::xxs, AppSpace::xxs);
  row->setSpacing(AppSpace::xxs);
  row->addWidget(new AppText(BiText(yearDayText(day)), {.role = AppType::label,
                                                        .color = AppColors::chipSelectedInk,
                                                        .wrap = false,
                                                        .name = QStringLiteral("holidayDate")}));
  row->addWidget(new IconButton(AppIcons::close, BiText("Delete", "हटाएँ"), std::move(onDelete),
                                {.color = AppColors::secondaryText,
                                 .iconSize = 16,
                                 .boxSize = 28,
                                 .fixedSize = true,
                                 .name = QStringLiteral("holidayDelete")}));
  return chip;
}

QWidget* emptyLine(BiText text, const QString& name) {
  return new AppText(std::move(text), {.color = AppColors::secondaryText, .name = name});
}

}  // namespace

// The page holds references to the container and the notifier, so both must outlive it. The cards
// go into m_body, a widget of their own, so that a rebuild can empty it without touching the
// column, its stretch or the page frame.
AcademicYearPage::AcademicYearPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(container.read(academicYearProvider)) {
  setObjectName(QStringLiteral("AcademicYearPage"));
  auto* column =
      new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("academicYearColumn")});
  m_body = column->add(new QWidget);
  auto* layout = new QVBoxLayout(m_body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  column->addStretch(1);
  AppPageScaffold::fill(this, container, BiText("Academic Year Planner", "शैक्षणिक सत्र योजना"), column);
  m_container.listen(academicYearProvider, this, [this] { _rebuild(); });
  _rebuild();
}

// A delete mark's click starts a save whose new state leads back here, while that mark still sits
// in one of the old cards. The old cards are therefore cleared later and not deleted on the spot.
void AcademicYearPage::_rebuild() {
  LayoutTools::clearLater(m_body);
  // The cast holds because the constructor gives m_body a QVBoxLayout; a change of layout there
  // has to be made here too.
  auto* layout = static_cast<QVBoxLayout*>(m_body->layout());
  const AcademicYear& year = m_notifier.state();
  // The braced list is evaluated from left to right, so the cards are made and stacked in the
  // order written.
  for (QWidget* card : {_figuresCard(year), _sessionCard(year), _holidayCard(year), _examCard(year)}) {
    layout->addWidget(card);
  }
}

QWidget* AcademicYearPage::_figuresCard(const AcademicYear& year) {
  // Flat, so that its edges line up with the section cards below, which keep no room for a shadow.
  auto* figures = new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("yearFigures")});
  auto* figureRow = new QWidget;
  auto* figureColumns = new EqualColumnsLayout(figureRow, AppSpace::m, AppSpace::m);
  figureColumns->setContentsMargins(0, 0, 0, 0);
  // The working days are counted afresh, while the other two figures are plain list sizes. A
  // holiday on a Sunday, or one entered twice, thus raises the holiday figure and leaves the
  // working days as they were.
  figureColumns->addWidget(
      yearFigure(year.workingDays(), BiText("Working Days", "कार्य दिवस"), QStringLiteral("workingDays")));
  figureColumns->addWidget(yearFigure(static_cast<int>(year.holidays.size()), BiText("Holidays", "छुट्टियाँ"),
                                      QStringLiteral("holidayCount")));
  figureColumns->addWidget(yearFigure(static_cast<int>(year.examPeriods.size()),
                                      BiText("Exam Periods", "परीक्षा अवधि"), QStringLiteral("examCount")));
  figures->add(figureRow);
  return figures;
}

QWidget* AcademicYearPage::_sessionCard(const AcademicYear& year) {
  auto* session = new QWidget;
  auto* sessionRow = new QHBoxLayout(session);
  sessionRow->setContentsMargins(0, 0, 0, 0);
  sessionRow->setSpacing(AppSpace::m);
  // The texts are fixed when the card is made; a new date appears because a saved year rebuilds
  // the card.
  const QString start = yearDayText(year.start);
  const QString end = yearDayText(year.end);
  const ButtonOptions dayLook{.icon = AppIcons::calendarMonth, .variant = AppButtonVariant::outlined};
  auto* startButton = new AppButton(
      BiText(QStringLiteral("Start: ") + start, QStringLiteral("शुरू: ") + start),
      [this] { openStartPicker(); }, dayLook);
  startButton->setObjectName(QStringLiteral("sessionStart"));
  auto* endButton = new AppButton(
      BiText(QStringLiteral("End: ") + end, QStringLiteral("ख़त्म: ") + end), [this] { openEndPicker(); },
      dayLook);
  endButton->setObjectName(QStringLiteral("sessionEnd"));
  sessionRow->addWidget(startButton, 1);
  sessionRow->addWidget(endButton, 1);
  return new SectionCard({.title = BiText("Session", "सत्र"),
                          .icon = AppIcons::calendarToday,
                          .name = QStringLiteral("sessionCard")},
                         session);
}

QWidget* AcademicYearPage::_holidayCard(const AcademicYear& year) {
  auto* holidays = new QWidget;
  holidays->setObjectName(QStringLiteral("holidayList"));
  // A widget takes only one layout, so the empty line and the chips each set up their own kind in
  // separate branches.
  if (year.holidays.isEmpty()) {
    auto* lines = new QVBoxLayout(holidays);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(
        emptyLine(BiText("No holidays added yet.", "अभी कोई छुट्टी नहीं जोड़ी।"), QStringLiteral("noHolidays")));
  } else {
    auto* chips = new FlowLayout(holidays, AppSpace::s, AppSpace::s);
    chips->setContentsMargins(0, 0, 0, 0);
    for (const kit::LocalDateTime& day : year.holidays) {
      // `day` is captured by value, because the year it comes from may be replaced before the
      // click.
      chips->addWidget(holidayChip(day, [this, day] {
        // Starts from the year in force at the click, so a change made since the chip was drawn is
        // kept.
        AcademicYear changed = m_notifier.state();
        // Removes every entry equal to this one, so deleting one chip of a holiday entered twice
        // removes both.
        changed.holidays.removeAll(day);
        _save(std::move(changed));
      }));
    }
  }
  auto* addHoliday =
      new IconButton(AppIcons::add, BiText("Add holiday", "छुट्टी जोड़ें"), [this] { openHolidayPicker(); },
                     {.color = AppColors::primary, .name = QStringLiteral("addHoliday")});
  return new SectionCard({.title = BiText("Holiday Calendar", "अवकाश कैलेंडर"),
                          .icon = AppIcons::event,
                          .trailing = addHoliday,
                          .name = QStringLiteral("holidayCard")},
                         holidays);
}

QWidget* AcademicYearPage::_examCard(const AcademicYear& year) {
  auto* exams = new QWidget;
  exams->setObjectName(QStringLiteral("examList"));
  auto* examLines = new QVBoxLayout(exams);
  examLines->setContentsMargins(0, 0, 0, 0);
  examLines->setSpacing(AppSpace::s);
  if (year.examPeriods.isEmpty()) {
    examLines->addWidget(emptyLine(BiText("No exam periods added yet.", "अभी कोई परीक्षा अवधि नहीं जोड़ी।"),
                                   QStringLiteral("noExams")));
  }
  // Listed by their first day (then last day), whatever order they were added in; each row keeps the
  // stored position its delete removes.
  QList<qsizetype> order;
  // Sorting positions instead of the periods keeps the link to the stored list. With a September
  // exam stored at 0 and a July exam at 1, the order becomes 1, 0, and the delete mark of the
  // first row removes position 1.
  for (qsizetype i = 0; i < year.examPeriods.size(); ++i) order << i;
  // Whole days are compared, so times of day play no part. Windows with the same first and last
  // day keep their stored order, because the sort is stable.
  std::stable_sort(order.begin(), order.end(), [&year](qsizetype a, qsizetype b) {
    const ExamPeriod& x = year.examPeriods.at(a);
    const ExamPeriod& y = year.examPeriods.at(b);
    if (x.start.toQDate() != y.start.toQDate()) return x.start.toQDate() < y.start.toQDate();
    return x.end.toQDate() < y.end.toQDate();
  });
  for (const qsizetype i : order) {
    const ExamPeriod& exam = year.examPeriods.at(i);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("examRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(AppSpace::m);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    // Exam names are typed by the school: plain text.
    texts->addWidget(new AppText(
        BiText(exam.name), {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("examName")}));
    texts->addWidget(new AppText(
        BiText(yearDayText(exam.start) + QStringLiteral(" – ") + yearDayText(exam.end)),
        {.role = AppType::body, .color = AppColors::secondaryText, .name = QStringLiteral("examDates")}));
    line->addLayout(texts, 1);
    line->addWidget(new IconButton(AppIcons::deleteIcon, BiText("Delete", "हटाएँ"),
                                   [this, i] {
                                     AcademicYear changed = m_notifier.state();
                                     // The position dates from when the row was drawn. If the list
                                     // has become shorter since then and no longer reaches it, the
                                     // click does nothing and saves nothing.
                                     if (i >= changed.examPeriods.size()) return;
                                     changed.examPeriods.removeAt(i);
                                     _save(std::move(changed));
                                   },
                                   {.color = AppColors::danger, .name = QStringLiteral("examDelete")}),
                    0, Qt::AlignVCenter);
    examLines->addWidget(row);
  }
  auto* addExam = new IconButton(AppIcons::add, BiText("Add exam period", "परीक्षा अवधि जोड़ें"),
                                 [this] { openExamDialog(); },
                                 {.color = AppColors::primary, .name = QStringLiteral("addExam")});
  return new SectionCard({.title = BiText("Exam Calendar", "परीक्षा कैलेंडर"),
                          .icon = AppIcons::quiz,
                          .trailing = addExam,
                          .name = QStringLiteral("examCard")},
                         exams);
}

// Starts the save without waiting for it, so a button handler returns at once. The page draws
// nothing here: the cards follow when the provider reports the new year, and until then they show
// the old one.
void AcademicYearPage::_save(AcademicYear year) {
  kit::detached(saveAcademicYearFrom(this, &m_notifier, std::move(year)),
                QStringLiteral("academic year save"));
}

namespace {

// The session pickers allow two years back and three on from the shown day's year.
DatePickerOptions sessionDayPicker(const kit::LocalDateTime& shown) {
  // The range depends on the date being edited, not on today: for 1 Apr 2025 it runs from 1 Jan
  // 2023 to 1 Jan 2028, so of the last year only its first day can be picked.
  const int y = shown.year();
  return {.initial = shown.toQDate(), .first = QDate(y - 2, 1, 1), .last = QDate(y + 3, 1, 1)};
}

}  // namespace

AppDialog* AcademicYearPage::openStartPicker() {
  return _openSessionPicker(&AcademicYear::start);
}

AppDialog* AcademicYearPage::openEndPicker() {
  return _openSessionPicker(&AcademicYear::end);
}

// The member pointer names the date to edit, so start and end share one path: the same pointer
// reads the date shown and later writes the picked one.
AppDialog* AcademicYearPage::_openSessionPicker(kit::LocalDateTime AcademicYear::*day) {
  return DatePickerDialog::open(this, sessionDayPicker(m_notifier.state().*day),
                                [self = QPointer(this), day](QDate picked) {
                                  // The dialog can answer after the page is gone; the QPointer is
                                  // null by then and the pick is dropped.
                                  if (!self) return;
                                  // Read again at the pick and not when the dialog opened, so a
                                  // holiday or exam saved in between is not overwritten. Only the
                                  // one date changes: holidays and exam windows stay even if they
                                  // now lie outside the session.
                                  AcademicYear changed = self->m_notifier.state();
                                  changed.*day = kit::LocalDateTime::fromQDate(picked);
                                  self->_save(std::move(changed));
                                });
}

// Only days of the session can be picked. For a year from 1 Apr 2025 to 31 Mar 2026 the picker
// opens on 10 Jun 2025 if that is today, but on 1 Apr 2025 if today is 5 May 2026.
AppDialog* AcademicYearPage::openHolidayPicker() {
  const AcademicYear& year = m_notifier.state();
  const QDate today = kit::LocalDateTime::now().toQDate();
  const QDate first = year.start.toQDate();
  const QDate last = year.end.toQDate();
  // Today when the year holds it, else the year's first day.
  const QDate initial = today >= first && today <= last ? today : first;
  return DatePickerDialog::open(
      this, {.initial = initial, .first = first, .last = last}, [self = QPointer(this)](QDate day) {
        // withHoliday returns a sorted copy, so the chips appear by date without any sorting in
        // the holiday card.
        if (self) self->_save(self->m_notifier.state().withHoliday(kit::LocalDateTime::fromQDate(day)));
      });
}

AppDialog* AcademicYearPage::openExamDialog() {
  // The dialog is given the year as it stands on opening, while the handler adds the exam to the
  // year in force when the dialog reports.
  return AddExamPeriodDialog::open(this, m_notifier.state(), [self = QPointer(this)](ExamPeriod exam) {
    if (!self) return;
    AcademicYear changed = self->m_notifier.state();
    // Appended in the order entered; the exam card does the sorting by date for display, so the
    // stored order needs no care here.
    changed.examPeriods.append(std::move(exam));
    self->_save(std::move(changed));
  });
}
