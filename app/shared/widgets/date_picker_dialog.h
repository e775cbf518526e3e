#pragma once

#include "core/l10n/bi_text.h"

#include <QDate>

#include <functional>

class AppDialog;
class QCalendarWidget;
class QWidget;

// What a date picker offers: the date it starts at and the first and last dates that can be picked
// (the start is moved into that range).
struct DatePickerOptions {
  QDate initial;
  QDate first;
  QDate last;
  BiText title = BiText("Select date", "तारीख चुनें");
};

// The date picker of the app: a month calendar in a dialog with "Cancel" and "OK". It opens over
// `context`'s window without blocking and deletes itself when closed; `onPicked` runs with the date
// shown when OK is pressed, never after a cancel. The calendar is the dialog's content, named
// "datePickerCalendar".
namespace DatePickerDialog {
AppDialog* open(QWidget* context, DatePickerOptions options, std::function<void(QDate)> onPicked);
// The calendar of a picker opened by open().
QCalendarWidget* calendarOf(const AppDialog* dialog);
}  // namespace DatePickerDialog
