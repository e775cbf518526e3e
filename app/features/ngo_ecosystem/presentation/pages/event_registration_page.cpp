/*
 * Lists the NGO's events as radio rows and signs a visitor up for the marked one. Each feed from
 * the store goes to _render, which rebuilds the rows and falls back to built-in samples when no
 * event is stored. The choice is kept as an event id apart from the rows, so it survives a
 * rebuild, and chosenId matches it against the rows on show. Registering and storing the samples
 * run as static coroutines that hold the page by QPointer and release their button when they end.
 */
#include "features/ngo_ecosystem/presentation/pages/event_registration_page.h"

#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "features/ngo_ecosystem/presentation/widgets/ngo_page_parts.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/radio_row.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kEventPageTag = QStringLiteral("EventRegistrationPage");

}  // namespace

EventRegistrationPage::EventRegistrationPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("eventRegistrationPage"));
  NgoEcosystemService& store = container.read(ngoEcosystemServiceProvider);
  // Read once, and before the first _render, which uses it to decide whether the demo button
  // shows.
  m_admin = store.callerIsAdministrator();
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("eventColumn")});
  m_list = ngoListArea(column);
  m_loadDemo = new CommonPrimaryButton(BiText("Load demo events"), [this] { _loadDemo(); });
  m_loadDemo->setObjectName(QStringLiteral("eventLoadDemo"));
  column->add(m_loadDemo, 0, Qt::AlignLeft);
  column->addSpacing(AppSpace::l);
  m_name = ngoTextField(column, "Your Name", "eventName");
  m_mobile = ngoTextField(column, "Mobile", "eventMobile");
  m_email = ngoTextField(column, "Email", "eventEmail");
  m_register = new CommonPrimaryButton(BiText("Register", "पंजीकरण करें"), [this] { _register(); },
                                       {.icon = AppIcons::event});
  m_register->setObjectName(QStringLiteral("eventRegister"));
  column->add(m_register, 0, Qt::AlignLeft);
  column->addStretch();
  AppPageScaffold::fill(this, container, BiText("Event Registration", "कार्यक्रम पंजीकरण"), column);
  // Fills the list with samples until the first feed arrives. It needs m_list and m_loadDemo, so
  // it follows their creation, and it comes before listening so that it cannot overwrite a feed.
  _render({});
  m_stream = store.watchEvents();
  // The callback captures this, so the subscription is kept in a member and must not outlive the
  // page.
  m_subscription = m_stream->listen([this](const NgoFeed<NgoEvent>& feed) { _render(feed.items); });
}

// The ids "ev1" to "ev3" serve to tell the rows apart on this page; _storeSamples clears them
// before storing.
QList<NgoEvent> EventRegistrationPage::sampleEvents() {
  struct Sample {
    const char* id;
    NgoEventType type;
    const char* title;
    const char* titleHi;
    const char* venue;
    int days;
  };
  static constexpr Sample kSamples[] = {
      {"ev1", NgoEventType::treePlantation, "Tree Plantation Drive", "वृक्षारोपण अभियान", "Morvashi", 14},
      {"ev2", NgoEventType::educationCamp, "Education Camp", "शिक्षा शिविर", "Sindola School", 21},
      {"ev3", NgoEventType::sports, "Annual Sports Day", "वार्षिक खेल दिवस", "Kavrali Ground", 30},
  };
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  QList<NgoEvent> out;
  for (const Sample& s : kSamples) {
    NgoEvent event;
    event.id = QString::fromLatin1(s.id);
    event.ngoId = kNgoEcosystemNgoId;
    event.eventType = s.type;
    // The titles hold Hindi text and need UTF-8 decoding, while the ids are plain ASCII and do
    // with Latin-1.
    event.title = QString::fromUtf8(s.title);
    event.titleHi = QString::fromUtf8(s.titleHi);
    event.venue = QString::fromUtf8(s.venue);
    // Dates count from now, so the samples lie ahead whenever they are made: on 1 March they fall
    // on 15, 22 and 31 March.
    event.eventDate = now.addDays(s.days);
    event.maxParticipants = 100;
    event.registeredCount = 0;
    out.append(event);
  }
  return out;
}

// An empty list switches to the samples, also when stored events were on show before. m_samples
// records which kind is listed, and _register relies on it to turn sign-ups away.
void EventRegistrationPage::_render(const QList<NgoEvent>& stored) {
  m_samples = stored.isEmpty();
  const QList<NgoEvent> events = m_samples ? sampleEvents() : stored;
  // The three are emptied together, because m_marks points at radio rows inside the cards and
  // m_rows describes the same cards.
  ngoClearList(m_list);
  m_rows.clear();
  m_marks.clear();
  for (const NgoEvent& event : events) {
    const QString title = event.title + QStringLiteral(" / ") + event.titleHi;
    // The third sample gives "Sports Event · Kavrali Ground" on the first line, then its day and
    // "0/100 registered" on the second.
    const QString subtitle = labelOf(event.eventType) + QStringLiteral(" · ") + event.venue + u'\n' +
                             ngoDayText(event.eventDate) + QStringLiteral(" · ") +
                             QString::number(event.registeredCount) + u'/' + QString::number(event.maxParticipants) +
                             QStringLiteral(" registered");
    auto* card = new AppCard({.padding = {AppSpace::s, AppSpace::xs, AppSpace::m, AppSpace::xs},
                              .name = QStringLiteral("eventCard")});
    auto* mark = new RadioRow(AppSpace::xs, nullptr);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(ngoPlainText(title, {.role = AppType::bodyLarge.weighted(600)}));
    texts->addWidget(ngoPlainText(subtitle, {.color = AppColors::secondaryText}));
    mark->content()->addLayout(texts, 1);
    // The lambda needs its own copy of the id, since the event list ends with this call while the
    // card stays.
    const QString id = event.id;
    connect(mark, &QAbstractButton::clicked, this, [this, id] { choose(id); });
    card->add(mark);
    m_list->addWidget(card);
    m_rows.append({event.id, title, subtitle});
    m_marks.insert(event.id, mark);
  }
  // Asked only after m_rows is filled, as the answer depends on the rows now listed.
  const QString chosen = chosenId();
  for (auto it = m_marks.constBegin(); it != m_marks.constEnd(); ++it) it.value()->setMarked(it.key() == chosen);
  // Samples are for display: only an administrator stores them.
  m_loadDemo->setVisible(m_samples && m_admin);
}

// An id that is not listed returns false and leaves the choice and the marks as they were.
// Otherwise every row is set again, which unmarks the previous one.
bool EventRegistrationPage::choose(const QString& eventId) {
  if (!m_marks.contains(eventId)) return false;
  m_chosen = eventId;
  for (auto it = m_marks.constBegin(); it != m_marks.constEnd(); ++it) it.value()->setMarked(it.key() == eventId);
  return true;
}

// Falls back to the first row when nothing was chosen or the chosen event is no longer listed, and
// to an empty string without rows. With b chosen, a feed of a and c yields a; m_chosen still holds
// b, so b is marked again if it returns.
QString EventRegistrationPage::chosenId() const {
  if (m_chosen) {
    for (const Row& row : m_rows) {
      if (row.id == *m_chosen) return row.id;
    }
  }
  return m_rows.isEmpty() ? QString() : m_rows.front().id;
}

// Only the name is required; mobile and email may stay empty. An earlier error is cleared first so
// that it does not linger after a corrected entry.
void EventRegistrationPage::_register() {
  m_name->setError(std::nullopt);
  if (m_name->text().isEmpty()) {
    m_name->setError(BiText("Enter your name", "अपना नाम लिखें"));
    return;
  }
  if (m_rows.isEmpty()) return;
  if (m_samples) {
    // A sample is not stored: a registration for it would name a visitor under an event that does not exist.
    AppSnackBar::show(this, ::tr("Registration opens when the NGO lists its events",
                                 "संस्था के कार्यक्रम जुड़ने पर पंजीकरण खुलेगा"));
    return;
  }
  const QString eventId = chosenId();
  EventRegistration registration{.eventId = eventId,
                                 .name = m_name->text(),
                                 .mobile = m_mobile->text(),
                                 .email = m_email->text(),
                                 .registeredAt = kit::LocalDateTime::now()};
  // Set before the coroutine starts: _save could finish within the call, and its release of the
  // button would then be undone.
  ngoSetBusy(m_register, true);
  kit::detached(_save(QPointer<EventRegistrationPage>(this), &m_container.read(ngoEcosystemServiceProvider),
                      eventId, std::move(registration)),
                kEventPageTag);
}

// The id and the registration are taken by value, so the coroutine owns them even if the page
// closes before the store answers.
QCoro::Task<> EventRegistrationPage::_save(QPointer<EventRegistrationPage> page, NgoEcosystemService* store,
                                           QString eventId, EventRegistration registration) {
  try {
    co_await store->registerForEvent(std::move(eventId), std::move(registration));
  } catch (...) {
    // The button is released so that the visitor can try again, then the exception goes on to
    // kit::detached with the page's tag. The success message is skipped and the typed texts stay.
    if (page) ngoSetBusy(page->m_register, false);
    throw;
  }
  if (!page) co_return;
  ngoSetBusy(page->m_register, false);
  AppSnackBar::show(page, QStringLiteral("Registered successfully!"));
}

void EventRegistrationPage::_loadDemo() {
  ngoSetBusy(m_loadDemo, true);
  kit::detached(_storeSamples(QPointer<EventRegistrationPage>(this), &m_container.read(ngoEcosystemServiceProvider)),
                kEventPageTag);
}

// Stores the samples one after another. A failure ends the loop, and those stored before it
// remain. The list is not refreshed here; that is left to the event stream.
QCoro::Task<> EventRegistrationPage::_storeSamples(QPointer<EventRegistrationPage> page, NgoEcosystemService* store) {
  try {
    const QList<NgoEvent> samples = sampleEvents();
    // The loop takes each event by value, because its id is cleared and it is then moved into the
    // store call.
    for (NgoEvent event : samples) {
      event.id.clear();
      co_await store->addEvent(std::move(event));
    }
  } catch (...) {
    if (page) ngoSetBusy(page->m_loadDemo, false);
    throw;
  }
  if (page) ngoSetBusy(page->m_loadDemo, false);
}
