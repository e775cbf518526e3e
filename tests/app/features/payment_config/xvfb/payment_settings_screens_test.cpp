// Pictures of both payment settings pages with accounts and QR codes, their gateways tab and the
// forms, in both languages at 1280x720 and on the smart board's 1920x1080, for a person to look at (set
// LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../payment_settings_fixture.h"

#include "core/school_context/selected_school/selected_school_provider.h"
#include "kit/router.h"

#include "support/routed_window.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTabBar>

#include <chrono>

namespace {

using namespace payconf_test;

// Stores payment accounts, QR codes and a gateway for a tenant, then walks through the school's or
// the NGO's settings page tab by tab, picturing each tab and the forms it opens. A test signs in
// and stores its records first, and the loop over the shots then opens a new page each time. Forms
// are pictured and rejected, never submitted, so the counts awaited at the start of a shot hold
// for the next one too.
class PaymentSettingsScreens : public PaymentSettingsTest {
 protected:
  void SetUp() override {
    PaymentSettingsTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  // An assertion that fails while a form is open leaves it behind, so open dialogs are deleted
  // here before the window below them closes.
  void TearDown() override {
    deleteOpenDialogs();
    shown.close();
    PaymentSettingsTest::TearDown();
  }
  template <class Page>
  Page* showPage(const QString& path, QSize size) {
    return qobject_cast<Page*>(
        shown.open(path, [this](const kit::RouterState&) { return new Page(*container); }, size));
  }
  // Every call moves the fake clock on by 400 ms, dialogs included, so time adds up through a
  // test: the school test takes six pictures a shot, which is 2.4 seconds.
  void picture(QWidget& widget, const QString& name, const ScreenShot& shot) {
    // The floating button eases to the width of its new label on the clock the test holds.
    fake.clock.advance(std::chrono::milliseconds(400));
    takeScreenShot(widget, "payment_config/" + name, shot);
  }
  // The tenant appears both in the path and in the record, and the caller has to keep the two in
  // agreement. The category is passed for an NGO account; school accounts give nullopt.
  void putAccount(const QString& path, PaymentTenantType type, const QString& tenant, const QString& name,
                  bool primary, std::optional<NgoAccountCategory> category, std::optional<QString> upi) {
    PaymentAccount a;
    a.tenantType = type;
    a.tenantId = tenant;
    a.accountName = name;
    a.bankName = "State Bank of India";
    a.accountNumber = "30198765432112";
    a.ifscCode = "SBIN0004321";
    a.upiId = std::move(upi);
    a.contactNumber = "9876543210";
    a.enabledMethods = {PaymentMethodType::upi, PaymentMethodType::bankTransfer, PaymentMethodType::cash};
    a.ngoCategory = category;
    a.isPrimary = primary;
    put(path, a.toFirestore());
  }
  void putQr(const QString& path, PaymentTenantType type, const QString& tenant, QrPaymentPurpose purpose,
             const QString& title, std::optional<QString> payload) {
    PaymentQrCode qr;
    qr.tenantType = type;
    qr.tenantId = tenant;
    qr.purpose = purpose;
    qr.title = title;
    qr.upiPayload = std::move(payload);
    put(path, qr.toFirestore());
  }
  // Pictures the open dialog named `name` over the page.
  void pictureDialog(const QString& name, const QString& picture_, const ScreenShot& shot) {
    // The form may need the event loop to appear, so events are drained before it is looked up by
    // name.
    drainEvents();
    AppDialog* dialog = openDialog(name);
    // This assertion returns from the helper alone; the calling lambda carries on with its next
    // tab.
    ASSERT_TRUE(dialog) << name.toStdString();
    picture(*dialog, picture_, shot);
    // Rejecting closes the form without saving, which keeps the stored records as they were.
    dialog->reject();
    drainEvents();
  }
  RoutedWindow shown;
};

TEST_F(PaymentSettingsScreens, TheSchoolPageItsTabsAndForms) {
  signInPerson("principal", "s1");
  putAccount("schools/s1/payment_accounts/a1", PaymentTenantType::school, "s1", "विद्यालय शुल्क खाता", true,
             std::nullopt, QString("rampur.school@sbi"));
  // The second account is neither primary nor has a UPI id, and the second QR code below has no
  // payload, so the optional parts are pictured both present and absent.
  putAccount("schools/s1/payment_accounts/a2", PaymentTenantType::school, "s1", "Annual Function Collections", false,
             std::nullopt, std::nullopt);
  putQr("schools/s1/payment_qr_codes/q1", PaymentTenantType::school, "s1", QrPaymentPurpose::schoolFees,
        "Fee counter QR", QString("upi://pay?pa=rampur.school@sbi&pn=GIC%20Rampur"));
  putQr("schools/s1/payment_qr_codes/q2", PaymentTenantType::school, "s1", QrPaymentPurpose::annualFunction,
        "वार्षिक उत्सव", std::nullopt);
  GatewayConfig g;
  g.tenantId = "s1";
  g.provider = PaymentGatewayProvider::razorpay;
  g.keyId = "rzp_live_1";
  g.isEnabled = true;
  // The gateway is saved through the config service instead of a raw put, and awaited so that it
  // is stored before the first page opens.
  await(config().saveGateway(g));
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = showPage<SchoolPaymentSettingsPage>("/school_payment", shot.windowSize());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return page->accountsTab()->cardTitles().size() == 2; }));
    picture(*shown.window(), "school_accounts", shot);
    // What openAddForm opens depends on the current tab: the account form here, and the QR form
    // after the switch to tab 1. The tab must therefore be changed before the second call.
    page->openAddForm();
    pictureDialog("accountForm", "school_account_form", shot);
    page->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(spinUntil([page] { return page->qrTab()->showsList(); }));
    picture(*shown.window(), "school_qr", shot);
    page->openAddForm();
    pictureDialog("qrForm", "school_qr_form", shot);
    page->tabs()->setCurrentIndex(2);
    drainEvents();
    picture(*shown.window(), "school_gateways", shot);
    // The gateway editor is opened for one provider on the tab itself, not through openAddForm.
    page->gatewaysTab()->openEditor(PaymentGatewayProvider::razorpay);
    pictureDialog("gatewayEditor", "gateway_editor", shot);
  });
}

TEST_F(PaymentSettingsScreens, TheNgoPageAndItsCategoryPicker) {
  // The NGO id given at sign-in has to match the tenant in the paths and records below.
  signInPerson("ngoAdmin", "s1", QString("ngo_001"));
  putAccount("ngos/ngo_001/payment_accounts/n1", PaymentTenantType::ngo, "ngo_001", "Education Fund Account", false,
             NgoAccountCategory::educationFund, QString("edu.fund@upi"));
  putAccount("ngos/ngo_001/payment_accounts/n2", PaymentTenantType::ngo, "ngo_001", "सामान्य दान खाता", false,
             std::nullopt, std::nullopt);
  putQr("ngos/ngo_001/payment_qr_codes/q1", PaymentTenantType::ngo, "ngo_001", QrPaymentPurpose::scholarshipFund,
        "Scholarship donations", std::nullopt);
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = showPage<NgoPaymentSettingsPage>("/ngo_payment", shot.windowSize());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return page->accountsTab()->cardTitles().size() == 2; }));
    picture(*shown.window(), "ngo_accounts", shot);
    page->openAddForm();
    // On the NGO's page the same openAddForm call brings up the category picker first. Rejecting
    // it ends the flow there, so no account form is left open for the next tab.
    pictureDialog("ngoAccountCategory", "ngo_category_picker", shot);
    page->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(spinUntil([page] { return page->qrTab()->showsList(); }));
    picture(*shown.window(), "ngo_qr", shot);
  });
}

TEST_F(PaymentSettingsScreens, EmptyTabs) {
  signInPerson("principal", "s1");
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = showPage<SchoolPaymentSettingsPage>("/school_payment", shot.windowSize());
    ASSERT_TRUE(page);
    // Waiting for no cards would not be enough, because a page that is still loading has none
    // either; the state itself must read empty.
    ASSERT_TRUE(spinUntil([page] { return page->accountsTab()->state() == "empty"; }));
    picture(*shown.window(), "school_accounts_empty", shot);
  });
}

}  // namespace
