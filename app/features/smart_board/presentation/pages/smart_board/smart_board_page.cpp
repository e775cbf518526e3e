/*
 * Puts the teaching area and the control panel under the board's app bar, and runs the board from
 * opening to closing. Kiosk mode, the user's role and the body's width decide between three
 * layouts, which _placeBody applies by hand. The first paint starts _runOpening: scan if no
 * chapters are known, open the last lesson or restore the session, start the automatic saves, then
 * offer a saved class. The session is saved when the application loses focus and when the page is
 * destroyed. Callbacks and the coroutine check that page and container still exist where they may
 * have gone.
 */
#include "features/smart_board/presentation/pages/smart_board/smart_board_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/lesson_sync/unified_lesson_notifier.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/remote/remote_controller.h"
#include "core/theme/app_tokens.h"
#include "core/ui/kiosk_mode_notifier.h"
#include "features/communication/presentation/widgets/whatsapp_group_prompt.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel.h"
#include "features/smart_board/presentation/pages/smart_board/resume_offer.h"
#include "features/smart_board/presentation/pages/smart_board/smart_board_app_bar.h"
#include "features/smart_board/presentation/pages/smart_board/teaching_area.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"
#include "features/smart_board/session/session_controller.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/icon_button.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kBoardPageTag = QStringLiteral("SmartBoardPage");
constexpr qreal kSideShare = 0.70;
constexpr qreal kSideRuleOpacity = 0.20;
// The kiosk exit's side and its distance from the board's top and right edges.
constexpr int kKioskExitSide = 48;
constexpr int kKioskExitInset = 8;

// The one-pixel line between the teaching area and the control panel.
class SbSideRule : public QWidget {
 public:
  // Lets mouse events pass, as the line is there only to be seen.
  explicit SbSideRule(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("boardDivider"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), BrandPaint::withOpacity(AppColors::color(AppColors::outline), kSideRuleOpacity));
  }
};

}  // namespace


SmartBoardPage::SmartBoardPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(&container) {
  setObjectName(QStringLiteral("SmartBoardPage"));
  SessionController& session = container.read(sessionControllerProvider);
  // Sharing ownership keeps the controller alive as long as the page, whose destructor still saves
  // through it. When lock() gives null, the pointer made next owns nothing and deletes nothing, so
  // that controller has to outlive the page.
  m_session = session.weak_from_this().lock();
  // A controller made outside a shared pointer (a test's own) is used without being held.
  if (!m_session) m_session = std::shared_ptr<SessionController>(std::shared_ptr<void>(), &session);
  // Has to come before the listeners and _applyView, which use the widgets it makes.
  _build();

  const auto apply = [this] { _applyView(); };
  container.listen(currentUserProvider, this, apply);
  // Someone who signs in on an open board is offered their school's group too.
  container.listen(currentUserProvider, this, [this] {
    // Before the first frame nothing is asked here, because the opening step makes the same call
    // once that frame is drawn.
    if (m_firstFrameSeen) startWhatsappGroupPrompt(this, *m_container);
  });
  kit::subscribe(this, &container.read(kioskModeProvider), apply);
  kit::subscribe(this, &container.read(selectedChapterProvider), [this] { _keepContentKindInLine(); });
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &SmartBoardPage::_onApplicationState);
  // Paired with the pop in the destructor, which names the same object and method; the two have to
  // stay alike.
  RemoteController::instance().push(RemoteHandler::of(this, &SmartBoardPage::_onRemote));
  // A chapter chosen before the board opened (the quick-teach launcher's) is held to the same rule.
  _keepContentKindInLine();
  _applyView();
}

SmartBoardPage::~SmartBoardPage() {
  RemoteController::instance().pop(RemoteHandler::of(this, &SmartBoardPage::_onRemote));
  // The record is written before the page is gone.
  m_session->saveNow();
  // Ends what startAutoSave began in _runOpening, with the page itself as the key in both calls.
  m_session->stopAutoSave(this);
}

void SmartBoardPage::_build() {
  auto* shell = new QWidget;
  shell->setObjectName(QStringLiteral("boardShell"));
  auto* column = new QVBoxLayout(shell);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_appBar = new SmartBoardAppBar(*m_container, shell);
  column->addWidget(m_appBar);
  m_barDivider = new AppDivider(AppColors::outlineVariant, shell);
  column->addWidget(m_barDivider);

  // The body has no layout of its own: _placeBody sets the geometry of its children, and the event
  // filter below calls it whenever the body is resized.
  m_body = new QWidget(shell);
  m_body->setObjectName(QStringLiteral("boardBody"));
  column->addWidget(m_body, 1);
  m_teachingArea = new TeachingArea(*m_container);
  m_controlPanel = new ControlPanel(*m_container);
  m_teachingArea->setParent(m_body);
  m_controlPanel->setParent(m_body);
  m_sideRule = new SbSideRule(m_body);

  m_stack = new QScrollArea(m_body);
  m_stack->setObjectName(QStringLiteral("boardStack"));
  m_stack->setFrameShape(QFrame::NoFrame);
  m_stack->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_stack->setWidgetResizable(true);
  m_stack->viewport()->setAutoFillBackground(false);
  auto* stackContent = new QWidget;
  stackContent->setAutoFillBackground(false);
  m_stackColumn = new QVBoxLayout(stackContent);
  m_stackColumn->setContentsMargins(0, 0, 0, 0);
  m_stackColumn->setSpacing(0);
  // The slots go in above and below the rule while the board is stacked.
  m_stackRule = new AppDivider(AppColors::outlineVariant, stackContent);
  m_stackColumn->addWidget(m_stackRule);
  m_stackColumn->addStretch(1);
  m_stack->setWidget(stackContent);
  m_stack->hide();

  // The way out of kiosk mode that lies over the board.
  m_exitButton = new IconButton(AppIcons::fullscreenExit, BiText("Exit Kiosk", "कियोस्क से बाहर"),
                                [this] {
                                  if (m_container) m_container->read(kioskModeProvider).startSetEnabled(false);
                                },
                                {.color = AppColors::onDark,
                                 .fill = AppColors::scrim,
                                 .radius = AppRadius::s,
                                 .hover = IconButtonHover::none,
                                 .iconSize = 24,
                                 .boxSize = kKioskExitSide,
                                 .fixedSize = true,
                                 .name = QStringLiteral("kioskExitButton")},
                                m_body);
  m_exitButton->hide();

  m_body->installEventFilter(this);
  // Back requests from the mouse reach the frame through the shell; kiosk mode stops them there.
  shell->installEventFilter(this);
  // The frame is watched as well, since its first paint is the signal that starts the opening.
  m_frame = AppPageScaffold::fill(
      this, *m_container, BiText("Smart Board", "स्मार्ट बोर्ड"), shell,
      {.embedded = true, .backgroundColor = AppColors::color(AppColors::pageBackground)});
  m_frame->installEventFilter(this);
}

// Works out the view from kiosk flag and role. A student gets the teaching-only view too, but the
// exit button appears only in kiosk mode, as there is nothing else to leave.
void SmartBoardPage::_applyView() {
  if (!m_container) return;
  const bool kiosk = m_container->read(kioskModeProvider).state();
  const bool student = m_container->read(currentUserProvider).role == UserRole::student;
  m_teachingOnly = kiosk || student;
  m_appBar->setVisible(!m_teachingOnly);
  m_barDivider->setVisible(!m_teachingOnly);
  m_exitButton->setVisible(kiosk);
  // The layout depends on m_teachingOnly as well as on size, so the slots are placed again without
  // waiting for a resize.
  _placeBody();
}

// Can be run any number of times: the slots change parent only when the layout kind calls for it,
// while sizes and visibility are set on each run.
void SmartBoardPage::_placeBody() {
  const QSize size = m_body->size();
  BoardLayout layout = BoardLayout::teachingOnly;
  if (!m_teachingOnly)
    layout = size.width() >= kSideBySideMinWidth ? BoardLayout::sideBySide : BoardLayout::stacked;
  m_layout = layout;

  if (layout == BoardLayout::stacked) {
    // Without this test each resize while stacked would insert the slots again.
    if (m_teachingArea->parentWidget() != m_stack->widget()) {
      // The column starts as rule, stretch. Inserting at 0 gives teaching area, rule, stretch;
      // inserting at 2 then gives teaching area, rule, control panel, stretch. The second index
      // counts on the first insertion being done.
      m_stackColumn->insertWidget(0, m_teachingArea);
      m_stackColumn->insertWidget(2, m_controlPanel);
    }
    // The scrolling column sets no limit on height, so the teaching area gets a fixed share of the
    // visible body instead.
    m_teachingArea->setFixedHeight(static_cast<int>(std::lround(size.height() * kStackedTeachingShare)));
    m_teachingArea->show();
    m_controlPanel->show();
    m_sideRule->hide();
    m_stack->setGeometry(QRect(QPoint(0, 0), size));
    m_stack->show();
  } else {
    if (m_teachingArea->parentWidget() != m_body) {
      // Leaving the column's widget takes them out of its layout.
      m_teachingArea->setParent(m_body);
      m_controlPanel->setParent(m_body);
    }
    m_stack->hide();
    // Undoes the fixed height of the stacked layout; otherwise setGeometry would be held to that
    // old height.
    m_teachingArea->setMinimumHeight(0);
    m_teachingArea->setMaximumHeight(QWIDGETSIZE_MAX);
    // Qt hides a widget when its parent changes, so it has to be shown again here.
    m_teachingArea->show();
    if (layout == BoardLayout::teachingOnly) {
      m_teachingArea->setGeometry(QRect(QPoint(0, 0), size));
      m_controlPanel->hide();
      m_sideRule->hide();
    } else {
      // Widths in the ratio 70 : 30 around the rule, whatever the slots' own sizes.
      const int teaching = static_cast<int>(std::lround((size.width() - 1) * kSideShare));
      // A side-by-side body 1281 wide gives round(1280 × 0.70) = 896 for teaching, the rule at
      // 896, and the panel from 897 with 1281 - 896 - 1 = 384. Taking the panel's width as the
      // remainder leaves no gap from rounding.
      m_teachingArea->setGeometry(0, 0, teaching, size.height());
      m_sideRule->setGeometry(teaching, 0, 1, size.height());
      m_controlPanel->setGeometry(teaching + 1, 0, size.width() - teaching - 1, size.height());
      m_sideRule->show();
      m_controlPanel->show();
    }
  }
  // With a body 800 wide and a button 48 wide, the left edge is at 800 - 8 - 48 = 744.
  m_exitButton->move(size.width() - kKioskExitInset - m_exitButton->width(), kKioskExitInset);
  // Slots given a new parent land on top of their siblings, so the button is lifted above them
  // last.
  m_exitButton->raise();
}

// Passes the current kind and the chapter to contentKindForChapter and stores the answer only when
// it differs. With no chapter selected the kind stays as it is.
void SmartBoardPage::_keepContentKindInLine() {
  if (!m_container) return;
  const std::optional<ChapterContent>& chapter = m_container->read(selectedChapterProvider).state();
  if (!chapter) return;
  auto& kind = m_container->read(sbContentKindProvider);
  const ContentKind next = contentKindForChapter(kind.state(), *chapter);
  if (next != kind.state()) kind.setState(next);
}

void SmartBoardPage::_onApplicationState(Qt::ApplicationState state) {
  // Hidden, inactive and suspended all mean the board may not come back in this state.
  if (state != Qt::ApplicationActive) m_session->saveNow();
}

// In kiosk mode a back request switches the mode off instead of leaving the page, and true tells
// the caller it is used up. Once the flag is off, the next request is no longer held here.
bool SmartBoardPage::_refuseBackInKiosk() {
  if (!m_container || !m_container->read(kioskModeProvider).state()) return false;
  m_container->read(kioskModeProvider).startSetEnabled(false);
  return true;
}

// Takes only the back action, and only while the page is visible; false means it was not used
// here.
bool SmartBoardPage::_onRemote(RemoteAction action) {
  if (action != RemoteAction::back || !isVisible()) return false;
  return _refuseBackInKiosk();
}

// Serves three watched widgets: the body for resizes, the frame for its first paint, and the body
// and shell for the mouse's back button.
bool SmartBoardPage::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      if (watched == m_body) _placeBody();
      break;
    case QEvent::Paint:
      if (watched == m_frame && !m_firstFrameSeen) {
        // Set before the timer is queued, so further paints do not start the opening twice. The
        // timer is bound to the page and is dropped if the page goes first.
        m_firstFrameSeen = true;
        // After the frame has been drawn, not inside its painting.
        QTimer::singleShot(0, this, [this] {
          kit::detached(_runOpening(QPointer<SmartBoardPage>(this)), kBoardPageTag);
          startWhatsappGroupPrompt(this, *m_container);
        });
      }
      break;
    case QEvent::MouseButtonPress:
      if (watched != m_frame && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton &&
          _refuseBackInKiosk()) {
        // Both steps are needed: Qt carries a mouse press on to the parent widget unless the
        // filter returns true and the event is accepted.
        event->accept();
        return true;
      }
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

// An extra that is no map, or lacks the key, counts as false, because QVariant then yields an
// empty map or an invalid value.
bool SmartBoardPage::asksForLastLesson(const QVariant& extra) {
  return extra.toMap().value(QLatin1String(UnifiedLessonNotifier::kOpenOnBoardExtra)).toBool();
}

// Returns false when there is no lesson or its chapter cannot be selected, and _runOpening then
// tries to restore the session. The lesson is held as a copy, so its mode is still at hand after
// the selection.
bool SmartBoardPage::_openLastLesson() {
  kit::ProviderContainer& container = *m_container;
  const std::optional<UnifiedLesson> lesson = container.read(unifiedLessonProvider).state();
  if (!lesson || !container.read(selectedChapterProvider).selectLastLesson()) return false;
  // Chosen again, the same chapter would keep the flow where it stood (the notebook of an old lesson).
  container.read(learningFlowProvider).reset();
  const QString mode = lesson->mode;
  // Any mode other than "ebook" or "online", an empty one included, opens as video.
  const ContentKind asked = mode == QLatin1String("ebook")    ? ContentKind::ebook
                            : mode == QLatin1String("online") ? ContentKind::online
                                                              : ContentKind::video;
  container.read(sbContentKindProvider).setState(asked);
  // Needed once more because setting the kind does not by itself check it against the chapter;
  // only a chapter change does that.
  _keepContentKindInLine();
  return true;
}

// Static and given a QPointer because the page can be closed while the scan is awaited; `this`
// would then dangle, whereas the pointer turns null and ends the coroutine.
QCoro::Task<> SmartBoardPage::_runOpening(QPointer<SmartBoardPage> page) {
  if (!page || !page->m_container) co_return;
  kit::ProviderContainer& container = *page->m_container;
  ContentScanNotifier& scan = container.read(contentScanProvider);
  if (scan.state().chapters.isEmpty()) {
    co_await scan.scanContent();
    if (!page || !page->m_container) co_return;
  }
  // An own share keeps the controller usable below even if the page goes away during the restore.
  std::shared_ptr<SessionController> session = page->m_session;
  // An opened last lesson wins and makes this false without trying the restore. If none was asked
  // for, or it could not be opened, tryRestoreSession decides.
  const bool restored = !(page->m_openLastLesson && page->_openLastLesson()) && session->tryRestoreSession();
  // A page closed meanwhile has already stopped the saves; starting them now would never end.
  if (!page) co_return;
  session->startAutoSave(page.data());
  page->m_opened = true;
  if (restored) {
    AppSnackBar::show(page, ::tr("Session restored", "✅ पिछला सेशन restore हो गया"),
                      {.background = AppColors::color(AppColors::success), .durationMs = kRestoredMessageMs});
  }
  AppLogger::debug(restored ? QStringLiteral("Board opened with today's session")
                            : QStringLiteral("Board opened without a session to restore"),
                   kBoardPageTag);
  // Comes last, so the saves are already running when another page covers the board.
  // m_teachingOnly is read now, as kiosk mode or the user may have changed during the scan.
  if (page->m_container) offerClassroomResume(page, *page->m_container, page->m_teachingOnly);
}
