/*
 * Shows the assessment provider's state as one list of class figures, subject averages, recent
 * quizzes and manual marks, and offers dialogs to add or edit a mark. Data flows one way: the
 * dialogs call the notifier, a change of its state calls _render(), and _render() rebuilds the
 * whole content from that state. The page keeps no copy of the data. Object names given while
 * building are what figure(), subjectRows() and the other readers search for, so both sides must
 * change together.
 */
#include "features/assessment/presentation/assessment_page.h"

#include "core/attendance/class_roster.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_icon.h"
#include "features/assessment/presentation/providers/assessment_notifier.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_stat_tile.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/stat_tile_row.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A share of 0 to 1 as a whole percentage, halves away from zero (0.666 is "67%").
QString sharePercent(double share) {
  return kit::fixed(share * 100, 0) + QStringLiteral("%");
}

// A typed number; none for text that is not one (and for infinities and NaN, which cannot be stored).
std::optional<double> typedNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A card of one line of the lists: a leading widget, a title over a subtitle, and a trailing widget.
AppCard* assessmentRow(QWidget* leading, const QString& title, const QString& titleName, const QString& line,
                       const QString& lineName, QWidget* trailing) {
  auto* card = new AppCard({.padding = {AppSpace::m, AppSpace::s_m, AppSpace::m, AppSpace::s_m}});
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  // The leading and trailing widgets are optional; with null the texts take up the space.
  if (leading) layout->addWidget(leading, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  // Names and subjects are typed by people: AppText shows them as plain text.
  texts->addWidget(new AppText(BiText(title), {.role = AppType::bodyLarge.weighted(600), .name = titleName}));
  texts->addWidget(new AppText(
      BiText(line), {.role = AppType::caption, .color = AppColors::secondaryText, .name = lineName}));
  layout->addLayout(texts, 1);
  if (trailing) layout->addWidget(trailing, 0, Qt::AlignVCenter);
  card->add(row);
  return card;
}

// Adds the parts in the order given, under the heading.
QWidget* sectionOf(const BiText& heading, const QList<QWidget*>& parts) {
  auto* section = new QWidget;
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  layout->addWidget(new SectionHeading(heading));
  for (QWidget* part : parts) layout->addWidget(part);
  return section;
}

// The line under a dialog's fields that tells why the marks were not stored.
AppText* storeFailureLine() {
  auto* line = new AppText({}, {.color = AppColors::danger, .name = QStringLiteral("manualMarkError")});
  // Hidden until showStoreFailure() needs it, so the dialog opens without an empty line.
  line->hide();
  return line;
}

// The notifier's message is not translated: the same text follows both the English and the Hindi
// opening. A later failure overwrites the earlier text.
void showStoreFailure(AppText* line, const QString& message) {
  line->setText(
      BiText(QStringLiteral("Marks not saved: ") + message, QStringLiteral("अंक सहेजे नहीं गए: ") + message));
  line->show();
}

}  // namespace

// The stack, the loading view and the list are made before the first _render(), which uses all
// three.
AssessmentPage::AssessmentPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("AssessmentPage"));
  auto* body = new QWidget;
  m_stack = new QStackedLayout(body);
  m_loadingView = addPageStates(m_stack, QStringLiteral("assessment")).loading;
  m_list = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("assessmentList")});
  m_stack->addWidget(m_list);
  m_addButton = AppBarActions::icon(
      AppIcons::add, [this] { openAddDialog(); }, BiText("Add Marks"));
  m_addButton->setObjectName(QStringLiteral("assessmentAdd"));
  AppPageScaffold::fill(this, m_container, BiText("Assessment & Analytics", "मूल्यांकन"), body,
                        {.actions = {m_addButton}});
  kit::subscribe(this, &m_container.read(assessmentProvider), [this] { _render(); });
  // Draws the state as it stands now, without waiting for a change to be reported.
  _render();
}

bool AssessmentPage::showsProgress() const {
  return m_stack->currentWidget() == m_loadingView;
}

// While the state is loading, only the view changes: the old content stays in m_content, so the
// text readers still return the former figures until the next full rebuild.
void AssessmentPage::_render() {
  const AssessmentState& state = m_container.read(assessmentProvider).state();
  if (state.isLoading) {
    m_stack->setCurrentWidget(m_loadingView);
    return;
  }
  // The old content lives until the event loop deletes it, so it is hidden to keep it from showing
  // beside the new one.
  if (m_content) {
    m_content->hide();
    m_content->deleteLater();
  }
  m_content = new QWidget;
  auto* column = new QVBoxLayout(m_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::l);
  // _classFigures() and _subjects() dereference the analytics without a check, so they may be
  // called only inside this condition. Without analytics both sections are left out, while quizzes
  // and marks are still shown.
  if (state.analytics) {
    column->addWidget(_classFigures());
    if (!state.analytics->subjectAverages.isEmpty()) column->addWidget(_subjects());
  }
  column->addWidget(_quizzes());
  column->addWidget(_marks());
  // Goes in front of the stretch and of any old content not yet deleted.
  m_list->columnLayout()->insertWidget(0, m_content);
  // True only while no stretch has been added, so repeated rebuilds do not pile up stretches.
  if (m_list->columnLayout()->count() == 1) m_list->addStretch();
  m_stack->setCurrentWidget(m_list);
}

QWidget* AssessmentPage::_classFigures() const {
  const ClassAnalytics& a = *m_container.read(assessmentProvider).state().analytics;
  const QString name = QStringLiteral("assessmentFigure:");
  QWidget* tiles = statTileRow({
      {name + "Students", AppIcons::groups, QString::number(a.totalStudents), "Students", AppColors::primary},
      {name + "Avg Quiz", AppIcons::quiz, sharePercent(a.averageQuizScore), "Avg Quiz", AppColors::success},
      {name + "Attendance", AppIcons::factCheck, sharePercent(a.attendanceRate), "Attendance",
       AppColors::warning},
      {name + "Quizzes", AppIcons::insights, QString::number(a.totalQuizzes), "Quizzes", AppColors::review},
  });
  return sectionOf(BiText("Class Analytics"), {tiles});
}

QWidget* AssessmentPage::_subjects() const {
  auto* card = new AppCard({.padding = {AppSpace::l, AppSpace::s, AppSpace::l, AppSpace::s}});
  for (const auto& [subject, average] :
       m_container.read(assessmentProvider).state().analytics->subjectAverages) {
    auto* row = new QWidget;
    // subjectRows() finds the rows by this name and then looks for the two named texts inside, so
    // each row must contain both.
    row->setObjectName(QStringLiteral("assessmentSubject"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppSpace::xs, 0, AppSpace::xs);
    layout->addWidget(new AppText(BiText(subject), {.name = QStringLiteral("subjectName")}), 1);
    layout->addWidget(new AppText(BiText(sharePercent(average)), {.role = AppType::label,
                                                                  .align = Qt::AlignRight | Qt::AlignVCenter,
                                                                  .wrap = false,
                                                                  .name = QStringLiteral("subjectAverage")}));
    card->add(row);
  }
  return sectionOf(BiText("Subject-wise Average"), {card});
}

QWidget* AssessmentPage::_quizzes() const {
  const QList<QuizResult>& results = m_container.read(assessmentProvider).state().quizResults;
  QList<QWidget*> parts;
  if (results.isEmpty())
    parts << new AppText(BiText("No quiz results yet."), {.color = AppColors::secondaryText});
  // Takes results from the front of the state's list and stops at kRecentQuizzes, or earlier when
  // the list is shorter. An empty list shows just the line above.
  for (qsizetype i = 0; i < results.size() && i < kRecentQuizzes; ++i) {
    const QuizResult& r = results[i];
    auto* emoji = new AppText(BiText(r.gradeEmoji()), {.role = AppType::headline, .wrap = false});
    QString chapter = r.chapterName;
    // Works on a copy, so the stored chapter name keeps its underscores: "light_and_shadow" is
    // shown as "light and shadow".
    chapter.replace(QLatin1Char('_'), QLatin1Char(' '));
    auto* grade = new AppText(BiText(r.grade()), {.role = AppType::title, .wrap = false});
    // A score of 8 out of 10 in Science gives the line "Science · 8/10".
    parts << assessmentRow(emoji, chapter, QStringLiteral("quizTitle"),
                           r.subject + QStringLiteral(" · ") + QString::number(r.score) + QLatin1Char('/') +
                               QString::number(r.total),
                           QStringLiteral("quizLine"), grade);
  }
  return sectionOf(BiText("Recent Quiz Results"), parts);
}

// Unlike the quizzes, the marks are not cut to a number: each one in the state gets a row with its
// own edit button.
QWidget* AssessmentPage::_marks() {
  const QList<ManualMark>& marks = m_container.read(assessmentProvider).state().manualMarks;
  QList<QWidget*> parts;
  if (marks.isEmpty())
    parts << new AppText(BiText("No manual marks yet."), {.color = AppColors::secondaryText});
  for (const ManualMark& m : marks) {
    // The button keeps its own copy of the id, not a reference to the mark. openEditDialog() looks
    // the mark up again on each click, so it edits the values of that moment.
    const QString id = m.id;
    auto* edit =
        new IconButton(AppIcons::edit, BiText("Edit", "संपादित करें"), [this, id] { openEditDialog(id); },
                       {.color = AppColors::primary, .name = QStringLiteral("markEdit:") + id});
    parts << assessmentRow(
        nullptr, m.studentName + QStringLiteral(" — ") + m.subject, QStringLiteral("markTitle"),
        AssessmentTypeX::name(m.type) + QStringLiteral(" · ") + kit::shortestDouble(m.marks) +
            QLatin1Char('/') + kit::shortestDouble(m.maxMarks),
        QStringLiteral("markLine"), edit);
  }
  return sectionOf(BiText("Manual Marks Entry"), parts);
}

// Returns the open dialog in both cases. With no real students it holds only a message and Cancel;
// otherwise the fields and Save are added.
AppDialog* AssessmentPage::openAddDialog() {
  // Read once, as the dialog opens.
  const ClassRoster roster = m_container.read(studentListProvider);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  // Cancel stands first and so has index 0. Save is appended later as index 1, and the handler
  // below relies on that order.
  QList<AppDialogButton> buttons{
      {.label = BiText("Cancel", "रद्द करें"), .name = QStringLiteral("manualMarksCancel")}};
  // The built-in sample students stand in for a class nobody entered: marks are never stored for them.
  if (roster.students.isEmpty() || roster.isDemo) {
    layout->addWidget(
        new AppText(BiText("No students in this class", "इस कक्षा में कोई छात्र नहीं"),
                    {.color = AppColors::secondaryText, .name = QStringLiteral("manualMarksNoStudents")}));
    return AppDialog::open(this, {.title = BiText("Manual Marks", "अंक दर्ज"),
                                  .content = content,
                                  .buttons = buttons,
                                  .name = QStringLiteral("manualMarks"),
                                  .minWidth = 420});
  }
  // The options carry the student's id as value and the name as label, so two students with the
  // same name stay distinct.
  auto* student = new SelectBox({.label = BiText("Student"), .name = QStringLiteral("manualMarksStudent")});
  QList<SelectOption> students;
  for (const Student& s : roster.students) students.append({s.id, BiText(s.name)});
  // first() needs a non-empty list, which the early return above ensures.
  student->setChoices(students, roster.students.first().id);
  auto* subject = new TextField({.label = BiText("Subject"), .name = QStringLiteral("manualMarksSubject")});
  subject->setText(QStringLiteral("Science"));
  auto* type = new SelectBox({.label = BiText("Type"), .name = QStringLiteral("manualMarksType")});
  QList<SelectOption> types;
  // The stored type names serve as both value and label, so fromName() can turn the chosen value
  // back into the type. The dialog starts on exam, although a plain ManualMark starts as quiz.
  for (AssessmentType t : AssessmentTypeX::all())
    types.append({AssessmentTypeX::name(t), BiText(AssessmentTypeX::name(t))});
  type->setChoices(types, AssessmentTypeX::name(AssessmentType::exam));
  auto* marks = new TextField({.label = BiText("Marks"), .name = QStringLiteral("manualMarksMarks")});
  marks->setText(QStringLiteral("8"));
  // The hint only suggests a keyboard for numbers and does not stop other text, so the input is
  // still parsed on saving.
  marks->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* maximum = new TextField({.label = BiText("Max Marks"), .name = QStringLiteral("manualMarksMax")});
  maximum->setText(QStringLiteral("10"));
  maximum->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  AppText* failure = storeFailureLine();
  // The casts give the braced list one common element type, without which the loop could not
  // deduce it. The failure line comes last, under the fields.
  for (QWidget* field :
       {static_cast<QWidget*>(student), static_cast<QWidget*>(subject), static_cast<QWidget*>(type),
        static_cast<QWidget*>(marks), static_cast<QWidget*>(maximum), static_cast<QWidget*>(failure)})
    layout->addWidget(field);
  // Save does not close the dialog by itself, because storing may fail; the handler closes it
  // after success and otherwise leaves the typed values in place.
  buttons.append({.label = BiText("Save", "सहेजें"),
                  .tone = DialogTone::primary,
                  .name = QStringLiteral("manualMarksSave"),
                  .closes = false});
  AppDialog* dialog = AppDialog::open(this, {.title = BiText("Manual Marks", "अंक दर्ज"),
                                             .content = content,
                                             .buttons = buttons,
                                             .name = QStringLiteral("manualMarks"),
                                             .minWidth = 420});
  // The page may be deleted while the dialog's handler is still connected, so the handler checks
  // this pointer before using the page.
  const QPointer<AssessmentPage> self(this);
  // The dialog is also the context object, so the connection ends with it. The roster is captured
  // by value: the handler looks up students in the list the dialog was opened with, even if the
  // class has changed since.
  connect(dialog, &AppDialog::answered, dialog,
          [self, dialog, roster, student, subject, type, marks, maximum, failure](int index) {
            if (index != 1 || !self) return;
            const QString chosen = student->value().value_or(QString());
            // The pointer refers to the handler's own roster copy. When the chosen id is not
            // found, nothing is stored and the dialog stays open.
            const Student* picked = roster.find(chosen);
            if (!picked) return;
            // The result is a failure message, and an empty optional means success. Text that is
            // not a number counts as 0 for the marks and 10 for the maximum, so "abc" over an
            // unreadable maximum is passed on as 0 out of 10.
            const std::optional<QString> stored =
                self->m_container.read(assessmentProvider)
                    .addManualMark(picked->id, picked->name, subject->text(),
                                   AssessmentTypeX::fromName(type->value().value_or(QString())),
                                   typedNumber(marks->text()).value_or(0),
                                   typedNumber(maximum->text()).value_or(10));
            if (stored) {
              showStoreFailure(failure, *stored);
              return;
            }
            dialog->accept();
          });
  return dialog;
}

// Returns null and opens nothing when no mark has this id, so callers must check the result.
AppDialog* AssessmentPage::openEditDialog(const QString& markId) {
  const QList<ManualMark>& marks = m_container.read(assessmentProvider).state().manualMarks;
  const auto found =
      std::find_if(marks.cbegin(), marks.cend(), [&markId](const ManualMark& m) { return m.id == markId; });
  if (found == marks.cend()) return nullptr;
  // Copied, because the handler runs later, when the state's list may have been replaced and the
  // iterator would no longer be valid.
  const ManualMark mark = *found;
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  auto* field = new TextField({.label = BiText("Marks"), .name = QStringLiteral("editMarkMarks")});
  // Starts from the current marks, so pressing Update without typing passes the same value again.
  field->setText(kit::shortestDouble(mark.marks));
  field->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  AppText* failure = storeFailureLine();
  layout->addWidget(field);
  layout->addWidget(failure);
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText(QStringLiteral("Edit — ") + mark.studentName),
             .content = content,
             .buttons = {{.label = BiText("Cancel", "रद्द करें"), .name = QStringLiteral("editMarkCancel")},
                         {.label = BiText("Update", "अपडेट करें"),
                          .tone = DialogTone::primary,
                          .name = QStringLiteral("editMarkUpdate"),
                          .closes = false}},
             .name = QStringLiteral("editMark"),
             .minWidth = 380});
  const QPointer<AssessmentPage> self(this);
  // Index 1 is Update, the second button above. Any other answer leaves the mark alone.
  connect(dialog, &AppDialog::answered, dialog, [self, dialog, mark, field, failure](int index) {
    if (index != 1 || !self) return;
    // Text that is not a number keeps the old marks: with 7.5 stored, "abc" passes 7.5 again. As
    // in the add dialog, a returned text is the reason for a failure.
    const std::optional<QString> stored =
        self->m_container.read(assessmentProvider)
            .updateMark(mark, typedNumber(field->text()).value_or(mark.marks));
    if (stored) {
      showStoreFailure(failure, *stored);
      return;
    }
    dialog->accept();
  });
  return dialog;
}

// Searches all levels below the current content, so the depth at which a text is nested in its
// card does not matter. Before the first rebuild there is no content and the list is empty.
QStringList AssessmentPage::_texts(const QString& name) const {
  QStringList texts;
  if (!m_content) return texts;
  for (const AppText* t : m_content->findChildren<AppText*>(name)) texts << t->text();
  return texts;
}

// The label must match the one used in _classFigures(), such as "Avg Quiz". Without analytics
// there are no tiles, and the result is empty.
QString AssessmentPage::figure(const QString& label) const {
  const auto* tile =
      m_content ? m_content->findChild<BrandStatTile*>(QStringLiteral("assessmentFigure:") + label) : nullptr;
  return tile ? tile->value() : QString();
}

// Joins name and average with a space: Science with a share of 0.666 gives "Science 67%".
QStringList AssessmentPage::subjectRows() const {
  QStringList rows;
  if (!m_content) return rows;
  // The two inner texts are used without a null check, which holds because _subjects() puts both
  // into each row it names this way.
  for (const QWidget* row : m_content->findChildren<QWidget*>(QStringLiteral("assessmentSubject"))) {
    rows << row->findChild<AppText*>(QStringLiteral("subjectName"))->text() + QLatin1Char(' ') +
                row->findChild<AppText*>(QStringLiteral("subjectAverage"))->text();
  }
  return rows;
}

QStringList AssessmentPage::quizTitles() const {
  return _texts(QStringLiteral("quizTitle"));
}

QStringList AssessmentPage::markTitles() const {
  return _texts(QStringLiteral("markTitle"));
}

// Returns the lines under the titles, made of type, marks and maximum; the student and subject are
// in markTitles().
QStringList AssessmentPage::markLines() const {
  return _texts(QStringLiteral("markLine"));
}
