/*
 * Asks for the figures of a magic build in a dialog: start, end, period length and an optional
 * lunch. The dialog's coroutine and the form inside it share one set of values; each control
 * writes its choice there, and a single refresh then redraws every control from it. The caller
 * gets a copy of the values only when the build button is the answer.
 */
#include "features/timetable/presentation/pages/timetable_builder/magic_build_dialog.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/timetable/presentation/pages/timetable_builder/builder_day_rules.h"
#include "kit/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/time_picker_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kDialogWidth = 420;

QTime asQTime(TimeOfDay t) {
  return QTime(t.hour, t.minute);
}

QHBoxLayout* magicChipRow() {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppSpace::s);
  return row;
}

BiText periodMinutesText(int minutes) {
  const QString n = QString::number(minutes);
  return BiText(n + QStringLiteral(" min"), n + QStringLiteral(" मिनट"));
}

}  // namespace

// Fields not named here keep the struct's own defaults, so only the times depend on the day being
// edited.
MagicBuildValues MagicBuildValues::seeded(TimeOfDay start, TimeOfDay end) {
  return MagicBuildValues{.start = start, .end = end, .lunchAt = seededLunchTime(start, end)};
}

MagicBuildFields::MagicBuildFields(std::shared_ptr<MagicBuildValues> values, QWidget* parent)
    : QWidget(parent), m_values(std::move(values)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  // Guards the clicks and the picker coroutine they start: the pointer turns null if the form is
  // destroyed while a time picker is still open.
  const QPointer<MagicBuildFields> self(this);
  // The buttons start without a label because _refresh writes the text, which contains the current
  // time.
  auto timeButton = [&](const char* name, Field field) {
    auto* button =
        new AppButton({}, [self, field] { kit::detached(_pick(self, field), QStringLiteral("MagicBuild")); },
                      {.icon = AppIcons::schedule, .variant = AppButtonVariant::outlined});
    button->setObjectName(QString::fromLatin1(name));
    return button;
  };
  auto* times = magicChipRow();
  m_start = timeButton("magicStart", Field::start);
  m_end = timeButton("magicEnd", Field::end);
  times->addWidget(m_start);
  times->addWidget(m_end);
  times->addStretch();
  column->addLayout(times);

  column->addWidget(new AppText(BiText("Period length", "कालांश लंबाई"),
                                {.role = AppType::label, .color = AppColors::secondaryText}));
  auto* periods = magicChipRow();
  // The order must match the array in _refresh, which pairs chips with lengths by position.
  for (int minutes : {35, 40, 45}) {
    auto* chip =
        new ChoiceChip(periodMinutesText(minutes), {.name = QStringLiteral("magicPeriod_%1").arg(minutes)});
    connect(chip, &QAbstractButton::clicked, this, [this, minutes] { choosePeriodLength(minutes); });
    periods->addWidget(chip);
    m_periodChips << chip;
  }
  periods->addStretch();
  column->addLayout(periods);

  auto* lunchRow = magicChipRow();
  m_lunchSwitch = new AppSwitch;
  m_lunchSwitch->setObjectName(QStringLiteral("magicLunch"));
  connect(m_lunchSwitch, &QAbstractButton::toggled, this, [this](bool on) { setLunch(on); });
  lunchRow->addWidget(new AppText(BiText("Lunch break", "लंच ब्रेक"), {.role = AppType::bodyLarge}), 1);
  lunchRow->addWidget(m_lunchSwitch);
  column->addLayout(lunchRow);

  // The lunch time and lengths sit in a widget of their own so that one setVisible call can hide
  // them together.
  m_lunchFields = new QWidget;
  auto* lunch = magicChipRow();
  m_lunchFields->setLayout(lunch);
  m_lunchAt = timeButton("magicLunchAt", Field::lunchAt);
  lunch->addWidget(m_lunchAt);
  for (int minutes : {20, 30}) {
    auto* chip = new ChoiceChip(periodMinutesText(minutes),
                                {.name = QStringLiteral("magicLunchLength_%1").arg(minutes)});
    connect(chip, &QAbstractButton::clicked, this, [this, minutes] { chooseLunchLength(minutes); });
    lunch->addWidget(chip);
    m_lunchChips << chip;
  }
  lunch->addStretch();
  column->addWidget(m_lunchFields);
  // Must come last, since it touches every button, chip and switch created above.
  _refresh();
}

// Asks whether the fields would show if this form were shown, so the answer is right even before
// the dialog opens, when isVisible would be false.
bool MagicBuildFields::showsLunchFields() const {
  return m_lunchFields->isVisibleTo(this);
}

// Stores the length and lets _refresh settle the chips, so a choice made from code and one made by
// a click end in the same state.
void MagicBuildFields::choosePeriodLength(int minutes) {
  m_values->periodLength = minutes;
  _refresh();
}

void MagicBuildFields::chooseLunchLength(int minutes) {
  m_values->lunchLength = minutes;
  _refresh();
}

void MagicBuildFields::setLunch(bool on) {
  m_values->lunch = on;
  _refresh();
}

// Static and given the guarded pointer by value, so the coroutine keeps its own copy while it
// waits and never relies on a `this` that may have gone.
QCoro::Task<> MagicBuildFields::_pick(QPointer<MagicBuildFields> self, Field field) {
  if (!self) co_return;
  const MagicBuildValues& v = *self->m_values;
  const TimeOfDay current = field == Field::start ? v.start : field == Field::end ? v.end : v.lunchAt;
  const std::optional<QTime> picked = co_await pickTime(self, asQTime(current));
  // Checked again because the form may have been destroyed during the wait; without a picked time
  // the values stay as they were.
  if (!self || !picked) co_return;
  const TimeOfDay time{picked->hour(), picked->minute()};
  // Only the chosen field changes: moving the start or end does not propose a new lunch time, and
  // the time is kept to the minute picked.
  if (field == Field::start) self->m_values->start = time;
  if (field == Field::end) self->m_values->end = time;
  if (field == Field::lunchAt) self->m_values->lunchAt = time;
  self->_refresh();
}

void MagicBuildFields::_refresh() {
  const MagicBuildValues& v = *m_values;
  m_start->setLabel(timeButtonText(QStringLiteral("Start"), QStringLiteral("शुरू"), v.start));
  m_end->setLabel(timeButtonText(QStringLiteral("End"), QStringLiteral("छुट्टी"), v.end));
  m_lunchAt->setLabel(timeButtonText(QStringLiteral("Lunch at"), QStringLiteral("लंच समय"), v.lunchAt));
  const int periods[] = {35, 40, 45};
  // A length that matches none of the chips leaves them all unselected.
  for (int i = 0; i < m_periodChips.size(); ++i) m_periodChips[i]->setSelected(periods[i] == v.periodLength);
  const int lunches[] = {20, 30};
  for (int i = 0; i < m_lunchChips.size(); ++i) m_lunchChips[i]->setSelected(lunches[i] == v.lunchLength);
  {
    // Without the blocker, a change made here would emit toggled, call setLunch and run a second
    // refresh inside this one.
    const QSignalBlocker quiet(m_lunchSwitch);
    m_lunchSwitch->setChecked(v.lunch);
  }
  m_lunchFields->setVisible(v.lunch);
}

QCoro::Task<std::optional<MagicBuildValues>> askMagicBuild(QWidget* context, MagicBuildValues seed) {
  // Shared with the form, so the values can still be read after the dialog has closed, whatever
  // becomes of the widget.
  auto values = std::make_shared<MagicBuildValues>(seed);
  AppDialogOptions dialog{
      .title = BiText("Magic timetable", "जादू से समय-सारणी"),
      .content = new MagicBuildFields(values),
      .buttons = {{BiText("Cancel", "रद्द"), DialogTone::text, QStringLiteral("magicCancel")},
                  {BiText("Build", "बनाएँ"), DialogTone::primary, QStringLiteral("magicBuild")}},
      .name = QStringLiteral("magicBuild"),
      .minWidth = kDialogWidth};
  const std::optional<int> answer = co_await AppDialog::ask(context, std::move(dialog));
  // The answer is a position in the button list: 0 is cancel and 1 is build. An empty answer also
  // differs from 1, so it counts as cancelling.
  if (answer != 1) co_return std::nullopt;
  co_return *values;
}
