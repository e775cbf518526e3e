/*
 * Teaches one chapter from its lesson pack, keeping the audio, the transcript, the PDF and the
 * concept quizzes in step. The player's change signal drives the current beat, the page followed
 * and the quiz offers, while a periodic clock drives the sentence highlight and the teaching time.
 * Changes that the lesson bodies must see go through _setState, which ends in stateChanged. The
 * view's own body and the full-screen copy share one player and one state, and liveBody() picks
 * the one that is scrolled and fed with PDF pages. Longer steps are coroutines that hold the view
 * through a QPointer and test it again after each wait.
 */
#include "features/ebook_ai_teach/presentation/ebook_ai_teach_widget.h"

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "core/remote/remote_controller.h"
#include "core/theme/app_tokens.h"
#include "core/ui/teaching_focus_mode.h"
#include "engine/plugins/media_engine.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/ai_teaching/domain/teaching_day_log.h"
#include "features/ai_teaching/presentation/chapter_summary_dialog.h"
#include "features/ai_teaching/presentation/concept_quiz_dialog.h"
#include "features/ai_teaching/presentation/exam_revision_dialog.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "features/ebook_ai_teach/data/pdf_follower.h"
#include "features/ebook_ai_teach/presentation/beat_text.h"
#include "features/ebook_ai_teach/presentation/ebook_lesson_body.h"
#include "features/ebook_ai_teach/presentation/lesson_player.h"
#include "features/smart_ebook/data/pdf_book_indexer.h"
#include "features/smart_ebook/presentation/book_reader_page.h"
#include "features/smart_ebook/presentation/chapter_list_sheet.h"  // book_reader_page.h returns one
#include "features/whiteboard/domain/whiteboard_controller.h"
#include "kit/async.h"
#include "kit/date_time.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/layout_tools.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMetaObject>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <array>
#include <exception>

using namespace std::chrono_literals;

namespace {

const QString kEbookTeachTag = QStringLiteral("EbookAiTeachWidget");

// After the next frame: the rows and their sizes exist by then.
void ebookAfterFrame(QObject* context, std::function<void()> step) {
  // Queued on `context`, so Qt drops the step if that object is destroyed before the event loop
  // reaches it.
  QMetaObject::invokeMethod(context, std::move(step), Qt::QueuedConnection);
}

// Both texts are plain UTF-8 pointers, which lets the tables below be constexpr; praiseAt turns
// them into QString when one is shown.
struct PraiseLine {
  const char* english;
  const char* hindi;
};

constexpr std::array<PraiseLine, 3> kAllRight{{
    {"Well done! The whole class thought really well 🌟", "शाबाश! पूरी कक्षा ने कमाल की सोच दिखाई 🌟"},
    {"Excellent! Every answer right — the hard work shows 👏", "वाह! हर जवाब सही — मेहनत साफ़ दिख रही है 👏"},
    {"Very good! Keep thinking like this 💫", "बहुत ख़ूब! ऐसे ही सोचते रहो 💫"},
}};
constexpr std::array<PraiseLine, 2> kSomeRight{{
    {"Good try! What you missed is exactly what we learn next 💪",
     "अच्छी कोशिश! जो छूटा, वही तो सीखने की जगह है 💪"},
    {"Nice! A little more revision and it will all be solid 📚",
     "बढ़िया! थोड़ा और दोहराएँगे तो सब पक्का हो जाएगा 📚"},
}};
constexpr std::array<PraiseLine, 2> kNoneRight{{
    {"No problem — we learn from mistakes. Let's try again 💪",
     "कोई बात नहीं — ग़लती से ही सीखते हैं। फिर कोशिश करेंगे 💪"},
    {"Keep courage! Next time this question will not escape us 🌱",
     "हिम्मत रखो! अगली बार ये सवाल हमसे नहीं छूटेगा 🌱"},
}};

template <size_t N>
QString praiseAt(const std::array<PraiseLine, N>& list, int count) {
  const PraiseLine& line = list[static_cast<size_t>(count) % N];
  return ::tr(QString::fromUtf8(line.english), QString::fromUtf8(line.hindi));
}

// The full-screen copy of the lesson, laid over the whole window; the remote's back, Escape and the
// mouse's back button close it. `closed` completes as it closes, before it is deleted.
class EbookFullscreenPage : public QWidget {
 public:
  explicit EbookFullscreenPage(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("ebookFullscreenPage"));
    // A plain child widget paints no background of its own, so without the fill the lesson beneath
    // would show through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::color(AppColors::pageBackground));
    setPalette(pal);
    // Paired with the pop in _end(), which must name the same object and method.
    RemoteController::instance().push(RemoteHandler::of(this, &EbookFullscreenPage::onRemote));
  }
  // Covers a page deleted without closePage(), for example along with its window or by the view's
  // destructor: the remote handler is still removed and the waiting coroutine still released.
  ~EbookFullscreenPage() override { _end(); }
  // Deletion is deferred because the call can come from this page's own key, mouse or remote
  // handler, which must be able to return first. Hiding it gives the window back at once.
  void closePage() {
    if (m_closing) return;
    _end();
    hide();
    deleteLater();
  }
  // Returns true just for the two actions that close the page; the others are reported as not
  // handled.
  bool onRemote(RemoteAction action) {
    if (action != RemoteAction::back && action != RemoteAction::exitFullscreen) return false;
    closePage();
    return true;
  }

  // _runFullscreen waits on its own copy, so it need not touch the page once that is being
  // deleted.
  kit::Future<kit::Unit> closed;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      closePage();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::BackButton) {
      closePage();
      return;
    }
    QWidget::mousePressEvent(event);
  }

 private:
  void _end() {
    if (m_closing) return;
    // Set before the pop and the completion, so that a call coming back in from either of them, or
    // later from the destructor, finds the work done.
    m_closing = true;
    RemoteController::instance().pop(RemoteHandler::of(this, &EbookFullscreenPage::onRemote));
    closed.complete({});
  }
  bool m_closing = false;
};

}  // namespace

EbookAiTeachWidget::EbookAiTeachWidget(kit::ProviderContainer& container, QString pdfPath, QString title,
                                       EbookAiTeachOptions options, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_pdfPath(std::move(pdfPath)),
      m_title(std::move(title)),
      m_options(std::move(options)) {
  setObjectName(QStringLiteral("ebookAiTeach"));
  m_pen = new WhiteboardController(this);
  // Made first, so that the PDF's pages are being read while the pack loads.
  m_follow =
      new PdfFollower(m_pdfPath, m_container.read(appPluginsProvider).find<engine::PdfTextReader>(), this);
  // The lambda captures nothing and takes its pointers as parameters: parameters are kept in the
  // coroutine's frame, while captures would die with the temporary lambda at the first suspension.
  m_scope.spawn(
      [](QPointer<EbookAiTeachWidget> self, QPointer<PdfFollower> follow) -> QCoro::Task<> {
        if (!follow) co_return;
        co_await follow->open();
        // Opening the PDF may end long after _boot() has made the player, so the beat that is
        // current by now is followed. Without a lesson there is no player and nothing to follow.
        if (!self || !self->m_player) co_return;
        self->m_follow->follow(self->m_player->current().sourceText);
      }(this, m_follow),
      kEbookTeachTag);
  // Must be set before _boot(), which loads both the pack and the quiz bank from this folder.
  m_packFolder = LessonPack::folderOf(m_pdfPath);
  _boot();
}

EbookAiTeachWidget::~EbookAiTeachWidget() {
  // Comes first because deleting the full-screen page completes its `closed` future while
  // QPointers to this view are still set. _runFullscreen and _syncLater read this flag to keep
  // away from a view that is being torn down.
  m_closing = true;
  // Now: its copy of the lesson reads this view.
  delete m_fullscreenPage.data();
  if (m_player) {
    // Cut off before dispose(), so that no last change signal runs _onPlayerTick on a
    // half-destroyed view.
    disconnect(m_player, nullptr, this, nullptr);
    m_player->dispose();
  }
  m_readTicker.cancel();
  // Before the player, the pen and the follower it reads, which are older children of the view.
  delete m_body;
  m_body = nullptr;
  // Later, as the focus flag's own listeners may be what is closing the view.
  kit::Notifier<bool>* focus = &m_container.read(teachingFocusModeProvider);
  // The container may drop the notifier before the queued call runs, so it is watched here. The
  // application is the call's context, since a call queued on this view would be dropped with it.
  QPointer<kit::NotifierBase> alive(focus);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [focus, alive] {
        if (!alive) return;
        try {
          focus->setState(false);
        } catch (const std::exception&) {
        }
      },
      Qt::QueuedConnection);
}

// Runs once, from the constructor, and builds either the lesson body or a notice that the chapter
// has no lesson. The chapter counts as touched today in both cases.
void EbookAiTeachWidget::_boot() {
  std::optional<LessonPack> pack = LessonPack::load(m_packFolder);
  m_quizBank = ConceptQuizBank::load(m_packFolder);
  TeachingDayLog::addChapterTouched(m_title);

  auto* stack = new QStackedLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  _setState([&] {
    m_pack = std::move(pack);
    m_loading = false;
    if (m_pack) {
      // Built from the stored m_pack, so the pack has to be moved into the member first.
      m_player = new LessonPlayer(*m_pack, m_pdfPath,
                                  m_container.read(appPluginsProvider).find<engine::MediaEngine>(), this);
      connect(m_player, &kit::NotifierBase::changed, this, [this] { _onPlayerTick(); });
    }
  });

  if (!m_player) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("ebookNoLesson"));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new AppText(BiText(QStringLiteral("📦")),
                                  {.role = AppType::display.sized(56), .align = Qt::AlignCenter}));
    column->addWidget(new AppText(
        BiText(QStringLiteral("No offline lesson for this chapter yet — ask Ondrako to generate it."),
               QStringLiteral("इस चैप्टर का ऑफ़लाइन पाठ अभी तैयार नहीं है — Ondrako से बनवाएँ।")),
        {.role = AppType::bodyLarge.sized(16), .align = Qt::AlignCenter, .name = QStringLiteral("ebookNoLessonText")}));
    // The chapter's textbook can still be read: the program's e-book reader opens it.
    if (QFileInfo(m_pdfPath).isFile()) {
      column->addSpacing(AppSpace::m);
      auto* open = new AppButton(BiText("Open the textbook in the e-book reader", "पाठ्यपुस्तक e-बुक रीडर में खोलें"),
                                 [this] { openTextbook(); }, {.icon = AppIcons::autoStories});
      open->setObjectName(QStringLiteral("ebookOpenTextbook"));
      column->addWidget(open, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    stack->addWidget(box);
  } else {
    m_body = new EbookLessonBody(*this, false);
    stack->addWidget(m_body);
    // Needs m_body to be set, as liveBody() falls back to it.
    _attachLiveViews();
    // Recorded before playback can start, so that the first tick does not take the opening beat
    // for a change of beat.
    m_lastIndex = m_player->index();
    const int at = m_lastIndex;
    ebookAfterFrame(this, [this, at] { _scrollTranscriptTo(at); });
    m_follow->follow(m_player->current().sourceText);
    kit::Notifier<bool>& autoStart = m_container.read(autoStartLessonProvider);
    if (autoStart.state()) {
      // The request is used up before playing, so that the next lesson view to open does not start
      // by itself too.
      autoStart.setState(false);
      m_player->startPlaying();
    }
  }
  // Even without a lesson: its ticks then do nothing.
  m_readTicker = kit::Clock::instance().periodic(kReadTick, [this] { _onReadTick(); });
}

void EbookAiTeachWidget::openTextbook() {
  // A second tap while the index is being built is ignored. The flag is cleared after the wait,
  // whether the build succeeded or threw.
  if (m_openingBook) return;
  m_openingBook = true;
  m_scope.spawn(_openTextbook(this), kEbookTeachTag);
}

QCoro::Task<> EbookAiTeachWidget::_openTextbook(QPointer<EbookAiTeachWidget> self) {
  // What the build needs is copied out before the wait, as the view may be closed while it runs.
  kit::ProviderContainer& container = self->m_container;
  const QString title = self->m_title;
  const QString className = self->m_options.className;
  const QString subject = self->m_options.subject;
  const QString pdf = self->m_pdfPath;
  std::optional<BookIndex> index;
  QString error;
  try {
    index = co_await container.read(pdfBookIndexerProvider).buildIndex(title, className, pdf, subject);
  } catch (...) {
    error = kit::describeException(std::current_exception());
    AppLogger::warning(QStringLiteral("Textbook not opened: ") + error, kEbookTeachTag);
  }
  if (!self) co_return;
  self->m_openingBook = false;
  if (!index) {
    AppSnackBar::show(self, ::tr("The textbook could not be opened: ", "पाठ्यपुस्तक नहीं खुल सकी: ") + error,
                      {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  BookReaderPage::open(self, container, *index, 1);
}

// Applies the change first, then raises the tick and signals, so listeners read the new values. An
// empty function is allowed: _onPlayerTick uses it to announce what changed in the player itself.
void EbookAiTeachWidget::_setState(const std::function<void()>& change) {
  if (change) change();
  ++m_rebuildTick;
  emit stateChanged();
}

EbookLessonBody* EbookAiTeachWidget::fullscreenBody() const {
  return m_fullscreenBody.data();
}

EbookLessonBody* EbookAiTeachWidget::liveBody() const {
  // Both tests are needed: the flag goes up before the copy is built, and the copy can be gone
  // before the flag comes down. In those moments the view's own body is used, which is null when
  // there is no lesson.
  return m_fullscreen && m_fullscreenBody ? m_fullscreenBody.data() : m_body;
}

void EbookAiTeachWidget::_attachLiveViews() {
  EbookLessonBody* live = liveBody();
  // Has to run again after each switch between the two bodies, or the follower would go on turning
  // pages in the one that is covered.
  m_follow->controller().attach(live ? live->pdfView() : nullptr);
}

// Runs on each change the player reports, not just on a new beat, so the steps that must happen
// once per beat or concept compare with the last values seen.
void EbookAiTeachWidget::_onPlayerTick() {
  if (!m_player) return;
  _setState();
  m_container.read(teachingFocusModeProvider).setState(m_player->playing());
  const Beat& beat = m_player->current();
  m_follow->follow(beat.sourceText);
  _notePageRead();

  const int c = beat.conceptIndex;
  // -1 means that no concept has been seen yet; the first tick just records where the lesson
  // stands and offers no quiz.
  if (m_lastConcept == -1) {
    m_lastConcept = c;
  } else if (c != m_lastConcept) {
    // The new concept is stored even when no quiz follows. Playing on from concept 2 to 3 offers
    // the quiz of 2; a jump from 2 to 5 offers none, and the next step is then measured from 5.
    const int p = std::exchange(m_lastConcept, c);
    // Only the step from one concept to the next while the lesson runs on by itself.
    if (m_player->playing() && !m_player->recentlySeeked() && c == p + 1) _offerQuiz(p);
  }

  // consumeFinished() stands first in the test so that it is called on each tick, even when the
  // flag is already set. The flag keeps a later finish from starting the closing steps again.
  if (m_player->consumeFinished() && !m_finishHandled) {
    m_finishHandled = true;
    m_scope.spawn(_finishLesson(this), kEbookTeachTag);
  }

  if (m_player->index() != m_lastIndex) {
    m_lastIndex = m_player->index();
    // The range counts characters of the previous beat's text and would mark the wrong words in
    // the new one.
    _setState([this] {
      m_highlightStart = -1;
      m_highlightEnd = -1;
    });
    const int at = m_lastIndex;
    ebookAfterFrame(this, [self = QPointer<EbookAiTeachWidget>(this), at] {
      if (self) self->_scrollTranscriptTo(at);
    });
  }
}

void EbookAiTeachWidget::_onReadTick() {
  try {
    if (!m_player || !m_player->playing()) return;
    // Counted only while the lesson plays, so pauses stay out of the teaching time. It comes
    // before the audio test, so beats without a clip still add to it.
    ++m_playingTicks;
    if (m_playingTicks % kTicksPerTeachingCall == 0) TeachingDayLog::addTeachingSeconds();
    const Beat& beat = m_player->current();
    if (!beat.audioPath) return;
    // The sentence range is a pair of positions in this plain text, not in beat.text, so both must
    // be built with the same one-per-line choice.
    const QString plain = beat_text::plainText(beat.text, beat_text::onePerLine(beat.kind));
    const std::pair<int, int> range = beat_text::sentenceRangeAt(plain, m_player->clipProgress());
    // Most ticks fall inside the same sentence; stopping here saves the listeners a redraw for
    // each of them.
    if (range == highlight()) return;
    _setState([&] {
      m_highlightStart = range.first;
      m_highlightEnd = range.second;
    });
    if (EbookLessonBody* live = liveBody()) {
      // The middle of the sentence as a share of the text: characters 40 to 60 of 200 give 0.25.
      // An empty text gives 0 instead of a division by zero.
      const double g = plain.isEmpty() ? 0.0 : (range.first + range.second) / 2.0 / plain.size();
      live->followLongRow(m_player->index(), g);
    }
  } catch (...) {
    // A tick that fails is skipped; the next one tries again.
  }
}

void EbookAiTeachWidget::_scrollTranscriptTo(int index) {
  if (EbookLessonBody* live = liveBody()) live->scrollTranscriptTo(index);
}

// Brings the live body up to date after a switch. The PDF view is attached before follow(), so
// that the page lookup reaches the new view.
void EbookAiTeachWidget::syncToLive() {
  if (!m_player) return;
  _attachLiveViews();
  _scrollTranscriptTo(m_player->index());
  m_follow->follow(m_player->current().sourceText);
}

void EbookAiTeachWidget::_notePageRead() {
  // A page counts as read only if it is showing while the lesson plays. Both a player tick and a
  // page turn come here, so it is noted whichever happens last, and the set counts a page once
  // however often it returns.
  if (m_player && m_player->playing() && m_page >= 1) m_pagesRead.insert(m_page);
}

void EbookAiTeachWidget::setPage(int page) {
  if (page == m_page) return;
  _setState([&] { m_page = page; });
  _notePageRead();
}

void EbookAiTeachWidget::setSplitRatio(double ratio) {
  // A drag to 0.9 is held at 0.75. Comparing the held value means that dragging further past the
  // limit signals nothing.
  const double clamped = std::clamp(ratio, 0.25, 0.75);
  if (clamped == m_splitRatio) return;
  _setState([&] { m_splitRatio = clamped; });
}

void EbookAiTeachWidget::togglePen() {
  _setState([this] { m_penMode = !m_penMode; });
}

void EbookAiTeachWidget::playOrPause() {
  if (!m_player) return;
  if (m_player->playing()) {
    m_player->pause();
  } else {
    m_player->startPlaying();
  }
}

void EbookAiTeachWidget::_offerQuiz(int conceptIndex) {
  m_scope.spawn(_maybeShowConceptQuiz(this, conceptIndex), kEbookTeachTag);
}

QCoro::Task<> EbookAiTeachWidget::_maybeShowConceptQuiz(QPointer<EbookAiTeachWidget> self, int conceptIndex) {
  // m_quizOpen keeps a second quiz from opening over the first, as the event loop goes on while
  // the dialog is awaited.
  if (!self || !self->m_pack || !self->m_quizBank || !self->m_player || self->m_quizOpen) co_return;
  const QStringList& concepts = self->m_pack->concepts();
  // The range test also turns away the -1 that _finishLesson passes for a pack without concepts.
  if (self->m_asked.contains(conceptIndex) || conceptIndex < 0 || conceptIndex >= concepts.size()) co_return;
  const QString name = concepts[conceptIndex];
  QList<QuizQA> questions = self->m_quizBank->forConcept(name);
  // Not marked as asked: a concept without questions may be offered again.
  if (questions.isEmpty()) co_return;
  self->m_asked.insert(conceptIndex);
  self->m_quizOpen = true;
  // Remembered so that the lesson resumes only if the quiz itself interrupted it.
  const bool wasPlaying = self->m_player->playing();
  if (wasPlaying) self->m_player->pause();
  const std::optional<ConceptQuizScore> score = co_await showConceptQuiz(self, name, std::move(questions));
  if (!self) co_return;
  self->m_quizOpen = false;
  // No score means the quiz was skipped: its concept is kept as the waiting quiz, which
  // openPendingQuiz() can bring back.
  self->_setState([&] { self->m_pendingQuiz = score ? std::nullopt : std::optional<int>(conceptIndex); });
  if (score) {
    self->m_quizRight += score->right;
    self->m_quizMarked += score->total;
    self->_praise(score->right, score->total);
  }
  if (wasPlaying && self->m_player) self->m_player->startPlaying();
}

void EbookAiTeachWidget::openPendingQuiz() {
  m_scope.spawn(_openPendingQuiz(this), kEbookTeachTag);
}

QCoro::Task<> EbookAiTeachWidget::_openPendingQuiz(QPointer<EbookAiTeachWidget> self) {
  // Does not look at m_asked: a waiting quiz has been offered before, so its concept is already in
  // that set and the test would shut it out.
  if (!self || !self->m_pack || !self->m_quizBank || !self->m_player || !self->m_pendingQuiz) co_return;
  if (self->m_quizOpen) co_return;
  const int i = *self->m_pendingQuiz;
  const QStringList& concepts = self->m_pack->concepts();
  if (i < 0 || i >= concepts.size()) co_return;
  const QString name = concepts[i];
  QList<QuizQA> questions = self->m_quizBank->forConcept(name);
  if (questions.isEmpty()) co_return;
  self->m_quizOpen = true;
  const bool wasPlaying = self->m_player->playing();
  if (wasPlaying) self->m_player->pause();
  const std::optional<ConceptQuizScore> score = co_await showConceptQuiz(self, name, std::move(questions));
  if (!self) co_return;
  self->m_quizOpen = false;
  if (score) {
    self->m_quizRight += score->right;
    self->m_quizMarked += score->total;
    // A skipped quiz stays waiting.
    self->_setState([&] { self->m_pendingQuiz.reset(); });
  }
  if (wasPlaying && self->m_player) self->m_player->startPlaying();
}

void EbookAiTeachWidget::dismissPendingQuiz() {
  if (!m_pendingQuiz) return;
  _setState([this] { m_pendingQuiz.reset(); });
}

QString EbookAiTeachWidget::praiseFor(int right, int total, int count) {
  // Full marks are tested first, since 3 of 3 would also pass the next test. 2 of 3 takes the
  // second list and 0 of 3 the last.
  if (right >= total) return praiseAt(kAllRight, count);
  if (right >= 1) return praiseAt(kSomeRight, count);
  return praiseAt(kNoneRight, count);
}

void EbookAiTeachWidget::_praise(int right, int total) {
  const QString text = praiseFor(right, total, m_praiseCount);
  // One count serves all three lists, so two quizzes in a row with the same kind of result get
  // different lines.
  ++m_praiseCount;
  AppSnackBar::show(this, text, {.durationMs = 3000, .textType = AppType::bodyLarge.weighted(600)});
}

QCoro::Task<> EbookAiTeachWidget::_finishLesson(QPointer<EbookAiTeachWidget> self) {
  if (!self || !self->m_pack) co_return;
  // The last concept has no following one whose start would trigger its quiz, so it is offered
  // here.
  const int last = static_cast<int>(self->m_pack->concepts().size()) - 1;
  co_await _maybeShowConceptQuiz(self, last);
  if (!self) co_return;
  // After the last quiz, so that its answers are in the record.
  self->_writeTeachingLog();
  const QString title = self->m_title;
  const QString folder = self->m_packFolder;
  co_await showChapterSummary(self, title, folder);
}

void EbookAiTeachWidget::_writeTeachingLog() {
  ChapterTeachingLog record;
  record.className = m_options.className;
  record.subject = m_options.subject;
  record.chapterTitle = m_title;
  record.completedAt = kit::LocalDateTime::now();
  // Ticks times the tick's length in seconds, over 60, rounded: with a tick of half a second, 600
  // ticks would be 300 seconds, or 5 minutes.
  record.minutesSpent =
      static_cast<int>(kit::roundToInt(m_playingTicks * std::chrono::duration<double>(kReadTick).count() / 60.0));
  record.quizCorrect = m_quizRight;
  record.quizTotal = m_quizMarked;
  // With no page noted the field keeps its default rather than being set to zero.
  if (!m_pagesRead.isEmpty()) record.pagesRead = static_cast<int>(m_pagesRead.size());
  // A failed write is only logged, so the chapter summary still follows.
  if (!AiTeachingAnalyticsService().append(record)) {
    AppLogger::warning(QStringLiteral("The teaching log could not take this chapter"), kEbookTeachTag);
  }
}

void EbookAiTeachWidget::openExamRevision() {
  // Beside the lesson: it neither pauses the player nor is waited for.
  m_scope.spawn(showExamRevision(this, m_title, m_packFolder), kEbookTeachTag);
}

void EbookAiTeachWidget::_syncLater(QPointer<EbookAiTeachWidget> self, std::chrono::milliseconds delay) {
  // No handle is kept to cancel the shot, so it checks for itself that the view still exists and
  // is not closing.
  kit::Clock::instance()
      .singleShot(delay,
                  [self] {
                    if (self && !self->m_closing) self->syncToLive();
                  })
      .release();
}

void EbookAiTeachWidget::toggleFullscreen() {
  if (m_fullscreen) {
    // Only asks the page to close; m_fullscreen is cleared by _runFullscreen once `closed`
    // completes. The cast holds because _runFullscreen stores nothing but an EbookFullscreenPage
    // in this pointer.
    if (auto* page = static_cast<EbookFullscreenPage*>(m_fullscreenPage.data())) page->closePage();
    return;
  }
  m_scope.spawn(_runFullscreen(this), kEbookTeachTag);
}

// Spans the whole life of the full-screen page: builds it, waits until it closes by whatever
// route, then hands the lesson back to the view's own body.
QCoro::Task<> EbookAiTeachWidget::_runFullscreen(QPointer<EbookAiTeachWidget> self) {
  QWidget* window = self ? self->window() : nullptr;
  if (!self || !self->m_player || !window || self->m_fullscreen) co_return;
  auto* fullscreen = new EbookFullscreenPage(window);
  QWidget* page = fullscreen;
  kit::Future<kit::Unit> closed = fullscreen->closed;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  self->m_fullscreenPage = page;
  self->_setState([&] { self->m_fullscreen = true; });
  auto* copy = new EbookLessonBody(*self, true, page);
  column->addWidget(copy);
  self->m_fullscreenBody = copy;
  self->_attachLiveViews();
  // Attaching moves neither the transcript nor the PDF; these delayed syncs bring the copy to the
  // current beat once its rows have had time to be laid out.
  _syncLater(self, 400ms);
  _syncLater(self, 1500ms);
  LayoutTools::coverWindow(page, window);
  co_await closed;
  // The view's destructor also completes `closed`, at a time when `self` is still set, hence the
  // second test.
  if (!self || self->m_closing) co_return;
  // Both pointers are cleared before the state change, so that its listeners, and the attach after
  // it, find the view's own body as the live one.
  self->m_fullscreenPage = nullptr;
  self->m_fullscreenBody = nullptr;
  self->_setState([&] { self->m_fullscreen = false; });
  self->_attachLiveViews();
  // While the page was up only the copy was scrolled, so the view's own transcript has to catch up
  // with the current beat.
  _syncLater(self, 400ms);
}
