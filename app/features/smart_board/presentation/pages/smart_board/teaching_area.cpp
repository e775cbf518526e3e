/*
 * Turns the board's shared state into one visible view. Each followed change leads to _rebuild,
 * which takes a fresh snapshot through _inputs, has decideTeachingCase choose the case and then
 * either keeps the present view or replaces it. The players get callbacks that do not touch the
 * view: they change the selected chapter, the learning flow, the progress marks or the mode, and
 * the subscriptions bring that change back to _rebuild. The e-book view and an offline video in
 * progress are spared where possible, because rebuilding them would lose the lesson or the
 * playback.
 */
#include "features/smart_board/presentation/pages/smart_board/teaching_area.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_tokens.h"
#include "core/ui/kiosk_mode_notifier.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/ebook_ai_teach/presentation/ebook_ai_teach_widget.h"
#include "features/learning/domain/display_name.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/learning/presentation/widgets/notebook_mode_widget.h"
#include "features/learning/presentation/widgets/quiz_engine_widget.h"
#include "features/online_class/data/online_chapters_from_links.h"
#include "features/online_class/data/online_class_link_service.h"
#include "features/online_class/presentation/online_youtube_player.h"
#include "features/smart_board/presentation/pages/smart_board/chapter_header.h"
#include "features/smart_board/presentation/pages/smart_board/no_content_screen.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"
#include "features/smart_board/presentation/widgets/content_tabs/chapter_content_tabs.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "features/timetable/data/auto_period_engine.h"
#include "kit/box_store.h"
#include "kit/provider.h"
#include "shared/widgets/app_snack_bar.h"

#include <QVBoxLayout>

#include <exception>

namespace {

// Settings entries whose change alters what the area shows: the saved links and the taught marks.
bool teachingAreaWatches(const QString& key) {
  // An empty key counts as a match, so a change that names no single entry also refreshes the
  // area. Other settings, such as one that merely contains "onlineLink::" later in its key, are
  // ignored.
  return key.isEmpty() || key.startsWith(QLatin1String("onlineLink::")) ||
         key.startsWith(QString::fromLatin1(AutoPeriodEngine::kDonePrefix));
}


// The slot is created without a parent; the layout it is added to must adopt it. It expands both
// ways so that the player gets the free room.
QWidget* emptyPlayerSlot(const QString& name) {
  auto* slot = new QWidget;
  slot->setObjectName(name);
  slot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return slot;
}

}  // namespace

// One consistent snapshot per call: the decision part feeds decideTeachingCase and the e-book
// neighbours, while the lists serve online stepping and the mode switch.
struct TeachingArea::Inputs {
  TeachingInputs decision;
  LessonLists lists;
};

// Subscribes to every source that _inputs reads through a notifier, plus kiosk mode, which changes
// how the e-book case is framed. A new input to the decision needs a subscription here too, or the
// area would show a stale case until something else changes.
TeachingArea::TeachingArea(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("teachingArea"));
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  const auto rebuild = [this] { _rebuild(); };
  kit::subscribe(this, &container.read(selectedChapterProvider), rebuild);
  kit::subscribe(this, &container.read(contentScanProvider), rebuild);
  kit::subscribe(this, &container.read(learningFlowProvider), rebuild);
  kit::subscribe(this, &container.read(sbContentKindProvider), rebuild);
  kit::subscribe(this, &container.read(kioskModeProvider), rebuild);
  try {
    // Saved links and taught marks are followed through the settings box rather than a provider.
    // Passing this as the context ends the connection together with the area.
    connect(&kit::BoxStore::instance().box(QStringLiteral("settings")), &kit::Box::changed, this,
            [this](const QString& key) {
              if (teachingAreaWatches(key)) _rebuild();
            });
  } catch (const std::exception&) {
    // Without the settings box there are no links or marks to follow.
  }
  // The first view is built by hand, since the subscriptions above report changes and the area
  // must not start empty.
  _rebuild();
}

TeachingArea::Inputs TeachingArea::_inputs() const {
  Inputs in;
  const ScanState& scan = m_container.read(contentScanProvider).state();
  const OnlineClassLinkService& links = m_container.read(onlineClassLinkServiceProvider);
  in.decision.scanStatus = scan.status;
  in.decision.chapters = scan.chapters;
  in.decision.phase = m_container.read(learningFlowProvider).state().phase;
  in.decision.kind = m_container.read(sbContentKindProvider).state();
  // Any saved link counts here, whichever chapter it belongs to.
  in.decision.hasSavedLink = !links.all().isEmpty();
  in.decision.selected = m_container.read(selectedChapterProvider).state();
  in.lists.video = videoChapters(scan.chapters);
  // Nothing in this method sets the decision's exists member, so it keeps the default from
  // TeachingInputs; the e-book neighbours use the same one and therefore agree with this list.
  in.lists.ebook = ebookChapters(scan.chapters, in.decision.exists);
  in.lists.online = linkOnlyChapters(onlineChaptersFromLinks(links));
  return in;
}

// Works in a fixed order: decide, return early if the present view may stay, rescue the e-book
// view, retire the old content, then build the new one. The early returns must come before any
// member is changed, because they compare the new decision with what is on screen.
void TeachingArea::_rebuild() {
  const Inputs in = _inputs();
  const std::optional<ChapterContent>& chapter = in.decision.selected;
  const TeachingCase next = decideTeachingCase(in.decision);
  const QString chapterId = chapter ? chapter->id() : QString();
  // The learning flow's views follow the flow themselves: they stay while their case and chapter do.
  if (m_content && next == m_case && chapterId == m_chapterId &&
      (next == TeachingCase::quiz || next == TeachingCase::notebook)) {
    return;
  }
  // A video that is playing stays through changes that leave its chapter as it was (a scan that
  // finds the same files, a taught mark, a saved link): only the header's share follows them.
  if (m_content && m_header && next == m_case && next == TeachingCase::offlineVideo && chapter && m_videoChapter &&
      chapter->sameContentAs(*m_videoChapter)) {
    // m_videoChapter is left as it was built, so later comparisons still refer to what the player
    // really shows.
    m_header->setTaughtShare(taughtShare(*chapter));
    return;
  }
  // Forgotten for every case; the offline video case alone sets it again, so a stale chapter can't
  // keep a later view alive.
  m_videoChapter.reset();
  m_case = next;
  m_chapterId = chapterId;
  // The e-book view is keyed by the chapter's folder: it lives on, lesson and all, through every other
  // change of the area.
  QPointer<EbookAiTeachWidget> keptEbook;
  // m_case already holds the new case here. Switching kiosk mode on the same chapter folder, for
  // example, moves the same view between the column with a header and the bare slot. Going to
  // video and back builds a new one, because the pointer is cleared below.
  if (m_case == TeachingCase::ebook && m_ebookView && chapter && chapter->chapterPath == m_ebookPath) {
    keptEbook = m_ebookView;
    // Taking the view out of its parent must happen before the old content is deleted, or it would
    // be destroyed as a child of that content.
    keptEbook->setParent(nullptr);
  } else if (m_ebookView) {
    m_ebookView->hide();
    m_ebookView->deleteLater();
  }
  m_ebookView = nullptr;
  // The old view may be the one whose button led here: it goes once its handler has returned.
  if (m_content) {
    // Removed from the layout and hidden at once, so the old and new views never share the area
    // while the deletion waits for the event loop.
    m_layout->removeWidget(m_content);
    m_content->hide();
    m_content->deleteLater();
  }
  // These plain pointers lead into the view just retired. They are cleared so that a case without
  // a header, player or no-content screen reports null instead of a dangling pointer.
  m_header = nullptr;
  m_noContent = nullptr;
  m_player = nullptr;

  QWidget* content = nullptr;
  switch (m_case) {
    case TeachingCase::noContent: {
      // The retry callback captures the notifier, not this area, so it needs nothing from a view
      // that the scan's own state change may replace.
      ContentScanNotifier* scan = &m_container.read(contentScanProvider);
      m_noContent =
          new NoContentScreen(m_container, m_container.read(contentScanProvider).state().errorMessage,
                              [scan] { scan->startScan(); });
      content = m_noContent;
      break;
    }
    case TeachingCase::quiz: content = new QuizEngineWidget(m_container, chapter); break;
    case TeachingCase::notebook: {
      LearningFlowNotifier* flow = &m_container.read(learningFlowProvider);
      // Without notebook content in the flow the widget gets an empty NotebookContent.
      content = new NotebookModeWidget(flow->state().notebookContent.value_or(NotebookContent{}), chapter,
                                       [flow] { flow->confirmNotebook(); });
      break;
    }
    case TeachingCase::online: {
      // _playerColumn sets m_player, so it has to run before the layout below is put on that slot.
      content = _playerColumn(chapter, QStringLiteral("onlinePlayerSlot"), QMargins(12, 10, 12, 12), false);
      auto* slotLayout = new QVBoxLayout(m_player);
      slotLayout->setContentsMargins(0, 0, 0, 0);
      slotLayout->addWidget(new OnlineYoutubePlayer(
          m_container, chapter,
          {.onNextChapter = [this] { selectOnlineNeighbour(+1); },
           .onPreviousChapter = [this] { selectOnlineNeighbour(-1); },
           .onOfflineClass = [this] { switchMode(ContentKind::video); },
           .onEbook = [this] { switchMode(ContentKind::ebook); }},
          m_player));
      break;
    }
    case TeachingCase::ebook:
      // In kiosk mode the slot itself is the whole content: no chapter header and no margins, and
      // m_header stays null.
      if (m_container.read(kioskModeProvider).state()) {
        m_player = emptyPlayerSlot(QStringLiteral("ebookViewSlot"));
        content = m_player;
      } else {
        content = _playerColumn(chapter, QStringLiteral("ebookViewSlot"), QMargins(12, 10, 12, 0), false);
      }
      // Needs a selected chapter: the e-book case must be decided only when there is one.
      _fillEbook(*chapter, keptEbook);
      break;
    case TeachingCase::offlineVideo:
      content = _playerColumn(chapter, QStringLiteral("offlineVideoSlot"), QMargins(12, 10, 12, 0), true);
      // The copy is what the next _rebuild compares with to tell whether the playing video may
      // stay.
      m_videoChapter = chapter;
      break;
  }
  m_content = content;
  m_layout->addWidget(content);
}

// Builds the header over a player slot and leaves its results in m_header and m_player as well as
// returning the column. A missing chapter is allowed and gives the header a share of 0.
QWidget* TeachingArea::_playerColumn(const std::optional<ChapterContent>& chapter, const QString& slotName,
                                     QMargins margins, bool withContentTabs) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_header = new ChapterHeader(m_container, chapter, chapter ? taughtShare(*chapter) : 0.0, column);
  layout->addWidget(m_header);
  auto* room = new QVBoxLayout;
  room->setContentsMargins(margins);
  m_player = emptyPlayerSlot(slotName);
  room->addWidget(m_player, 1);
  layout->addLayout(room, 1);
  // The chapter's notes, transcript, summary and questions go below the offline player.
  if (withContentTabs) {
    _fillOfflineVideo(chapter);
    auto* tabs = emptyPlayerSlot(QStringLiteral("contentTabsSlot"));
    // Replaces the slot's expanding height, so the tabs keep the height they ask for and the
    // player, with its stretch of 1, takes the rest.
    tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* tabsLayout = new QVBoxLayout(tabs);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    tabsLayout->addWidget(new ChapterContentTabs(m_container, chapter));
    layout->addWidget(tabs);
  }
  return column;
}

EbookAiTeachWidget* TeachingArea::ebookView() const {
  return m_ebookView.data();
}

// Puts the e-book view into the current m_player, reusing the kept one or building a new one. A
// neighbour callback is left unset when there is no chapter on that side.
void TeachingArea::_fillEbook(const ChapterContent& chapter, QPointer<EbookAiTeachWidget> kept) {
  auto* fill = new QVBoxLayout(m_player);
  fill->setContentsMargins(0, 0, 0, 0);
  if (!kept) {
    const EbookNeighbours neighbours = ebookNeighbours();
    EbookAiTeachOptions options{.className = chapter.className, .subject = chapter.subject};
    if (neighbours.hasNext) options.onNextChapter = [this] { selectEbookNeighbour(+1); };
    if (neighbours.hasPrevious) options.onPreviousChapter = [this] { selectEbookNeighbour(-1); };
    kept = new EbookAiTeachWidget(m_container, chapter.pdf.value_or(QString()), displayChapterName(chapter),
                                  std::move(options));
  }
  fill->addWidget(kept);
  // Detaching a widget from its parent hides it, so a reused view must be shown again explicitly.
  kept->show();
  m_ebookView = kept;
  // Remembered as the key by which the next _rebuild decides whether this view may be kept.
  m_ebookPath = chapter.chapterPath;
}

void TeachingArea::_fillOfflineVideo(const std::optional<ChapterContent>& chapter) {
  auto* fill = new QVBoxLayout(m_player);
  fill->setContentsMargins(0, 0, 0, 0);
  OfflineVideoPlayer::Options options{.onVideoEnd = [this] { videoEnded(); },
                                      .onNextChapter = [this] { nextChapter(); },
                                      .onPreviousChapter = [this] { previousChapter(); }};
  // Without a chapter there is nothing to mark, so the callback stays unset, in line with
  // canMarkChapterDone.
  if (chapter) options.onChapterDone = [this] { markChapterDone(); };
  fill->addWidget(new OfflineVideoPlayer(m_container, chapter, std::move(options)));
}

// Matches by both class and subject: with 8 such chapters, 2 of them completed, the result is 2 /
// 8 = 0.25. The cast comes before the division, which would otherwise be done in integers and give
// 0.
qreal TeachingArea::taughtShare(const ChapterContent& chapter) const {
  const AutoPeriodEngine& progress = m_container.read(autoPeriodEngineProvider);
  int total = 0;
  int taught = 0;
  for (const ChapterContent& c : m_container.read(contentScanProvider).state().chapters) {
    if (c.className != chapter.className || c.subject != chapter.subject) continue;
    ++total;
    if (progress.isCompleted(c.id())) ++taught;
  }
  return total == 0 ? 0.0 : static_cast<qreal>(taught) / total;
}

EbookNeighbours TeachingArea::ebookNeighbours() const {
  const Inputs in = _inputs();
  if (!in.decision.selected) return {};
  // The leading :: reaches the free function; inside the class the plain name means this method.
  return ::ebookNeighbours(sameBookChapters(in.decision.chapters, *in.decision.selected, in.decision.exists),
                           *in.decision.selected);
}

// Looks up the neighbour at the time of the click, among the chapters of the same book. At either
// end there is no target and the selection stays.
void TeachingArea::selectEbookNeighbour(int step) {
  const Inputs in = _inputs();
  if (!in.decision.selected) return;
  const std::optional<ChapterContent> target =
      ebookNeighbour(sameBookChapters(in.decision.chapters, *in.decision.selected, in.decision.exists),
                     *in.decision.selected, step);
  if (target) m_container.read(selectedChapterProvider).select(*target);
}

// Steps through the chapters known from saved links alone. An empty selection is passed on,
// leaving onlineNeighbour to choose or refuse a target.
void TeachingArea::selectOnlineNeighbour(int step) {
  const Inputs in = _inputs();
  const std::optional<ChapterContent> target = onlineNeighbour(in.lists.online, in.decision.selected, step);
  if (target) m_container.read(selectedChapterProvider).select(*target);
}

void TeachingArea::nextChapter() {
  m_container.read(selectedChapterProvider).nextChapter();
}

void TeachingArea::previousChapter() {
  m_container.read(selectedChapterProvider).previousChapter();
}

// The view is not changed here: the flow's phase is an input of the decision, so a move to the
// quiz or notes arrives through the subscription.
void TeachingArea::videoEnded() {
  m_container.read(learningFlowProvider).videoCompleted(m_container.read(selectedChapterProvider).state());
}

bool TeachingArea::canMarkChapterDone() const {
  return m_container.read(selectedChapterProvider).state().has_value();
}

// Works on a copy of the chapter, so the message names the one that was marked even if the
// selection changes meanwhile.
void TeachingArea::markChapterDone() {
  const std::optional<ChapterContent> chapter = m_container.read(selectedChapterProvider).state();
  if (!chapter) return;
  // Through the chapter progress, so the taught share moves with the plan.
  m_container.read(autoPeriodEngineProvider).markCompleted(*chapter);
  // Shown on the area, not on the player whose button led here. The :: picks the two-language
  // function over the tr that QObject brings.
  AppSnackBar::show(this, displayChapterName(*chapter) + ::tr(" marked complete ✓", " पूर्ण ✓"),
                    {.background = AppColors::color(AppColors::success)});
}

// Hands over a fresh snapshot of the chapter lists, so the switch sees the latest scan and links.
void TeachingArea::switchMode(ContentKind kind) {
  const Inputs in = _inputs();
  switchLessonMode(m_container, kind, in.decision.selected, in.lists);
}
