/*
 * Builds the class register from the content scan and the taught marks. Any change of scan, marks,
 * class or subject goes through _rebuild, which throws the whole content away and makes it anew
 * from the providers and the two stored choices. The chapters of the chosen subject are split into
 * an e-book and a video list, and each grid keeps its own copy of its list for taps. A tap goes to
 * open, which pushes the play page with that list. Callbacks and the folder coroutine hold a
 * guarded pointer, since the tab may be gone when they run.
 */
#include "features/chapter_register/presentation/video_register_tab.h"

#include "core/logging/app_logger.h"
#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_tokens.h"
#include "features/chapter_register/presentation/register_video_play_page.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_parts.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/register_model.h"
#include "features/smart_board/presentation/smart_board_look.h"
#include "features/timetable/data/auto_period_engine.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kVideoRegisterTag = QStringLiteral("VideoRegisterTab");

}  // namespace

VideoRegisterTab::VideoRegisterTab(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("videoRegisterTab"));
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  // Both subscriptions lead to the same full rebuild. The direct call after them makes the first
  // content, which does not wait for a change.
  kit::subscribe(this, &container.read(contentScanProvider), [this] { _rebuild(); });
  watchTaughtMarks(this, [this] { _rebuild(); });
  _rebuild();
}

// Works on the given chapter and engine alone, without state of the tab. The label comes from the
// raw name, before the underscores become blanks in a copy of it.
ChapterRegisterEntry VideoRegisterTab::entryFor(const ChapterContent& chapter, const AutoPeriodEngine& engine) {
  ChapterRegisterEntry entry;
  entry.label = registerNumberLabel(chapter.chapterName);
  entry.title = QString(chapter.chapterName).replace(QLatin1Char('_'), QLatin1Char(' '));
  entry.taught = engine.isCompleted(chapter.id());
  if (chapter.isMultiPartVideo()) entry.icon = AppIcons::videoLibrary;
  return entry;
}

void VideoRegisterTab::_rebuild() {
  // A rebuild can start from a click on a chip inside the old content, so that widget must live
  // until the click has been handled. It is therefore hidden at once and deleted later.
  if (m_content) {
    m_layout->removeWidget(m_content);
    m_content->hide();
    m_content->deleteLater();
  }
  // These pointers lead into the content just given up; they are emptied here so that the
  // accessors return nothing stale when the method leaves early without content.
  m_classChips.clear();
  m_subjectChips.clear();
  m_ebookGrid = nullptr;
  m_videoGrid = nullptr;
  m_ebook.clear();
  m_video.clear();

  const ScanState& scan = m_container.read(contentScanProvider).state();
  const QStringList classes = m_container.read(availableClassesProvider);
  m_noContent = classes.isEmpty();
  // Set before the early return, so pathText() is right in the empty state too.
  m_pathText = scan.scannedPath.value_or(::tr("No folder scanned", "कोई फ़ोल्डर scan नहीं हुआ"));
  if (m_noContent) {
    m_content = _noContentView();
    m_layout->addWidget(m_content, 1);
    return;
  }

  const AutoPeriodEngine& engine = m_container.read(autoPeriodEngineProvider);
  // The stored choices go in as wishes and the view says which class and subject it settled on.
  // The engine's ordering is passed as a function, so the chapters come back in teaching order.
  const RegisterView view =
      registerView(classes, scan.chapters, m_class, m_subject,
                   [&engine](const QList<ChapterContent>& chapters) { return engine.orderedChapters(chapters); });
  // A default is stored like a choice by hand. Without this, open() would have no class to hand on
  // until the user had touched a chip.
  if (view.defaultedClass) m_class = view.className;
  if (view.defaultedSubject) m_subject = view.subject;
  // A chapter with both kinds enters both lists, so its index can differ between them. With 1
  // (PDF), 2 (both) and 3 (video), chapter 2 is at index 1 of the e-books and index 0 of the
  // videos.
  for (const ChapterContent& chapter : view.chapters) {
    if (chapter.hasPdf()) m_ebook.append(chapter);
    if (chapter.hasVideo()) m_video.append(chapter);
  }

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("registerScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::l);
  column->setSpacing(AppSpace::m);
  column->addWidget(_folderBar());

  QPointer<VideoRegisterTab> self(this);
  addRegisterPickers(
      column, classes, view,
      [self](const QString& className, const std::optional<QString>& subject) {
        if (!self) return;
        // Both choices are replaced together before the rebuild, so a new class is never combined
        // with the subject of the old one unless the picker passes that subject.
        self->m_class = className;
        self->m_subject = subject;
        self->_rebuild();
      },
      m_classChips, m_subjectChips);

  auto entries = [&engine](const QList<ChapterContent>& chapters) {
    QList<ChapterRegisterEntry> list;
    for (const ChapterContent& chapter : chapters) list.append(entryFor(chapter, engine));
    return list;
  };
  // The tap handlers capture these copies and not the members, so an index from a grid is looked
  // up in the very list the grid was drawn from.
  const QList<ChapterContent> ebook = m_ebook;
  const QList<ChapterContent> video = m_video;
  column->addWidget(_sectionHeader(BiText("eBook", "ई-बुक"), AppIcons::pictureAsPdf));
  m_ebookGrid = new ChapterRegisterGrid(entries(ebook), [self, ebook](int index) {
    if (self) self->open(ebook, index, true);
  });
  m_ebookGrid->setObjectName(QStringLiteral("ebookGrid"));
  column->addWidget(m_ebookGrid);
  column->addWidget(_sectionHeader(BiText("Video", "वीडियो"), AppIcons::playArrow));
  m_videoGrid = new ChapterRegisterGrid(entries(video), [self, video](int index) {
    if (self) self->open(video, index, false);
  });
  m_videoGrid->setObjectName(QStringLiteral("videoGrid"));
  column->addWidget(m_videoGrid);
  column->addStretch(1);
  scroll->setWidget(body);
  m_content = scroll;
  m_layout->addWidget(scroll, 1);
}

// Stands in for pickers and grids when the scan yields no class; its action starts the same folder
// change as the folder bar.
QWidget* VideoRegisterTab::_noContentView() {
  QPointer<VideoRegisterTab> self(this);
  return registerNoContentView(BiText("No video content found. Scan a content folder (e.g. a pen drive).",
                                      "कोई वीडियो content नहीं मिला। एक content folder scan करें (जैसे पेन ड्राइव)।"),
                               [self] { kit::detached(_changeFolder(self), kVideoRegisterTag); });
}

QWidget* VideoRegisterTab::_folderBar() {
  QPointer<VideoRegisterTab> self(this);
  auto* change = new AppButton(BiText("Change Folder", "फ़ोल्डर बदलें"),
                               [self] { kit::detached(_changeFolder(self), kVideoRegisterTag); },
                               {.height = 36, .variant = AppButtonVariant::text});
  change->setObjectName(QStringLiteral("registerChangeFolder"));
  // The notifier is looked up once, while the bar is built. A new scan reports back through the
  // subscription made in the constructor.
  ContentScanNotifier* scan = &m_container.read(contentScanProvider);
  return registerFolderBar(m_pathText, change, [scan] { scan->startScan(); });
}

QWidget* VideoRegisterTab::_sectionHeader(const BiText& title, AppIcon icon) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, AppSpace::s, 0, 0);
  row->setSpacing(AppSpace::s);
  row->addWidget(new AppIconView(icon, {.size = 22, .color = SmartBoardLook::classRegister}, header));
  row->addWidget(new AppText(title, {.role = AppType::sectionTitle}, header), 1);
  return header;
}

void VideoRegisterTab::open(const QList<ChapterContent>& grid, int index, bool preferPdf) {
  // An index outside the grid's list opens nothing and leaves the selected class alone.
  if (index < 0 || index >= grid.size()) return;
  // The class is published before the push, so the page being opened already finds it. The
  // preference decides the view for chapters that have both a PDF and a video.
  if (m_class) m_container.read(selectedClassProvider).setState(m_class);
  if (kit::AppRouter* router = kit::AppRouter::of(this))
    router->push("/register_video_play"_screen, RegisterVideoPlayPage::extraFor(grid, index, preferPdf));
}

QCoro::Task<> VideoRegisterTab::changeFolder() {
  return _changeFolder(QPointer<VideoRegisterTab>(this));
}

// Static and given a guarded pointer, because a member coroutine would go on with a dangling
// `this` if the tab were deleted while the folder picker is open.
QCoro::Task<> VideoRegisterTab::_changeFolder(QPointer<VideoRegisterTab> tab) {
  if (!tab) co_return;
  const bool chosen = co_await changeRegisterFolder(tab->m_container, tab.data());
  // Checked again after the wait: a cancelled picker keeps the current choices, and a deleted tab
  // ends the work.
  if (!chosen || !tab) co_return;
  // The new content opens at its first class and subject.
  tab->m_class.reset();
  tab->m_subject.reset();
  // Runs with both choices empty, which lets registerView pick its defaults. The scan subscription
  // may have rebuilt earlier, but still with the old choices.
  tab->_rebuild();
  AppLogger::info(QStringLiteral("Content folder changed from the class register page"), kVideoRegisterTag);
}
