#pragma once

#include "core/auth/domain/app_user.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

namespace cloud {
class CloudApp;
}

// The invite link of a school's WhatsApp group, kept by its administrators on the messaging setup page
// ("whatsappGroupLink" of schools/{id}/school_config/contact).
class SchoolWhatsappGroup {
 public:
  explicit SchoolWhatsappGroup(cloud::CloudApp& cloud) : m_cloud(cloud) {}
  // The user's school's link, trimmed; none for a user of no school, a missing, blank or non-text link,
  // or a failed read.
  QCoro::Task<std::optional<QString>> linkFor(AppUser user);

 private:
  cloud::CloudApp& m_cloud;
};

extern const kit::Provider<SchoolWhatsappGroup> schoolWhatsappGroupProvider;

// What the prompt remembers for one run of the program: the schools already tried (each at most once a
// run), and the prompts still waiting for their link.
struct WhatsappGroupPromptRun {
  QSet<QString> promptedSchools;
  kit::TaskScope tasks;
};

extern const kit::Provider<WhatsappGroupPromptRun> whatsappGroupPromptRunProvider;

// Offers the signed-in parent or teacher to join their school's WhatsApp group, once per school on this
// machine ("wa_group_prompt_<school id>" in the "settings" box, stored before the dialog shows) and at
// most one try per school a run. Nothing happens while nobody is signed in, for other roles, without a
// link, or once `context` is gone. Never fails.
QCoro::Task<> maybeShowWhatsappGroupPrompt(QPointer<QWidget> context, kit::ProviderContainer& container);
// The same, not awaited: for a home screen to call once it has drawn.
void startWhatsappGroupPrompt(QWidget* context, kit::ProviderContainer& container);

// The settings key that marks the school's prompt as shown.
QString whatsappGroupPromptKey(const QString& schoolId);
// Opens the group link in the desktop's WhatsApp or browser; only http and https links are opened.
bool openWhatsappGroupLink(kit::ProviderContainer& container, const QString& link);
