#include "features/admin/presentation/admin_module_hubs.h"

#include "core/school_context/domain/school_context_guard.h"

namespace {

namespace Icons {
constexpr AppIcon school{0xe80c};
constexpr AppIcon adminPanelSettings{0xef3d};
constexpr AppIcon homeWork{0xea09};
constexpr AppIcon localLibrary{0xe54b};
constexpr AppIcon business{0xe0af};
constexpr AppIcon payments{0xef63};
constexpr AppIcon shield{0xe9e0};
constexpr AppIcon list{0xe896};
constexpr AppIcon add{0xe145};
constexpr AppIcon search{0xe8b6};
constexpr AppIcon verified{0xef76};
constexpr AppIcon link{0xe157};
constexpr AppIcon toggleOn{0xe9f6};
constexpr AppIcon personAdd{0xe7fe};
constexpr AppIcon lockReset{0xeade};
constexpr AppIcon block{0xe14b};
constexpr AppIcon meetingRoom{0xeb4f};
constexpr AppIcon volunteerActivism{0xea70};
constexpr AppIcon receiptLong{0xef6e};
constexpr AppIcon accountBalance{0xe84f};
constexpr AppIcon qrCode{0xef6b};
constexpr AppIcon history{0xe889};
constexpr AppIcon accountTree{0xe97a};
constexpr AppIcon security{0xe32a};
constexpr AppIcon backup{0xe864};
}  // namespace Icons

const QString kSchoolList = QStringLiteral("/admin/schools/list");
const QString kPrincipalList = QStringLiteral("/admin/principal-admins/list");
const QString kHostelManage = QStringLiteral("/admin/hostels/manage");
const QString kLibraryManage = QStringLiteral("/admin/libraries/manage");
const QString kNgoAdmin = QStringLiteral("/ngo_admin");
const QString kNgoAdmins = QStringLiteral("/admin/ngo/list/admins");

}  // namespace

AdminModuleHub SchoolManagementHubPage::content() {
  return {"School Management",
          "स्कूल प्रबंधन",
          "Manage all schools — add, edit, search, status",
          "सभी स्कूल प्रबंधित करें — जोड़ें, संपादित, खोज, स्थिति",
          Icons::school,
          QColor::fromRgb(0x1565C0),
          {
              {Icons::list, "All Schools List", "सभी स्कूल सूची", kSchoolList},
              {Icons::add, "Add New School", "नया स्कूल जोड़ें", "/schools/add"},
              // The wizard makes the chosen school the device's and continues to "/login", from where the
              // guard sends the signed-in administrator home again.
              {Icons::search, "School Search", "स्कूल खोज", SchoolContextGuard::schoolSelectRedirect("/login"),
               QStringLiteral("State → District → Tehsil"), QStringLiteral("राज्य → जिला → तहसील")},
              {Icons::verified, "UDISE & Details", "UDISE और विवरण", kSchoolList,
               QStringLiteral("View school profile & principal"), QStringLiteral("स्कूल प्रोफ़ाइल और प्रिंसिपल")},
              {Icons::link, "Allocate School to NGO", "स्कूल NGO को आवंटित करें", kSchoolList,
               QStringLiteral("Link school with NGO"), QStringLiteral("स्कूल को NGO से जोड़ें")},
              {Icons::toggleOn, "Activate / Deactivate School", "स्कूल सक्रिय / निष्क्रिय", kSchoolList},
          }};
}

AdminModuleHub PrincipalAdminHubPage::content() {
  return {"Principal Admin Management",
          "प्रिंसिपल एडमिन प्रबंधन",
          "Create principal accounts, reset login, activate/deactivate",
          "प्रिंसिपल खाते बनाएँ, लॉगिन रीसेट, सक्रिय/निष्क्रिय",
          Icons::adminPanelSettings,
          QColor::fromRgb(0x6A1B9A),
          {
              {Icons::list, "Principal Admin List", "प्रिंसिपल एडमिन सूची", kPrincipalList},
              {Icons::personAdd, "Create Principal Account", "प्रिंसिपल खाता बनाएँ", kPrincipalList},
              {Icons::lockReset, "Principal Login Reset", "प्रिंसिपल लॉगिन रीसेट", kPrincipalList},
              {Icons::block, "Suspend / Activate", "निलंबित / सक्रिय", kPrincipalList},
          }};
}

AdminModuleHub HostelManagementHubPage::content() {
  return {"Hostel Management",
          "हॉस्टल प्रबंधन",
          "Org-level hostels — create, edit, capacity, hostel admins",
          "संगठन स्तर हॉस्टल — बनाएँ, संपादित, क्षमता, एडमिन",
          Icons::homeWork,
          QColor::fromRgb(0xE65100),
          {
              {Icons::list, "Hostel List", "हॉस्टल सूची", kHostelManage},
              {Icons::add, "Create / Edit Hostel", "हॉस्टल बनाएँ / संपादित", kHostelManage},
              {Icons::adminPanelSettings, "Create Hostel Admin", "हॉस्टल एडमिन बनाएँ", kPrincipalList},
              {Icons::meetingRoom, "Room Capacity Setup", "कमरा क्षमता सेटअप", kHostelManage},
              {Icons::toggleOn, "Activate / Deactivate Hostel", "हॉस्टल सक्रिय / निष्क्रिय", kHostelManage},
          }};
}

AdminModuleHub LibraryManagementHubPage::content() {
  return {"Library Management",
          "पुस्तकालय प्रबंधन",
          "Org-level libraries — create, edit, library admins",
          "संगठन स्तर पुस्तकालय — बनाएँ, संपादित, एडमिन",
          Icons::localLibrary,
          QColor::fromRgb(0x4527A0),
          {
              {Icons::list, "Library List", "पुस्तकालय सूची", kLibraryManage},
              {Icons::add, "Create / Edit Library", "पुस्तकालय बनाएँ / संपादित", kLibraryManage},
              {Icons::adminPanelSettings, "Create Library Admin", "पुस्तकालय एडमिन बनाएँ", kPrincipalList},
              {Icons::toggleOn, "Activate / Deactivate Library", "पुस्तकालय सक्रिय / निष्क्रिय", kLibraryManage},
          }};
}

AdminModuleHub NgoManagementHubPage::content() {
  return {"NGO Management",
          "NGO प्रबंधन",
          "NGO orgs, NGO admins, allocate schools, activate/deactivate",
          "NGO संगठन, एडमिन, स्कूल आवंटन, सक्रिय/निष्क्रिय",
          Icons::business,
          QColor::fromRgb(0x1A237E),
          {
              {Icons::list, "NGO List", "NGO सूची", kNgoAdmin},
              {Icons::add, "Create / Edit NGO", "NGO बनाएँ / संपादित", kNgoAdmin},
              {Icons::adminPanelSettings, "NGO Admin List", "NGO एडमिन सूची", kNgoAdmins},
              {Icons::personAdd, "Create NGO Admin", "NGO एडमिन बनाएँ", kNgoAdmins},
              {Icons::toggleOn, "Activate / Deactivate NGO", "NGO सक्रिय / निष्क्रिय", kNgoAdmin},
              {Icons::school, "Schools under NGO", "NGO के अंतर्गत स्कूल", kSchoolList},
          }};
}

AdminModuleHub FinanceHubPage::content() {
  return {"Donations & Finance",
          "दान और वित्त",
          "Donations, subscriptions, billing & reconciliation",
          "दान, सब्सक्रिप्शन, बिलिंग और समाधान",
          Icons::payments,
          QColor::fromRgb(0x2E7D32),
          {
              {Icons::volunteerActivism, "Donations", "दान", "/csr_donations"},
              {Icons::receiptLong, "Subscription & Billing", "सब्सक्रिप्शन और बिलिंग", "/ngo_payment"},
              {Icons::accountBalance, "Payment Reconciliation", "भुगतान समाधान", "/reconciliation_reports"},
              {Icons::qrCode, "Donation QR", "दान QR", "/donation_qr"},
          }};
}

AdminModuleHub SecurityHubPage::content() {
  return {"Backup & Security",
          "बैकअप और सुरक्षा",
          "Audit logs, role hierarchy, permissions, disaster recovery",
          "ऑडिट, भूमिका पदानुक्रम, अनुमतियाँ, डिज़ास्टर रिकवरी",
          Icons::shield,
          QColor::fromRgb(0x004D40),
          {
              {Icons::history, "Audit Logs", "ऑडिट लॉग", "/admin/security/audit"},
              {Icons::accountTree, "Role Hierarchy", "भूमिका पदानुक्रम", "/admin/security/rbac"},
              {Icons::security, "Granular Permissions", "विस्तृत अनुमतियाँ", "/admin/security/permissions"},
              {Icons::backup, "Backup & Disaster Recovery", "बैकअप और डिज़ास्टर रिकवरी", "/disaster_recovery"},
          }};
}
