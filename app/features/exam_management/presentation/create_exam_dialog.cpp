/*
 * Builds the form for a new exam, shows it in a dialog and runs the caller's create function when
 * "Create" is pressed. The press goes from the dialog's answer to a coroutine, which checks the
 * fields, takes the exam from them, awaits the creation and then closes the dialog or leaves it
 * open for another try. Dialog and form can be destroyed during that wait, so the coroutine holds
 * them through guarded pointers.
 */
#include "features/exam_management/presentation/create_exam_dialog.h"

#include "core/logging/app_logger.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "kit/format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>
#include <exception>

namespace {

const QString kCreateExamTag = QStringLiteral("CreateExamForm");

BiText dateLabel(const kit::LocalDateTime& date) {
  return BiText(QStringLiteral("Date: ") + kit::formatDate(date, u"yyyy-MM-dd"));
}

// The arguments are taken by value because they must live in the coroutine's frame across the
// wait; a reference to the caller's function could dangle. Button 1 is "Create", by its place in
// the list given to AppDialog::open.
QCoro::Task<> runCreate(QPointer<AppDialog> dialog, QPointer<CreateExamForm> form,
                        std::function<QCoro::Task<QString>(SchoolExam)> create) {
  if (!dialog || !form) co_return;
  // A refused form stays open with what was typed and says why; nothing is stored.
  if (!form->checkFields()) co_return;
  // Taken before the wait, so typing during the creation cannot change what is stored, and the
  // form is not touched again afterwards.
  const SchoolExam exam = form->exam();
  dialog->button(1)->setLoading(true);
  try {
    co_await create(exam);
  } catch (const std::exception& e) {
    // The dialog stays open with what was typed.
    AppLogger::error(QStringLiteral("createExam failed: ") + QString::fromUtf8(e.what()), kCreateExamTag);
    // The user may have closed the dialog during the wait, so the pointer is tested again.
    // Clearing the loading state lets "Create" be pressed once more.
    if (dialog) dialog->button(1)->setLoading(false);
    co_return;
  }
  if (dialog) dialog->done(1);
}

}  // namespace

// The exam day starts 7 × 24 hours after the moment of opening, clock time included, although the
// button shows only the day.
CreateExamForm::CreateExamForm(CreateExamTarget target, QWidget* parent)
    : QWidget(parent),
      m_target(std::move(target)),
      m_date(kit::LocalDateTime::now() + std::chrono::hours(24 * kDaysAhead)) {
  setObjectName(QStringLiteral("createExamForm"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  m_title = new TextField({.label = BiText("Title"), .name = QStringLiteral("examTitle")});
  layout->addWidget(m_title);
  m_problem = new AppText({}, {.color = AppColors::danger, .name = QStringLiteral("examProblem")});
  // The line sits in the layout from the start but hidden; checkFields shows it when a field is
  // refused.
  m_problem->hide();
  layout->addWidget(m_problem);
  m_type = new SelectBox({.name = QStringLiteral("examType")});
  QList<SelectOption> types;
  for (ExamType type : allExamTypes()) {
    const ExamTypeLabel label = examTypeLabel(type);
    types << SelectOption{examTypeName(type), BiText(label.english + QStringLiteral(" / ") + label.hindi)};
  }
  // Each choice's value is the stored name and not the label, which lets exam() turn the selection
  // back with examTypeFromName.
  m_type->setChoices(types, examTypeName(ExamType::unitTest));
  layout->addWidget(m_type);
  m_subject = new TextField({.label = BiText("Subject"), .name = QStringLiteral("examSubject")});
  m_subject->setText(QStringLiteral("Science"));
  layout->addWidget(m_subject);
  m_class = new TextField({.label = BiText("Class"), .name = QStringLiteral("examClass")});
  m_class->setText(QStringLiteral("Class_8"));
  layout->addWidget(m_class);
  m_maxMarks = new TextField({.label = BiText("Max Marks"), .name = QStringLiteral("examMaxMarks")});
  m_maxMarks->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  m_maxMarks->setText(QStringLiteral("100"));
  layout->addWidget(m_maxMarks);
  m_dateButton =
      new AppTextButton(dateLabel(m_date), [this] { openDatePicker(); }, {.icon = AppIcons::calendarToday});
  m_dateButton->setObjectName(QStringLiteral("examDate"));
  layout->addWidget(m_dateButton, 0, Qt::AlignLeft);
}

// Spaces around the number are dropped: " 80 " gives 80, while "" or "80 marks" gives 100.
double CreateExamForm::parsedMaxMarks(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : 100.0;
}

std::optional<BiText> CreateExamForm::problem() const {
  if (m_title->text().trimmed().isEmpty())
    return BiText("Title: enter the exam's title.", "शीर्षक: परीक्षा का शीर्षक लिखें।");
  return std::nullopt;
}

// Setting the text on success too clears an old refusal, so a corrected title removes the message
// at the next check.
bool CreateExamForm::checkFields() {
  const std::optional<BiText> refused = problem();
  m_problem->setText(refused.value_or(BiText()));
  m_problem->setVisible(refused.has_value());
  return !refused;
}

SchoolExam CreateExamForm::exam() const {
  SchoolExam exam;
  exam.schoolId = m_target.schoolId;
  exam.title = m_title->text().trimmed();
  // With nothing selected the empty name maps to unitTest.
  exam.type = examTypeFromName(m_type->value().value_or(QString()));
  exam.subject = m_subject->text().trimmed();
  exam.className = m_class->text().trimmed();
  exam.maxMarks = parsedMaxMarks(m_maxMarks->text());
  exam.examDate = m_date;
  exam.createdBy = m_target.createdBy;
  return exam;
}

// Date and button label change together, so what is shown stays what exam() returns.
void CreateExamForm::setChosenDate(const kit::LocalDateTime& date) {
  m_date = date;
  m_dateButton->setLabel(dateLabel(m_date));
}

// The last day offered is 365 days after today. The picker can answer after the form is gone,
// hence the guarded pointer in the callback.
AppDialog* CreateExamForm::openDatePicker() {
  const QDate today = kit::LocalDateTime::now().toQDate();
  const QPointer<CreateExamForm> self(this);
  return DatePickerDialog::open(
      this, {.initial = m_date.toQDate(), .first = today, .last = today.addDays(kLastDay)},
      [self](QDate picked) {
        if (self) self->setChosenDate(kit::LocalDateTime::fromQDate(picked));
      });
}

AppDialog* CreateExamForm::open(QWidget* context, CreateExamTarget target,
                                std::function<QCoro::Task<QString>(SchoolExam)> create) {
  // Created without a parent because setWidget below hands the form to the scroll area, which then
  // owns it.
  auto* form = new CreateExamForm(std::move(target));
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("createExamScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(form);
  // The dialog's own surface shows through (setWidget makes the form fill its background).
  scroll->viewport()->setAutoFillBackground(false);
  // Must come after setWidget, which would switch the filling on again.
  form->setAutoFillBackground(false);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The whole form where the window has room; it scrolls in a small one.
  const int room = context && context->window() ? context->window()->height() - 240 : 480;
  // The height is the form's wish plus 8, limited by the room but with that limit never under 240.
  // For a form of 500, a window 800 high leaves 560 and gives 508; a window 400 high leaves 160,
  // raised to 240, so the form scrolls.
  scroll->setMinimumHeight(qMin(form->sizeHint().height() + 8, qMax(room, 240)));
  AppDialog* dialog = AppDialog::open(
      context, {.title = BiText("Create Exam"),
                .content = scroll,
                .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("createExamCancel")},
                            {.label = BiText("Create"),
                             .tone = DialogTone::primary,
                             .name = QStringLiteral("createExamCreate"),
                             .closes = false}},
                .name = QStringLiteral("createExam"),
                .minWidth = 440});
  const QPointer<AppDialog> guard(dialog);
  const QPointer<CreateExamForm> formGuard(form);
  // "Create" is marked as not closing, so the dialog stays until runCreate ends it. The loading
  // test drops a second press while a creation is running, which would otherwise store the exam
  // twice. "Cancel" has index 0 and is ignored here.
  QObject::connect(dialog, &AppDialog::answered, dialog, [guard, formGuard, create](int index) {
    if (index != 1 || !guard || guard->button(1)->isLoading()) return;
    kit::detached(runCreate(guard, formGuard, create), kCreateExamTag);
  });
  return dialog;
}
