/*
 * Joins two sources into one list of rows: the marks of an exam, which arrive as a stream, and the
 * students of its school, which are fetched separately. A change of the marks runs _render, which
 * shows loading, an error or the rows, and starts the student fetch while no students are held.
 * _showRows then matches tiles to students by id and reuses the tiles it already has. A generation
 * counter ties a fetch to the render that started it. Built without an exam, the page has just a
 * message and a button, and none of this runs.
 */
#include "features/exam_management/presentation/exam_marks_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/people/student_firestore_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/exam_management/data/exam_firestore_service.h"
#include "features/exam_management/presentation/mark_tile.h"
#include "kit/async.h"
#include "kit/router.h"
#include "kit/stream_notifier.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_message.h"

#include <QVBoxLayout>

#include <exception>

namespace {

const QString kMarksPageTag = QStringLiteral("ExamMarksPage");

}  // namespace

const kit::Family<kit::AsyncNotifier<QList<ExamMark>>, ExamMarksKey> examMarksProvider{
    "_examMarksProvider", [](kit::Ref& ref, const ExamMarksKey& key) {
      using Marks = QList<ExamMark>;
      return kit::asyncNotifierOfStream<Marks, ExamMarksFeed>(
          ref,
          [&ref, key] { return ref.read(examFirestoreServiceProvider).watchMarks(key.schoolId, key.examId); },
          [](const ExamMarksFeed& feed) {
            // An error in the feed becomes the error state that _render shows as a message;
            // otherwise the marks become data, even when the list is empty.
            return feed.error ? kit::AsyncValue<Marks>::error(*feed.error)
                              : kit::AsyncValue<Marks>::data(feed.marks);
          });
    }};

QWidget* ExamMarksPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  std::optional<SchoolExam> exam;
  // QVariant::value gives a default-built SchoolExam for an extra of an unrelated type, so the
  // type is compared first. A mismatch leaves the exam unset, and the page asks the user to choose
  // one.
  if (state.extra.metaType() == QMetaType::fromType<SchoolExam>()) exam = state.extra.value<SchoolExam>();
  return new ExamMarksPage(container, std::move(exam));
}

ExamMarksPage::ExamMarksPage(kit::ProviderContainer& container, std::optional<SchoolExam> exam,
                             QWidget* parent)
    : QWidget(parent), m_container(container), m_exam(std::move(exam)) {
  setObjectName(QStringLiteral("examMarksPage"));
  // _render, _fetchStudents and _showRows dereference m_exam unchecked, so they may only be
  // reached by way of _build.
  if (m_exam) {
    _build();
  } else {
    _buildWithoutExam();
  }
}

void ExamMarksPage::_buildWithoutExam() {
  // The drawer opens this route without an exam: marks are entered from an exam of the list.
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setSpacing(AppSpace::l);
  m_noExam = new PageMessage(BiText("Choose an exam on the Exams page", "परीक्षा पृष्ठ पर परीक्षा चुनें"));
  m_noExam->setObjectName(QStringLiteral("chooseExam"));
  column->addWidget(m_noExam);
  auto* open = new CommonPrimaryButton(BiText("Exams", "परीक्षा"),
                                       [this] {
                                         if (kit::AppRouter* router = kit::AppRouter::of(this))
                                           router->replace(QStringLiteral("/exams"));
                                       },
                                       {.icon = AppIcons::assignment});
  open->setObjectName(QStringLiteral("openExams"));
  m_examsButton = open;
  column->addWidget(open, 0, Qt::AlignHCenter);
  AppPageScaffold::fill(
      this, m_container, BiText("Exam Marks", "परीक्षा अंक"),
      LayoutTools::centredBox(box, QMargins(AppSpace::l, AppSpace::xxxl, AppSpace::l, AppSpace::xxxl)));
}

void ExamMarksPage::_build() {
  m_body = ListPageBody::make(QStringLiteral("marks"), QStringLiteral("markList"));
  AppPageScaffold::fill(this, m_container, BiText(QStringLiteral("Marks — ") + m_exam->title), m_body.widget);

  kit::AsyncNotifier<QList<ExamMark>>& marks =
      m_container.read(examMarksProvider, ExamMarksKey{m_exam->id, m_exam->schoolId});
  kit::subscribe(this, &marks, [this] { _render(); });
  // Shows the state the notifier holds now; the subscription covers later changes.
  _render();
}

void ExamMarksPage::_render() {
  const kit::AsyncValue<QList<ExamMark>>& state =
      m_container.read(examMarksProvider, ExamMarksKey{m_exam->id, m_exam->schoolId}).state();
  if (state.isLoading()) {
    m_body.showLoading();
    return;
  }
  // Outdates a student fetch still under way. Without this, students arriving after a marks error
  // would replace the message with rows.
  ++m_generation;
  if (state.hasError()) {
    m_body.showMessage(BiText(state.errorMessage()));
    return;
  }
  // Used for the starting values of tiles created from now on; a tile that already exists keeps
  // its own.
  m_marks = state.valueOr({});
  if (m_students) {
    _showRows(*m_students);
    return;
  }
  m_body.showLoading();
  // Reached again on later marks changes until a fetch has succeeded, since a failed one leaves
  // m_students unset.
  kit::detached(_fetchStudents(QPointer<ExamMarksPage>(this), m_generation), kMarksPageTag);
}

QCoro::Task<> ExamMarksPage::_fetchStudents(QPointer<ExamMarksPage> page, int generation) {
  if (!page) co_return;
  StudentFirestoreService& service = page->m_container.read(studentFirestoreServiceProvider);
  const QString school = page->m_exam->schoolId;
  QList<StudentProfile> students;
  QString failure;
  try {
    students = co_await service.fetchStudents(school);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // The first marks start a fetch with generation 1. If they change before it ends, m_generation
  // becomes 2 and a second fetch starts; the first result finds 2 instead of 1 and is dropped.
  if (!page || page->m_generation != generation) co_return;
  if (!failure.isEmpty()) {
    page->m_body.showMessage(BiText(failure));
    co_return;
  }
  page->m_students = students;
  page->_showRows(students);
}

// Moves tiles from m_rows to `kept` student by student, so what is left in m_rows belongs to
// students no longer listed. With rows for a, b and c and students c, a, d, the tiles of c and a
// are reused, d gets a new one and b's is deleted.
void ExamMarksPage::_showRows(const QList<StudentProfile>& students) {
  QHash<QString, MarkTile*> kept;
  QStringList order;
  for (const StudentProfile& student : students) {
    // A repeated id must be skipped before the take: its tile is already in `kept`, so a second
    // tile would be built for the same student.
    if (kept.contains(student.id)) continue;
    MarkTile* tile = m_rows.take(student.id);
    if (!tile) {
      std::optional<ExamMark> mark;
      for (const ExamMark& m : m_marks) {
        if (m.studentId == student.id) {
          mark = m;
          break;
        }
      }
      tile = new MarkTile(m_container, *m_exam, student.id, student.name, mark);
    }
    kept.insert(student.id, tile);
    order << student.id;
  }
  for (MarkTile* gone : std::as_const(m_rows)) {
    m_body.list->removeWidget(gone);
    gone->deleteLater();
  }
  m_rows = kept;
  m_order = order;
  // Laid out again in the students' order.
  for (MarkTile* tile : std::as_const(m_rows)) m_body.list->removeWidget(tile);
  for (const QString& id : std::as_const(m_order)) m_body.list->addWidget(m_rows.value(id));
  if (m_order.isEmpty()) {
    m_body.showMessage(BiText("No students", "कोई छात्र नहीं"));
    return;
  }
  m_body.showList();
}

QList<MarkTile*> ExamMarksPage::rows() const {
  QList<MarkTile*> out;
  // m_order outlives a switch to a message or the spinner, so the view on show decides, not the
  // list of ids.
  if (!m_body.showsList()) return out;
  for (const QString& id : m_order) out << m_rows.value(id);
  return out;
}

// Unlike rows(), this finds a tile even while a message covers the list; null for an id without a
// row.
MarkTile* ExamMarksPage::row(const QString& studentId) const {
  return m_rows.value(studentId);
}

QString ExamMarksPage::messageText() const {
  // Without an exam m_body was never made, and with one m_noExam is null, so the exam decides
  // which is read.
  if (!m_exam) return m_noExam->text();
  return m_body.showsMessage() ? m_body.message->text() : QString();
}
