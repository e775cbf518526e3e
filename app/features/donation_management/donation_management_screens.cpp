/*
 * Declares the donation feature's screens as one table that ties a route path and name to a
 * bilingual title, an icon, an access rule and a page factory. Nothing is opened here: the caller
 * receives descriptions, and a page is named only through its build entry. Giving, certificates,
 * the leaderboard, the wall and transparency are public; the donor dashboard is for parents and
 * public users; QR codes, campaigns and CSR donations list no role.
 */
#include "features/donation_management/donation_management_screens.h"

#include "features/donation_management/presentation/pages/campaign_management_page.h"
#include "features/donation_management/presentation/pages/certificate_download_page.h"
#include "features/donation_management/presentation/pages/csr_donations_page.h"
#include "features/donation_management/presentation/pages/donation_qr_page.h"
#include "features/donation_management/presentation/pages/donor_dashboard_page.h"
#include "features/donation_management/presentation/pages/donor_leaderboard_page.h"
#include "features/donation_management/presentation/pages/donor_wall_page.h"
#include "features/donation_management/presentation/pages/public_donation_page.h"
#include "features/donation_management/presentation/pages/transparency_dashboard_page.h"

// Makes a new vector on each call, so a caller may change or move its copy without affecting
// another. Adding a screen also means including its page header above, because the factory
// templates need the page type.
std::vector<AppScreen> donationManagementScreens() {
  // The fields in an entry must follow the order in which AppScreen declares them, as designated
  // initializers require. AppScreen must stay copyable, since a vector copies from its initializer
  // list. Donate alone uses pageFromRoute, and the dashboard alone sets a transition.
  return {
      {.path = "/donate",
       .name = "donate",
       .title = {"Donate", "दान करें"},
       .icon = AppIcons::volunteerActivism,
       .access = {.isPublic = true},
       .build = pageFromRoute<PublicDonationPage>()},
      {.path = "/donation_qr",
       .name = "donationQr",
       .title = {"Donation QR Codes", "दान QR"},
       .icon = AppIcons::qrCode,
       .access = {.roles = RoleSet::none()},
       .build = pageOf<DonationQrPage>()},
      {.path = "/certificate_download",
       .name = "certificateDownload",
       .title = {"Download Certificate", "प्रमाण पत्र"},
       .icon = AppIcons::download,
       .access = {.isPublic = true},
       .build = pageOf<CertificateDownloadPage>()},
      {.path = "/donor_dashboard",
       .name = "donorDashboard",
       .title = {"My Donations", "मेरे दान"},
       .icon = AppIcons::volunteerActivism,
       .access = {.roles = RoleSet::of({UserRole::parent, UserRole::publicUser})},
       .transition = kit::Transition::slide(),
       .build = pageOf<DonorDashboardPage>()},
      {.path = "/campaigns",
       .name = "campaigns",
       .title = {"Campaigns", "अभियान"},
       .icon = AppIcons::campaign,
       .access = {.roles = RoleSet::none()},
       .build = pageOf<CampaignManagementPage>()},
      {.path = "/csr_donations",
       .name = "csrDonations",
       .title = {"CSR Donations", "कॉर्पोरेट CSR"},
       .icon = AppIcons::business,
       .access = {.roles = RoleSet::none()},
       .build = pageOf<CsrDonationsPage>()},
      {.path = "/donor_leaderboard",
       .name = "donorLeaderboard",
       .title = {"Donor Leaderboard", "दाता लीडरबोर्ड"},
       .icon = AppIcons::emojiEvents,
       .access = {.isPublic = true},
       .build = pageOf<DonorLeaderboardPage>()},
      {.path = "/donor_wall",
       .name = "donorWall",
       .title = {"Donor Wall", "दाता दीवार"},
       .icon = AppIcons::favorite,
       .access = {.isPublic = true},
       .build = pageOf<DonorWallPage>()},
      {.path = "/transparency",
       .name = "transparency",
       .title = {"Transparency", "पारदर्शिता"},
       .icon = AppIcons::visibility,
       .access = {.isPublic = true},
       .build = pageOf<TransparencyDashboardPage>()},
  };
}
