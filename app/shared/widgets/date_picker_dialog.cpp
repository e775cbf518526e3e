#include "shared/widgets/date_picker_dialog.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_dialog.h"

#include <QCalendarWidget>
#include <QPalette>
#include <QLocale>

namespace DatePickerDialog {

AppDialog* open(QWidget* context, DatePickerOptions options, std::function<void(QDate)> onPicked) {
  auto* calendar = new QCalendarWidget;
  calendar->setObjectName(QStringLiteral("datePickerCalendar"));
  // Month and weekday names in English in both languages, as the rest of the date texts.
  calendar->setLocale(QLocale(QLocale::English, QLocale::India));
  calendar->setFirstDayOfWeek(Qt::Sunday);
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar->setDateRange(options.first, options.last);
  calendar->setSelectedDate(qBound(options.first, options.initial, options.last));
  // The bar over the days is filled with the highlight colour, which is also the app's tool-button
  // ink: on it the month and year buttons would stand blank. A light bar lets them read.
  if (auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, AppColors::color(AppColors::chipFill));
    bar->setPalette(palette);
  }
  AppDialog* dialog = AppDialog::open(
      context,
      {.title = options.title,
       .content = calendar,
       .buttons = {{.label = BiText("Cancel", "रद्द करें"), .name = "datePickerCancel"},
                   {.label = BiText("OK", "ठीक है"), .tone = DialogTone::primary, .name = "datePickerOk"}},
       .name = "datePicker"});
  QObject::connect(dialog, &AppDialog::answered, dialog,
                   [calendar, onPicked = std::move(onPicked)](int index) {
                     if (index == 1 && onPicked) onPicked(calendar->selectedDate());
                   });
  // A double click or Enter on a day picks it, as OK would.
  QObject::connect(calendar, &QCalendarWidget::activated, dialog, [dialog](const QDate&) {
    if (auto* ok = dialog->button(1)) ok->click();
  });
  return dialog;
}

QCalendarWidget* calendarOf(const AppDialog* dialog) {
  return dialog ? qobject_cast<QCalendarWidget*>(dialog->content()) : nullptr;
}

}  // namespace DatePickerDialog
