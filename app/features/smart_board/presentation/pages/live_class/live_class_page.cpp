/*
 * Shows the live class according to one resolution, which carries the mode, period, chapter,
 * message and minutes left. When the resolution or the class name changes, _rebuild refreshes the
 * current view if its key is unchanged and swaps it otherwise. A newly taught chapter first gets
 * its view, then _startChapter hands over the start position and lesson in a later event loop
 * turn, and only then makes the player. The player reports back through the resume position, which
 * is saved, and through its end callbacks, which mark the chapter and invalidate the resolution.
 */
#include "features/smart_board/presentation/pages/live_class/live_class_page.h"

#include "core/lesson_sync/unified_lesson.h"
#include "core/lesson_sync/unified_lesson_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/smart_board/presentation/pages/live_class/live_message_view.h"
#include "features/smart_board/presentation/pages/live_class/period_test_view.h"
#include "features/smart_board/presentation/smart_board_look.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "features/smart_board/session/video_position_providers.h"
#include "features/timetable/data/auto_period_engine.h"
#include "features/timetable/data/live_class_providers.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/plain_surface.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace LiveInk = LiveClassInk;

// The banner turns red from this many minutes left.
constexpr int kLiveEndingMinutes = 7;
const QString kLiveAutoMode = QStringLiteral("auto");
const ScreenTarget kLiveOralExamPath = "/oral_exam"_screen;

// Takes the name by value, so the replacement works on a copy: "Class_7" is shown as "Class 7"
// while ids and lookups keep the stored name.
QString liveWithBlanks(QString name) {
  return name.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The current period and chapter over the video: the banner's colour says how much of the period is left.
class LivePeriodBanner : public PlainSurface {
 public:
  LivePeriodBanner()
      : PlainSurface(
            {.fill = LiveInk::bannerCalm, .radius = AppRadius::m, .name = QStringLiteral("periodBanner")}) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m);
    row->setSpacing(AppSpace::m);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(AppSpace::xxs);
    // Subjects, chapters and classes as they were named on disk and in the timetable: plain text.
    m_heading = new AppText(
        {},
        {.role = AppType::title, .color = AppColors::onDark, .name = QStringLiteral("periodBannerTitle")});
    m_times = new AppText({}, {.role = AppType::body,
                               .color = AppColors::onDarkMuted,
                               .name = QStringLiteral("periodBannerTimes")});
    lines->addWidget(m_heading);
    lines->addWidget(m_times);
    row->addLayout(lines, 1);
    m_minutes = new AppChip({}, {.icon = AppIcons::timer, .name = QStringLiteral("periodBannerMinutes")});
    row->addWidget(m_minutes, 0, Qt::AlignVCenter);
  }

  // Fills the banner and does not make it visible: inside this class the name hides
  // QWidget::show(), and the banner appears together with its parent.
  void show(const Period& period, const ChapterContent& chapter, int minutesLeft) {
    m_heading->setText(
        BiText(period.subject + QStringLiteral("  •  ") + liveWithBlanks(chapter.chapterName)));
    m_times->setText(BiText(period.startTime() + QStringLiteral("–") + period.endTime() +
                            QStringLiteral("  •  ") + liveWithBlanks(chapter.className)));
    const QString n = QString::number(minutesLeft);
    m_minutes->setText(BiText(n + QStringLiteral(" min left"), n + QStringLiteral(" मिनट बाकी")));
    // Set on each call, in both directions: 8 minutes left is calm, 7 is red, and a period
    // extended past the limit turns calm again.
    setFill(minutesLeft <= kLiveEndingMinutes ? LiveInk::bannerEnding : LiveInk::bannerCalm);
  }

 private:
  AppText* m_heading = nullptr;
  AppText* m_times = nullptr;
  AppChip* m_minutes = nullptr;
};

// Under the video: what happens at the period's end, and the examiner for a chapter with questions.
QWidget* liveSubjectFooter(const ChapterContent& chapter, QWidget* page) {
  auto* footer = new QWidget;
  footer->setObjectName(QStringLiteral("subjectFooter"));
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppSpace::m);
  // Decided once when the footer is made. That is enough because the view's key holds the chapter
  // id, so another chapter gets a new view and footer.
  const bool questions = chapter.hasQuestions();
  row->addWidget(new AppIconView(questions ? AppIcons::quiz : AppIcons::smartToy,
                                 {.size = 22, .color = AppColors::primary}));
  row->addWidget(new AppText(questions ? BiText("A short test will start in the last 5 minutes.",
                                                "आखिरी 5 मिनट में छोटा टेस्ट अपने आप शुरू होगा।")
                                       : BiText("Auto-teaching in progress.", "स्वतः शिक्षण जारी है।"),
                             {.role = AppType::bodyLarge, .name = QStringLiteral("subjectFooterNote")}),
                 1);
  // The examiner is offered once its screen exists.
  if (questions && ScreenEntries::shows(kLiveOralExamPath)) {
    auto* examiner = new AppButton(BiText("AI Examiner", "AI परीक्षक"),
                                   [page] {
                                     // The router is looked up when the button is pressed, and
                                     // without one the press does nothing. The page pointer stays
                                     // valid because the button sits inside a view of that page.
                                     if (kit::AppRouter* router = kit::AppRouter::of(page))
                                       router->push(kLiveOralExamPath);
                                   },
                                   {.icon = AppIcons::hearing});
    examiner->setObjectName(QStringLiteral("aiExaminerButton"));
    row->addWidget(examiner);
  }
  return footer;
}

// The teaching view: the banner, the chapter's player (placed once it is made) and the footer.
class LiveTeachingView : public QWidget {
 public:
  // Needs a resolution with both its period and its chapter set. The page is used only to find the
  // router from the footer's button.
  LiveTeachingView(const LiveClassResolution& resolution, QWidget* page) {
    setObjectName(QStringLiteral("liveTeachingView"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::l);
    m_column->setSpacing(AppSpace::m);
    m_banner = new LivePeriodBanner;
    m_column->addWidget(m_banner);
    m_slot = new PlainSurface(
        {.fill = VideoPlayerInk::panel, .radius = AppRadius::m, .name = QStringLiteral("livePlayerSlot")});
    m_slotLayout = new QVBoxLayout(m_slot);
    m_slotLayout->setContentsMargins(0, 0, 0, 0);
    // The slot takes all the spare height even while it is empty, so the banner and footer do not
    // move when the player arrives later.
    m_column->addWidget(m_slot, 1);
    m_column->addWidget(liveSubjectFooter(*resolution.chapter, page));
    showResolution(resolution);
  }

  // Touches the banner alone, so the minutes can count down without disturbing a playing video.
  void showResolution(const LiveClassResolution& resolution) {
    m_banner->show(*resolution.period, *resolution.chapter, resolution.minutesLeft);
  }
  // The layout makes the player a child of the slot, so it is destroyed with this view. Call it
  // once for each view, since a second player would be stacked below the first.
  void place(QWidget* player) { m_slotLayout->addWidget(player); }

 private:
  QVBoxLayout* m_column = nullptr;
  LivePeriodBanner* m_banner = nullptr;
  PlainSurface* m_slot = nullptr;
  QVBoxLayout* m_slotLayout = nullptr;
};

// A human teacher's period, with the hand-over to the AI for the teacher present in class.
QWidget* liveHumanTeacherView(const QString& message, kit::ProviderContainer& container) {
  // The hand-over button below keeps a reference to the container, which must therefore outlive
  // this view. Pressing it only sets the override; a change of view comes through the page's
  // _rebuild.
  auto* column = new PageColumn({.width = PageColumn::Width::card,
                                 .spacing = AppSpace::m,
                                 .centreVertically = true,
                                 .name = QStringLiteral("humanTeacherView")});
  column->add(new AppIconView(AppIcons::person, {.size = 72, .color = AppColors::secondaryText}), 0,
              Qt::AlignHCenter);
  column->add(new AppText(
      BiText("A teacher has this period", "यह पीरियड टीचर का है"),
      {.role = AppType::headline, .align = Qt::AlignCenter, .name = QStringLiteral("humanTeacherTitle")}));
  column->add(new AppText(BiText(message), {.role = AppType::bodyLarge,
                                            .color = AppColors::secondaryText,
                                            .align = Qt::AlignCenter,
                                            .name = QStringLiteral("humanTeacherMessage")}));
  column->addSpacing(AppSpace::s);
  // Open to whoever is at the board: it stores nothing, changes only this screen and ends with the period.
  auto* handOver =
      new AppButton(BiText("Teacher: let AI teach this period anyway", "टीचर: फिर भी इस पीरियड AI से पढ़वाएँ"),
                    [&container] { container.read(manualAiOverrideProvider).setState(true); },
                    {.fullWidth = true, .icon = AppIcons::smartToy});
  handOver->setObjectName(QStringLiteral("letAiTeachButton"));
  column->add(handOver);
  column->add(
      new AppText(BiText("For the teacher present in class — resets automatically when this period ends.",
                         "क्लास में मौजूद टीचर के लिए — यह पीरियड ख़त्म होते ही अपने-आप पहले जैसा हो जाएगा।"),
                  {.role = AppType::caption,
                   .color = AppColors::secondaryText,
                   .align = Qt::AlignCenter,
                   .name = QStringLiteral("humanTeacherNote")}));
  return column;
}

// Two resolutions with the same key can share one view. Teaching and testing add the chapter id,
// so a new chapter, or the change from lesson to test, gives a new key, while a new minute count
// does not.
QString liveViewKey(const LiveClassResolution& r) {
  switch (r.mode) {
    case LiveClassMode::teaching: return QStringLiteral("live_") + r.chapter->id();
    case LiveClassMode::testing: return QStringLiteral("test_") + r.chapter->id();
    case LiveClassMode::noContent: return QStringLiteral("noContent");
    case LiveClassMode::humanTeacher: return QStringLiteral("humanTeacher");
    case LiveClassMode::idle: break;
  }
  return QStringLiteral("idle");
}

}  // namespace

LiveClassPage::LiveClassPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("LiveClassPage"));
  auto* body = new QWidget;
  m_stack = new QStackedLayout(body);
  m_classChip = new AppChip({}, {.icon = AppIcons::classIcon, .name = QStringLiteral("liveClassChip")});
  AppPageScaffold::fill(this, container, BiText("Live Class", "लाइव कक्षा"), body, {.actions = {m_classChip}});
  m_container.listen(liveClassResolutionProvider, this, [this] { _rebuild(); });
  m_container.listen(liveClassNameProvider, this, [this] { _rebuild(); });
  m_container.listen(videoResumePositionProvider, this, [this] { _onResumePosition(); });
  // Builds the first view at once, after the stack and the chip that it fills have been made.
  _rebuild();
}

// Serves for comparison, not display: period 3 at 9:05 gives "3_9:5". With the start time in the
// key, a period moved to another time counts as a different one.
QString LiveClassPage::periodKey(const Period& period) {
  return QString::number(period.number) + QLatin1Char('_') + QString::number(period.startHour) +
         QLatin1Char(':') + QString::number(period.startMinute);
}

// Null outside teaching, and also while a newly taught chapter still waits for _startChapter.
OfflineVideoPlayer* LiveClassPage::player() const {
  return m_player;
}

void LiveClassPage::_rebuild() {
  // Kept as a member because the delayed start and the position reports check against it later.
  m_resolution = m_container.read(liveClassResolutionProvider);
  m_classChip->setText(BiText(liveWithBlanks(m_container.read(liveClassNameProvider).state())));

  // No period gives an empty key, so going from a period into a gap counts as a change too.
  const std::optional<QString> key =
      m_resolution.period ? std::optional<QString>(periodKey(*m_resolution.period)) : std::nullopt;
  if (key != m_lastPeriodKey) {
    // Remembered before the reset is queued, so further rebuilds in the same period do not queue
    // another and undo an override that the teacher has just given.
    m_lastPeriodKey = key;
    // An override left from an earlier period (or an earlier visit) ends with it.
    QTimer::singleShot(0, this, [this] { m_container.read(manualAiOverrideProvider).setState(false); });
  }
  if (m_resolution.mode == LiveClassMode::teaching && m_resolution.chapter &&
      m_lastChapterId != m_resolution.chapter->id()) {
    // Copied for the delayed call, as m_resolution may already describe another chapter when it
    // runs.
    const QString id = m_resolution.chapter->id();
    // Marks the chapter as handed over, so that later updates of the same lesson do not start it
    // again. The pending id below tells the end of this method to leave the player to
    // _startChapter.
    m_lastChapterId = id;
    m_pendingChapterId = id;
    QTimer::singleShot(0, this, [this, id] { _startChapter(id); });
  }

  const QString viewKey = liveViewKey(m_resolution);
  const QString message = m_resolution.message.value_or(QString());
  // The same view stays. Building it again on each update would restart the video or throw away a
  // running test.
  if (viewKey == m_viewKey && m_view) {
    // LiveTeachingView has no Q_OBJECT macro, so it needs dynamic_cast where the message view can
    // use qobject_cast.
    if (auto* teaching = dynamic_cast<LiveTeachingView*>(m_view.data())) {
      teaching->showResolution(m_resolution);
    } else if (auto* note = qobject_cast<LiveMessageView*>(m_view.data())) {
      note->setMessage(BiText(message));
    } else if (m_resolution.mode == LiveClassMode::humanTeacher &&
               m_view->property("message").toString() != message) {
      // This view has no setter for its text, so a changed message is shown by building the view
      // again.
      _showView(viewKey, _makeView());
    }
    return;
  }
  _showView(viewKey, _makeView());
  // A chapter shown again (after a test or another period) needs no hand-over: its player comes at once.
  if (m_resolution.mode == LiveClassMode::teaching && m_pendingChapterId != m_resolution.chapter->id()) {
    // The cast holds because _makeView returns a LiveTeachingView in teaching mode. _showView has
    // just cleared m_player, so the new player must be set after it. Example: chapter A, its test,
    // then A again finds A still in m_lastChapterId and nothing pending, and gets its player here.
    static_cast<LiveTeachingView*>(m_view.data())->place(m_player = _makePlayer(*m_resolution.chapter));
  }
}

// Returns a new widget without a parent; _showView puts it into the stack, which takes it over.
// The teaching view comes without its player.
QWidget* LiveClassPage::_makeView() {
  const QString message = m_resolution.message.value_or(QString());
  switch (m_resolution.mode) {
    case LiveClassMode::teaching: return new LiveTeachingView(m_resolution, this);
    case LiveClassMode::testing: return new PeriodTestView(*m_resolution.chapter);
    case LiveClassMode::humanTeacher: {
      QWidget* view = liveHumanTeacherView(message, m_container);
      // Kept on the widget so that _rebuild can compare it with the next message.
      view->setProperty("message", message);
      return view;
    }
    case LiveClassMode::noContent:
      return new LiveMessageView(AppIcons::videoCamera,
                                 BiText("No video for this period", "इस पीरियड का वीडियो नहीं मिला"),
                                 BiText(message));
    case LiveClassMode::idle: break;
  }
  // Also serves a mode value outside the enum, in line with the "idle" key from liveViewKey.
  return new LiveMessageView(AppIcons::schedule, BiText("No class right now", "अभी कोई कक्षा नहीं"),
                             BiText(message));
}

void LiveClassPage::_showView(const QString& key, QWidget* view) {
  // Held before m_view is overwritten, since the old view must still be paused and removed below.
  QWidget* old = m_view;
  m_view = view;
  m_viewKey = key;
  // The old player goes with the old view. If the pointer stayed, _startChapter would take the new
  // view as already having a player, and _onResumePosition would go on accepting the old player's
  // reports.
  m_player = nullptr;
  m_stack->addWidget(view);
  m_stack->setCurrentWidget(view);
  if (old) {
    // Later: this may run inside a callback of the old view's player.
    if (auto* oldPlayer = old->findChild<OfflineVideoPlayer*>()) {
      // Paused now because the deletion comes later, and the sound would otherwise run on until
      // then. The media player may not exist, hence the test.
      if (engine::MediaPlayer* playing = oldPlayer->mediaPlayer()) playing->pause();
    }
    // This only takes the view out of the layout; it remains a child of the body until deleteLater
    // has run.
    m_stack->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
}

OfflineVideoPlayer* LiveClassPage::_makePlayer(const ChapterContent& chapter) {
  OfflineVideoPlayer::Options options;
  // Both callbacks hold their own copy of the chapter, so the one that was played is marked even
  // if m_resolution has moved on. They differ only in the message: a video's end announces the
  // completion, the other stays silent.
  options.onVideoEnd = [this, chapter] { _chapterFinished(chapter, true); };
  options.onChapterDone = [this, chapter] { _chapterFinished(chapter, false); };
  options.autoPlay = false;
  auto* player = new OfflineVideoPlayer(m_container, chapter, options);
  player->setObjectName(QStringLiteral("liveVideoPlayer"));
  return player;
}

void LiveClassPage::_startChapter(const QString& chapterId) {
  if (m_pendingChapterId != chapterId) return;  // another chapter came first
  // Cleared before the checks, so that whichever way this ends, a later _rebuild may place a
  // player itself.
  m_pendingChapterId.reset();
  if (m_resolution.mode != LiveClassMode::teaching || !m_resolution.chapter ||
      m_resolution.chapter->id() != chapterId) {
    // Gone before it was shown (an override cleared in the same turn): nothing is handed to a player
    // that will not come, and the chapter starts afresh when it is taught again.
    m_lastChapterId.reset();
    return;
  }
  // A copy, so that the chapter stays the same throughout even if the state changes below cause a
  // rebuild that replaces m_resolution.
  const ChapterContent chapter = *m_resolution.chapter;
  // Must come before _makePlayer, because the player reads the start position while it is being
  // set up.
  m_container.read(videoInitialPositionProvider).setState(m_resolution.startPosition);
  m_container.read(unifiedLessonProvider)
      .setLesson(chapter.className, chapter.subject, lessonClassNo(chapter.chapterName), kLiveAutoMode);
  // Made only now, so that it takes up the start position (and clears it).
  if (auto* teaching = dynamic_cast<LiveTeachingView*>(m_view.data()); teaching && !m_player) {
    // Skipped when a rebuild has already placed a player, so the view does not get two.
    teaching->place(m_player = _makePlayer(chapter));
  }
}

void LiveClassPage::_onResumePosition() {
  const VideoResumePosition reported = m_container.read(videoResumePositionProvider).state();
  const qint64 seconds = reported.seconds;
  // A report of zero or less is dropped, so a player that has only just opened cannot overwrite a
  // saved position.
  if (m_resolution.mode != LiveClassMode::teaching || !m_resolution.chapter || seconds <= 0) return;
  // Only this page's own player speaks for the live chapter.
  if (!m_player || reported.videoKey != m_player->videoKey()) return;
  // Saved under the chapter id, not the video key by which the report was recognised.
  m_container.read(autoPeriodEngineProvider)
      .savePosition(m_resolution.chapter->id(), static_cast<int>(seconds));
}

void LiveClassPage::_chapterFinished(const ChapterContent& chapter, bool sayIt) {
  // Marked before the resolution is invalidated below; in the other order the new resolution could
  // still choose the chapter that has just ended.
  m_container.read(autoPeriodEngineProvider).markCompleted(chapter);
  if (sayIt) {
    AppSnackBar::show(
        this, ::tr("✅ Chapter complete — next chapter ready tomorrow", "✅ अध्याय पूरा — कल अगला अध्याय अपने आप"),
        {.background = AppColors::color(AppColors::success)});
  }
  // The subject's next unfinished chapter starts at once when the period has time left.
  m_container.invalidate(liveClassResolutionProvider);
}
