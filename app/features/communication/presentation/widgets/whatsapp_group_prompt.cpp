/*
 * Carries the group prompt from a home screen's call to an opened link. startWhatsappGroupPrompt
 * spawns maybeShowWhatsappGroupPrompt in the run's task scope; that one checks session, role,
 * school and earlier tries, waits for linkFor to read the link from the cloud, then sets the
 * settings mark and shows the dialog. The Join answer ends in openWhatsappGroupLink. The shared
 * run object ties the steps together: its set of schools stops repeat tries, and its Alive token
 * tells code that resumes later whether it may still go on.
 */
#include "features/communication/presentation/widgets/whatsapp_group_prompt.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "core/theme/app_icon.h"
#include "engine/plugins/url_launcher.h"
#include "features/communication/presentation/communication_look.h"
#include "kit/box_store.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"

#include "cloud/cloud_app.h"

#include <QHBoxLayout>
#include <QUrl>

#include <exception>

const kit::Provider<SchoolWhatsappGroup> schoolWhatsappGroupProvider{
    "schoolWhatsappGroupProvider",
    [](kit::Ref& ref) { return std::make_shared<SchoolWhatsappGroup>(ref.read(cloudAppProvider)); }};

const kit::Provider<WhatsappGroupPromptRun> whatsappGroupPromptRunProvider{
    "whatsappGroupPromptRunProvider", [](kit::Ref&) { return std::make_shared<WhatsappGroupPromptRun>(); }};

namespace {

const QString kPromptTag = QStringLiteral("WhatsappGroupPrompt");

// A teacher who is also an administrator counts as a teacher here; the remaining roles get no
// prompt.
bool isPromptedRole(UserRole role) {
  return role == UserRole::parent || role == UserRole::teacher || role == UserRole::teacherAdmin;
}

void showWhatsappGroupDialog(QWidget* context, kit::ProviderContainer& container, const QString& link) {
  auto* mark = new QWidget;
  auto* row = new QHBoxLayout(mark);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new AppIconView(AppIcons::groups, QColor::fromRgba(CommunicationLook::whatsappGreen),
                                 {.size = CommunicationLook::promptIconSize}),
                 0, Qt::AlignHCenter);
  AppDialog* dialog = AppDialog::open(
      context, {.title = BiText("Join the school WhatsApp group", "स्कूल के WhatsApp ग्रुप में जुड़ें"),
                .body = BiText("Get school updates, photos and notices on WhatsApp. Tap Join to enter your school group.",
                               "स्कूल की सूचनाएँ, फ़ोटो और जानकारी WhatsApp पर पाएँ। जुड़ने के लिए \"जुड़ें\" दबाएँ।"),
                .header = mark,
                .buttons = {{.label = BiText("Later", "बाद में"), .name = QStringLiteral("whatsappGroupLater")},
                            {.label = BiText("Join", "जुड़ें"),
                             .tone = DialogTone::success,
                             .name = QStringLiteral("whatsappGroupJoin")}},
                .name = QStringLiteral("whatsappGroupPrompt")});
  // The dialog guards the answer, and the run's lifetime the container it opens the link through.
  const kit::Alive alive = container.read(whatsappGroupPromptRunProvider).tasks.alive();
  // The index follows the order of the buttons above, 0 for Later and 1 for Join, so reordering
  // them changes which answer opens the link. The link is captured by copy, because the caller's
  // string may be gone when the answer comes.
  QObject::connect(dialog, &AppDialog::answered, dialog, [&container, alive, link](int index) {
    if (index == 1 && alive) openWhatsappGroupLink(container, link);
  });
}

}  // namespace

// Takes the user by value so that the coroutine holds its own copy while the read is awaited. A
// failed read is logged and gives the same empty result as a school without a link, so callers
// have one case to handle.
QCoro::Task<std::optional<QString>> SchoolWhatsappGroup::linkFor(AppUser user) {
  const std::optional<QString> schoolId = user.storedSchoolId();
  if (!schoolId) co_return std::nullopt;
  try {
    const cloud::DocumentSnapshot contact =
        co_await m_cloud.firestore().doc(QStringLiteral("schools/%1/school_config/contact").arg(*schoolId)).get();
    const cloud::Value link = contact.data().value(QStringLiteral("whatsappGroupLink"));
    if (!link.isString() || link.toString().trimmed().isEmpty()) co_return std::nullopt;
    co_return link.toString().trimmed();
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("No group link: ") + QString::fromUtf8(e.what()), kPromptTag);
    co_return std::nullopt;
  }
}

// School "s1" gives "wa_group_prompt_s1". Marks already stored depend on this text: with another
// prefix, every school's prompt would show once more.
QString whatsappGroupPromptKey(const QString& schoolId) {
  return QStringLiteral("wa_group_prompt_") + schoolId;
}

bool openWhatsappGroupLink(kit::ProviderContainer& container, const QString& link) {
  const QUrl url(link.trimmed());
  const QString scheme = url.scheme().toLower();
  // A link typed without a scheme, such as "example/abc", has an empty scheme and is refused here
  // rather than guessed at.
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    AppLogger::warning(QStringLiteral("A group link that is not a web address was not opened"), kPromptTag);
    return false;
  }
  engine::UrlLauncher* launcher = container.read(appPluginsProvider).find<engine::UrlLauncher>();
  // Without a launcher plugin the answer is false, the same as for a refused link.
  return launcher && launcher->launch(url);
}

QCoro::Task<> maybeShowWhatsappGroupPrompt(QPointer<QWidget> context, kit::ProviderContainer& container) {
  try {
    const AuthSessionState& session = container.read(authSessionProvider).state();
    // The demo profile shown while nobody is signed in belongs to nobody: it is never prompted.
    if (session.phase != AuthPhase::authenticated || !session.user) co_return;
    // Copied out of the session, whose state may change while the link is awaited.
    const AppUser user = *session.user;
    const std::optional<QString> schoolId = user.storedSchoolId();
    if (!schoolId || !isPromptedRole(user.role)) co_return;
    WhatsappGroupPromptRun& run = container.read(whatsappGroupPromptRunProvider);
    if (run.promptedSchools.contains(*schoolId)) co_return;
    // Entered before the first wait, so a second call made while the link is still loading stops
    // at the check above. A missing link or failed read uses up this run's try too, but leaves no
    // mark in the settings, so the next run tries again.
    run.promptedSchools.insert(*schoolId);

    kit::BoxStore& boxes = kit::BoxStore::instance();
    if (!boxes.isBoxOpen(QStringLiteral("settings"))) co_return;
    kit::Box& settings = boxes.box(QStringLiteral("settings"));
    const QString key = whatsappGroupPromptKey(*schoolId);
    if (settings.get(key).toBool()) co_return;

    // Taken before the wait, since the run itself may be gone afterwards and could not be asked
    // then.
    const kit::Alive alive = run.tasks.alive();
    const std::optional<QString> link = co_await container.read(schoolWhatsappGroupProvider).linkFor(user);
    if (!alive || !link || !context) co_return;
    // Marked before it shows: whichever way the dialog ends, it never comes again on this machine.
    settings.put(key, true);
    if (!context) co_return;
    showWhatsappGroupDialog(context, container, *link);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("The group prompt was not shown: ") + QString::fromUtf8(e.what()), kPromptTag);
  }
}

void startWhatsappGroupPrompt(QWidget* context, kit::ProviderContainer& container) {
  // The QPointer is made here, before any wait, so a widget destroyed meanwhile reads as null when
  // the task resumes.
  container.read(whatsappGroupPromptRunProvider)
      .tasks.spawn(maybeShowWhatsappGroupPrompt(QPointer<QWidget>(context), container), kPromptTag);
}
