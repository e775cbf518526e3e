// The communication page, the messaging setup page and the WhatsApp group prompt: what each sends,
// stores and shows, and who may use them.
#include "communication_fixture.h"

#include "core/functions/cloud_functions_service.h"
#include "core/navigation/app_page_scaffold.h"
#include "features/communication/presentation/pages/communication_page.h"
#include "features/communication/presentation/pages/messaging_setup_page.h"
#include "features/communication/presentation/widgets/whatsapp_group_prompt.h"
#include "kit/box_store.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/text_field.h"

#include "cloud/embedded/server_store.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

namespace {

using namespace communication_test;
using MC = MessageChannel;

// Works the page through its own check boxes and buttons, and reads what was sent from the
// requests a replaced callable kept.
class CommunicationPageTest : public CommunicationFixture {
 protected:
  CommunicationPage* open() { return show(new CommunicationPage(*container)); }
  void tick(CommunicationPage* page, MC channel, bool on) { page->channelBox(channel)->setChecked(on); }
  // Gives an empty value when nothing was sent, because back() must not be called on an empty
  // list; a comparison then fails normally.
  cloud::Value sentChannels() const { return requests.isEmpty() ? cloud::Value() : requests.back().value("channels"); }
};

// Ticking order decides the order sent. The page starts with push, sms; unticking push leaves sms,
// and ticking it again gives sms, push.
TEST_F(CommunicationPageTest, SendsTheTickedChannelsInTheOrderTicked) {
  signIn();
  answerCallable("sendParentMessage", {{"sent", 12}});
  CommunicationPage* page = open();
  // The title has a default text, so the blank message below is the sole reason for not sending.
  EXPECT_EQ(page->titleField()->text(), "स्कूल सूचना");
  EXPECT_EQ(page->selectedChannels(), (QList<MC>{MC::push, MC::sms}));

  // Blanks are no message, whatever the title.
  page->messageField()->setText("   ");
  page->sendButton()->click();
  // Nothing is expected to happen, so there is no condition to wait for; draining gives a wrong
  // call the chance to show up.
  drainEvents();
  EXPECT_TRUE(calls.isEmpty());

  page->messageField()->setText("  Holiday tomorrow ");
  tick(page, MC::push, false);
  tick(page, MC::push, true);
  page->sendButton()->click();
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_EQ(snack(), "Sent (12 sent)");
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].value("schoolId").toString(), "s1");
  // The blanks around the text are cut from the request, while the field itself keeps them, as
  // checked below.
  EXPECT_EQ(requests[0].value("body").toString(), "Holiday tomorrow");
  EXPECT_EQ(requests[0].value("title").toString(), "स्कूल सूचना");
  // Without a chosen class the key is left out, not sent empty.
  EXPECT_FALSE(requests[0].contains("targetClass"));
  EXPECT_EQ(sentChannels(), cloud::Value(textArray({"sms", "push"})));
  EXPECT_EQ(page->messageField()->text(), "  Holiday tomorrow ") << "the fields keep their text";

  // With no channel ticked the button loses its action, and a single tick brings it back.
  for (MC c : MessageChannelX::values()) tick(page, c, false);
  EXPECT_FALSE(page->sendButton()->hasAction());
  tick(page, MC::email, true);
  ASSERT_TRUE(page->sendButton()->hasAction());
  page->sendButton()->click();
  // Waits for the second request instead of a snack bar, since the bar from the first send may
  // still be showing.
  ASSERT_TRUE(spinUntil([this] { return requests.size() == 2; }));
  EXPECT_EQ(sentChannels(), cloud::Value(textArray({"email"})));
}

// Both fields change, including a message already typed. The chip is picked by position, so the
// test depends on the order of the templates.
TEST_F(CommunicationPageTest, ATemplateReplacesBothFields) {
  signIn("teacher");
  CommunicationPage* page = open();
  page->messageField()->setText("typed");
  QList<ChoiceChip*> chips = page->findChildren<ChoiceChip*>("communicationTemplate");
  ASSERT_EQ(chips.size(), 3);
  chips[2]->click();
  EXPECT_EQ(page->titleField()->text(), "Absence Alert");
  EXPECT_EQ(page->messageField()->text(), "Your child was absent today. Please contact school.");
}

// The server's real answer, and a failure shown as the service reports it.
TEST_F(CommunicationPageTest, ReachesTheSchoolsParentsAndShowsAFailureAsItsResult) {
  // No callable is replaced at first, so the embedded server answers. It counts the three parents
  // seeded for s1, not the messages per channel: two channels are ticked and the result is still
  // 3.
  signIn();
  CommunicationPage* page = open();
  page->messageField()->setText("PTM on Saturday");
  page->sendButton()->click();
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_EQ(snack(), "Sent (3 sent)");
  EXPECT_FALSE(page->isSending());
  // Replaces the working callable, so the second tap meets a failure with the message still in its
  // field.
  failCallable("sendParentMessage");
  page->sendButton()->click();
  // Waits for the new ending, because the bar reading "(3 sent)" already satisfies a check for a
  // text that is not empty.
  ASSERT_TRUE(spinUntil([this] { return snack().endsWith("(0 sent)"); }));
  EXPECT_TRUE(snack().startsWith("Functions not deployed or error: Exception: sendParentMessage failed")) << snack().toStdString();
}

// The page still opens under its title, but it builds neither the fields nor the channel boxes, so
// there is nothing to operate.
TEST_F(CommunicationPageTest, WhoMayNotSendSeesOnlyPermissionDenied) {
  for (const char* role : {"parent", "student"}) {
    signIn(role);
    CommunicationPage* page = open();
    EXPECT_FALSE(page->titleField());
    auto* denied = page->findChild<AppText*>("communicationDenied");
    ASSERT_TRUE(denied) << role;
    EXPECT_EQ(denied->text(), "Permission denied");
    EXPECT_EQ(AppPageScaffold::of(denied)->title(), "Communication") << role;
    EXPECT_FALSE(page->findChild<QCheckBox*>());
    // The container is kept for both roles, so the first session has to end before the next
    // sign-in.
    await(container->read(authSessionProvider).signOut());
  }
}

// The setup page draws on two sources: the messaging status from a callable and the group link
// from a document. The helpers wait for loading and saving to finish before a test looks at
// either.
class MessagingSetupPageTest : public CommunicationFixture {
 protected:
  MessagingSetupPage* open() {
    auto* page = show(new MessagingSetupPage(*container));
    // Loading fills the fields, so text typed before it ends could be overwritten.
    EXPECT_TRUE(spinUntil([page] { return !page->isLoading(); }));
    return page;
  }
  // False both when the banner was not built and when it is hidden. isVisibleTo() judges it
  // relative to the page, whatever the state of the window.
  static bool shows(MessagingSetupPage* page, const char* banner) {
    QWidget* w = page->findChild<QWidget*>(QString::fromLatin1(banner));
    return w && w->isVisibleTo(page);
  }
  // Reads on the server side, so the result does not depend on the rights of the signed-in user. A
  // link that was not stored comes back as an empty string.
  QString storedLink(const QString& school = "s1") {
    return await(cloudApp->serverFirestore().doc("schools/" + school + "/school_config/contact").get())
        .data()
        .value("whatsappGroupLink")
        .toString();
  }
  void saveAndWait(MessagingSetupPage* page) {
    page->saveButton()->click();
    // Both conditions are needed: the page may not yet be saving right after the click, and a bar
    // from an earlier save may still be there during the next one.
    ASSERT_TRUE(spinUntil([this, page] { return !page->isSaving() && !snack().isEmpty(); }));
  }
};

// The answer has no SMS sender, so that field stays empty. It also sets configured and enabled to
// different values, which shows that the banner and the switch follow separate fields.
TEST_F(MessagingSetupPageTest, TheStatusShowsTheBannerTheSwitchAndTheSenders) {
  signIn();
  setLink("s1", "https://chat.whatsapp.com/Abc");
  answerCallable("getSchoolMessagingStatus", {{"configured", true}, {"enabled", false}, {"whatsappFrom", "whatsapp:+15550001"}});
  MessagingSetupPage* page = open();
  EXPECT_TRUE(shows(page, "messagingConfigured"));
  EXPECT_FALSE(shows(page, "messagingNotConfigured"));
  EXPECT_FALSE(page->enableSwitch()->isChecked());
  EXPECT_EQ(page->whatsappFromField()->text(), "whatsapp:+15550001");
  EXPECT_EQ(page->smsFromField()->text(), "");
  EXPECT_EQ(page->linkField()->text(), "https://chat.whatsapp.com/Abc");
  EXPECT_EQ(requests.front(), (cloud::Map{{"schoolId", "s1"}}));

  // A status that cannot be had shows a school not set up, with sending on.
  window.reset();
  // The first answer gave another WhatsApp sender, so the one expected below shows the page fell
  // back to its default.
  failCallable("getSchoolMessagingStatus");
  page = open();
  EXPECT_TRUE(shows(page, "messagingNotConfigured"));
  EXPECT_TRUE(page->enableSwitch()->isChecked());
  EXPECT_EQ(page->whatsappFromField()->text(), "whatsapp:+14155238886");
}

// An account id without its token is not enough to call the server. The save still reports
// success, because the link, stored apart from the keys, was written.
TEST_F(MessagingSetupPageTest, WithoutTheTokenOnlyTheLinkIsSaved) {
  signIn();
  MessagingSetupPage* page = open();
  page->linkField()->setText("  https://chat.whatsapp.com/New  ");
  page->sidField()->setText("AC123");
  // Set up just to notice a call: the test passes when this callable is not reached.
  answerCallable("setSchoolMessagingConfig", {});
  saveAndWait(page);
  EXPECT_EQ(snack(), "सेव हो गया ✓");
  EXPECT_EQ(storedLink(), "https://chat.whatsapp.com/New");
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_FALSE(page->isConfigured());
}

// The first save runs against the embedded server to check what gets stored; the second goes to a
// replaced callable to check the request itself.
TEST_F(MessagingSetupPageTest, BothKeysGoToTheServerWithoutAnEmptySmsSenderAndTheTokenFieldEmpties) {
  signIn();
  MessagingSetupPage* page = open();
  EXPECT_TRUE(shows(page, "messagingNotConfigured"));
  page->sidField()->setText(" AC123 ");
  page->tokenField()->setText(" tok-secret ");
  saveAndWait(page);
  EXPECT_EQ(snack(), "सेव हो गया ✓");
  EXPECT_TRUE(shows(page, "messagingConfigured"));
  // The token is emptied after a successful save, which is why it has to be typed again for the
  // second one.
  EXPECT_EQ(page->tokenField()->text(), "");
  const std::optional<cloud::ServerStore::Record> account = cloudApp->serverStore()->get("messaging_accounts", "s1");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->data.value("twilioSid").toString(), "AC123");
  EXPECT_EQ(account->data.value("twilioToken").toString(), "tok-secret");
  EXPECT_EQ(account->data.value("whatsappFrom").toString(), "whatsapp:+14155238886");
  // An empty SMS sender is left out altogether instead of being stored as an empty text.
  EXPECT_FALSE(account->data.contains("smsFrom"));
  EXPECT_TRUE(account->data.value("enabled").toBool());

  // The request, as the callable receives it.
  answerCallable("setSchoolMessagingConfig", {});
  page->sidField()->setText("AC123");
  page->tokenField()->setText("tok-2");
  saveAndWait(page);
  // One request and not two, because the first save was answered by the embedded server and not
  // recorded.
  ASSERT_EQ(requests.size(), 1);
  QStringList keys;
  for (const auto& [k, v] : requests[0]) keys << k;
  // The whole list is compared, so an smsFrom key sent with an empty value would fail here.
  EXPECT_EQ(keys, (QStringList{"schoolId", "twilioSid", "twilioToken", "whatsappFrom", "enabled"}));
}

// A save that did not reach the server is never reported as saved, and keeps what was typed.
TEST_F(MessagingSetupPageTest, AFailedSaveIsShownInRedAndKeepsTheToken) {
  // The two parts of a save are made to fail one after the other: first the link's document, then
  // the callable that takes the keys.
  signIn();
  MessagingSetupPage* page = open();
  cloudApp->setDocumentWriteRules([](const cloud::WriteCaller&, const cloud::DocumentChange& c,
                                     const std::vector<cloud::DocumentChange>&) -> std::optional<QString> {
    // Returning a text refuses the write and nullopt allows it, so this blocks the link's document
    // and lets other writes through.
    if (c.path.contains("/school_config/")) return QStringLiteral("Missing or insufficient permissions");
    return std::nullopt;
  });
  page->linkField()->setText("https://chat.whatsapp.com/X");
  saveAndWait(page);
  EXPECT_EQ(snack(), "सेव नहीं हुआ (कनेक्शन जाँचें)");
  EXPECT_EQ(snackColour(), AppColors::color(AppColors::danger));
  // Lifted again, so that the failure below can come from the callable alone.
  cloudApp->setDocumentWriteRules({});

  failCallable("setSchoolMessagingConfig");
  page->sidField()->setText("AC123");
  page->tokenField()->setText("tok-secret");
  saveAndWait(page);
  EXPECT_EQ(snack(), "सेव नहीं हुआ (कनेक्शन जाँचें)");
  // Unlike after a successful save, the token stays, so the user can try again without retyping
  // it.
  EXPECT_EQ(page->tokenField()->text(), "tok-secret");
  EXPECT_FALSE(page->isConfigured());
}

// A teacher may look but not save: the page offers no save, and the server and the rules refuse it too.
TEST_F(MessagingSetupPageTest, ATeacherCannotSave) {
  // Checks the barrier at each level in turn: the button, the page's save(), a direct document
  // write and a direct call of the service.
  signIn("teacher");
  MessagingSetupPage* page = open();
  EXPECT_FALSE(page->saveButton()->hasAction());
  page->linkField()->setText("https://chat.whatsapp.com/T");
  // Called directly, because a click on a button without an action would not show whether save()
  // itself refuses.
  page->save();
  drainEvents();
  EXPECT_EQ(storedLink(), "");
  // Uses the client's Firestore, which is subject to the write rules, while the seeding helpers
  // write on the server side.
  EXPECT_THROW(await(cloudApp->firestore().doc("schools/s1/school_config/contact").set({{"whatsappGroupLink", "x"}})),
               cloud::CloudException);
  // The service reports the refusal as false, where the document write above throws.
  EXPECT_FALSE(await(container->read(cloudFunctionsServiceProvider)
                         .setSchoolMessagingConfig("s1", "AC1", "tok", "w", std::nullopt, true)));
  EXPECT_FALSE(cloudApp->serverStore()->get("messaging_accounts", "s1"));
}

// The prompt is remembered in two ways: within a run and, per school, in the settings box. Tests
// start a new container to end a run while the settings stay.
class WhatsappGroupPromptTest : public CommunicationFixture {
 protected:
  // Runs the prompt for a page shown; the dialog it opened, if any.
  AppDialog* prompt() {
    // The context is kept between calls, so a second prompt() in a test asks again from the same
    // screen.
    if (!context) context = show(new QWidget);
    await(maybeShowWhatsappGroupPrompt(QPointer<QWidget>(context), *container));
    drainEvents();
    return openDialog("whatsappGroupPrompt");
  }
  static kit::Box& settings() { return kit::BoxStore::instance().box("settings"); }
  // The key includes the school, so having been asked for one school does not silence the prompt
  // for another.
  static bool keySet(const QString& school) { return settings().get(whatsappGroupPromptKey(school)).toBool(); }
  QWidget* context = nullptr;
};

TEST_F(WhatsappGroupPromptTest, AParentIsAskedOncePerSchoolOnThisMachine) {
  setLink("s1", "  https://chat.whatsapp.com/Grp  ");
  signIn("parent");
  AppDialog* dialog = prompt();
  ASSERT_TRUE(dialog);
  // Stored on showing, not on answering, so a dialog dismissed or cut off by closing the program
  // still counts as asked.
  EXPECT_TRUE(keySet("s1")) << "stored before the dialog shows";
  dialog->button(1)->click();
  drainEvents();
  ASSERT_EQ(urls->launched.size(), 1);
  // The blanks around the stored link are gone by the time it is opened.
  EXPECT_EQ(urls->launched[0], QUrl("https://chat.whatsapp.com/Grp"));
  EXPECT_FALSE(prompt()) << "once a run";

  // The next run of the program finds the key.
  kit::ProviderContainer::setCurrent(nullptr);
  container = start(extraOverrides());
  kit::ProviderContainer::setCurrent(container.get());
  signIn("parent");
  EXPECT_FALSE(prompt());
}

// Who is asked, and when nothing is asked (and nothing stored, so that a later run tries again).
TEST_F(WhatsappGroupPromptTest, OnlyParentsAndTeachersOfASchoolWithALinkAreAsked) {
  setLink("s1", "https://chat.whatsapp.com/Grp");
  // A link made of blanks counts as no link, which is what keeps the teacher of s2 from being
  // asked.
  setLink("s2", "   ");
  const struct {
    const char* role;
    const char* school;
    bool asked;
  } cases[] = {{"principal", "s1", false}, {"teacher", "s2", false}, {"teacherAdmin", "s1", true}};
  // A new container per case keeps the once-a-run memory of one case from hiding the prompt in the
  // next, and removing the key does the same for the stored part.
  for (const auto& c : cases) {
    kit::ProviderContainer::setCurrent(nullptr);
    container = start(extraOverrides());
    kit::ProviderContainer::setCurrent(container.get());
    settings().remove(whatsappGroupPromptKey(c.school));
    signIn(c.role, c.school);
    AppDialog* dialog = prompt();
    EXPECT_EQ(dialog != nullptr, c.asked) << c.role << " of " << c.school;
    // The key must follow the dialog exactly: set when it was shown, absent when it was not.
    EXPECT_EQ(keySet(c.school), c.asked) << c.role << " of " << c.school;
    if (dialog) dialog->button(0)->click();
    drainEvents();
  }
  EXPECT_TRUE(urls->launched.isEmpty()) << "Later opens nothing";
}

// The demo profile shown while nobody is signed in is a teacher of "school_001": it is never asked.
TEST_F(WhatsappGroupPromptTest, NobodySignedInIsNeverAsked) {
  // A link exists for the demo school, so the prompt can stay away only because nobody is signed
  // in.
  setLink("school_001", "https://chat.whatsapp.com/Demo");
  EXPECT_FALSE(prompt());
  EXPECT_FALSE(keySet("school_001"));
}

// The link is data stored for the school, so its scheme is checked before the desktop gets it. The
// upper-case HTTP shows that the comparison ignores case.
TEST_F(WhatsappGroupPromptTest, JoinOpensOnlyWebLinks) {
  EXPECT_FALSE(openWhatsappGroupLink(*container, "file:///etc/passwd"));
  EXPECT_FALSE(openWhatsappGroupLink(*container, "javascript:alert(1)"));
  EXPECT_FALSE(openWhatsappGroupLink(*container, "whatsapp://chat?code=1"));
  EXPECT_TRUE(urls->launched.isEmpty());
  EXPECT_TRUE(openWhatsappGroupLink(*container, "HTTP://chat.whatsapp.com/x"));
  // One launch in total, so the three refused links did not reach the desktop.
  EXPECT_EQ(urls->launched.size(), 1);
}

// A screen gone before the link arrived shows nothing and stores nothing.
TEST_F(WhatsappGroupPromptTest, AScreenGoneMeanwhileShowsNothing) {
  setLink("s1", "https://chat.whatsapp.com/Grp");
  signIn("parent");
  context = show(new QWidget);
  QPointer<QWidget> gone(context);
  // Destroys the screen together with its window. The QPointer turns null by itself, which lets
  // the prompt notice, where a plain pointer would dangle.
  window.reset();
  await(maybeShowWhatsappGroupPrompt(gone, *container));
  drainEvents();
  EXPECT_FALSE(openDialog("whatsappGroupPrompt"));
  // With no key stored, a later run can still ask this parent.
  EXPECT_FALSE(keySet("s1"));
}

}  // namespace
