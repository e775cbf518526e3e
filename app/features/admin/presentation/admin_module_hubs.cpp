#include "features/admin/presentation/admin_module_hubs.h"

#include "core/school_context/domain/school_context_guard.h"
#include "core/theme/app_tokens.h"

namespace {

const ScreenTarget kSchoolList = "/admin/schools/list"_screen;
const ScreenTarget kPrincipalList = "/admin/principal-admins/list"_screen;
const ScreenTarget kHostelManage = "/admin/hostels/manage"_screen;
const ScreenTarget kLibraryManage = "/admin/libraries/manage"_screen;
const ScreenTarget kNgoAdmin = "/ngo_admin"_screen;
const ScreenTarget kNgoAdmins = "/admin/ngo/list/admins"_screen;

// The school selection, coming back to `route` once a school is chosen.
ScreenTarget schoolSelect(const QString& route) {
  const QString location = SchoolContextGuard::schoolSelectRedirect(route);
  return "/school_select"_screen.withSuffix(location.mid(location.indexOf(QLatin1Char('?'))));
}

}  // namespace

AdminModuleHub SchoolManagementHubPage::content() {
  return {
      "School Management",
      "स्कूल प्रबंधन",
      "Manage all schools — add, edit, search, status",
      "सभी स्कूल प्रबंधित करें — जोड़ें, संपादित, खोज, स्थिति",
      AppIcons::school,
      AppColors::color(AppColors::primary),
      {
          {AppIcons::list, "All Schools List", "सभी स्कूल सूची", kSchoolList},
          {AppIcons::add, "Add New School", "नया स्कूल जोड़ें", "/schools/add"_screen},
          // The wizard makes the chosen school the device's and continues to "/login", from where the
          // guard sends the signed-in administrator home again.
          {AppIcons::search, "School Search", "स्कूल खोज", schoolSelect("/login"),
           QStringLiteral("State → District → Tehsil"), QStringLiteral("राज्य → जिला → तहसील")},
          {AppIcons::verified, "UDISE & Details", "UDISE और विवरण", kSchoolList,
           QStringLiteral("View school profile & principal"), QStringLiteral("स्कूल प्रोफ़ाइल और प्रिंसिपल")},
          {AppIcons::link, "Allocate School to NGO", "स्कूल NGO को आवंटित करें", kSchoolList,
           QStringLiteral("Link school with NGO"), QStringLiteral("स्कूल को NGO से जोड़ें")},
          {AppIcons::toggleOn, "Activate / Deactivate School", "स्कूल सक्रिय / निष्क्रिय", kSchoolList},
      }};
}

AdminModuleHub PrincipalAdminHubPage::content() {
  return {"Principal Admin Management",
          "प्रिंसिपल एडमिन प्रबंधन",
          "Create principal accounts, reset login, activate/deactivate",
          "प्रिंसिपल खाते बनाएँ, लॉगिन रीसेट, सक्रिय/निष्क्रिय",
          AppIcons::adminPanelSettings,
          AppColors::color(AppAccents::purple),
          {
              {AppIcons::list, "Principal Admin List", "प्रिंसिपल एडमिन सूची", kPrincipalList},
              {AppIcons::personAdd, "Create Principal Account", "प्रिंसिपल खाता बनाएँ", kPrincipalList},
              {AppIcons::lockReset, "Principal Login Reset", "प्रिंसिपल लॉगिन रीसेट", kPrincipalList},
              {AppIcons::block, "Suspend / Activate", "निलंबित / सक्रिय", kPrincipalList},
          }};
}

AdminModuleHub HostelManagementHubPage::content() {
  return {"Hostel Management",
          "हॉस्टल प्रबंधन",
          "Org-level hostels — create, edit, capacity, hostel admins",
          "संगठन स्तर हॉस्टल — बनाएँ, संपादित, क्षमता, एडमिन",
          AppIcons::homeWork,
          AppColors::color(AppColors::warningDark),
          {
              {AppIcons::list, "Hostel List", "हॉस्टल सूची", kHostelManage},
              {AppIcons::add, "Create / Edit Hostel", "हॉस्टल बनाएँ / संपादित", kHostelManage},
              {AppIcons::adminPanelSettings, "Create Hostel Admin", "हॉस्टल एडमिन बनाएँ", kPrincipalList},
              {AppIcons::meetingRoom, "Room Capacity Setup", "कमरा क्षमता सेटअप", kHostelManage},
              {AppIcons::toggleOn, "Activate / Deactivate Hostel", "हॉस्टल सक्रिय / निष्क्रिय", kHostelManage},
          }};
}

AdminModuleHub LibraryManagementHubPage::content() {
  return {
      "Library Management",
      "पुस्तकालय प्रबंधन",
      "Org-level libraries — create, edit, library admins",
      "संगठन स्तर पुस्तकालय — बनाएँ, संपादित, एडमिन",
      AppIcons::localLibrary,
      AppColors::color(AppAccents::deepPurple),
      {
          {AppIcons::list, "Library List", "पुस्तकालय सूची", kLibraryManage},
          {AppIcons::add, "Create / Edit Library", "पुस्तकालय बनाएँ / संपादित", kLibraryManage},
          {AppIcons::adminPanelSettings, "Create Library Admin", "पुस्तकालय एडमिन बनाएँ", kPrincipalList},
          {AppIcons::toggleOn, "Activate / Deactivate Library", "पुस्तकालय सक्रिय / निष्क्रिय", kLibraryManage},
      }};
}

AdminModuleHub NgoManagementHubPage::content() {
  return {"NGO Management",
          "NGO प्रबंधन",
          "NGO orgs, NGO admins, allocate schools, activate/deactivate",
          "NGO संगठन, एडमिन, स्कूल आवंटन, सक्रिय/निष्क्रिय",
          AppIcons::business,
          AppColors::color(AppAccents::indigo),
          {
              {AppIcons::list, "NGO List", "NGO सूची", kNgoAdmin},
              {AppIcons::add, "Create / Edit NGO", "NGO बनाएँ / संपादित", kNgoAdmin},
              {AppIcons::adminPanelSettings, "NGO Admin List", "NGO एडमिन सूची", kNgoAdmins},
              {AppIcons::personAdd, "Create NGO Admin", "NGO एडमिन बनाएँ", kNgoAdmins},
              {AppIcons::toggleOn, "Activate / Deactivate NGO", "NGO सक्रिय / निष्क्रिय", kNgoAdmin},
              {AppIcons::school, "Schools under NGO", "NGO के अंतर्गत स्कूल", kSchoolList},
          }};
}

AdminModuleHub FinanceHubPage::content() {
  return {"Donations & Finance",
          "दान और वित्त",
          "Donations, subscriptions, billing & reconciliation",
          "दान, सब्सक्रिप्शन, बिलिंग और समाधान",
          AppIcons::payments,
          AppColors::color(AppColors::success),
          {
              {AppIcons::volunteerActivism, "Donations", "दान", "/csr_donations"_screen},
              {AppIcons::receiptLong, "Subscription & Billing", "सब्सक्रिप्शन और बिलिंग", "/ngo_payment"_screen},
              {AppIcons::accountBalance, "Payment Reconciliation", "भुगतान समाधान", "/reconciliation_reports"_screen},
              {AppIcons::qrCode, "Donation QR", "दान QR", "/donation_qr"_screen},
          }};
}

AdminModuleHub SecurityHubPage::content() {
  return {
      "Backup & Security",
      "बैकअप और सुरक्षा",
      "Audit logs, role hierarchy, permissions, disaster recovery",
      "ऑडिट, भूमिका पदानुक्रम, अनुमतियाँ, डिज़ास्टर रिकवरी",
      AppIcons::shield,
      AppColors::color(AppAccents::deepTeal),
      {
          {AppIcons::history, "Audit Logs", "ऑडिट लॉग", "/admin/security/audit"_screen},
          {AppIcons::accountTree, "Role Hierarchy", "भूमिका पदानुक्रम", "/admin/security/rbac"_screen},
          {AppIcons::security, "Granular Permissions", "विस्तृत अनुमतियाँ", "/admin/security/permissions"_screen},
          {AppIcons::backup, "Backup & Disaster Recovery", "बैकअप और डिज़ास्टर रिकवरी", "/disaster_recovery"_screen},
      }};
}

std::optional<AdminModuleHub> adminModuleHubAt(const QString& route) {
  static const std::pair<QString, AdminModuleHub (*)()> hubs[] = {
      {QStringLiteral("/admin/ngo"), &NgoManagementHubPage::content},
      {QStringLiteral("/admin/schools"), &SchoolManagementHubPage::content},
      {QStringLiteral("/admin/principal-admins"), &PrincipalAdminHubPage::content},
      {QStringLiteral("/admin/hostels"), &HostelManagementHubPage::content},
      {QStringLiteral("/admin/libraries"), &LibraryManagementHubPage::content},
      {QStringLiteral("/admin/finance"), &FinanceHubPage::content},
      {QStringLiteral("/admin/security"), &SecurityHubPage::content},
  };
  for (const auto& [path, content] : hubs) {
    if (path == route) return content();
  }
  return std::nullopt;
}
