/*
 * Shows a school's exams as a live list, from which the user creates an exam, opens its marks or
 * uploads its question paper. The constructor settles the school and the role, then builds either
 * the refusal or the list. Each change of the school's provider runs _render, which rebuilds the
 * tiles and m_shown together. Tiles and menu entries carry an exam's id, and the actions look it
 * up in m_shown, so they work on the exam as last rendered.
 */
#include "features/exam_management/presentation/exam_management_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/exam_management/data/exam_firestore_service.h"
#include "features/exam_management/presentation/create_exam_dialog.h"
#include "features/exam_management/presentation/exam_files.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/router.h"
#include "kit/stream_notifier.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/tappable_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_message.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace {

const QString kExamPageTag = QStringLiteral("ExamManagementPage");
const QString kMarksRoute = QStringLiteral("/exam_marks");

// The same three roles as in the screen's access rule. The lists are separate, so a role added to
// one must be added to the other before it can use the page.
bool mayOpen(UserRole role) {
  return role == UserRole::principal || role == UserRole::teacherAdmin || role == UserRole::teacher;
}

// Forces plain text so that a title such as "<b>Maths</b>" appears as typed and is not read as
// markup.
AppText* plainText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// Keyed by school id, so each school has its own notifier over its own stream. An error in a feed
// wins over any exams it carries, which makes the page show the message instead of a list.
const kit::Family<kit::AsyncNotifier<QList<SchoolExam>>, QString> examsProvider{
    "_examsProvider", [](kit::Ref& ref, const QString& schoolId) {
      using Exams = QList<SchoolExam>;
      return kit::asyncNotifierOfStream<Exams, ExamListFeed>(
          ref, [&ref, schoolId] { return ref.read(examFirestoreServiceProvider).watchExams(schoolId); },
          [](const ExamListFeed& feed) {
            return feed.error ? kit::AsyncValue<Exams>::error(*feed.error)
                              : kit::AsyncValue<Exams>::data(feed.exams);
          });
    }};

ExamManagementPage::ExamManagementPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("examManagementPage"));
  const AppUser user = container.read(currentUserProvider);
  m_userId = user.uid;
  // The school worked in; the profile's stand-in "school_001" only when there is none at all.
  m_schoolId = container.read(effectiveSchoolIdProvider).value_or(user.schoolId);
  // value_or above covers only an absent id; one that is present but empty falls back to the
  // profile here.
  if (m_schoolId.isEmpty()) m_schoolId = user.schoolId;
  // A refused user's page never reads the exams provider, so it makes no subscription to the
  // exams. Its m_shown stays empty, and the lookups by id find nothing.
  if (!mayOpen(user.role)) {
    _buildDenied();
  } else {
    _build();
  }
}

void ExamManagementPage::_buildDenied() {
  auto* message = new PageMessage(BiText("Permission denied"));
  message->setObjectName(QStringLiteral("permissionDenied"));
  m_denied = message;
  AppPageScaffold::fill(
      this, m_container, BiText("Exams"),
      LayoutTools::centredBox(message, QMargins(AppSpace::l, AppSpace::xxxl, AppSpace::l, AppSpace::xxxl)));
}

void ExamManagementPage::_build() {
  auto* add = AppBarActions::icon(
      AppIcons::add, [this] { openCreateDialog(); }, BiText("Create Exam"));
  add->setObjectName(QStringLiteral("createExamAction"));

  m_body = ListPageBody::make(QStringLiteral("exams"), QStringLiteral("examList"));
  AppPageScaffold::fill(this, m_container, BiText("Exam Management", "परीक्षा प्रबंधन"), m_body.widget,
                        {.actions = {add}});

  kit::AsyncNotifier<QList<SchoolExam>>& exams = m_container.read(examsProvider, m_schoolId);
  // The subscription handles later changes, and the direct call after it draws the state the
  // provider already has. The list body must exist before either, since _render writes into it.
  kit::subscribe(this, &exams, [this] { _render(); });
  _render();
}

// While loading, the method returns before m_shown is cleared, so ids from the last rendering
// still resolve. In every other state the old tiles and m_shown go first; otherwise an error or an
// empty list would leave exams that can still be opened, and each update would add a second set of
// tiles.
void ExamManagementPage::_render() {
  const kit::AsyncValue<QList<SchoolExam>>& state = m_container.read(examsProvider, m_schoolId).state();
  if (state.isLoading()) {
    m_body.showLoading();
    return;
  }
  LayoutTools::clearLater(m_body.list->parentWidget());
  m_shown.clear();
  if (state.hasError()) {
    m_body.showMessage(BiText(state.errorMessage()));
    return;
  }
  const QList<SchoolExam> exams = state.valueOr({});
  if (exams.isEmpty()) {
    m_body.showMessage(BiText("No exams — tap + to create"));
    return;
  }
  m_shown = exams;
  for (const SchoolExam& exam : exams) m_body.list->addWidget(_tile(exam));
  m_body.showList();
}

// Gives two lines, for example "इकाई परीक्षा · Science · Class_8" above the day and the maximum
// marks.
QStringList ExamManagementPage::subtitleLines(const SchoolExam& exam) {
  const QString dot = QStringLiteral(" · ");
  return {examTypeLabel(exam.type).hindi + dot + exam.subject + dot + exam.className,
          kit::formatDate(exam.examDate, u"yyyy-MM-dd") + QStringLiteral(" · Max: ") +
              kit::shortestDouble(exam.maxMarks)};
}

// The tile outlives the reference it is built from, so its handlers copy what they need: the id
// for opening the marks, the whole exam for building the menu.
QWidget* ExamManagementPage::_tile(const SchoolExam& exam) {
  const QString id = exam.id;
  auto* card = new TappableCard([this, id] { openMarks(id); },
                                {.elevation = AppCard::Elevation::flat,
                                 .padding = {AppSpace::m, AppSpace::s, AppSpace::xs, AppSpace::s},
                                 .name = QStringLiteral("examTile_") + exam.id});
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(AppIcons::assignment, {.size = 28, .color = AppColors::primary}), 0,
                 Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(
      plainText(exam.title, {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("examTitle")}));
  texts->addWidget(plainText(
      subtitleLines(exam).join(u'\n'),
      {.role = AppType::caption, .color = AppColors::secondaryText, .name = QStringLiteral("examSubtitle")}));
  row->addLayout(texts, 1);
  auto* more = new IconButton(
      AppIcons::moreVert, BiText("Actions", "कार्य"), {},
      {.color = AppColors::secondaryText, .iconSize = 22, .boxSize = 36, .name = QStringLiteral("examMenu")});
  // Connected after construction because the handler needs the button itself as the menu's anchor.
  connect(more, &QAbstractButton::clicked, this, [this, more, exam] { _showMenu(more, exam); });
  row->addWidget(more, 0, Qt::AlignVCenter);
  card->column()->addLayout(row);
  return card;
}

QList<std::pair<ExamManagementPage::MenuEntry, BiText>> ExamManagementPage::menuEntries(
    const SchoolExam& exam) {
  QList<std::pair<MenuEntry, BiText>> entries{{MenuEntry::marksEntry, BiText("Marks Entry")},
                                              {MenuEntry::uploadPaper, BiText("Upload Question Paper")}};
  // Depends on the address being set, so the entry is missing until a rendering brings an exam
  // that has one.
  if (exam.questionPaperUrl) entries.append({MenuEntry::paperUploaded, BiText("Paper uploaded ✓")});
  return entries;
}

// An action carries only the id and the entry, so choose reads the exam from m_shown at the moment
// of the choice, not from the copy the menu was built with.
void ExamManagementPage::_showMenu(QWidget* anchor, const SchoolExam& exam) {
  QMenu menu(anchor);
  const QString id = exam.id;
  for (const auto& [entry, text] : menuEntries(exam)) {
    const MenuEntry chosen = entry;
    menu.addAction(text.text(), this, [this, id, chosen] { choose(id, chosen); });
  }
  menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// The pointer refers into m_shown and is good only until the next _render replaces that list. Code
// that keeps an exam longer must copy it, as shownExam does.
const SchoolExam* ExamManagementPage::_shown(const QString& examId) const {
  for (const SchoolExam& exam : m_shown) {
    if (exam.id == examId) return &exam;
  }
  return nullptr;
}

QStringList ExamManagementPage::shownExamIds() const {
  QStringList ids;
  for (const SchoolExam& exam : m_shown) ids << exam.id;
  return ids;
}

std::optional<SchoolExam> ExamManagementPage::shownExam(const QString& examId) const {
  const SchoolExam* exam = _shown(examId);
  return exam ? std::optional<SchoolExam>(*exam) : std::nullopt;
}

QStringList ExamManagementPage::tileLines(const QString& examId) const {
  const SchoolExam* exam = _shown(examId);
  return exam ? subtitleLines(*exam) : QStringList();
}

// The refusal comes first because a refused page never builds m_body.
QString ExamManagementPage::messageText() const {
  if (m_denied) return m_denied->text();
  return m_body.showsMessage() ? m_body.message->text() : QString();
}

// False means only that the id is not among the shown exams; with no router around the page the
// result is still true. The exam travels as a copy inside the route's argument.
bool ExamManagementPage::openMarks(const QString& examId) {
  const SchoolExam* exam = _shown(examId);
  if (!exam) return false;
  if (kit::AppRouter* router = kit::AppRouter::of(this))
    router->push(kMarksRoute, QVariant::fromValue(*exam));
  return true;
}

bool ExamManagementPage::choose(const QString& examId, MenuEntry entry) {
  const SchoolExam* exam = _shown(examId);
  if (!exam) return false;
  switch (entry) {
    case MenuEntry::marksEntry: return openMarks(examId);
    case MenuEntry::uploadPaper: _uploadPaper(*exam); return true;
    // This entry only informs, so choosing it does nothing yet counts as handled.
    case MenuEntry::paperUploaded: return true;
  }
  return true;
}

// Nothing here adds the new exam to the list; its tile appears once the watched stream delivers
// it.
AppDialog* ExamManagementPage::openCreateDialog() {
  ExamFirestoreService& service = m_container.read(examFirestoreServiceProvider);
  return CreateExamForm::open(this, {.schoolId = m_schoolId, .createdBy = m_userId},
                              [&service](SchoolExam exam) { return service.createExam(std::move(exam)); });
}

void ExamManagementPage::_uploadPaper(const SchoolExam& exam) {
  const QPointer<ExamManagementPage> page(this);
  // The picker answers later, so the callback holds its own copy of the exam and a guarded pointer
  // to the page instead of `this`.
  ExamFiles::pick(
      m_container, this, QStringLiteral("Upload Question Paper"),
      {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("png")},
      [page, exam](const QString& path) { kit::detached(_runUpload(page, exam, path), kExamPageTag); });
}

// Works through the guarded pointer and its own copies because the page may be closed while the
// file is being sent. The upload is tied to the id and school of the exam chosen at the start,
// whatever the list shows by then.
QCoro::Task<> ExamManagementPage::_runUpload(QPointer<ExamManagementPage> page, SchoolExam exam,
                                             QString path) {
  if (!page) co_return;
  ExamFirestoreService& service = page->m_container.read(examFirestoreServiceProvider);
  auto send = [&service, exam](QByteArray bytes, QString name) {
    return service.uploadQuestionPaper(std::move(bytes), exam.id, std::move(name), exam.schoolId);
  };
  const std::optional<QString> failure = co_await ExamFiles::upload(path, send);
  // No value means the file held no bytes and nothing was sent, so no message appears. An empty
  // text goes on to showOutcome, which reports success.
  if (!page || !failure) co_return;
  ExamFiles::showOutcome(page, *failure, QStringLiteral("Question paper uploaded"));
}
