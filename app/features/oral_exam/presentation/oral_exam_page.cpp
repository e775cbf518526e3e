/*
 * Runs the oral exam from one set of members that the coroutines change and _refresh draws from
 * anew. _call picks a student and a question, _checkFace can hold the question back until the
 * camera result is in, _askQuestion speaks it, and _mark stores the answer and updates the tally.
 * The coroutines hold the page by QPointer, because speech, camera and storage can outlast the
 * screen, and they test it after a wait before touching the page again. State is changed first and
 * _refresh called after it.
 */
#include "features/oral_exam/presentation/oral_exam_page.h"

#include "core/attendance/attendance_keys.h"
#include "core/attendance/attendance_provider.h"
#include "core/attendance/class_roster.h"
#include "core/l10n/app_locale.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/face_recognition/data/face_match_service.h"
#include "features/face_recognition/presentation/camera_capture_page.h"
#include "features/oral_exam/data/oral_exam_service.h"
#include "features/oral_exam/domain/oral_exam_random.h"
#include "features/oral_exam/presentation/oral_exam_look.h"
#include "features/timetable/data/live_class_providers.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/plain_surface.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <iterator>

namespace {

namespace OralInk = OralExamInk;

// A rounded panel on the dark page, with a column inside its padding.
PlainSurface* oralPanel(QVBoxLayout*& column, const QString& name, QRgb fill = OralInk::panel) {
  auto* panel = new PlainSurface({.fill = fill, .radius = AppRadius::l, .name = name});
  // The caller's pointer is overwritten with the new layout, which the panel owns. The panel
  // itself has no parent until the caller puts it into a layout.
  column = new QVBoxLayout(panel);
  column->setContentsMargins(AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m);
  column->setSpacing(AppSpace::s);
  return panel;
}

AppButton* oralButton(BiText label, std::function<void()> action, ButtonOptions options, const char* name) {
  auto* button = new AppButton(std::move(label), std::move(action), options);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// The order matters: _titleBar creates m_present and m_faceToggle, and m_body gets its layout,
// before the first _refresh, which uses all of them without a null check.
OralExamPage::OralExamPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_service(container.read(oralExamServiceProvider)),
      m_random(container.read(oralExamRandomProvider)) {
  setAutoFillBackground(true);
  QPalette ground = palette();
  ground.setColor(QPalette::Window, QColor::fromRgba(OralInk::page));
  setPalette(ground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::l);
  column->setSpacing(AppSpace::m);
  column->addWidget(_titleBar());
  // An empty holder that stays for the life of the page; _refresh replaces only what is inside it,
  // so the title bar is not rebuilt.
  m_body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(m_body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_body, 1);

  // Drawn again when the roster arrives or today's marks change.
  container.listen(studentListProvider, this, [this] { _refresh(); });
  try {
    container.listen(attendanceProvider, this, [this] { _refresh(); });
  } catch (...) {
    // No attendance today: everyone on the roster counts as present.
  }
  // questions() can fall back to the selected chapter, so a change there can add or remove the
  // whole exam view.
  container.listen(selectedChapterProvider, this, [this] { _refresh(); });
  _refresh();
}

// The service is only referenced, not owned, so destroying the page would not end its speech by
// itself.
OralExamPage::~OralExamPage() {
  m_service.stop();
}

// Keeps the roster's order and drops only those marked absent; a student with any other status
// stays in. When today's attendance cannot be read, `day` stays empty and nobody is dropped.
QList<Student> OralExamPage::presentStudents() const {
  std::optional<DailyAttendanceState> day;
  try {
    day = m_container.read(attendanceProvider).state();
  } catch (...) {
  }
  QList<Student> present;
  for (const Student& student : m_container.read(studentListProvider).students) {
    if (day && day->statusOf(student.id) == AttendanceStatus::absent) continue;
    present.append(student);
  }
  return present;
}

// A live chapter without questions does not block the exam: it is passed over for the selected
// chapter. With neither, the list is empty, which _call and _refresh both treat as nothing to ask.
QList<QuizQuestion> OralExamPage::questions() const {
  const std::optional<ChapterContent>& live = m_container.read(liveClassResolutionProvider).chapter;
  if (live && live->hasQuestions()) return live->questions;
  const std::optional<ChapterContent>& selected = m_container.read(selectedChapterProvider).state();
  return selected ? selected->questions : QList<QuizQuestion>{};
}

// Used both for storing marks and for identifying faces, so the two work under the same school id.
QString OralExamPage::_schoolId() const {
  return AttendanceKeys::schoolOrDefault(m_container.read(effectiveSchoolIdProvider));
}

// A Hindi name of blanks only counts as missing, so the student is then shown and addressed by the
// plain name even in Hindi.
QString OralExamPage::_displayName(const Student& student) const {
  return AppLocale::isHindi() && !student.nameHindi.trimmed().isEmpty() ? student.nameHindi : student.name;
}

// For closing remarks that nothing waits on. Where the next step must follow the speech, the
// coroutines await speak() instead.
void OralExamPage::_speak(const QString& text) {
  m_service.startSpeak(text, AppLocale::isHindi());
}

// _call reads the flag once, right after drawing the new student, so switching it during a camera
// check affects the next call and not the running one.
void OralExamPage::setFaceCheck(bool on) {
  m_faceCheck = on;
  _refresh();
}

// The coroutine is static and gets a QPointer, not `this`, so it can notice that the page was
// destroyed while it was suspended.
void OralExamPage::callStudent() {
  kit::detached(_call(QPointer<OralExamPage>(this)), QStringLiteral("OralExamPage call"));
}

// m_marking covers the time while a mark is being stored: a second tap in that gap would otherwise
// store the answer twice and count it twice in the tally.
void OralExamPage::markAnswer(bool correct) {
  if (!m_student || !m_question || !m_awaiting || m_marking) return;
  kit::detached(_mark(QPointer<OralExamPage>(this), correct), QStringLiteral("OralExamPage mark"));
}

// Overrides a failed face check. Setting the state to matched takes _actions past its retry
// branch, and since m_awaiting is still true from the call, the Correct and Wrong buttons appear.
void OralExamPage::askAnyway() {
  if (!m_student || !m_question) return;
  m_confirm = ConfirmState::matched;
  _refresh();
  kit::detached(_askQuestion(QPointer<OralExamPage>(this)), QStringLiteral("OralExamPage ask"));
}

// Checks the same student again; the question, its number and the list of recent calls stay as
// _call set them.
void OralExamPage::retryCamera() {
  if (!m_student) return;
  kit::detached(_checkFace(QPointer<OralExamPage>(this)), QStringLiteral("OralExamPage retry camera"));
}

// Draws a student and a question, resets what belonged to the previous call and shows the result
// before any speech or camera work starts. With nobody present or no questions it ends without
// changing anything.
QCoro::Task<> OralExamPage::_call(QPointer<OralExamPage> page) {
  const QList<Student> present = page->presentStudents();
  const QList<QuizQuestion> questions = page->questions();
  if (present.isEmpty() || questions.isEmpty()) co_return;
  QList<Student> candidates;
  // Recent students are left out only when the class is larger than the recent list. With 4
  // present and 3 different recent ones, exactly one candidate remains; with 3 or fewer present,
  // everyone stays eligible and the same student can come twice running.
  if (present.size() > kRecentCalls) {
    for (const Student& student : present) {
      if (!page->m_recent.contains(student.id)) candidates.append(student);
    }
  }
  if (candidates.isEmpty()) candidates = present;
  // below() needs a positive count. The early return and the fallback to `present` guarantee that
  // for both draws.
  const Student student = candidates[page->m_random.below(static_cast<int>(candidates.size()))];
  const QuizQuestion question = questions[page->m_random.below(static_cast<int>(questions.size()))];
  // Noted at the call and not at the mark, so a student who is skipped or whose camera is closed
  // also counts as recently called.
  page->m_recent.append(student.id);
  while (page->m_recent.size() > kRecentCalls) page->m_recent.removeFirst();
  page->m_student = student;
  page->m_question = question;
  // True from here through the whole face check, which is why _actions has to look at m_confirm
  // before it looks at this flag.
  page->m_awaiting = true;
  page->m_feedback.reset();
  page->m_confirm = ConfirmState::none;
  page->m_confirmMessage.reset();
  // Counts calls, not answers: if the second call is skipped, the next question is still shown as
  // number 3.
  ++page->m_number;
  page->_refresh();
  if (page->m_faceCheck) {
    const bool passed = co_await _checkFace(page);
    // The page is tested before `passed` matters, since it can have been closed during the check.
    // On a failed check the question stays unspoken, and the teacher goes on with the buttons.
    if (!page || !passed) co_return;
  }
  co_await _askQuestion(page);
}

// The guard repeats the callers' checks because a face check can lie between choosing the student
// and arriving here. The text is put together before the wait, so nothing of the page is needed
// afterwards.
QCoro::Task<> OralExamPage::_askQuestion(QPointer<OralExamPage> page) {
  if (!page || !page->m_student || !page->m_question) co_return;
  const QString text = page->_displayName(*page->m_student) +
                       ::tr(", here is your question. ", ", यह रहा आपका प्रश्न। ") + page->m_question->question;
  co_await page->m_service.speak(text, AppLocale::isHindi());
}

// Invites the student by voice, opens the camera and has the picture identified, leaving the
// outcome in m_confirm and m_confirmMessage for _refresh. True comes back only when the identified
// id is the called student's; a closed page, a closed camera, no match and another face all give
// false.
QCoro::Task<bool> OralExamPage::_checkFace(QPointer<OralExamPage> page) {
  if (!page || !page->m_student) co_return false;
  // Copies, not references: m_student can be reset or replaced while this coroutine is suspended,
  // and the result must be compared with the student who was called to the camera.
  const Student student = *page->m_student;
  const QString name = page->_displayName(student);
  const QString schoolId = page->_schoolId();
  OralExamService& service = page->m_service;
  FaceMatchService& faces = page->m_container.read(faceMatchServiceProvider);
  page->m_confirm = ConfirmState::checking;
  page->_refresh();
  // Awaited so that the camera view opens after the invitation has been spoken.
  co_await service.speak(name + ::tr(", please come to the camera.", ", कृपया कैमरे के पास आओ।"),
                         AppLocale::isHindi());
  if (!page) co_return false;
  const QString prompt = name + ::tr(" — face the camera", " — कैमरे के सामने आओ");
  const std::optional<QByteArray> image = co_await openFaceCamera(page, page->m_container, prompt);
  if (!page) co_return false;
  if (!image) {
    // The camera was closed: the call is given up, its number stays counted.
    page->m_confirm = ConfirmState::none;
    page->m_awaiting = false;
    // Without a student _refresh returns to the waiting view with its call button. m_question
    // keeps its old value, but the question panel is not drawn and markAnswer refuses.
    page->m_student.reset();
    page->_refresh();
    co_return false;
  }
  FaceMatchResult result = FaceMatchResult::noMatch();
  try {
    result = co_await faces.identify(*image, schoolId);
  } catch (const std::exception&) {
    // Counted as a face that matched nobody.
  }
  // Identification takes time, and meanwhile another student may have been called. A result for
  // the earlier one is dropped here before it can change the state of the current call.
  if (!page || !page->m_student || page->m_student->id != student.id) co_return false;
  const bool hindi = AppLocale::isHindi();
  // An empty id never equals a student's id, so a face that matched nobody falls through to the
  // next branch.
  if (result.studentId == student.id) {
    page->m_confirm = ConfirmState::matched;
    page->m_confirmMessage = ::tr("Confirmed: ", "पुष्टि हुई: ") + name;
    page->_refresh();
    page->_speak(::tr("Thank you ", "धन्यवाद ") + name + ::tr(".", "।"));
    co_return true;
  }
  if (!result.studentId) {
    page->m_confirm = ConfirmState::unknown;
    page->m_confirmMessage = ::tr("Could not verify the face. Tap \"Ask anyway\" to continue.",
                                  "चेहरा सत्यापित नहीं हो सका। जारी रखने के लिए \"फिर भी पूछें\" दबाएँ।");
    page->_refresh();
    co_return false;
  }
  // A match can come without a usable name; the message then speaks of another student in general
  // instead of leaving a gap.
  const QString other = result.studentName && !result.studentName->isEmpty()
                            ? *result.studentName
                            : ::tr("another student", "दूसरा छात्र");
  page->m_confirm = ConfirmState::mismatch;
  page->m_confirmMessage = hindi ? QStringLiteral("यह ") + name + QStringLiteral(" नहीं है — यह ") + other +
                                       QStringLiteral(" लग रहा है। कृपया ") + name + QStringLiteral(" को भेजें।")
                                 : QStringLiteral("This is not ") + name + QStringLiteral(" — looks like ") +
                                       other + QStringLiteral(". Please send ") + name + QLatin1Char('.');
  page->_refresh();
  // The spoken text leaves out whom the face resembles; that name appears only in the banner.
  page->_speak(hindi ? QStringLiteral("यह ") + name + QStringLiteral(" नहीं है। कृपया ") + name +
                           QStringLiteral(" को कैमरे के पास भेजें।")
                     : QStringLiteral("This is not ") + name + QStringLiteral(". Please send ") + name +
                           QStringLiteral(" to the camera."));
  co_return false;
}

// Expects a student and a question to be set, which markAnswer checks just before. The mark is
// built before the first wait, so it holds the student, question and time of the tap.
QCoro::Task<> OralExamPage::_mark(QPointer<OralExamPage> page, bool correct) {
  const Student student = *page->m_student;
  const OralMark mark{.studentId = student.id,
                      .studentName = student.name,
                      .question = page->m_question->question,
                      .correct = correct,
                      .at = kit::LocalDateTime::now()};
  // Set and drawn before the wait, so the marking buttons have already lost their actions while
  // the mark is being stored.
  page->m_marking = true;
  page->_refresh();
  OralExamService& service = page->m_service;
  // The sample roster stands in for a class with no students yet: its answers are shown, never stored.
  if (!page->m_container.read(studentListProvider).isDemo) {
    co_await service.recordMark(page->_schoolId(), mark);
    // If the page closed in the meantime, the tally and feedback are dropped with it; the mark
    // itself has already gone to the service.
    if (!page) co_return;
  }
  page->m_marking = false;
  // Looked up by id, so two students with the same name keep separate tallies. New entries go to
  // the end, which gives the scoreboard its order of first marking.
  auto found = std::find_if(page->m_scores.begin(), page->m_scores.end(),
                            [&](const auto& entry) { return entry.first == student.id; });
  if (found == page->m_scores.end()) {
    page->m_scores.append({student.id, Score{.name = page->_displayName(student)}});
    found = std::prev(page->m_scores.end());
  }
  // A student with one right and one wrong answer ends at asked 2 and correct 1, shown as 1/2.
  ++found->second.asked;
  if (correct) ++found->second.correct;
  // Ends the marking stage but leaves m_student set, so the card, question and feedback stay in
  // view and _actions offers the next student.
  page->m_awaiting = false;
  page->m_feedback = correct ? ::tr("✅ Correct — well done!", "✅ सही — शाबाश!")
                             : ::tr("❌ Wrong — keep trying", "❌ गलत — फिर कोशिश करो");
  page->_refresh();
  page->_speak(correct ? ::tr("Correct! Well done.", "सही! शाबाश।")
                       : ::tr("Not quite. Better luck next time.", "गलत। अगली बार बेहतर करना।"));
}

// Built once by the constructor. The toggle and the head count are kept as members because
// _refresh updates them in place.
QWidget* OralExamPage::_titleBar() {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppSpace::m);
  row->addWidget(
      new IconButton(AppIcons::arrowBack, BiText("Back", "वापस"),
                     [this] {
                       if (kit::AppRouter* router = kit::AppRouter::of(this)) router->pop();
                     },
                     {.color = AppColors::onDark, .hover = IconButtonHover::onDark, .name = "oralExamBack"}));
  row->addWidget(
      new AppText(
          BiText("AI Oral Examiner", "AI मौखिक परीक्षक"),
          {.role = AppType::headline, .color = AppColors::onDark, .wrap = false, .name = "oralExamTitle"}),
      1);
  // Created in the faint "off" colour although the face check starts on; the constructor's
  // _refresh gives it the right colour.
  m_faceToggle = new IconButton(
      AppIcons::face, BiText("Face verify on call", "बुलाने पर चेहरा जाँचें"),
      [this] { setFaceCheck(!m_faceCheck); },
      {.color = AppColors::onDarkFaint, .hover = IconButtonHover::onDark, .name = "oralExamFaceToggle"});
  row->addWidget(m_faceToggle);
  m_present = new AppText(
      {},
      {.role = AppType::label, .color = AppColors::onDarkMuted, .wrap = false, .name = "oralExamPresent"});
  row->addWidget(m_present);
  return bar;
}

// Updates the title bar, then rebuilds the whole body from the members, so a caller must finish
// changing state before calling it. It is cheap to reason about but keeps nothing that lived only
// in the old widgets, such as the scoreboard's scroll position.
void OralExamPage::_refresh() {
  const QList<Student> present = presentStudents();
  const QList<QuizQuestion> questions = this->questions();
  m_present->setText(BiText(QString::number(present.size()) + QLatin1Char(' ') + QStringLiteral("present"),
                            QString::number(present.size()) + QLatin1Char(' ') + QStringLiteral("उपस्थित")));
  m_faceToggle->setLook(AppIcons::face, BiText("Face verify on call", "बुलाने पर चेहरा जाँचें"),
                        m_faceCheck ? OralInk::faceCheckOn : AppColors::onDarkFaint);

  // The button whose tap led here can itself sit in the body, and a widget must not be deleted
  // while its own click handler is still running.
  LayoutTools::clearLater(m_body);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  m_body->layout()->addWidget(content);
  // Missing questions are reported before missing students when both apply. Either hint returns
  // early, so the action buttons and the scoreboard are hidden too, while the tally stays in
  // m_scores.
  if (questions.isEmpty()) {
    column->addWidget(
        _hint(AppIcons::menuBook, ::tr("No chapter questions available. Open a chapter with a quiz first "
                                       "(from Live "
                                       "Class or Content Library).",
                                       "कोई अध्याय प्रश्न उपलब्ध नहीं। पहले क्विज़ वाला अध्याय खोलें (लाइव कक्षा या "
                                       "पुस्तकालय से)।")));
    return;
  }
  if (present.isEmpty()) {
    const QString className = m_container.read(selectedAttendanceClassProvider).state();
    column->addWidget(_hint(AppIcons::groups,
                            ::tr(QStringLiteral("No present students for ") + className +
                                     QStringLiteral(". Mark attendance first."),
                                 className + QStringLiteral(" में कोई उपस्थित छात्र नहीं। पहले उपस्थिति लगाएँ।"))));
    return;
  }
  if (!m_student) {
    column->addWidget(_waiting(), 1);
  } else {
    column->addWidget(_studentCard(*m_student));
    // _banner dereferences the message, so it may be built only when there is one.
    if (m_confirmMessage) column->addWidget(_banner());
    column->addWidget(_questionPanel(), 1);
  }
  column->addWidget(_actions());
  if (!m_scores.isEmpty()) column->addWidget(_scoreboard());
}

// Serves both early exits of _refresh. The caller has already chosen the language, so the text
// arrives as one string.
QWidget* OralExamPage::_hint(AppIcon icon, const QString& text) {
  auto* hint = new PageColumn({.width = PageColumn::Width::medium,
                               .centreVertically = true,
                               .onDark = true,
                               .name = "oralExamHintColumn"});
  hint->add(new AppIconView(icon, {.size = 64, .color = AppColors::onDarkFaint}), 0, Qt::AlignHCenter);
  hint->add(new AppText(BiText(text), {.role = AppType::title,
                                       .color = AppColors::onDarkMuted,
                                       .align = Qt::AlignCenter,
                                       .name = "oralExamHint"}));
  return hint;
}

// Only a picture and a prompt; the button that makes the call comes from _actions, below it.
QWidget* OralExamPage::_waiting() {
  auto* waiting = new PageColumn({.width = PageColumn::Width::medium,
                                  .spacing = AppSpace::l,
                                  .centreVertically = true,
                                  .onDark = true,
                                  .name = "oralExamWaitingColumn"});
  waiting->add(new AppIconView(AppIcons::speakingHead, QColor::fromRgba(OralInk::call), {.size = 96}), 0,
               Qt::AlignHCenter);
  waiting->add(new AppText(BiText("Tap to call a random student", "किसी छात्र को बुलाने के लिए दबाएँ"),
                           {.role = AppType::title,
                            .color = AppColors::onDarkMuted,
                            .align = Qt::AlignCenter,
                            .name = "oralExamWaiting"}));
  return waiting;
}

QWidget* OralExamPage::_studentCard(const Student& student) {
  QVBoxLayout* inner = nullptr;
  PlainSurface* card = oralPanel(inner, QStringLiteral("oralExamStudent"));
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(AppIcons::person, {.size = 48, .color = AppColors::onDark}));
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  names->addWidget(
      new AppText(BiText(_displayName(student)),
                  {.role = AppType::headline, .color = AppColors::onDark, .name = "oralExamStudentName"}));
  names->addWidget(new AppText(BiText(::tr("Roll", "रोल") + QLatin1Char(' ') + student.rollNumber),
                               {.color = AppColors::onDarkMuted, .name = "oralExamRoll"}));
  row->addLayout(names, 1);
  row->addWidget(new AppIconView(AppIcons::volumeUp, {.size = 32, .color = AppColors::onDarkMuted}));
  inner->addLayout(row);
  return card;
}

QWidget* OralExamPage::_banner() {
  struct Look {
    QRgb fill;
    AppIcon icon;
  };
  // The last case covers every state other than the three results, so a banner still gets a look
  // if its message is drawn while a check is running.
  const Look look = m_confirm == ConfirmState::matched    ? Look{OralInk::matched, AppIcons::verified}
                    : m_confirm == ConfirmState::mismatch ? Look{OralInk::mismatch, AppIcons::report}
                    : m_confirm == ConfirmState::unknown  ? Look{OralInk::unknown, AppIcons::help}
                                                          : Look{OralInk::checking, AppIcons::info};
  QVBoxLayout* inner = nullptr;
  PlainSurface* banner = oralPanel(inner, QStringLiteral("oralExamBanner"), look.fill);
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(look.icon, {.size = 28, .color = AppColors::onDark}), 0, Qt::AlignTop);
  row->addWidget(
      new AppText(BiText(*m_confirmMessage),
                  {.role = AppType::bodyLarge, .color = AppColors::onDark, .name = "oralExamBannerText"}),
      1);
  inner->addLayout(row);
  return banner;
}

QWidget* OralExamPage::_questionPanel() {
  QVBoxLayout* inner = nullptr;
  PlainSurface* panel = oralPanel(inner, QStringLiteral("oralExamQuestion"));
  inner->addWidget(new AppText(
      BiText(::tr("Question", "प्रश्न") + QLatin1Char(' ') + QString::number(m_number)),
      {.role = AppType::label, .color = AppColors::onDarkMuted, .name = "oralExamQuestionNumber"}));
  if (m_question) {
    inner->addWidget(
        new AppText(BiText(m_question->question),
                    {.role = AppType::display, .color = AppColors::onDark, .name = "oralExamQuestionText"}));
    // The index comes with the question and is checked against the options before use. With four
    // options, 0 to 3 are valid; -1 or 4 leaves the text after "Answer: " empty instead of reading
    // outside the list.
    const int index = m_question->correctIndex;
    const QString answer =
        index >= 0 && index < m_question->options.size() ? m_question->options[index] : QString();
    inner->addWidget(new AppText(
        BiText(::tr("Answer", "उत्तर") + QStringLiteral(": ") + answer),
        {.role = AppType::bodyLarge, .color = AppColors::highlightOnDark, .name = "oralExamAnswer"}));
  }
  if (m_feedback) {
    inner->addWidget(
        new AppText(BiText(*m_feedback),
                    {.role = AppType::title, .color = AppColors::onDark, .name = "oralExamFeedback"}));
  }
  // Takes up the spare height, keeping the texts together at the top of the stretched panel.
  inner->addStretch();
  return panel;
}

// Offers the buttons that fit the current stage, chosen from m_confirm, m_awaiting and m_student
// in that order. Each tap goes through a public method of the page, which changes the state and
// leads to new buttons.
QWidget* OralExamPage::_actions() {
  auto* area = new QWidget;
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  column->addLayout(row);
  // The camera states come first because m_awaiting is already true during them; tested later,
  // they would be hidden behind the Correct and Wrong buttons. While checking there is just a sign
  // and nothing to tap.
  if (m_confirm == ConfirmState::checking) {
    row->addWidget(new AppText(BiText(QStringLiteral("📷")), {.role = AppType::display.sized(40),
                                                             .align = Qt::AlignCenter,
                                                             .name = "oralExamChecking"}),
                   1);
  } else if (m_confirm == ConfirmState::mismatch || m_confirm == ConfirmState::unknown) {
    row->addWidget(oralButton(
                       BiText("Retry camera", "फिर कैमरा"), [this] { retryCamera(); },
                       {.fullWidth = true, .icon = AppIcons::photoCamera}, "oralExamRetry"),
                   1);
    row->addWidget(oralButton(
                       BiText("Ask anyway", "फिर भी पूछें"), [this] { askAnyway(); },
                       {.fullWidth = true, .icon = AppIcons::playArrow, .tone = ButtonTone::warning},
                       "oralExamAskAnyway"),
                   1);
    // Skipping is simply a new call: it stores no mark and leaves the tally alone.
    column->addWidget(oralButton(
        BiText("Skip — call another", "छोड़ें — दूसरा बुलाएँ"), [this] { callStudent(); },
        {.fullWidth = true, .tone = ButtonTone::onDark, .variant = AppButtonVariant::text}, "oralExamSkip"));
  } else if (m_awaiting) {
    // Gives an empty action while a mark is being stored, so the buttons stay in place without
    // calling markAnswer.
    const auto markWith = [this](bool correct) -> std::function<void()> {
      if (m_marking) return nullptr;
      return [this, correct] { markAnswer(correct); };
    };
    row->addWidget(oralButton(BiText("Correct", "सही"), markWith(true),
                              {.fullWidth = true, .icon = AppIcons::check, .tone = ButtonTone::success},
                              "oralExamCorrect"),
                   1);
    row->addWidget(
        oralButton(BiText("Wrong", "गलत"), markWith(false),
                   {.fullWidth = true, .icon = AppIcons::close, .tone = ButtonTone::danger}, "oralExamWrong"),
        1);
  } else if (!m_student) {
    // Reached before the first call and again after the camera was closed without a picture.
    row->addWidget(
        oralButton(
            BiText("Call a student", "छात्र को बुलाएँ"), [this] { callStudent(); },
            {.fullWidth = true, .icon = AppIcons::campaign, .tone = ButtonTone::saffron}, "oralExamCall"),
        1);
  } else {
    // Reached once the answer is marked: the student is still shown but no answer is awaited.
    row->addWidget(
        oralButton(
            BiText("Next student", "अगला छात्र"), [this] { callStudent(); },
            {.fullWidth = true, .icon = AppIcons::arrowForward, .tone = ButtonTone::saffron}, "oralExamNext"),
        1);
  }
  return area;
}

// Lists the tallies in a scroll area of limited height, so a long exam does not squeeze out the
// question. _refresh adds it only once someone has been marked.
QWidget* OralExamPage::_scoreboard() {
  QVBoxLayout* inner = nullptr;
  PlainSurface* board = oralPanel(inner, QStringLiteral("oralExamScoreboard"));
  auto* rows = new QWidget;
  auto* rowsColumn = new QVBoxLayout(rows);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(AppSpace::xs);
  for (int i = 0; i < m_scores.size(); ++i) {
    const Score& score = m_scores[i].second;
    auto* row = new QHBoxLayout;
    row->addWidget(new AppText(BiText(score.name), {.color = AppColors::onDark, .wrap = false}), 1);
    row->addWidget(
        new AppText(BiText(QString::number(score.correct) + QLatin1Char('/') + QString::number(score.asked)),
                    {.role = AppType::label,
                     .color = AppColors::onDark,
                     .wrap = false,
                     .name = QStringLiteral("oralExamScore:") + QString::number(i)}));
    rowsColumn->addLayout(row);
  }
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("oralExamScoreRows"));
  scroll->setWidget(rows);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  // Must follow setWidget, which turns this fill on for the widget it takes; otherwise the rows
  // would cover the panel's colour.
  rows->setAutoFillBackground(false);
  scroll->setMaximumHeight(kScoreboardMaxHeight);
  // Few rows get just the height they need, many are capped and scroll: rows needing 60 give a
  // minimum of 60, rows needing 300 give 130. The hint is read after all rows are in, since it
  // depends on them.
  scroll->setMinimumHeight(std::min(kScoreboardMaxHeight, rows->sizeHint().height()));
  inner->addWidget(scroll);
  return board;
}
