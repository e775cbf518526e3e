// The payment settings pages of a school and an NGO: the tenant each works on, the floating button of
// each tab, the account and QR forms with the QR image upload, and the gateway editor whose secret
// goes only to the server.
#include "payment_settings_fixture.h"

#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/payment_config/presentation/account_form_dialog.h"
#include "features/payment_config/presentation/gateways_config_tab.h"
#include "features/payment_config/presentation/payment_accounts_tab.h"
#include "features/payment_config/presentation/payment_qr_tab.h"
#include "features/payment_config/presentation/qr_form_dialog.h"
#include "core/l10n/app_locale.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/qr_code_view.h"

#include "support/snack_bars.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabBar>

namespace {

using namespace payconf_test;

class PaymentSettingsPageTest : public PaymentSettingsTest {
 protected:
  // The tenant fields stay school and s1 even where a test stores the result under another school
  // or an NGO; the path it is put at decides whose list it joins.
  static PaymentAccount account(const QString& name, bool primary) {
    PaymentAccount a;
    a.tenantType = PaymentTenantType::school;
    a.tenantId = "s1";
    a.accountName = name;
    a.bankName = "SBI";
    a.accountNumber = "12345678901234";
    a.ifscCode = "SBIN0001";
    a.isPrimary = primary;
    return a;
  }
  // The box is found by an object name that ends in the method's enum name, so renaming either
  // breaks the lookup.
  static void tick(AppDialog* dialog, PaymentMethodType method, bool on) {
    auto* box = dialog->findChild<QCheckBox*>("accountMethod_" + paymentEnumName(method));
    ASSERT_TRUE(box);
    box->setChecked(on);
  }
  // Whether the dialog is gone or hidden (a closed one deletes itself).
  static bool closed(const QPointer<AppDialog>& dialog) { return !dialog || !dialog->isVisible(); }
  // Presses Save and waits until the dialog closes or says why not.
  static void save(AppDialog* dialog) {
    // Closing can delete the dialog while the wait below runs. The guard then turns null and ends
    // the wait, where the raw pointer would dangle.
    const QPointer<AppDialog> guard(dialog);
    dialog->button(1)->click();
    spinUntil([guard] { return !guard || !guard->isVisible() || AppSnackBar::current(guard); });
    drainEvents();
  }
};

TEST_F(PaymentSettingsPageTest, BothScreensAreBuiltSoTheirTilesAndCardShow) {
  for (const ScreenTarget& target : {"/school_payment"_screen, "/ngo_payment"_screen}) {
    EXPECT_TRUE(ScreenEntries::shows(target)) << target.path().toStdString();
  }
  // The verification screen is declared, so the page offers its action.
  signInPerson("principal", "s1");
  auto* page = openPage<SchoolPaymentSettingsPage>();
  ASSERT_TRUE(ScreenEntries::shows("/payment_verification"_screen));
  EXPECT_NE(page->verificationAction(), nullptr);
}

TEST_F(PaymentSettingsPageTest, TheFloatingButtonFollowsTheTab) {
  signInPerson("principal", "s1");
  auto* page = openPage<SchoolPaymentSettingsPage>();
  EXPECT_EQ(page->tenantId(), "s1");
  // Tab 2 lies between two tabs that have a button, so the button must come back after being
  // hidden and carry the new tab's label. The last row returns to tab 0 to show that the first
  // label is restored too.
  const struct {
    int tab;
    bool shown;
    const char* label;
  } cases[] = {{0, true, "Add Account"}, {2, false, nullptr}, {1, true, "Add QR"}, {0, true, "Add Account"}};
  // One set of expected strings serves both passes: the button's label and the tab's title stay
  // the same when the language changes to Hindi.
  for (bool hindi : {false, true}) {
    AppLocale::setHindi(hindi);
    for (const auto& c : cases) {
      page->tabs()->setCurrentIndex(c.tab);
      drainEvents();
      EXPECT_EQ(page->addButton()->isVisible(), c.shown) << c.tab;
      if (c.label) EXPECT_EQ(page->addButton()->label(), c.label) << c.tab;
    }
    EXPECT_EQ(page->tabs()->tabText(1), "QR Codes / QR");
  }
  AppLocale::setHindi(true);
  page->tabs()->setCurrentIndex(2);
  // A tab without an add button has no form either, so the call returns null instead of opening
  // the form of another tab.
  EXPECT_EQ(page->openAddForm(), nullptr);
}

TEST_F(PaymentSettingsPageTest, TheAccountFormRefusesNoBankAndStoresTheTickedMethodsInOrder) {
  signInPerson("principal", "s1");
  // Both accounts are stored as primary, so a save that demotes only the first one it finds would
  // leave two primaries and fail the check at the end.
  put("schools/s1/payment_accounts/old1", account("Old One", true).toFirestore());
  put("schools/s1/payment_accounts/old2", account("Old Two", true).toFirestore());
  auto* page = openPage<SchoolPaymentSettingsPage>();
  ASSERT_TRUE(spinUntil([page] { return page->accountsTab()->state() == "list"; }));

  AppLocale::setHindi(false);
  QPointer<AppDialog> dialog = page->openAddForm();
  ASSERT_TRUE(dialog);
  setField(dialog, "accountName", "Fees Account");
  // A bank name of spaces counts as empty. The refusal keeps the dialog open, shows its message
  // there and leaves the two stored accounts as the only ones.
  setField(dialog, "accountBank", "   ");
  save(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(snackText(dialog), "Enter account name and bank");
  EXPECT_EQ(storedDocs("schools/s1/payment_accounts").size(), 2);

  // Unticking and re-ticking UPI puts it last.
  setField(dialog, "accountBank", " State Bank ");
  // The list keeps the order of ticking. Removing UPI leaves bank transfer and cash, and ticking
  // it again appends it, which gives bankTransfer, cash, upi as checked below.
  tick(dialog, PaymentMethodType::upi, false);
  tick(dialog, PaymentMethodType::upi, true);
  save(dialog);
  EXPECT_TRUE(closed(dialog));
  // The confirmation is looked up on the window, since the dialog that was saved is gone by now.
  EXPECT_EQ(snackText(window.get()), "Account saved ✓");

  dialog = page->openAddForm();
  setField(dialog, "accountName", "Cash Box");
  setField(dialog, "accountBank", "PNB");
  for (PaymentMethodType m : {PaymentMethodType::upi, PaymentMethodType::bankTransfer, PaymentMethodType::cash})
    tick(dialog, m, false);
  // The first form did not touch this switch and its account is still expected to be primary, so a
  // new form starts with it on. Switched off here, the save must leave Fees Account as the
  // primary.
  dialog->findChild<AppSwitch*>("accountPrimary")->setChecked(false);
  save(dialog);
  EXPECT_TRUE(closed(dialog));

  QStringList primaries;
  for (const cloud::Map& a : storedData("schools/s1/payment_accounts")) {
    if (a.value("isPrimary").toBool()) primaries << a.value("accountName").toString();
    if (a.value("accountName").toString() == "Fees Account") {
      // Typed with a space on each side and stored without them.
      EXPECT_EQ(a.value("bankName").toString(), "State Bank");
      EXPECT_EQ(PaymentAccount::fromFirestore("x", a).enabledMethods,
                (QList<PaymentMethodType>{PaymentMethodType::bankTransfer, PaymentMethodType::cash,
                                          PaymentMethodType::upi}));
      // A UPI ID that was never typed reads back as null, not as an empty string.
      EXPECT_TRUE(a.value("upiId").isNull());
    }
    if (a.value("accountName").toString() == "Cash Box") {
      // The type is checked besides the emptiness: with no method ticked the field has to be an
      // empty list, which a reader can tell from a field that was never written.
      EXPECT_TRUE(a.value("enabledMethods").isArray());
      EXPECT_TRUE(a.value("enabledMethods").toArray().empty());
    }
  }
  // Collected over all four accounts, this shows at once that both old primaries were demoted and
  // that Cash Box did not take over.
  EXPECT_EQ(primaries, QStringList{"Fees Account"});
  // Two accounts stored at the start and two saved through the form make four cards. The primary
  // comes first and carries the star.
  ASSERT_TRUE(spinUntil([page] { return page->accountsTab()->cardTitles().size() == 4; }));
  EXPECT_EQ(page->accountsTab()->cardTitles().front(), "Fees Account ★");
}

TEST_F(PaymentSettingsPageTest, ASuperAdministratorEditsTheChosenSchoolAndADeletedPrimaryPromotesNone) {
  signInPerson("superAdmin", "s1");
  School chosen;
  chosen.id = "s2";
  chosen.name = "Other School";
  // The choice is awaited before the page is built, because the tenant is read right after
  // opening. The administrator is signed in for s1, yet the chosen s2 has to win.
  await(container->read(selectedSchoolProvider).select(chosen));
  put("schools/s2/payment_accounts/p", account("Main", true).toFirestore());
  put("schools/s2/payment_accounts/q", account("Second", false).toFirestore());
  // An account in the administrator's own school serves as a control: it must not appear among the
  // two cards, and it must survive the deletion in s2.
  put("schools/s1/payment_accounts/own", account("Own", true).toFirestore());
  auto* page = openPage<SchoolPaymentSettingsPage>();
  EXPECT_EQ(page->tenantId(), "s2");
  ASSERT_TRUE(spinUntil([page] { return page->accountsTab()->cardTitles().size() == 2; }));
  EXPECT_EQ(page->accountsTab()->cardTitles(), (QStringList{"Main ★", "Second"}));
  EXPECT_TRUE(page->accountsTab()->remove("p"));
  ASSERT_TRUE(spinUntil([page] { return page->accountsTab()->cardTitles() == QStringList{"Second"}; }));
  // Deleting the primary leaves the school without one. The remaining account keeps isPrimary
  // false until somebody chooses it.
  EXPECT_FALSE(stored("schools/s2/payment_accounts/q")->value("isPrimary").toBool());
  EXPECT_TRUE(stored("schools/s1/payment_accounts/own").has_value());
}

TEST_F(PaymentSettingsPageTest, ASchoolAccountCardShowsItsThreeLines) {
  // The account number has 14 digits, and all but the last four are masked: 12345678901234 becomes
  // ten stars and 1234. The methods are printed in the order of the list, so cash comes before UPI
  // here.
  PaymentAccount a = account("Fees", false);
  a.upiId = "school@upi";
  a.contactNumber = "98765";
  a.enabledMethods = {PaymentMethodType::cash, PaymentMethodType::upi};
  AppLocale::setHindi(false);
  EXPECT_EQ(PaymentAccountsTab::schoolSubtitle(a),
            "SBI · SBIN0001\nA/C: **********1234 · UPI: school@upi · 98765\nCash, UPI");
  AppLocale::setHindi(true);
  // Without a UPI ID its whole segment drops out together with the separator, so the contact
  // number follows the account number directly.
  a.upiId.reset();
  EXPECT_EQ(PaymentAccountsTab::schoolSubtitle(a), "SBI · SBIN0001\nखाता: **********1234 · 98765\nनकद, यूपीआई");
}

TEST_F(PaymentSettingsPageTest, TheNgoPageWorksOnTheKnownNgoAndShowsFundsAndMissingUpi) {
  // The rows show the order of preference: the user's own NGO wins over that of the chosen school,
  // and ngo_001 is used when neither is known. The row without a choice comes first, before any
  // school has been selected in the container that the rows share.
  const struct {
    const char* role;
    std::optional<QString> userNgo;
    std::optional<QString> chosenSchool;
    const char* expected;
  } cases[] = {{"superAdmin", std::nullopt, std::nullopt, "ngo_001"},
               {"ngoAdmin", QString("ngo_009"), QString("s2"), "ngo_009"},
               {"superAdmin", std::nullopt, QString("s2"), "ngo_002"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    signInPerson(c.role, "s1", c.userNgo);
    if (c.chosenSchool) {
      School chosen;
      chosen.id = *c.chosenSchool;
      chosen.name = "Other School";
      chosen.ngoId = "ngo_002";
      await(container->read(selectedSchoolProvider).select(chosen));
    }
    auto* page = openPage<NgoPaymentSettingsPage>();
    EXPECT_EQ(page->tenantId(), c.expected);
  }

  // The last row left a super administrator with a school of ngo_002 chosen, so the accounts are
  // stored there and the page opened next lists them.
  PaymentAccount plain = account("General Fund", false);
  plain.tenantType = PaymentTenantType::ngo;
  // A copy of the plain account that differs in name, category and UPI ID. The plain one has
  // neither category nor UPI ID, so its card falls back to the word Account and a dash.
  PaymentAccount csr = plain;
  csr.accountName = "CSR Fund";
  csr.ngoCategory = NgoAccountCategory::csr;
  csr.upiId = "csr@upi";
  put("ngos/ngo_002/payment_accounts/a", plain.toFirestore());
  put("ngos/ngo_002/payment_accounts/b", csr.toFirestore());
  auto* page = openPage<NgoPaymentSettingsPage>();
  ASSERT_TRUE(spinUntil([page] { return page->accountsTab()->cardSubtitles().size() == 2; }));
  QStringList subtitles = page->accountsTab()->cardSubtitles();
  // Sorted because the order of the cards is not what is checked here.
  subtitles.sort();
  EXPECT_EQ(subtitles, (QStringList{"Account | UPI: —\nSBI | **********1234",
                                    "CSR Donation | UPI: csr@upi\nSBI | **********1234"}));
  EXPECT_TRUE(page->findChildren<IconButton*>("paymentAccountDelete").isEmpty());

  // Closing the picker opens nothing; a choice opens the form for that fund.
  AppDialog* picker = page->openAddForm();
  ASSERT_TRUE(picker);
  picker->reject();
  drainEvents();
  EXPECT_EQ(openDialog("accountForm"), nullptr);
  picker = page->openAddForm();
  picker->findChild<AppListTile*>("ngoCategory_scholarshipFund")->click();
  drainEvents();
  // The form is looked up by name, because choosing a tile opens it from within the page and
  // returns no pointer to the test.
  QPointer<AppDialog> form = openDialog("accountForm");
  ASSERT_TRUE(form);
  setField(form, "accountName", "Scholarships");
  setField(form, "accountBank", "BOB");
  save(form);
  EXPECT_TRUE(closed(form));
  // Without this flag the loop would pass even if no account named Scholarships had been stored.
  bool found = false;
  for (const cloud::Map& a : storedData("ngos/ngo_002/payment_accounts")) {
    if (a.value("accountName").toString() != "Scholarships") continue;
    found = true;
    EXPECT_EQ(a.value("ngoCategory").toString(), "scholarshipFund");
    EXPECT_EQ(a.value("tenantType").toString(), "ngo");
  }
  EXPECT_TRUE(found);
}

TEST_F(PaymentSettingsPageTest, AnUnreadableSchoolListSaysSoOnlyOnTheAccountsTab) {
  AppLocale::setHindi(false);
  signInPerson("principal", "s1");
  // Records do exist in s2, so an empty tab cannot be explained by an empty collection: the
  // accounts tab has to report the refusal and not an empty list.
  put("schools/s2/payment_accounts/a", account("Theirs", true).toFirestore());
  put("schools/s2/payment_qr_codes/q", PaymentQrCode{.tenantId = "s2", .title = "Theirs"}.toFirestore());
  // Another school's collections: the rules refuse this principal.
  auto* box = new QWidget;
  // The tabs are built directly with s2, because a page opened by this principal would work on s1.
  // Both share one parent widget, which the window shows.
  auto* accounts = new PaymentAccountsTab(*container, PaymentTenantType::school, "s2", box);
  auto* codes = new PaymentQrTab(*container, PaymentTenantType::school, "s2", box);
  window = showInWindow(box, 1280, 720);
  ASSERT_TRUE(spinUntil([accounts] { return accounts->state() == "error"; }));
  EXPECT_EQ(accounts->findChild<AppText*>("paymentAccountsMessageTitle")->text(), "Could not load accounts");
  EXPECT_TRUE(accounts->cardTitles().isEmpty());
  drainEvents();
  EXPECT_FALSE(codes->showsList());
  EXPECT_TRUE(codes->codes().isEmpty());
}

TEST_F(PaymentSettingsPageTest, AnUploadedImageAndASaveMakeTwoRecordsAndABadImageNone) {
  signInPerson("principal", "s1");
  AppLocale::setHindi(true);
  auto* page = openPage<SchoolPaymentSettingsPage>();
  page->tabs()->setCurrentIndex(1);
  QPointer<AppDialog> dialog = page->openAddForm();
  ASSERT_TRUE(dialog);
  setField(dialog, "qrPayload", "upi://pay?pa=school@upi");
  auto* upload = dialog->findChild<QAbstractButton*>("qrUpload");
  ASSERT_TRUE(upload);

  // The first file is named as a PNG but holds text, so the content decides and not the name. The
  // second is a real PNG whose random pixels hardly compress, which takes it over the size limit.
  // Its message is English even though Hindi is set.
  const struct {
    const char* file;
    QByteArray bytes;
    const char* message;
  } refused[] = {{"notes.png", QByteArray("not an image"), "चुनी गई फ़ाइल चित्र के रूप में पढ़ी नहीं जा सकी।"},
                 {"huge.png", pngOf(800, 1400, true), "QR image too large."}};
  for (const auto& r : refused) {
    pickFile(r.file, r.bytes);
    upload->click();
    const QString message = QString::fromUtf8(r.message);
    EXPECT_TRUE(spinUntil([dialog, message] { return snackText(dialog) == message; }, 20000))
        << r.file << ": " << snackText(dialog).toStdString();
    // Checked after each refusal, so a record written before the image was rejected would be
    // noticed.
    EXPECT_TRUE(storedDocs("schools/s1/payment_qr_codes").isEmpty());
  }

  // The same dialog takes a good image after two refusals. A plain white picture compresses well
  // and stays under the limit.
  pickFile("qr.png", pngOf(300, 300, false));
  upload->click();
  ASSERT_TRUE(spinUntil([dialog] { return snackText(dialog) == "QR uploaded"; }, 20000));
  // The upload stores a record of its own and leaves the form open. The Save that follows stores
  // the typed payload as a second one, hence two records below.
  EXPECT_TRUE(dialog->isVisible());
  save(dialog);
  EXPECT_TRUE(closed(dialog));

  const QList<cloud::Map> codes = storedData("schools/s1/payment_qr_codes");
  ASSERT_EQ(codes.size(), 2);
  int withImage = 0;
  for (const cloud::Map& qr : codes) {
    // The empty title takes the purpose's English label, also in Hindi.
    EXPECT_EQ(qr.value("title").toString(), "School Fees");
    const bool image = qr.value("imageUrl").isString();
    withImage += image;
    // Each record holds an image or a payload but not both: the payload is null exactly where an
    // image address is present.
    EXPECT_EQ(qr.value("upiPayload").isNull(), image);
  }
  EXPECT_EQ(withImage, 1);
  ASSERT_TRUE(spinUntil([page] { return page->qrTab()->codes().size() == 2; }));
  QStringList payloads;
  for (const QrCodeView* view : page->qrTab()->findChildren<QrCodeView*>("paymentQrImage")) {
    // isHidden is true only for a view that was hidden explicitly, so a view that is merely not on
    // screen because its parent is not shown still counts.
    if (view->isHidden()) continue;
    EXPECT_TRUE(view->hasCode());
    payloads << view->payload();
  }
  // Sorted because the order of the cards is not checked. The address expected for the image's
  // record is built from tenant type, tenant id and purpose: school, s1 and schoolFees.
  payloads.sort();
  // The image's record has no payload: its card draws the school's own address.
  EXPECT_EQ(payloads, (QStringList{"pay://school/s1/schoolFees", "upi://pay?pa=school@upi"}));
}

TEST_F(PaymentSettingsPageTest, AFailedQrSaveIsShownAndTheFormStaysOpen) {
  signInPerson("principal", "s1");
  auto* page = openPage<SchoolPaymentSettingsPage>();
  // Another school's form: the store refuses this principal.
  AppLocale::setHindi(false);
  AppDialog* dialog = QrFormDialog::open(page, *container, {.tenantType = PaymentTenantType::school, .tenantId = "s2"});
  save(dialog);
  EXPECT_TRUE(dialog->isVisible());
  // Only the start of the message is compared, since the rest depends on the error. The form was
  // saved untouched, so its own checks let it through and the refusal comes from the store.
  EXPECT_TRUE(snackText(dialog).startsWith("Save failed: ")) << snackText(dialog).toStdString();
  EXPECT_TRUE(storedDocs("schools/s2/payment_qr_codes").isEmpty());
}

TEST_F(PaymentSettingsPageTest, TheGatewayEditorSendsTheSecretOnceAndReadsItsFlag) {
  AppLocale::setHindi(false);
  signInPerson("principal", "s1");
  auto* page = openPage<SchoolPaymentSettingsPage>();
  GatewaysConfigTab* tab = page->gatewaysTab();
  // Runs one full round through the editor, so each save starts from a newly opened form filled
  // from the stored configuration. An ASSERT inside ends only this round.
  const auto editAndSave = [&](const QString& keyId, const QString& secret, bool enable) {
    QPointer<AppDialog> editor = tab->openEditor(PaymentGatewayProvider::razorpay);
    ASSERT_TRUE(editor);
    // The secret field opens empty on each round, also after a secret has been stored, so the form
    // never shows the stored value.
    EXPECT_EQ(editor->findChild<QLineEdit*>("gatewaySecret")->text(), "");
    setField(editor, "gatewayKeyId", keyId);
    setField(editor, "gatewaySecret", secret);
    editor->findChild<AppSwitch*>("gatewayEnable")->setChecked(enable);
    save(editor);
    EXPECT_TRUE(closed(editor));
  };
  // No secret typed and none stored: demo mode.
  editAndSave("rzp_key", "", true);
  std::optional<cloud::Map> doc = stored("schools/s1/gateway_configs/razorpay");
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->value("isDemoMode").toBool());
  // The document must not hold the secret under any of the three saves; the client learns only
  // from keySecretSet that one exists.
  EXPECT_FALSE(doc->contains("keySecret"));
  editAndSave("rzp_key", " s3cret ", true);
  // The flag reaches the tab through its own copy of the configuration, so the test waits for it
  // there before reading the state text.
  ASSERT_TRUE(spinUntil([tab] { return tab->stored(PaymentGatewayProvider::razorpay)->keySecretSet; }));
  EXPECT_EQ(GatewaysConfigTab::stateText(tab->stored(PaymentGatewayProvider::razorpay)), "Enabled");
  // An empty secret now keeps the stored one and is no demo.
  editAndSave("rzp_key2", "", false);
  doc = stored("schools/s1/gateway_configs/razorpay");
  // The secret field was as empty as in the first save, which gave demo mode. The difference is
  // the stored secret, so the flag and not the typed text has to decide.
  EXPECT_FALSE(doc->value("isDemoMode").toBool());
  EXPECT_TRUE(doc->value("keySecretSet").toBool());
  EXPECT_FALSE(doc->contains("keySecret"));

  // Stored but disabled: "Not configured", its switch off, and a press changes nothing.
  ASSERT_TRUE(spinUntil([tab] { return !tab->stored(PaymentGatewayProvider::razorpay)->isEnabled; }));
  // Looked up after the tab has seen the disabled configuration, so the state text and the switch
  // belong to the last save.
  auto* card = tab->findChild<QWidget*>("gatewayCard_razorpay");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->findChild<AppText*>("gatewayState")->text(), "Not configured");
  auto* shown = card->findChild<AppSwitch*>("gatewaySwitch");
  EXPECT_FALSE(shown->isChecked());
  shown->click();
  drainEvents();
  EXPECT_FALSE(shown->isChecked());
  EXPECT_EQ(openDialog("gatewayEditor"), nullptr);
  EXPECT_FALSE(stored("schools/s1/gateway_configs/razorpay")->value("isEnabled").toBool());
}

}  // namespace
