/*
 * Builds the dialog's form, keeps the two picked days in a shared draft and reports a complete
 * period through a callback. The name stays in its text field, while each date picker writes its
 * day into the draft and onto its own button. After a change to either, one refresh function
 * decides whether "Add" can be pressed. The answer handler reads the same field and draft, so the
 * dialog must be open before these connections are made.
 */
#include "features/academic_planning/presentation/add_exam_period_dialog.h"

#include "core/theme/app_tokens.h"
#include "kit/format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// An empty optional means the day has not been picked yet, which keeps "Add" disabled.
struct ExamDraft {
  std::optional<kit::LocalDateTime> start;
  std::optional<kit::LocalDateTime> end;
};

}  // namespace

namespace AddExamPeriodDialog {

AppDialog* open(QWidget* context, const AcademicYear& year, std::function<void(ExamPeriod)> onAdd) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  auto* name =
      new TextField({.label = BiText("Exam name", "परीक्षा का नाम"), .name = QStringLiteral("examNameField")});
  column->addWidget(name);
  const ButtonOptions pickLook{
      .fullWidth = true, .icon = AppIcons::calendarMonth, .variant = AppButtonVariant::outlined};
  auto* pickStart = new AppButton(BiText("Pick start date", "शुरुआत तारीख़ चुनें"), {}, pickLook);
  pickStart->setObjectName(QStringLiteral("examPickStart"));
  auto* pickEnd = new AppButton(BiText("Pick end date", "ख़त्म तारीख़ चुनें"), {}, pickLook);
  pickEnd->setObjectName(QStringLiteral("examPickEnd"));
  column->addWidget(pickStart);
  column->addWidget(pickEnd);

  AppDialog* dialog = AppDialog::open(
      context, {.title = BiText("Add Exam Period", "परीक्षा अवधि जोड़ें"),
                .content = content,
                .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("examCancel")},
                            {.label = BiText("Add", "जोड़ें"),
                             .tone = DialogTone::primary,
                             .name = QStringLiteral("examAdd")}},
                .name = QStringLiteral("addExamPeriod"),
                .minWidth = 420});
  // The draft is shared because the button actions, the picker callbacks and the answer handler
  // outlive this function and must see the same two days.
  auto draft = std::make_shared<ExamDraft>();
  QPointer<AppDialog> guard(dialog);
  // Button 1 is "Add", the second entry in the list above. The guard covers a call that arrives
  // after the dialog is gone.
  const auto refresh = [guard, name, draft] {
    if (!guard) return;
    if (auto* add = guard->button(1)) {
      add->setEnabled(!name->text().trimmed().isEmpty() && draft->start && draft->end);
    }
  };
  // Sets the starting state: with no name and no days, "Add" begins disabled.
  refresh();
  QObject::connect(name->edit(), &QLineEdit::textChanged, dialog, refresh);

  // The bounds are copied as plain dates because the actions run later, when the caller's year may
  // no longer exist.
  const QDate first = year.start.toQDate();
  const QDate last = year.end.toQDate();
  pickStart->setAction([guard, draft, pickStart, first, last, refresh] {
    if (!guard) return;
    DatePickerDialog::open(guard, {.initial = first, .first = first, .last = last},
                           [draft, pickStart, refresh](QDate day) {
                             draft->start = kit::LocalDateTime::fromQDate(day);
                             pickStart->setLabel(BiText(kit::formatDate(*draft->start, u"d MMM yyyy")));
                             refresh();
                           });
  });
  pickEnd->setAction([guard, draft, pickEnd, first, last, refresh] {
    if (!guard) return;
    // With a first day of 10 June picked, the end picker opens on 10 June and offers nothing
    // earlier; with none picked it starts at the year's first day.
    const QDate from = draft->start ? draft->start->toQDate() : first;
    DatePickerDialog::open(guard, {.initial = from, .first = from, .last = last},
                           [draft, pickEnd, refresh](QDate day) {
                             draft->end = kit::LocalDateTime::fromQDate(day);
                             pickEnd->setLabel(BiText(kit::formatDate(*draft->end, u"d MMM yyyy")));
                             refresh();
                           });
  });
  // Any answer but 1 adds nothing. The conditions behind the enabled button are tested again here,
  // since the optionals are dereferenced below and an empty onAdd would throw when called.
  QObject::connect(dialog, &AppDialog::answered, dialog, [name, draft, onAdd = std::move(onAdd)](int index) {
    if (index != 1 || !draft->start || !draft->end || !onAdd) return;
    const QString trimmed = name->text().trimmed();
    if (trimmed.isEmpty()) return;
    onAdd(ExamPeriod{.name = trimmed, .start = *draft->start, .end = *draft->end});
  });
  return dialog;
}

}  // namespace AddExamPeriodDialog
