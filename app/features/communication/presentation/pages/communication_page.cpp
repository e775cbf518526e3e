/*
 * Builds the form for a message to the school's parents and runs one send at a time. m_channels
 * holds the ticked channels, and _refreshButton turns that list and m_sending into the button's
 * label, loading state and action. A send copies the form's values into a detached coroutine,
 * which awaits CommunicationService, shows the outcome in a snack bar and frees the button again.
 * Without the sending role only a text is built and the form pointers stay null, which
 * applyTemplate, send and _refreshButton check for.
 */
#include "features/communication/presentation/pages/communication_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/communication/data/communication_service.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/text_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kCommunicationTag = QStringLiteral("CommunicationPage");

// The label is both the chip's text and the key applyTemplate searches by, so labels must differ:
// the search does not stop at a match, and of two equal labels the later would win.
struct QuickTemplate {
  const char* label;
  const char* title;
  const char* message;
};

constexpr QuickTemplate kQuickTemplates[] = {
    {"Exam Reminder", "Exam Reminder", "Unit Test next Monday. Syllabus: Chapters 1-3."},
    {"Homework Alert", "Homework Due", "Homework submission due tomorrow."},
    {"Absence Alert", "Absence Alert", "Your child was absent today. Please contact school."},
};

QString communicationChannelLabel(MessageChannel channel) {
  switch (channel) {
    case MessageChannel::sms: return QStringLiteral("📱 SMS");
    case MessageChannel::whatsapp: return QStringLiteral("💬 WhatsApp");
    case MessageChannel::email: return QStringLiteral("📧 Email");
    case MessageChannel::push: return QStringLiteral("🔔 Push (FCM)");
  }
  // Only a value outside the enum gets here and yields an empty label; a new channel needs a case
  // here as well as in MessageChannelX::name.
  return {};
}

// A channel's label beside its box, in the page's type (a box's own text keeps the system's size on a
// smart board); a tap on it ticks the box too.
class ChannelLabel final : public AppText {
 public:
  ChannelLabel(const QString& text, QCheckBox* box)
      : AppText(BiText(text), {.role = AppType::bodyLarge, .wrap = false}), m_box(box) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    AppText::mouseReleaseEvent(event);
    // Toggling the box emits its toggled signal, so a tap on the label reaches _toggle by the same
    // path as a tap on the box.
    if (m_box) m_box->toggle();
  }

 private:
  QPointer<QCheckBox> m_box;
};

}  // namespace

CommunicationPage::CommunicationPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("CommunicationPage"));
  const AppUser user = container.read(currentUserProvider);
  // Read once while the page is built, so a school switched later does not change where this page
  // sends.
  m_schoolId = container.read(effectiveSchoolIdProvider)
                   .value_or(user.storedSchoolId().value_or(QStringLiteral("school_001")));
  // The role is checked here too, so the page holds its rule even when it is built without passing
  // through the route's access check.
  if (UserRoleX::canSendCommunications(user.role)) {
    _build();
  } else {
    _buildDenied();
  }
}

void CommunicationPage::_buildDenied() {
  auto* text = new AppText(BiText("Permission denied"), {.role = AppType::bodyLarge,
                                                          .align = Qt::AlignCenter,
                                                          .name = QStringLiteral("communicationDenied")});
  AppPageScaffold::fill(this, m_container, BiText("Communication"), text);
}

void CommunicationPage::_build() {
  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  column->add(new SectionHeading(BiText("Quick Templates")));
  auto* chips = new QWidget;
  auto* flow = new FlowLayout(chips, AppSpace::s, AppSpace::s);
  for (const QuickTemplate& t : kQuickTemplates) {
    const QString label = QString::fromUtf8(t.label);
    auto* chip = new ChoiceChip(BiText(label), {.name = QStringLiteral("communicationTemplate")});
    connect(chip, &QAbstractButton::clicked, this, [this, label] { applyTemplate(label); });
    flow->addWidget(chip);
  }
  column->add(chips);

  m_title = column->add(new TextField({.label = BiText("Title"), .name = QStringLiteral("communicationTitle")}));
  // Only the title starts filled; the message starts empty, and send() does nothing until it has
  // text.
  m_title->setText(::tr("School Notice", "स्कूल सूचना"));
  m_message = column->add(new TextArea(
      {.label = BiText("Message (Hindi + English)"), .lines = 4, .name = QStringLiteral("communicationMessage")}));

  column->add(new SectionHeading(BiText("Channels", "चैनल")));
  auto* rows = new QWidget;
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(AppSpace::xs);
  for (MessageChannel channel : MessageChannelX::values()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::s);
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("communicationChannel_") + MessageChannelX::name(channel));
    box->setAccessibleName(communicationChannelLabel(channel));
    // Set before the signal is connected, so the starting ticks, push and SMS, do not run _toggle
    // while the form is half built.
    box->setChecked(m_channels.contains(channel));
    connect(box, &QCheckBox::toggled, this, [this, channel](bool on) { _toggle(channel, on); });
    m_boxes.insert(channel, box);
    row->addWidget(box);
    row->addWidget(new ChannelLabel(communicationChannelLabel(channel), box));
    row->addStretch();
    rowsLayout->addLayout(row);
  }
  column->add(rows);

  // Created without an action; _refreshButton installs it below, once the button exists.
  m_send = column->add(new CommonPrimaryButton(BiText("Send to Parents"), nullptr,
                                               {.labelWhileLoading = true, .icon = AppIcons::send}));
  m_send->setObjectName(QStringLiteral("communicationSend"));
  auto* info = column->add(new Notice({.tone = NoticeTone::info, .name = QStringLiteral("communicationInfo")}));
  info->setMessage(BiText(QStringLiteral("SMS/WhatsApp require Twilio keys in Firebase Functions.\n"
                                         "Push notifications work via FCM immediately."),
                          QStringLiteral("SMS/WhatsApp के लिए Functions में Twilio keys configure करें।")));
  column->addStretch();
  _refreshButton();

  QList<QWidget*> actions;
  if (ScreenEntries::shows("/messaging_setup"_screen)) {
    auto* setup = AppBarActions::icon(
        AppIcons::settings,
        [this] {
          // The router is looked up at the tap because the page may not yet sit under one while it
          // is being built.
          if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push("/messaging_setup"_screen);
        },
        BiText("WhatsApp/SMS Setup", "WhatsApp/SMS सेटअप"));
    setup->setObjectName(QStringLiteral("communicationSetup"));
    actions << setup;
  }
  AppPageScaffold::fill(this, m_container, BiText("Communication", "संचार"), column, {.actions = actions});
}

void CommunicationPage::applyTemplate(const QString& label) {
  if (!m_title) return;
  for (const QuickTemplate& t : kQuickTemplates) {
    if (label != QString::fromUtf8(t.label)) continue;
    m_title->setText(QString::fromUtf8(t.title));
    m_message->setText(QString::fromUtf8(t.message));
  }
}

void CommunicationPage::_toggle(MessageChannel channel, bool on) {
  // Appending keeps the order of ticking, which is the order the service receives. From push, SMS,
  // unticking push and ticking it again gives SMS, push.
  if (on && !m_channels.contains(channel)) m_channels.append(channel);
  if (!on) m_channels.removeAll(channel);
  _refreshButton();
}

void CommunicationPage::_refreshButton() {
  if (!m_send) return;
  m_send->setLabel(m_sending ? BiText("Sending...") : BiText("Send to Parents"));
  m_send->setLoading(m_sending);
  // Without an action the button cannot start a send, so it goes dead both during a send and when
  // the last channel is unticked.
  if (m_sending || m_channels.isEmpty()) {
    m_send->setAction(nullptr);
  } else {
    m_send->setAction([this] { send(); });
  }
}

void CommunicationPage::send() {
  // The button's conditions are repeated because send() is public and can be called without it.
  if (!m_message || m_sending || m_channels.isEmpty()) return;
  const QString body = m_message->text().trimmed();
  if (body.isEmpty()) return;
  // Set before the coroutine starts, so a second call during the wait returns at the guard above.
  m_sending = true;
  _refreshButton();
  // Title, body and channels are passed as copies, so edits made during the send do not alter the
  // message under way.
  kit::detached(_runSend(QPointer<CommunicationPage>(this), m_title->text().trimmed(), body, m_channels),
                kCommunicationTag);
}

// Static with a QPointer instead of a member using this: the page may be destroyed during the
// await, and the pointer then turns null.
QCoro::Task<> CommunicationPage::_runSend(QPointer<CommunicationPage> page, QString title, QString body,
                                          QList<MessageChannel> channels) {
  if (!page) co_return;
  CommunicationService& service = page->m_container.read(communicationServiceProvider);
  const QString schoolId = page->m_schoolId;
  try {
    // No class is given, so the message is meant for the parents of the whole school.
    const SendMessageResult result = co_await service.sendToParents(schoolId, title, body, channels);
    if (page) {
      AppSnackBar::show(page, result.message + QStringLiteral(" (") + QString::number(result.sent) +
                                  QStringLiteral(" sent)"));
    }
  } catch (const std::exception& e) {
    // Catching here lets the code below run after a failure too; otherwise m_sending would stay
    // true and the button would remain locked.
    if (page) {
      AppSnackBar::show(page, QStringLiteral("Error: ") + QString::fromUtf8(e.what()),
                        {.background = AppColors::color(AppColors::danger)});
    }
  }
  if (!page) co_return;
  page->m_sending = false;
  page->_refreshButton();
}
