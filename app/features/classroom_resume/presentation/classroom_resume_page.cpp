/*
 * Offers a signed-in user the last class again, a new class or an earlier session. The constructor
 * builds the widgets and starts _evaluate, whose decision fills m_decision; _applyState then
 * derives what is visible and clickable from m_loading, m_decision and m_busy. Each way out starts
 * its session with the resume manager before it navigates, to the chapter player when the snapshot
 * names a package and otherwise to the role's home. Navigation and waiting can both end the page,
 * so the code after them goes through guarded pointers. The first paint of the frame also marks
 * the resume gate as seen.
 */
#include "features/classroom_resume/presentation/classroom_resume_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/classroom_snapshot/capture/auto_restore_service.h"
#include "core/classroom_snapshot/resume/resume_gate.h"
#include "core/classroom_snapshot/services/snapshot_history_service.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/screen_target.h"
#include "core/routing/route_guard.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_bottom_sheet.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

const QString kResumePageTag = QStringLiteral("ClassroomResumePage");
const QString kResumeDot = QStringLiteral(" • ");

// Class and chapter names are written with "_" for a blank.
QString resumeShownName(const QString& name) {
  // Replaces in a copy, as QString::replace changes the string it is called on and the stored name
  // must keep its underscores.
  return QString(name).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// For example "Class_8", "Science" and "Light_and_Shadow" give "Class 8 • Science • Light and
// Shadow". The subject is taken as it stands.
QString resumeClassLine(const QString& className, const QString& subject, const QString& chapter) {
  return resumeShownName(className) + kResumeDot + subject + kResumeDot + resumeShownName(chapter);
}

// The session history, 60 % of the page's height: one entry per session, newest first. An entry closes
// the sheet and opens its session.
class ResumeHistorySheet final : public AppBottomSheet {
 public:
  // The list is used just while the sheet is built, so later changes to the history do not show in
  // an open sheet.
  ResumeHistorySheet(const QList<SessionRecord>& sessions, std::function<void(QString)> onSession, QWidget* page)
      : AppBottomSheet({.heightShare = 0.6, .name = QStringLiteral("historySheet")}, page),
        m_onSession(std::move(onSession)) {
    column()->addWidget(new AppText(BiText("Session History", "सत्र इतिहास"),
                                    {.role = AppType::title, .name = QStringLiteral("historyTitle")}));
    if (sessions.isEmpty()) {
      auto* empty = new PageMessage(BiText("No previous sessions yet.", "अभी तक कोई पिछला सत्र नहीं।"));
      empty->setObjectName(QStringLiteral("historyEmpty"));
      column()->addWidget(LayoutTools::centredBox(empty), 1);
    } else {
      auto* list = new PageColumn({.width = PageColumn::Width::full,
                                   .spacing = AppSpace::xs,
                                   .padding = QMargins(0, 0, 0, 0),
                                   .name = QStringLiteral("historyList")});
      for (int i = 0; i < sessions.size(); ++i) {
        const SessionRecord& s = sessions.at(i);
        // The tile's action outlives the session list, which is a reference to the caller's data,
        // so it captures a copy of the id.
        const QString id = s.sessionId;
        list->add(new AppListTile(
            BiText(resumeClassLine(s.className, s.subject, s.chapter)), [this, id] { choose(id); },
            {.icon = AppIcons::book,
             .lines = {BiText(s.teacherName + QStringLiteral(" — ") + s.lastSavedAtIso)},
             .chevron = false,
             .name = QStringLiteral("historyTile_") + QString::number(i)}));
      }
      list->addStretch();
      column()->addWidget(list, 1);
    }
    // The sheet opens itself once its column is complete, so creating it is enough to show it.
    open();
  }

  void choose(const QString& sessionId) {
    // The callback is moved out of the member first. A second tap while the sheet closes finds
    // none and opens nothing twice, and the local copy stays valid whatever dismissing does to the
    // sheet.
    const std::function<void(QString)> onSession = m_onSession;
    m_onSession = nullptr;
    dismiss();
    if (onSession) onSession(sessionId);
  }

 private:
  std::function<void(QString)> m_onSession;
};

// Where the home route of the signed-in user's role is; none with nobody signed in.
std::optional<QString> resumeRoleHome(kit::ProviderContainer& container) {
  const std::optional<AppUser>& user = container.read(authSessionProvider).state().user;
  return user ? std::optional<QString>(RouteGuard::homeFor(user->role)) : std::nullopt;
}

// The chapter player's route argument, shared by resuming and by the history so that both open a
// chapter with the same keys.
QVariantMap resumeChapterPlayerArgument(const ClassroomSnapshot& snapshot) {
  return {{QStringLiteral("pkg"), snapshot.pkgPath}, {QStringLiteral("pdf"), snapshot.pdfPath}};
}

}  // namespace


ClassroomResumePage::ClassroomResumePage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(&container) {
  setObjectName(QStringLiteral("classroomResumePage"));
  // The order matters: a QCoro task runs at once up to its first real wait, and with nobody signed
  // in _evaluate finishes inside this constructor. It needs the widgets to exist by then.
  _build();
  _applyState();
  kit::detached(_evaluate(QPointer<ClassroomResumePage>(this)), kResumePageTag);
}

void ClassroomResumePage::_build() {
  auto* body = new QWidget;
  m_bodies = new QStackedLayout(body);

  // The page has nothing to say in place of its content: a missing session is an answer, not a failure.
  m_loadingBody = addPageStates(m_bodies, QStringLiteral("resume")).loading;

  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("resumeColumn"));
  column->setMaximumWidth(kColumnMaxWidth);
  auto* items = new QVBoxLayout(column);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(AppSpace::m);

  m_lastClass = new AppCard({.elevation = AppCard::Options::Elevation::flat,
                             .fill = AppColors::infoFill,
                             .borderColor = AppColors::chipFill,
                             .name = QStringLiteral("lastClassCard")});
  m_lastClass->column()->setSpacing(AppSpace::xs);
  m_lastClass->add(new AppText(BiText("Last Class", "पिछली कक्षा"), {.role = AppType::bodyLarge.weighted(700)}));
  m_lastClassLine = m_lastClass->add(new AppText({}, {.color = AppColors::secondaryText, .name = QStringLiteral("lastClassLine")}));
  items->addWidget(m_lastClass);

  QPointer<ClassroomResumePage> self(this);
  m_resume = new AppButton(
      BiText("Resume Last Class", "पिछली कक्षा जारी रखें"), [self] { if (self) self->resumeLastClass(); },
      {.fullWidth = true, .icon = AppIcons::playArrow});
  m_resume->setObjectName(QStringLiteral("resumeLastClassButton"));
  items->addWidget(m_resume);
  m_start = new AppButton(
      BiText("Start New Class", "नई कक्षा शुरू करें"), [self] { if (self) self->startNewClass(); },
      {.fullWidth = true, .icon = AppIcons::add, .variant = AppButtonVariant::outlined});
  m_start->setObjectName(QStringLiteral("startNewClassButton"));
  items->addWidget(m_start);
  m_history = new AppButton(
      BiText("Session History", "सत्र इतिहास"), [self] { if (self) self->showHistory(); },
      {.fullWidth = true, .icon = AppIcons::history, .variant = AppButtonVariant::text});
  m_history->setObjectName(QStringLiteral("sessionHistoryButton"));
  items->addWidget(m_history);

  // Centred both ways, as wide as the page allows up to its maximum.
  m_readyBody = new QWidget;
  m_readyBody->setObjectName(QStringLiteral("resumeReady"));
  auto* rows = new QVBoxLayout(m_readyBody);
  rows->setContentsMargins(AppSpace::xxl, AppSpace::xxl, AppSpace::xxl, AppSpace::xxl);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // A stretch of 100 against 1 on both sides gives the column nearly the full width: in a row of
  // 1020 pixels it gets about 1000. Once it reaches its maximum width, the two side stretches
  // share the rest and keep it centred.
  row->addWidget(column, 100);
  row->addStretch(1);
  rows->addStretch(1);
  rows->addLayout(row);
  rows->addStretch(1);
  m_bodies->addWidget(m_readyBody);

  m_frame = AppPageScaffold::fill(this, *m_container, BiText("Welcome Back", "वापस स्वागत है"), body);
  // The frame is watched for its first paint, see eventFilter.
  m_frame->installEventFilter(this);
}

// Sets everything from the three state members and keeps nothing of its own, so it can be called
// after any change and as often as needed.
void ClassroomResumePage::_applyState() {
  m_bodies->setCurrentWidget(m_loading ? m_loadingBody : m_readyBody);
  // The flag alone is not enough, because the snapshot is dereferenced below. Before the decision
  // arrives this is false and the card and resume button stay hidden.
  const bool canResume = m_decision && m_decision->canResume && m_decision->snapshot;
  m_lastClass->setVisible(canResume);
  m_resume->setVisible(canResume);
  if (canResume) {
    const ClassroomSnapshot& s = *m_decision->snapshot;
    m_lastClassLine->setText(BiText(resumeClassLine(s.className, s.subject, s.chapter)));
  }
  QPointer<ClassroomResumePage> self(this);
  m_resume->setLoading(m_busy);
  // An empty action while busy keeps the buttons from starting a second session beside the one
  // being opened. The public methods check m_busy as well, for calls that do not come from a
  // button.
  m_resume->setAction(m_busy ? std::function<void()>() : [self] { if (self) self->resumeLastClass(); });
  m_start->setAction(m_busy ? std::function<void()>() : [self] { if (self) self->startNewClass(); });
  m_history->setAction(m_busy ? std::function<void()>() : [self] { if (self) self->showHistory(); });
}

void ClassroomResumePage::_setBusy(bool busy) {
  m_busy = busy;
  _applyState();
}

bool ClassroomResumePage::eventFilter(QObject* watched, QEvent* event) {
  // The flag is set with the first paint, so later repaints do not schedule the mark again.
  if (watched == m_frame && event->type() == QEvent::Paint && !m_firstFrameSeen) {
    m_firstFrameSeen = true;
    // The timer's function needs the container and not the page, so that is what it guards.
    QPointer<kit::ProviderContainer> container = m_container;
    // After the frame has been drawn, not inside its painting.
    QTimer::singleShot(0, this, [container] {
      if (container) container->read(resumeGateSeenProvider).setState(true);
    });
  }
  // The event is passed on in every case; the filter just listens and must not swallow the paint.
  return QWidget::eventFilter(watched, event);
}

// Static with a guarded pointer, as the page can be closed while the decision is being worked out.
// The container reference is not used after the wait.
QCoro::Task<> ClassroomResumePage::_evaluate(QPointer<ClassroomResumePage> page) {
  if (!page || !page->m_container) co_return;
  kit::ProviderContainer& container = *page->m_container;
  // A copy, since the session state may change during the wait below.
  const std::optional<AppUser> user = container.read(authSessionProvider).state().user;
  // Without a user there is nothing to look up: loading ends with no decision, which leaves the
  // start and history buttons.
  if (!user) {
    page->m_loading = false;
    page->_applyState();
    co_return;
  }
  ResumeDecision decision = co_await container.read(resumeManagerServiceProvider).evaluate(user->uid);
  if (!page) co_return;
  page->m_decision = std::move(decision);
  page->m_loading = false;
  page->_applyState();
}

// Does nothing without a signed-in user, who supplies the session's ids and the home route. A
// missing class name is passed as an empty string.
void ClassroomResumePage::startNewClass() {
  if (!m_container || m_busy) return;
  const std::optional<AppUser> user = m_container->read(authSessionProvider).state().user;
  if (!user) return;
  // The session begins before the route changes, so the home page already opens inside the new
  // one.
  m_container->read(resumeManagerServiceProvider)
      .beginNewSession(*m_container, user->className.value_or(QString()), user->uid, user->name, QString());
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->go(RouteGuard::homeFor(user->role));
}

void ClassroomResumePage::resumeLastClass() {
  // The snapshot is checked here because _resume receives it dereferenced.
  if (!m_container || m_busy || !m_decision || !m_decision->snapshot) return;
  // A tap that reaches the page after its class was opened over it (or in place of it) is too late.
  if (!isVisible() || !m_container->read(authSessionProvider).state().user) return;
  // This runs from a button click, and an exception must not travel through Qt's event handling,
  // so it ends in the log.
  try {
    _resume(*m_decision->snapshot);
  } catch (...) {
    AppLogger::error(QStringLiteral("Resuming the last class failed"), kResumePageTag,
                     kit::describeException(std::current_exception()));
  }
}

// Takes the snapshot by value: the page, and m_decision with it, may be destroyed by the
// navigation below while the snapshot is still needed.
void ClassroomResumePage::_resume(ClassroomSnapshot snapshot) {
  QPointer<ClassroomResumePage> page(this);
  QPointer<kit::ProviderContainer> container = m_container;
  container->read(resumeManagerServiceProvider).beginResumedSession(*container, snapshot);
  // Looked up while the page is still in place; after the route change it could no longer be found
  // from here.
  QPointer<kit::AppRouter> router = kit::AppRouter::of(this);
  if (!snapshot.pkgPath.isEmpty()) {
    if (router) router->push("/chapter_player"_screen, resumeChapterPlayerArgument(snapshot));
    // The settings are applied after a delay, as the player page has only just been pushed. The
    // function holds the container and a copy of the snapshot but not the page, so it still works
    // when the page is gone.
    kit::Clock::instance()
        .singleShot(kApplySettingsDelay,
                    [container, snapshot] {
                      if (!container) return;
                      container->read(autoRestoreServiceProvider).startApplyingPlaybackSettings(*container, snapshot);
                    })
        .release();
  } else if (const std::optional<QString> home = resumeRoleHome(*container); home && router) {
    // Without a package there is no chapter to open, so the user lands on the role's home. With
    // nobody signed in there is no home and the page stays.
    router->go(*home);
  }
  // The offer needs the page to show itself on, so it is dropped when the navigation has already
  // removed the page.
  if (page && snapshot.whiteboard) {
    // Converted now, so that the action can hand the drawing over as the route's extra without the
    // snapshot or the page.
    const QVariant drawing = kit::fromOrderedJson(snapshot.whiteboard->toJson());
    AppSnackBar::show(page, ::tr("Whiteboard drawing was also saved.", "व्हाइटबोर्ड की ड्राइंग भी सुरक्षित थी।"),
                      {.action = SnackBarAction{.label = BiText("Restore", "पुनर्स्थापित करें"),
                                                .run = [router, drawing] {
                                                  if (router) router->push("/whiteboard"_screen, drawing);
                                                }},
                       .durationMs = kWhiteboardOfferMs});
  }
}

void ClassroomResumePage::showHistory() {
  if (!m_container || m_busy) return;
  // An open sheet is closed first, so repeated calls do not pile up sheets and m_sheet refers to
  // the newest one.
  if (m_sheet) static_cast<AppBottomSheet*>(m_sheet.data())->dismiss();
  QPointer<ClassroomResumePage> self(this);
  m_sheet = new ResumeHistorySheet(
      m_container->read(snapshotHistoryServiceProvider).list(),
      [self](const QString& id) {
        if (self) self->openHistorySession(id);
      },
      this);
}

void ClassroomResumePage::openHistorySession(const QString& sessionId) {
  if (!m_container || m_busy) return;
  // A choice in the sheet has already dismissed it; this covers a call from elsewhere while a
  // sheet is open.
  if (m_sheet) static_cast<AppBottomSheet*>(m_sheet.data())->dismiss();
  // Must come before the task starts. The task can run to its end without waiting, and its
  // _setBusy(false) would then be overwritten, leaving the buttons dead.
  _setBusy(true);
  kit::detached(_openHistory(QPointer<ClassroomResumePage>(this), sessionId), kResumePageTag);
}

// Uses the page unchecked at first: the caller passes itself, has tested its container, and the
// task starts running within that call.
QCoro::Task<> ClassroomResumePage::_openHistory(QPointer<ClassroomResumePage> page, QString sessionId) {
  QPointer<kit::ProviderContainer> container = page->m_container;
  try {
    // The session is begun first and its snapshot loaded afterwards. Page and container are tested
    // after each wait, since either may be gone by then.
    co_await container->read(resumeManagerServiceProvider).beginHistorySession(*container, sessionId);
    if (!page || !container) co_return;
    std::optional<ClassroomSnapshot> snapshot =
        co_await container->read(snapshotHistoryServiceProvider).openSession(sessionId);
    if (!page || !container) co_return;
    // A session without a snapshot opens nothing: the page stays and its buttons come back.
    if (snapshot) {
      // Looked up after the waits, when the page is known to exist still.
      kit::AppRouter* router = kit::AppRouter::of(page);
      if (!snapshot->pkgPath.isEmpty()) {
        if (router) router->push("/chapter_player"_screen, resumeChapterPlayerArgument(*snapshot));
      } else if (const std::optional<QString> home = resumeRoleHome(*container); home && router) {
        router->go(*home);
      }
    }
  } catch (...) {
    // Frees the buttons for another try, then passes the exception on to the detached call that
    // started the task.
    if (page) page->_setBusy(false);
    throw;
  }
  // The page is tested once more because router->go may have removed it.
  if (page) page->_setBusy(false);
}
