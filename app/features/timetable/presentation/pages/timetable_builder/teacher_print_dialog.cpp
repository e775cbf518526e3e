/*
 * Asks for a teacher's name in a two-button dialog and resumes the caller's coroutine with the
 * answer, collecting the text in a shared string that outlives the field.
 */
#include "features/timetable/presentation/pages/timetable_builder/teacher_print_dialog.h"

#include "shared/widgets/app_dialog.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>

#include <memory>

QCoro::Task<std::optional<QString>> askTeacherName(QWidget* context) {
  auto* field = new TextField(
      {.label = BiText("Teacher name (exact, as entered in periods)", "शिक्षक का नाम (जैसा period में डाला था)"),
       .name = QStringLiteral("teacherPrintName")});
  // The field goes with the dialog when it closes, so its text is kept as it is typed.
  auto typed = std::make_shared<QString>();
  QObject::connect(field->edit(), &QLineEdit::textChanged, field,
                   [typed](const QString& text) { *typed = text; });
  // The dialog is looked up when Enter is pressed, since the field has no dialog around it yet at
  // this point. Index 1 is "Print" in the button list below, so reordering the buttons means
  // changing it here and in the check of `chosen`.
  QObject::connect(field->edit(), &QLineEdit::returnPressed, field, [field] {
    if (auto* dialog = qobject_cast<AppDialog*>(field->window()); dialog && dialog->button(1))
      dialog->button(1)->click();
  });
  AppDialog::Options options{
      .title = BiText("Teacher-wise Print", "शिक्षक-वार प्रिंट"),
      .content = field,
      .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("teacherPrintCancel")},
                  {.label = BiText("Print", "प्रिंट"),
                   .tone = DialogTone::primary,
                   .name = QStringLiteral("teacherPrintConfirm")}},
      .name = QStringLiteral("teacherPrint"),
      .minWidth = 420};
  const std::optional<int> chosen = co_await AppDialog::ask(context, std::move(options));
  // Both "Cancel" (0) and an empty result differ from 1 and end here.
  if (chosen != 1) co_return std::nullopt;
  co_return typed->trimmed();
}
