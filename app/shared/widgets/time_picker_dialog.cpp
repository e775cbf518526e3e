/*
 * Lets the user pick an hour and a minute in a dialog and hands the result to an awaiting
 * coroutine. A change in either box goes through _picked, which rebuilds the time and emits
 * timeChanged; pickTime copies each new time into shared storage that outlives the dialog.
 */
#include "shared/widgets/time_picker_dialog.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/select_box.h"

#include <QHBoxLayout>

#include <memory>

namespace {

// The id is the plain number and the text is padded: 7 has the id "7" and shows "07". Code that
// selects a choice must pass the unpadded id.
QList<SelectOption> twoDigitChoices(int count) {
  QList<SelectOption> choices;
  for (int i = 0; i < count; ++i) {
    const QString text = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    choices.append({QString::number(i), BiText(text)});
  }
  return choices;
}

}  // namespace

// Seconds are dropped, so 09:15:42 is held as 09:15 and compares equal to what _picked builds. An
// invalid time starts at 00:00.
TimePickerFields::TimePickerFields(QTime initial, QWidget* parent)
    : QWidget(parent), m_time(initial.isValid() ? QTime(initial.hour(), initial.minute()) : QTime(0, 0)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppSpace::m);
  m_hour = new SelectBox({.label = BiText("Hour", "घंटा"),
                          .name = QStringLiteral("timePickerHour"),
                          .onChanged = [this](const QString&) { _picked(); }});
  m_minute = new SelectBox({.label = BiText("Minute", "मिनट"),
                            .name = QStringLiteral("timePickerMinute"),
                            .onChanged = [this](const QString&) { _picked(); }});
  // Both boxes are created before either is filled, because _picked reads the two of them.
  m_hour->setChoices(twoDigitChoices(24), QString::number(m_time.hour()));
  m_minute->setChoices(twoDigitChoices(60), QString::number(m_time.minute()));
  row->addWidget(m_hour, 1);
  row->addWidget(m_minute, 1);
}

// m_time is not written here; it changes only through _picked. An invalid time gives -1 for both
// parts, which matches no choice.
void TimePickerFields::choose(QTime time) {
  m_hour->choose(QString::number(time.hour()));
  m_minute->choose(QString::number(time.minute()));
}

void TimePickerFields::_picked() {
  // A box without a value counts as 0.
  const QTime next(m_hour->value().value_or(QStringLiteral("0")).toInt(),
                   m_minute->value().value_or(QStringLiteral("0")).toInt());
  if (next == m_time) return;
  m_time = next;
  emit timeChanged(m_time);
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, TimePickerOptions options) {
  auto* fields = new TimePickerFields(initial);
  // The dialog and its fields are gone once it has closed: the choice is kept as it is made.
  auto chosen = std::make_shared<QTime>(fields->time());
  QObject::connect(fields, &TimePickerFields::timeChanged, fields, [chosen](QTime t) { *chosen = t; });
  AppDialogOptions dialog{
      .title = options.title,
      .content = fields,
      .buttons = {{BiText("Cancel", "रद्द"), DialogTone::text, QStringLiteral("timePickerCancel")},
                  {BiText("OK", "ठीक है"), DialogTone::primary, QStringLiteral("timePickerOk")}},
      .name = options.name};
  const std::optional<int> answer = co_await AppDialog::ask(context, std::move(dialog));
  // The answer is the index in the button list: 0 is Cancel and 1 is OK, so reordering the buttons
  // would break this test.
  if (answer != 1) co_return std::nullopt;
  co_return *chosen;
}
