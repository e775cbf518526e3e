/*
 * Builds the class register as a lasting header over a content widget that is thrown away and made
 * again. A change of the scan state, a changed taught mark, a picker tap and a newly chosen folder
 * all end in _rebuild(), which derives m_view from the scan and the stored class and subject
 * choices and refills the chips, grid and path that the accessors return. A tap on a grid tile
 * goes to startChapter(), which looks its index up in that same m_view and hands the chapter to
 * the shared providers.
 */
#include "features/smart_board/presentation/pages/smart_board/control_panel/inline_register_panel.h"

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/theme/app_tokens.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_parts.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"
#include "features/smart_board/presentation/smart_board_look.h"
#include "features/timetable/data/auto_period_engine.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/chapter_register_grid.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kRegisterTag = QStringLiteral("InlineRegisterPanel");

}  // namespace

InlineRegisterPanel::InlineRegisterPanel(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("inlineRegisterPanel"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppColors::color(AppColors::surface));
  setPalette(palette);
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m);
  m_layout->setSpacing(AppSpace::m);

  auto* header = new QHBoxLayout;
  header->setSpacing(AppSpace::s);
  header->addWidget(new AppIconView(AppIcons::gridView, {.size = 22, .color = SmartBoardLook::classRegister}, this));
  header->addWidget(new AppText(BiText("Class Register", "कक्षा रजिस्टर"), {.role = AppType::title}, this), 1);
  // Closing only clears the shared shown flag; the panel neither hides nor deletes itself here.
  // The action holds the container by reference, so the container must outlive the button.
  auto* close = new IconButton(
      AppIcons::close, ::tr("Close", "बंद करें"),
      [&container] { container.read(sbRegisterShownProvider).setState(false); }, {}, this);
  close->setObjectName(QStringLiteral("registerClose"));
  header->addWidget(close);
  m_layout->addLayout(header);

  // These come after the header because _rebuild() appends the content to m_layout, which must
  // already exist and hold the header above it.
  kit::subscribe(this, &container.read(contentScanProvider), [this] { _rebuild(); });
  watchTaughtMarks(this, [this] { _rebuild(); });
  _rebuild();
}

// Replaces everything below the header. m_class and m_subject are not touched here, which is how
// the teacher's choice carries over from one content widget to the next.
void InlineRegisterPanel::_rebuild() {
  // The pointer is null on the first run. Later the old content leaves the layout and is hidden at
  // once but deleted only from the event loop, since a rebuild can be started by a chip inside it
  // whose tap is still being handled.
  if (m_content) {
    m_layout->removeWidget(m_content);
    m_content->hide();
    m_content->deleteLater();
  }
  // The chips and the grid are children of the old content, so pointers kept here would soon
  // dangle. The pickers also append to these lists, so without clearing, old chips would stand in
  // front of the new ones.
  m_classChips.clear();
  m_subjectChips.clear();
  m_grid = nullptr;
  const ScanState& scan = m_container.read(contentScanProvider).state();
  m_noContent = scan.chapters.isEmpty();
  m_pathText = scan.scannedPath.value_or(::tr("No folder", "फ़ोल्डर नहीं"));

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  if (m_noContent) {
    // With an empty view startChapter() refuses every index, so no chapter of an earlier scan can
    // be started. The stored class and subject stay and apply again once a scan finds chapters.
    m_view = {};
    column->addWidget(_noContentView(content), 1);
  } else {
    column->addWidget(_folderBar(content));
    auto* scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    // Together with the resizable widget this holds the body to the viewport's width, so chips
    // wrap and the register scrolls only up and down.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // Built without a parent, as setWidget() makes the scroll area its owner.
    QWidget* body = _registerBody(nullptr);
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
  }
  m_layout->addWidget(content, 1);
  m_content = content;
}

// A rescan is only started here; its result reaches the panel through the subscription made in the
// constructor. That action keeps a plain pointer to the notifier, so the notifier must outlive the
// bar, while the folder change gets a guarded panel pointer because it runs on after the tap.
QWidget* InlineRegisterPanel::_folderBar(QWidget* parent) {
  QPointer<InlineRegisterPanel> self(this);
  ContentScanNotifier* scan = &m_container.read(contentScanProvider);
  QWidget* bar = registerFolderBar(
      m_pathText,
      new CommonSecondaryButton(BiText("Change", "बदलें"), [self] { kit::detached(_changeFolder(self), kRegisterTag); },
                                {.height = 36}),
      [scan] { scan->startScan(); });
  bar->setParent(parent);
  return bar;
}

QWidget* InlineRegisterPanel::_noContentView(QWidget* parent) {
  QPointer<InlineRegisterPanel> self(this);
  QWidget* view = registerNoContentView(
      BiText("No video content found.\nChoose your content folder.", "कोई वीडियो content नहीं मिला।\nफ़ोल्डर चुनें।"),
      [self] { kit::detached(_changeFolder(self), kRegisterTag); });
  view->setParent(parent);
  return view;
}

// Fills m_view, both chip lists and m_grid as well as returning the widget, so it counts on
// _rebuild() having cleared the lists first.
QWidget* InlineRegisterPanel::_registerBody(QWidget* parent) {
  const QList<ChapterContent>& all = m_container.read(contentScanProvider).state().chapters;
  const AutoPeriodEngine& progress = m_container.read(autoPeriodEngineProvider);
  // On the first opening both choices are empty: with "Class 10" and "Class 9" scanned, the view
  // falls back on "Class 10" and its first subject, and both are stored below.
  m_view = registerView(registerClasses(all), all, m_class, m_subject,
                        [&progress](const QList<ChapterContent>& chapters) { return progress.orderedChapters(chapters); });
  // The defaults stay the register's choice for later rebuilds (a rescan among them).
  if (m_view.defaultedClass) m_class = m_view.className;
  if (m_view.defaultedSubject) m_subject = m_view.subject;

  auto* body = new QWidget(parent);
  body->setObjectName(QStringLiteral("registerBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  QPointer<InlineRegisterPanel> self(this);
  addRegisterPickers(
      column, registerClasses(all), m_view,
      [self](const QString& className, const std::optional<QString>& subject) {
        // Only the two choices are written; the view, chips and grid follow from them in the
        // rebuild. A class tap brings no subject, so m_subject becomes empty and is defaulted
        // again in the same pass.
        if (!self) return;
        self->m_class = className;
        self->m_subject = subject;
        self->_rebuild();
      },
      m_classChips, m_subjectChips);
  QList<ChapterRegisterEntry> entries;
  // The entries keep the order of m_view.chapters, so tile 2 of the grid is m_view.chapters.at(2).
  // startChapter() relies on this; sorting or filtering the entries alone would start the wrong
  // chapter.
  for (const ChapterContent& chapter : m_view.chapters)
    entries.append(registerEntry(chapter, progress.isCompleted(chapter.id())));
  m_grid = new ChapterRegisterGrid(entries, [self](int index) {
    if (self) self->startChapter(index);
  });
  column->addWidget(m_grid);
  // The stretch takes the spare height, so a short register stays at the top.
  column->addStretch(1);
  return body;
}

void InlineRegisterPanel::startChapter(int index) {
  // With five chapters the indexes 0 to 4 pass; -1 and 5 are ignored.
  if (index < 0 || index >= m_view.chapters.size()) return;
  // A copy, not a reference: if a listener to the writes below rebuilds the panel, m_view is
  // replaced while the chapter is still needed.
  const ChapterContent chapter = m_view.chapters.at(index);
  m_container.read(selectedClassProvider).setState(m_view.className);
  // The flow starts over before the chapter changes, so a running quiz never outlives its chapter.
  m_container.read(learningFlowProvider).reset();
  m_container.read(selectedChapterProvider).select(chapter);
}

QCoro::Task<> InlineRegisterPanel::changeFolder() {
  return _changeFolder(QPointer<InlineRegisterPanel>(this));
}

// Static and given a QPointer by value, because the panel can be deleted while the picker is open.
// The coroutine keeps its own copy of the pointer, which turns null with the panel, whereas a
// member coroutine would be left with a dangling this.
QCoro::Task<> InlineRegisterPanel::_changeFolder(QPointer<InlineRegisterPanel> panel) {
  if (!panel) co_return;
  const bool chosen = co_await changeRegisterFolder(panel->m_container, panel.data());
  // The panel is tested again because the wait lies between this line and the first test.
  if (!chosen || !panel) co_return;
  // The new folder opens at its first class and subject.
  panel->m_class.reset();
  panel->m_subject.reset();
  // Emptying the choices changes nothing on screen by itself, and a rebuild that the scan set off
  // during the wait still used the old ones.
  panel->_rebuild();
  AppLogger::info(QStringLiteral("Content folder changed from the class register"), kRegisterTag);
}
