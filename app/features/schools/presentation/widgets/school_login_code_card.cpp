/*
 * Shows the login code of the session's school on a card and offers to copy or share it. The
 * constructor builds the widgets, hides the card and starts _load(), which reads the stored code
 * and asks a cloud function for one when the school has none. Paths that still find the card end
 * in _loaded(), which stores the code and sets the visibility. Copying and sharing read that
 * stored code and do nothing without it. The static text and link builders take their input as
 * arguments, so they work without a card.
 */
#include "features/schools/presentation/widgets/school_login_code_card.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/config/deployment_settings.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/platform/app_plugins.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/url_launcher.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kCodeCardTag = QStringLiteral("SchoolLoginCodeCard");

// The school of an authenticated session; none for the demo profile shown while nobody is signed in.
std::optional<QString> sessionSchoolId(kit::ProviderContainer& container) {
  const AuthSessionState& session = container.read(authSessionProvider).state();
  // Both tests are needed: the phase rules out a profile that is held without a sign-in, and the
  // user pointer is dereferenced below.
  if (session.phase != AuthPhase::authenticated || !session.user) return std::nullopt;
  // A profile that names no school reads as the default one, which is not this user's school.
  return session.user->storedSchoolId();
}

AppBarIconButton* codeCardButton(AppIcon icon, std::function<void()> action, BiText tooltip, const char* name,
                                 QWidget* parent) {
  auto* button = new AppBarIconButton(icon, std::move(action), std::move(tooltip), parent);
  button->setObjectName(QLatin1String(name));
  button->setForeground(AppColors::color(AppColors::primary));
  return button;
}

}  // namespace

SchoolLoginCodeCard::SchoolLoginCodeCard(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("schoolLoginCodeCard"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new AppCard({.name = QStringLiteral("schoolLoginCodeBox")}, this);
  outer->addWidget(card);
  card->add(new AppText(BiText(QStringLiteral("🔑 School Login Code"), QStringLiteral("🔑 स्कूल लॉगिन कोड")),
                        {.role = AppType::sectionTitle, .name = QStringLiteral("schoolLoginCodeTitle")}, card));
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::s);
  m_codeText = new AppText(BiText(),
                           {.role = AppType::display.sized(32).weighted(800),
                            .color = AppColors::primaryInk,
                            .wrap = false,
                            .selectable = true,
                            .letterSpacing = 4,
                            .name = QStringLiteral("schoolLoginCode")},
                           card);
  // The stretch of 1 gives the code the spare width, which pushes both buttons to the right edge.
  row->addWidget(m_codeText, 1);
  row->addWidget(codeCardButton(
      AppIcons::contentCopy, [this] { _copy(); }, BiText(QStringLiteral("Copy"), QStringLiteral("कॉपी करें")),
      "copyLoginCode", card));
  row->addWidget(codeCardButton(
      AppIcons::share, [this] { _share(); }, BiText(QStringLiteral("WhatsApp")), "shareLoginCode", card));
  card->column()->addLayout(row);
  card->add(new AppText(
      BiText(QStringLiteral("Students & teachers: App → School Login → this code → tap your name → PIN"),
             QStringLiteral("बच्चे और शिक्षक: ऐप → स्कूल लॉगिन → यही कोड → अपना नाम दबाओ → PIN")),
      {.role = AppType::caption, .color = AppColors::secondaryText, .name = QStringLiteral("schoolLoginCodeHint")},
      card));
  // Hidden before the load starts, because a QCoro task runs at once up to its first real wait.
  // Without a session school, _loaded() has already been called when this constructor returns, so
  // the code label must exist by now too.
  hide();
  kit::detached(_load(QPointer<SchoolLoginCodeCard>(this)), kCodeCardTag);
}

// Static with a guarded pointer, since the coroutine can outlive the card: each co_await is
// followed by a test of `card` before the card is used again.
QCoro::Task<> SchoolLoginCodeCard::_load(QPointer<SchoolLoginCodeCard> card) {
  // The container outlives the card; after each wait it is read only while the card is still there.
  kit::ProviderContainer& container = card->m_container;
  const std::optional<QString> schoolId = sessionSchoolId(container);
  if (!schoolId) {
    card->_loaded(std::nullopt);
    co_return;
  }
  std::optional<QString> code;
  try {
    SchoolFirestoreService& schools = container.read(schoolFirestoreServiceProvider);
    // The outer optional tells whether the read finished within kReadLimit, the inner one whether
    // the school has a code.
    const std::optional<std::optional<QString>> stored =
        co_await kit::withTimeout(schools.getLoginCode(*schoolId), kReadLimit);
    if (!card) co_return;
    // A timeout says nothing about whether a code exists, so it ends here and does not go on to
    // request a new one.
    if (!stored) {
      AppLogger::debug(QStringLiteral("School document read timed out"), kCodeCardTag);
      card->_loaded(std::nullopt);
      co_return;
    }
    code = *stored;
    // Only a finished read without a code reaches the cloud function; a school that has one costs
    // a single document read.
    if (!code) {
      const QVariantMap answer =
          co_await container.read(cloudFunctionsServiceProvider).ensureSchoolLoginCode(*schoolId);
      if (!card) co_return;
      // The answer is an untyped map, so the value counts only as a non-empty string. A missing
      // key, a number or "" leaves the card without a code.
      const QVariant made = answer.value(QStringLiteral("loginCode"));
      if (made.typeId() == QMetaType::QString && !made.toString().isEmpty()) code = made.toString();
    }
  } catch (...) {
    // The card stays away; nothing is reported to the user.
    AppLogger::debug(QStringLiteral("Login code not loaded: ") + kit::describeException(std::current_exception()),
                     kCodeCardTag);
    code.reset();
  }
  // The catch block can be entered after a wait, when the card may be gone, so it is tested once
  // more here.
  if (!card) co_return;
  card->_loaded(code);
}

// Ends the loading state for success and failure alike; having a code is the one condition for
// being visible.
void SchoolLoginCodeCard::_loaded(std::optional<QString> code) {
  m_loading = false;
  m_code = std::move(code);
  if (m_code) m_codeText->setText(BiText(*m_code));
  setVisible(m_code.has_value());
}

void SchoolLoginCodeCard::_copy() {
  // The method is public and can be called while the card is still loading or hidden.
  if (!m_code) return;
  QGuiApplication::clipboard()->setText(*m_code);
  AppSnackBar::show(this, ::tr("Copied", "कॉपी हो गया"));
}

// The interface language picks the whole sentence. A store link of spaces only counts as none, so
// the Hindi text then ends after the PIN step.
QString SchoolLoginCodeCard::shareText(const QString& code, bool hindi, const QString& storeLink) {
  if (!hindi) {
    return QStringLiteral("Our school is on Lumora! Open the app → School Login → code ") + code +
           QStringLiteral(" → tap your name → PIN.");
  }
  QString text = QStringLiteral("हमारा स्कूल अब Lumora पर है! ऐप खोलो → स्कूल लॉगिन → कोड ") + code +
                 QStringLiteral(" → अपना नाम दबाओ → PIN डालो।");
  if (!storeLink.trimmed().isEmpty()) text += QStringLiteral(" ऐप: ") + storeLink.trimmed();
  return text;
}

QUrl SchoolLoginCodeCard::shareUrl(const QString& endpoint, const QString& text) {
  const QByteArray base = QUrl(endpoint.trimmed()).toEncoded();
  // An endpoint that already has a query is continued with "&text=", one without gets "?text=".
  const char joint = base.contains('?') ? '&' : '?';
  // Every character of the text outside the unreserved set is escaped, as a URI component is.
  return QUrl::fromEncoded(base + joint + "text=" + QUrl::toPercentEncoding(text), QUrl::StrictMode);
}

void SchoolLoginCodeCard::_share() {
  if (!m_code) return;
  // The settings and the language are read at each share, so a language change after the card was
  // built is respected.
  const DeploymentSettings& settings = m_container.read(deploymentSettingsProvider);
  const QUrl url = shareUrl(settings.whatsAppShareEndpoint,
                            shareText(*m_code, AppLocale::isHindi(), settings.appStoreLink));
  // A missing launcher plugin and a launch that returns false end the same way, in one debug line.
  engine::UrlLauncher* launcher = m_container.read(appPluginsProvider).find<engine::UrlLauncher>();
  // A link that does not open is not reported either.
  if (!launcher || !launcher->launch(url)) {
    AppLogger::debug(QStringLiteral("Share link not opened"), kCodeCardTag);
  }
}
