/*
 * Shows and saves a school's messaging setup, which lives in two places: the group invite link in
 * a Firestore document, the Twilio account behind cloud functions. The constructor builds the
 * whole form behind a state page, then starts _runLoad, which fills the fields and brings the form
 * up. A save copies the fields, writes the link, sends the account only when both SID and token
 * are filled, and reports one joint result. Both coroutines hold the page by QPointer, because it
 * may close while they wait.
 */
#include "features/communication/presentation/pages/messaging_setup_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/config/deployment_settings.h"
#include "core/functions/cloud_functions_service.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/url_launcher.h"
#include "features/communication/presentation/communication_look.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/text_field.h"

#include "cloud/cloud_app.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace {

const QString kSetupTag = QStringLiteral("MessagingSetupPage");
const QString kSetupSidHint = QStringLiteral("ACxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");

// Shared by load and save, so that both work on the same document.
QString setupContactPath(const QString& schoolId) {
  return QStringLiteral("schools/%1/school_config/contact").arg(schoolId);
}

// A line of the page: an icon and a text that wraps beside it.
QWidget* setupIconLine(AppIcon icon, QRgb color, BiText text, const QString& name) {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppSpace::s);
  // Aligned to the top so that the icon stays beside the first line when the text wraps; the text
  // takes the remaining width.
  row->addWidget(new AppIconView(icon, {.color = color}), 0, Qt::AlignTop);
  row->addWidget(new AppText(std::move(text), {.role = AppType::bodyLarge, .name = name}), 1);
  return line;
}

}  // namespace

MessagingSetupPage::MessagingSetupPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("MessagingSetupPage"));
  const AppUser user = container.read(currentUserProvider);
  m_schoolId = officeSchoolId(container, user);
  // Someone without this right still sees the filled form; only saving is withheld, in
  // _refreshSave and again in save().
  m_mayManage = UserRoleX::canManageMessagingSetup(user.role);

  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  // The state pages go in before the form, so index 0 selects one of them until _runLoad switches
  // to the form.
  addPageStates(m_views, QStringLiteral("messagingSetup"));
  m_form = _buildForm();
  m_views->addWidget(m_form);
  m_views->setCurrentIndex(0);
  AppPageScaffold::fill(this, m_container, BiText("WhatsApp / SMS Setup", "WhatsApp / SMS सेटअप"), body);
  // Started last because a QCoro task runs at once up to its first suspension, and _runLoad writes
  // to fields that _buildForm creates.
  kit::detached(_runLoad(QPointer<MessagingSetupPage>(this)), kSetupTag);
}

// Called once for each state. Both banners stay in the column and _showStatus swaps their
// visibility, so a change of state needs no rebuilding.
QWidget* MessagingSetupPage::_banner(bool configured) {
  const QRgb ink = configured ? CommunicationLook::configured : CommunicationLook::notConfigured;
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .fill = configured ? AppColors::successFill : AppColors::warningFill,
                            .borderColor = ink,
                            .padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                            .name = configured ? QStringLiteral("messagingConfigured")
                                               : QStringLiteral("messagingNotConfigured")});
  card->add(configured
                ? setupIconLine(AppIcons::checkCircle, ink,
                                BiText("Twilio is configured for this school.", "इस स्कूल के लिए Twilio सेट है।"),
                                QStringLiteral("messagingBannerText"))
                : setupIconLine(AppIcons::info, ink,
                                BiText("Not set up yet — enter your Twilio details below.",
                                       "अभी सेट नहीं — नीचे अपनी Twilio जानकारी भरें।"),
                                QStringLiteral("messagingBannerText")));
  return card;
}

QWidget* MessagingSetupPage::_buildForm() {
  const DeploymentSettings& settings = m_container.read(deploymentSettingsProvider);
  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  m_configuredBanner = column->add(_banner(true));
  m_notConfiguredBanner = column->add(_banner(false));

  column->add(new SectionHeading(BiText("WhatsApp Group", "WhatsApp ग्रुप")));
  column->add(new AppText(
      BiText("Create your school group in WhatsApp → Invite via link → paste it here. Parents see a "
             "\"Join Group\" button in their app.",
             "WhatsApp में स्कूल group बनाएँ → Invite via link → यहाँ पेस्ट करें। Parents को उनके app में "
             "\"ग्रुप में जुड़ें\" बटन दिखेगा।"),
      {.color = AppColors::secondaryText, .name = QStringLiteral("messagingGroupNote")}));
  m_link = column->add(new TextField({.label = BiText("Group invite link", "ग्रुप invite link"),
                                      .hint = BiText(settings.whatsappGroupLinkHint),
                                      .name = QStringLiteral("messagingGroupLink")}));

  column->add(new SectionHeading(BiText("Twilio (for direct SMS/WhatsApp)", "Twilio (सीधे SMS/WhatsApp के लिए)")));
  m_sid = column->add(new TextField(
      {.label = BiText("Twilio Account SID"), .hint = BiText(kSetupSidHint), .name = QStringLiteral("messagingSid")}));
  // _runLoad does not fill the SID or the token, so both start blank on each opening; a blank here
  // means the stored account is left alone, not erased.
  m_token = column->add(new TextField({.label = BiText("Twilio Auth Token"),
                                       .hint = BiText("paste token", "token पेस्ट करें"),
                                       .password = true,
                                       .name = QStringLiteral("messagingToken")}));
  m_whatsappFrom = column->add(new TextField({.label = BiText("WhatsApp From", "WhatsApp नंबर"),
                                              .hint = BiText(settings.messagingSandboxSender),
                                              .name = QStringLiteral("messagingWhatsappFrom")}));
  // A real starting value, not just a hint: it is sent with the account unless the user edits it
  // or the loaded status brings another sender.
  m_whatsappFrom->setText(settings.messagingSandboxSender);
  m_smsFrom = column->add(new TextField({.label = BiText("SMS From (optional)", "SMS नंबर (वैकल्पिक)"),
                                         .hint = BiText(QStringLiteral("+1XXXXXXXXXX")),
                                         .name = QStringLiteral("messagingSmsFrom")}));

  auto* switchRow = new QWidget;
  auto* row = new QHBoxLayout(switchRow);
  row->setContentsMargins(0, AppSpace::xs, 0, AppSpace::xs);
  row->addWidget(new AppText(BiText("Enable WhatsApp/SMS sending", "WhatsApp/SMS भेजना चालू करें"),
                             {.role = AppType::bodyLarge}),
                 1);
  m_enabled = new AppSwitch;
  m_enabled->setObjectName(QStringLiteral("messagingEnabled"));
  // The switch starts on, and _runLoad later sets it from the school's status.
  m_enabled->setChecked(true);
  row->addWidget(m_enabled, 0, Qt::AlignVCenter);
  column->add(switchRow);

  m_save = column->add(new CommonPrimaryButton(BiText("Save", "सेव करें"), nullptr,
                                               {.labelWhileLoading = true, .fullWidth = true, .icon = AppIcons::save}));
  m_save->setObjectName(QStringLiteral("messagingSave"));
  column->add(_helpBox());
  column->addStretch();
  // Both calls need the widgets made above: _showStatus the two banners, _refreshSave the save
  // button.
  _showStatus();
  _refreshSave();
  return column;
}

QWidget* MessagingSetupPage::_helpBox() {
  const DeploymentSettings& settings = m_container.read(deploymentSettingsProvider);
  const QString site = settings.messagingProviderSite;
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .fill = AppColors::infoFill,
                            .borderColor = AppColors::infoFillStrong,
                            .padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                            .name = QStringLiteral("messagingHelp")});
  card->column()->setSpacing(AppSpace::xs);
  card->add(new AppText(BiText("Where to get these", "ये कहाँ से मिलेंगे"),
                        {.role = AppType::title, .color = AppColors::primary}));
  const BiText lines[] = {
      BiText("1. Create a free account at " + site, "1. " + site + " पर मुफ़्त account बनाएँ"),
      BiText("2. Copy Account SID + Auth Token from the Console", "2. Console से Account SID + Auth Token कॉपी करें"),
      BiText("3. For WhatsApp testing use the Sandbox number; for real use, register your WhatsApp Business number.",
             "3. टेस्ट के लिए Sandbox नंबर; असली के लिए अपना WhatsApp Business नंबर रजिस्टर करें।"),
      BiText("Your token is stored securely on the server — never shown to others.",
             "आपका token सर्वर पर सुरक्षित रहता है — किसी को नहीं दिखता।"),
  };
  for (const BiText& line : lines) card->add(new AppText(line, {.name = QStringLiteral("messagingHelpLine")}));
  const QString signUp = settings.messagingProviderSignUpUrl;
  auto* open = new AppButton(
      BiText("Open " + site, site + " खोलें"),
      [this, signUp] {
        const QUrl url(signUp);
        // The launcher is looked up at the tap and may be absent. A missing launcher and a failed
        // launch end alike, in a debug log entry with no message on the page.
        engine::UrlLauncher* launcher = m_container.read(appPluginsProvider).find<engine::UrlLauncher>();
        if (!launcher || !launcher->launch(url)) AppLogger::debug(QStringLiteral("Sign-up page not opened"), kSetupTag);
      },
      {.icon = AppIcons::openInNew, .variant = AppButtonVariant::text});
  open->setObjectName(QStringLiteral("messagingOpenProvider"));
  card->add(open, 0, Qt::AlignLeft);
  return card;
}

void MessagingSetupPage::_showStatus() {
  m_configuredBanner->setVisible(m_configured);
  m_notConfiguredBanner->setVisible(!m_configured);
}

// Run after each change of m_saving. It does not look at m_loading, which is why save() tests that
// flag itself.
void MessagingSetupPage::_refreshSave() {
  m_save->setLoading(m_saving);
  if (m_mayManage && !m_saving) {
    m_save->setAction([this] { save(); });
  } else {
    m_save->setAction(nullptr);
  }
}

// Reads the link first and the account status second. After each await the page is checked again
// before a widget is touched.
QCoro::Task<> MessagingSetupPage::_runLoad(QPointer<MessagingSetupPage> page) {
  if (!page) co_return;
  cloud::CloudApp& cloud = page->m_container.read(cloudAppProvider);
  CloudFunctionsService& functions = page->m_container.read(cloudFunctionsServiceProvider);
  const QString schoolId = page->m_schoolId;
  // Empty means there is nothing to show, because the read failed or the value is not a string,
  // and the field is left as it is. A stored empty string does count and clears the field.
  std::optional<QString> link;
  try {
    // This read has its own try block, so a missing connection or a refused read costs only the
    // link and the status is still fetched.
    const cloud::DocumentSnapshot contact = co_await cloud.firestore().doc(setupContactPath(schoolId)).get();
    const cloud::Value v = contact.data().value(QStringLiteral("whatsappGroupLink"));
    if (v.isString()) link = v.toString();
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("The group link was not read: ") + QString::fromUtf8(e.what()), kSetupTag);
  }
  if (!page) co_return;
  if (link) page->m_link->setText(*link);
  const QVariantMap status = co_await functions.getSchoolMessagingStatus(schoolId);
  if (!page) co_return;
  // A missing key gives an invalid QVariant, which is not equal to true, so an empty reply reads
  // as not configured. The switch then comes on whatever "enabled" says; with configured true and
  // "enabled" missing it goes off.
  page->m_configured = status.value(QStringLiteral("configured")) == QVariant(true);
  // A school not yet set up starts with sending on.
  page->m_enabled->setChecked(status.value(QStringLiteral("enabled")) == QVariant(true) || !page->m_configured);
  const QVariant whatsappFrom = status.value(QStringLiteral("whatsappFrom"));
  // Only a string replaces the sandbox sender filled in by _buildForm; a missing value leaves it
  // standing.
  if (whatsappFrom.typeId() == QMetaType::QString) page->m_whatsappFrom->setText(whatsappFrom.toString());
  const QVariant smsFrom = status.value(QStringLiteral("smsFrom"));
  if (smsFrom.typeId() == QMetaType::QString) page->m_smsFrom->setText(smsFrom.toString());
  // save() refuses to run until this point, so the form's starting values cannot overwrite stored
  // ones before the load has finished.
  page->m_loading = false;
  page->_showStatus();
  page->m_views->setCurrentWidget(page->m_form);
}

void MessagingSetupPage::save() {
  // These tests do not rely on the button, whose action can already be in place while the load is
  // still running.
  if (!m_mayManage || m_saving || m_loading) return;
  m_saving = true;
  _refreshSave();
  kit::detached(_runSave(QPointer<MessagingSetupPage>(this)), kSetupTag);
}

QCoro::Task<> MessagingSetupPage::_runSave(QPointer<MessagingSetupPage> page) {
  if (!page) co_return;
  cloud::CloudApp& cloud = page->m_container.read(cloudAppProvider);
  CloudFunctionsService& functions = page->m_container.read(cloudFunctionsServiceProvider);
  const QString schoolId = page->m_schoolId;
  // The fields are read before the first await. What is saved is the form as it stood at the tap,
  // and the writes no longer need the page.
  const QString link = page->m_link->text().trimmed();
  const QString sid = page->m_sid->text().trimmed();
  const QString token = page->m_token->text().trimmed();
  const QString whatsappFrom = page->m_whatsappFrom->text().trimmed();
  const QString smsText = page->m_smsFrom->text().trimmed();
  // A blank number is passed on as no value at all, not as an empty string.
  const std::optional<QString> smsFrom = smsText.isEmpty() ? std::nullopt : std::optional<QString>(smsText);
  const bool enabled = page->m_enabled->isChecked();

  bool linkSaved = true;
  try {
    const cloud::Map contact{{"whatsappGroupLink", link}};
    // Merging keeps the document's other contact fields; a plain set would replace the whole
    // document. The link is written even when blank, so clearing the field clears the stored link.
    co_await cloud.firestore().doc(setupContactPath(schoolId)).set(contact, cloud::SetOptions::merged());
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("The group link was not saved: ") + QString::fromUtf8(e.what()), kSetupTag);
    // The failure is remembered instead of ending the save, so the account is still tried.
    linkSaved = false;
  }
  // The account travels as a whole: SID, token, both senders and the switch go in one call, made
  // only when SID and token are both filled. With either blank, the group link alone is written.
  const bool withAccount = !sid.isEmpty() && !token.isEmpty();
  // Starts true so that a save without an account does not count as failed.
  bool accountSaved = true;
  if (withAccount) {
    accountSaved = co_await functions.setSchoolMessagingConfig(schoolId, sid, token, whatsappFrom, smsFrom, enabled);
  }
  // Checked only after both writes, so closing the page in the middle of a save does not keep the
  // account from being sent.
  if (!page) co_return;
  page->m_saving = false;
  page->_refreshSave();
  // Both flags are needed, since accountSaved is also true when no account was sent, and that must
  // not turn the banner green.
  if (withAccount && accountSaved) {
    page->m_configured = true;
    // Emptying the token once it is stored takes it off the screen and keeps the next save from
    // sending the account again. After a failure it stays, ready for another try.
    page->m_token->setText(QString());
    page->_showStatus();
  }
  // A link that did not reach the school is no save either.
  const bool saved = linkSaved && accountSaved;
  if (saved) {
    AppSnackBar::show(page, ::tr("Saved ✓", "सेव हो गया ✓"), {.background = AppColors::color(AppColors::success)});
  } else {
    // One message covers both writes. If the link was stored but the account was refused, this
    // still shows, and the link stays stored; saving again just writes the same link once more.
    AppSnackBar::show(page, ::tr("Could not save (check connection)", "सेव नहीं हुआ (कनेक्शन जाँचें)"),
                      {.background = AppColors::color(AppColors::danger)});
  }
}
