/*
 * Lets the user pick a threat type, run a detection for it and follow the school's security
 * events. Pressing the button starts a detached coroutine that logs an event, sends the alert and
 * reports the outcome in a snack bar. The list does not depend on that coroutine's result: it is
 * redrawn from the event stream whenever a feed arrives. Resolving works the same way, with a
 * write going out and the changed card coming back through the stream.
 */
#include "features/smart_campus/presentation/pages/ai_security_assistant_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/functions/cloud_functions_service.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/smart_campus/data/ai_security_assistant_service.h"
#include "features/smart_campus/presentation/smart_campus_look.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/select_box.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// One detection: the event, then the alert; the snack bar says whether the alert went out. A failing
// clip record or event write ends it before the alert (the error guard reports it).
QCoro::Task<> securityDetect(QPointer<AiSecurityAssistantPage> page, AiSecurityAssistantService& service,
                             CloudFunctionsService& functions, QString schoolId, AiThreatType type) {
  // The coroutine can outlive the click and even the page. Hence schoolId is taken by value and
  // the page through a QPointer, while service and functions are plain references and must stay
  // alive until it ends.
  const std::optional<AiSecurityEvent> event = co_await service.analyzeAndLog(schoolId, type);
  // No event means nothing to announce, so neither an alert nor a snack bar follows.
  if (!event) co_return;
  // The alert carries the stored name, such as "high", and the English label, whatever language
  // the page is shown in.
  const QString severity = SmartCampusNames::of(event->severity);
  const QString title = aiThreatEnglishLabel(type);
  const bool sent = co_await functions.sendAiSecurityAlert(schoolId, title, event->description, severity);
  // The page may have been closed during either wait, which makes the QPointer null. The test sits
  // after the alert on purpose: leaving the page does not stop the alert, just the message about
  // it.
  if (!page) co_return;
  const BiText text = sent ? BiText(AiSecurityAssistantPage::kSent)
                           : BiText("Alert could not be sent (check connection)",
                                    "अलर्ट नहीं भेजा जा सका (कनेक्शन जाँचें)");
  AppSnackBar::show(page, text.text());
}

}  // namespace

// Builds the controls and the stack first and listens to the stream last, because _render uses
// m_stack and m_rows and needs both in place.
AiSecurityAssistantPage::AiSecurityAssistantPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("AiSecurityAssistantPage"));
  const AppUser user = container.read(currentUserProvider);
  // The selected school wins, and the user's own school is used when there is none. It is read
  // once, so the page keeps this school for its whole life.
  m_schoolId = container.read(effectiveSchoolIdProvider).value_or(user.schoolId);

  // One column: the controls, then the events (or the line saying there are none).
  auto* column = new PageColumn({.spacing = AppSpace::m, .name = QStringLiteral("securityColumn")});
  column->add(new AppText(BiText("CCTV AI Threat Detection", "सीसीटीवी AI खतरा पहचान"),
                          {.role = AppType::title, .name = QStringLiteral("securityHeading")}));
  m_threat = new SelectBox({.label = BiText("Threat Type"),
                            .name = QStringLiteral("threatType"),
                            .onChanged = [this](const QString& value) {
                              // The box reports the option's text value, so the type is found
                              // again by comparing stored names. A value that matches none leaves
                              // m_chosen as it was.
                              for (AiThreatType t : allAiThreatTypes()) {
                                if (SmartCampusNames::of(t) == value) m_chosen = t;
                              }
                            }});
  QList<SelectOption> choices;
  for (AiThreatType t : allAiThreatTypes()) {
    // The option's value is the stored name and its label is bilingual: for fire, "fire" with
    // "Fire Detection / आग".
    choices << SelectOption{SmartCampusNames::of(t), BiText(aiThreatEnglishLabel(t) + " / " + aiThreatHindiLabel(t))};
  }
  // Passing the name of m_chosen makes the box start on the same type that analyze would use
  // before any change.
  m_threat->setChoices(choices, SmartCampusNames::of(m_chosen));
  column->add(m_threat);
  auto* button = new AppButton(BiText("Analyze CCTV Feed", "सीसीटीवी विश्लेषण"), [this] { analyze(); },
                               {.icon = AppIcons::videoCamera});
  button->setObjectName(QStringLiteral("analyzeButton"));
  column->add(button);

  auto* lower = new QWidget;
  m_stack = new QStackedLayout(lower);
  auto* empty = new PageMessage(BiText("No AI security events yet"));
  empty->setObjectName(QStringLiteral("noEvents"));
  // Order matters: the message becomes index 0 and the rows index 1, the numbers _render switches
  // between.
  m_stack->addWidget(LayoutTools::centredBox(empty, QMargins(0, AppSpace::xxxl, 0, AppSpace::xxxl)));
  m_stack->addWidget(SmartCampusLook::rowsHost(m_rows));
  column->add(lower);
  column->addStretch(1);
  AppPageScaffold::fill(this, container, BiText("AI Security Assistant", "AI सुरक्षा"), column);

  m_stream = container.read(smartCampusFirestoreServiceProvider).watchAiSecurityEvents(m_schoolId);
  // The listener captures this, so the subscription is held as a member and goes away with the
  // page. It is declared after m_stream and is therefore destroyed before it.
  m_subscription = m_stream.listen([this](const SmartCampusFeed<AiSecurityEvent>& feed) {
    // A feed with an error is drawn as an empty list, so earlier cards are removed and the "no
    // events" line shows.
    _render(feed.error ? QList<AiSecurityEvent>() : feed.items);
  });
}

// Returns without waiting for the detection. School and type are copied into the coroutine at the
// press, so choosing another type afterwards does not affect the one already running.
void AiSecurityAssistantPage::analyze() {
  kit::detached(securityDetect(QPointer<AiSecurityAssistantPage>(this), m_container.read(aiSecurityAssistantProvider),
                               m_container.read(cloudFunctionsServiceProvider), m_schoolId, m_chosen),
                QStringLiteral("AiSecurityAssistantPage"));
}

// Touches nothing on screen. The card keeps its button until a feed delivers the event with
// isResolved set.
void AiSecurityAssistantPage::resolve(const QString& eventId) {
  m_container.read(smartCampusFirestoreServiceProvider).startResolveAiEvent(m_schoolId, eventId);
}

// Draws the whole list anew each time rather than comparing it with the previous one, keeping the
// events in the order the feed gives.
void AiSecurityAssistantPage::_render(const QList<AiSecurityEvent>& events) {
  m_shown = events;
  m_stack->setCurrentIndex(events.isEmpty() ? 0 : 1);
  // Runs for an empty list too, so no old cards remain in the hidden half of the stack; without it
  // each feed would append its cards below the previous ones.
  SmartCampusLook::clearRows(m_rows);
  for (const AiSecurityEvent& e : events) {
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("event_") + e.id});
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    row->addWidget(SmartCampusLook::badge(AppIcons::warning, SmartCampusLook::severityColour(e.severity),
                                          QStringLiteral("severityBadge")),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    texts->addWidget(SmartCampusLook::plain(
        aiThreatHindiLabel(e.threatType) + QStringLiteral(" — ") + aiThreatEnglishLabel(e.threatType),
        {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("eventTitle")}));
    auto* description = new BrandText(BiText(e.description), AppType::body,
                                      AppColors::color(AppColors::secondaryText), 2);
    description->setObjectName(QStringLiteral("eventDescription"));
    texts->addWidget(description);
    // Prints the address as text. The clip address and the two local paths are not shown on the
    // card.
    if (e.snapshotUrl) {
      texts->addWidget(SmartCampusLook::plain(QStringLiteral("Snapshot: ") + *e.snapshotUrl,
                                              {.role = AppType::caption, .color = AppColors::secondaryText}));
    }
    if (e.isResolved) {
      texts->addWidget(new AppText(BiText("Resolved"), {.role = AppType::caption.weighted(700),
                                                        .color = AppColors::success,
                                                        .name = QStringLiteral("eventResolved")}));
    }
    row->addLayout(texts, 1);
    if (!e.isResolved) {
      // The button's lambda needs its own copy of the id, because e refers into a list that may be
      // gone by the time of the click.
      const QString id = e.id;
      row->addWidget(new IconButton(AppIcons::checkCircle, BiText("Resolve"), [this, id] { resolve(id); },
                                    {.color = AppColors::success, .name = QStringLiteral("resolveButton")}),
                     0, Qt::AlignVCenter);
    }
    card->column()->addLayout(row);
    m_rows->addWidget(card);
  }
}
