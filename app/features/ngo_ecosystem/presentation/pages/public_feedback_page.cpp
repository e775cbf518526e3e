/*
 * Builds the feedback form and, for administrators, the list of submissions. Submit runs _submit,
 * which checks the message, fills a PublicFeedback and starts _save; _save awaits the store and
 * frees the button again. The list has its own path: each feed from watchFeedback goes to _render,
 * which rebuilds the rows. _save adds no row itself, so a new submission appears once a feed
 * brings it.
 */
#include "features/ngo_ecosystem/presentation/pages/public_feedback_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "features/ngo_ecosystem/presentation/ngo_ecosystem_look.h"
#include "features/ngo_ecosystem/presentation/widgets/ngo_page_parts.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/segmented_choice.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/text_field.h"

#include <QVBoxLayout>

namespace {

const QString kFeedbackPageTag = QStringLiteral("PublicFeedbackPage");
// Sets the order of the segments and also turns a pressed segment's name back into its type, so a
// type missing here can be neither shown nor chosen.
constexpr FeedbackType kFeedbackSegments[] = {FeedbackType::suggestion, FeedbackType::feedback,
                                           FeedbackType::complaint};

// Open leaves the switch by break, so the last return serves it and also a value that matches no
// case.
QRgb feedbackStatusColor(FeedbackStatus status) {
  switch (status) {
    case FeedbackStatus::inProgress: return NgoLook::feedbackInProgress;
    case FeedbackStatus::resolved: return NgoLook::feedbackResolved;
    case FeedbackStatus::open: break;
  }
  return NgoLook::feedbackOpen;
}

}  // namespace

PublicFeedbackPage::PublicFeedbackPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("publicFeedbackPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("feedbackColumn")});
  QList<SegmentedChoice::Segment> segments;
  for (FeedbackType t : kFeedbackSegments) segments.append({nameOf(t), BiText(labelOf(t))});
  m_type = column->add(new SegmentedChoice(segments, nameOf(m_chosen), [this](const QString& value) {
    // The control reports a name, not a type; a name that matches no segment leaves m_chosen as it
    // was.
    for (FeedbackType t : kFeedbackSegments) {
      if (nameOf(t) == value) m_chosen = t;
    }
    m_type->setSelected(value);
  }));
  m_type->setObjectName(QStringLiteral("feedbackType"));
  m_name = ngoTextField(column, "Name (optional)", "feedbackName");
  m_contact = ngoTextField(column, "Contact", "feedbackContact");
  m_message = column->add(new TextArea({.label = BiText("Message"), .lines = 5, .name = QStringLiteral("feedbackMessage")}));
  m_submit = new CommonPrimaryButton(BiText("Submit", "जमा करें"), [this] { _submit(); });
  m_submit->setObjectName(QStringLiteral("feedbackSubmit"));
  column->add(m_submit, 0, Qt::AlignLeft);
  NgoEcosystemService& store = container.read(ngoEcosystemServiceProvider);
  // The role is read once, while the page is built. For other callers m_list stays null, so
  // _render, which uses it unchecked, may be called only from this branch.
  if (store.callerIsAdministrator()) {
    column->add(new AppDivider);
    column->add(new AppText(BiText("Recent submissions (admin tracks resolution)"),
                            {.role = AppType::bodyLarge.weighted(700)}));
    m_list = ngoListArea(column);
    _render({});
    m_stream = store.watchFeedback();
    m_subscription = m_stream->listen([this](const NgoFeed<PublicFeedback>& feed) { _render(feed.items); });
  }
  column->addStretch();
  AppPageScaffold::fill(this, container, BiText("Feedback", "प्रतिक्रिया"), column);
}

void PublicFeedbackPage::_render(const QList<PublicFeedback>& all) {
  ngoClearList(m_list);
  m_rows.clear();
  if (all.isEmpty()) {
    m_list->addWidget(ngoEmptyText(QStringLiteral("No feedback yet")));
    return;
  }
  // Nothing is sorted here, so the rows keep the feed's order. QList::first must not be asked for
  // more than the list holds, hence the minimum: 25 submissions give 10 rows, 3 give 3.
  for (const PublicFeedback& f : all.first(qMin<qsizetype>(all.size(), kShownSubmissions))) {
    const QString status = nameOf(f.status);
    const QString subtitle = nameOf(f.type) + QStringLiteral(" · ") + status;
    auto* message = new BrandText(BiText(f.message), AppType::bodyLarge, QColor::fromRgba(AppColors::onSurface), 2);
    message->setObjectName(QStringLiteral("feedbackRowMessage"));
    auto* chip = new AppChip(BiText(status), {.accent = feedbackStatusColor(f.status),
                                              .name = QStringLiteral("feedbackStatus")});
    AppCard* card = ngoRowCard(QStringLiteral("feedbackRow"), nullptr,
                               {message, ngoPlainText(subtitle, {.color = AppColors::secondaryText})}, {chip});
    m_list->addWidget(card);
    m_rows.append({.message = f.message, .subtitle = subtitle, .chip = chip});
  }
}

void PublicFeedbackPage::_submit() {
  m_message->setError(std::nullopt);
  const QString message = m_message->text();
  if (message.isEmpty()) {
    m_message->setError(BiText("Enter a message", "संदेश लिखें"));
    return;
  }
  PublicFeedback feedback;
  feedback.ngoId = kNgoEcosystemNgoId;
  feedback.type = m_chosen;
  feedback.message = message;
  feedback.submitterName = m_name->text();
  feedback.submitterContact = m_contact->text();
  feedback.status = FeedbackStatus::open;
  feedback.submittedAt = kit::LocalDateTime::now();
  // Busy has to come before the task: a QCoro task runs at once up to its first suspension, so a
  // write that ended without suspending would free the button first and then leave it busy.
  ngoSetBusy(m_submit, true);
  kit::detached(_save(QPointer<PublicFeedbackPage>(this), &m_container.read(ngoEcosystemServiceProvider),
                      std::move(feedback)),
                kFeedbackPageTag);
}

// Static, with arguments by value, because the page can be destroyed during the write: the
// coroutine keeps its own feedback, and the QPointer turns null with the page. The store is a
// plain pointer and must outlive the write.
QCoro::Task<> PublicFeedbackPage::_save(QPointer<PublicFeedbackPage> page, NgoEcosystemService* store,
                                        PublicFeedback feedback) {
  try {
    co_await store->submitFeedback(std::move(feedback));
  } catch (...) {
    if (page) ngoSetBusy(page->m_submit, false);
    throw;
  }
  if (!page) co_return;
  ngoSetBusy(page->m_submit, false);
  // Name, contact and type stay filled in for a further message.
  page->m_message->setText(QString());
  AppSnackBar::show(page, QStringLiteral("Thank you — we will respond soon"));
}
