/*
 * Registers the parent-message page and the messaging setup page as app screens, each with its
 * path, titles, icon, access rule, transition and page builder.
 */
#include "features/communication/communication_screens.h"

#include "features/communication/presentation/pages/communication_page.h"
#include "features/communication/presentation/pages/messaging_setup_page.h"

std::vector<AppScreen> communicationScreens() {
  // The setup route asks only for the sending role; MessagingSetupPage checks
  // canManageMessagingSetup itself before it lets a save through.
  return {
      {.path = "/communication",
       .name = "communication",
       .title = {"Communication", "संचार"},
       .icon = AppIcons::campaign,
       .access = {.roles = RoleSet::where(UserRoleX::canSendCommunications), .needsSchool = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<CommunicationPage>()},
      {.path = "/messaging_setup",
       .name = "messagingSetup",
       .title = {"WhatsApp / SMS Setup", "WhatsApp / SMS सेटअप"},
       .icon = AppIcons::settings,
       .access = {.roles = RoleSet::where(UserRoleX::canSendCommunications)},
       .transition = kit::Transition::slide(),
       .build = pageOf<MessagingSetupPage>()},
  };
}
