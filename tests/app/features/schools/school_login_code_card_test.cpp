/*
 * Builds the school login code card in a bare window and checks when it shows a stored code, when
 * it asks the server function for one, and when it stays hidden. A test stores a school, signs in
 * a principal and then calls host(), which builds a fresh card and waits for its load, so school
 * and session must be in place first. The fixture's handler notes the school ids it is asked for
 * in `calls`, which tells a stored code from one the server made. The later tests use the copy and
 * share buttons and read back the clipboard, the snack bar and the recorded launches.
 */
#include "features/schools/presentation/widgets/school_login_code_card.h"

#include "core/config/deployment_settings.h"
#include "kit/clock.h"

#include "cloud/firestore.h"
#include "cloud/functions.h"

#include "schools_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace schools_test;

namespace {

class SchoolLoginCodeCardTest : public SchoolsFixture {
 protected:
  void SetUp() override {
    SchoolsFixture::SetUp();
    // Counts the calls; the code the server makes is its own test's business.
    cloudApp->functions().registerHandler(
        "ensureSchoolLoginCode",
        [this](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          // Comparing `calls` with a one-element list checks the number of calls and the school id
          // together.
          calls << data.toMap().value("schoolId").toString();
          // This code differs from the stored K7M2QP, so a check of the shown code also tells
          // which source it came from.
          co_return cloud::Map{{"loginCode", "MADE23"}};
        });
  }

  void putSchool(const QString& id, const cloud::Map& data) {
    await(cloudApp->serverFirestore().doc("schools/" + id).set(data));
  }
  void signInPrincipalOf(const QString& schoolId) {
    addAccount("meena@school.in", "secret1", "principal", schoolId);
    // A failing ASSERT here leaves only this helper; the calling test records the failure and runs
    // on.
    ASSERT_EQ(await(read(authSessionProvider).signIn("meena@school.in", "secret1")), std::nullopt);
  }

  // The card alone in a window, once its load has ended.
  SchoolLoginCodeCard* host() {
    // Replacing the holder deletes the previous window and the card that is its child, so a card
    // pointer from an earlier host() call must not be used afterwards.
    holder = std::make_unique<QWidget>();
    holder->resize(720, 300);
    auto* layout = new QVBoxLayout(holder.get());
    card = new SchoolLoginCodeCard(*container, holder.get());
    layout->addWidget(card);
    layout->addStretch(1);
    holder->show();
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(spinUntil([this] { return !card->isLoading(); }, 10000));
    drainEvents();
    return card;
  }
  QString shownCode() const { return card->findChild<QLabel*>("schoolLoginCode")->text(); }

  QStringList calls;
  std::unique_ptr<QWidget> holder;
  // Owned by `holder` through Qt's parent link; never delete it separately.
  SchoolLoginCodeCard* card = nullptr;
};

}  // namespace

TEST_F(SchoolLoginCodeCardTest, NobodyWithASchoolSeesNoCardAndCausesNoCall) {
  // Nobody signed in: the demo profile names a school, but it is no one's.
  host();
  EXPECT_FALSE(card->isVisible());
  // The code is checked besides the visibility, so a card that loaded a code but stayed hidden
  // would fail here.
  EXPECT_EQ(card->code(), std::nullopt);
  // A signed-in user without a school.
  signInPrincipalOf("");
  host();
  EXPECT_FALSE(card->isVisible());
  // A profile without any school id (read as the default school).
  AppUser defaulted = read(authSessionProvider).state().user.value();
  // The id looks like any other; only the flag below marks it as filled in, and the card has to go
  // by that flag.
  defaulted.schoolId = "school_001";
  defaulted.schoolIdDefaulted = true;
  read(authSessionProvider).setState(AuthSessionState{AuthPhase::authenticated, defaulted, false});
  host();
  EXPECT_FALSE(card->isVisible());
  // `calls` is not cleared in this test, so this one check covers all three cards.
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(SchoolLoginCodeCardTest, AStoredCodeShowsWithoutACall) {
  putSchool("sch_a", {{"name", "Rampur School"}, {"loginCode", "K7M2QP"}});
  signInPrincipalOf("sch_a");
  host();
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(card->code(), "K7M2QP");
  EXPECT_EQ(shownCode(), "K7M2QP");
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(SchoolLoginCodeCardTest, WithoutACodeTheServerIsAskedOnceAndItsCodeShown) {
  const struct {
    const char* name;
    cloud::Map school;
  } cases[] = {
      {"no key", {{"name", "Rampur School"}}},
      {"empty code", {{"name", "Rampur School"}, {"loginCode", ""}}},
      {"not a text", {{"name", "Rampur School"}, {"loginCode", 42}}},
  };
  signInPrincipalOf("sch_a");
  for (const auto& c : cases) {
    calls.clear();
    // set() without merging replaces the whole document, so nothing of the previous case remains
    // in it.
    putSchool("sch_a", c.school);
    host();
    EXPECT_EQ(calls, QStringList{"sch_a"}) << c.name;
    EXPECT_EQ(card->code(), "MADE23") << c.name;
    EXPECT_TRUE(card->isVisible()) << c.name;
  }
}

TEST_F(SchoolLoginCodeCardTest, AFailingServerOrAMissingSchoolLeavesTheCardHidden) {
  cloudApp->functions().registerHandler(
      "ensureSchoolLoginCode", [this](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        // Noted before the throw, so a failed attempt is counted too, and a second attempt would
        // show as a second entry.
        calls << "failed";
        throw cloud::CloudException("internal", "boom", 500);
        // Never reached, but the co_return makes the lambda a coroutine: the exception then comes
        // out when the task is awaited, not from the call that creates it.
        co_return cloud::Map{};
      });
  signInPrincipalOf("sch_a");
  host();
  EXPECT_EQ(calls, QStringList{"failed"});
  EXPECT_FALSE(card->isVisible());
  EXPECT_EQ(card->code(), std::nullopt);
}

TEST_F(SchoolLoginCodeCardTest, AReadSlowerThanEightSecondsKeepsTheCardHidden) {
  putSchool("sch_a", {{"name", "Rampur School"}, {"loginCode", "K7M2QP"}});
  signInPrincipalOf("sch_a");
  kit::ScopedFakeClock fake;
  // Set after the school is stored and the principal signed in, so the delay slows the card's work
  // and not the preparation.
  cloudApp->faults().setDelay(std::chrono::milliseconds(9000));
  // host() does not fit here: it waits for the load to end, while this test has to move the fake
  // clock forward itself.
  holder = std::make_unique<QWidget>();
  card = new SchoolLoginCodeCard(*container, holder.get());
  holder->show();
  drainEvents();
  EXPECT_TRUE(card->isLoading());
  fake.clock.advance(std::chrono::milliseconds(7999));
  drainEvents();
  EXPECT_TRUE(card->isLoading());
  // 7999 + 2 = 8001 ms, just past the eight seconds, while the read needs 9000 ms and is still
  // pending.
  fake.clock.advance(std::chrono::milliseconds(2));
  ASSERT_TRUE(spinUntil([this] { return !card->isLoading(); }));
  EXPECT_FALSE(card->isVisible());
  // The read ends later; the card stays as it was and asks nobody.
  fake.clock.advance(std::chrono::milliseconds(2000));
  // 7999 + 2 + 2000 = 10001 ms have passed, so the 9000 ms read is over and its late result gets
  // the chance to arrive.
  drainEvents(20);
  cloudApp->faults().setDelay(std::chrono::milliseconds(0));
  EXPECT_FALSE(card->isVisible());
  EXPECT_EQ(card->code(), std::nullopt);
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(SchoolLoginCodeCardTest, CopyPutsTheCodeOnTheClipboard) {
  putSchool("sch_a", {{"loginCode", "K7M2QP"}});
  signInPrincipalOf("sch_a");
  host();
  click(card->findChild<QWidget*>("copyLoginCode"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "K7M2QP");
  EXPECT_EQ(snack(card), "Copied");
  // The card was built in English, so the Hindi message below shows that the language is taken
  // when the copy runs.
  AppLocale::setHindi(true);
  card->_copy();
  EXPECT_EQ(snack(card), "कॉपी हो गया");
}

TEST_F(SchoolLoginCodeCardTest, AShareSendsTheTextOfTheInterfaceLanguage) {
  putSchool("sch_a", {{"loginCode", "K7M2QP"}});
  signInPrincipalOf("sch_a");
  host();
  const QString english = "Our school is on Lumora! Open the app → School Login → code K7M2QP → tap your name → PIN.";
  const QString hindi = "हमारा स्कूल अब Lumora पर है! ऐप खोलो → स्कूल लॉगिन → कोड K7M2QP → अपना नाम दबाओ → PIN डालो।";
  // The store link is added only to the Hindi text, and only when it is not empty; the English
  // text is the same with and without it.
  const struct {
    bool hindi;
    const char* storeLink;
    QString text;
  } cases[] = {
      {true, "https://store.example/app?id=lumora&x=1", hindi + " ऐप: https://store.example/app?id=lumora&x=1"},
      {false, "https://store.example/app?id=lumora&x=1", english},
      {true, "", hindi},
      {false, "", english},
  };
  for (const auto& c : cases) {
    AppLocale::setHindi(c.hindi);
    // The card is not rebuilt between the cases, so both language and link must be read at the
    // click.
    read(deploymentSettingsProvider).appStoreLink = QString::fromUtf8(c.storeLink);
    // Drops the launch of the previous case, so the size of 1 below counts this click alone.
    urls->launched.clear();
    click(card->findChild<QWidget*>("shareLoginCode"));
    ASSERT_EQ(urls->launched.size(), 1);
    const QUrl url = urls->launched.front();
    EXPECT_TRUE(url.toString(QUrl::FullyEncoded).startsWith("https://wa.me/?text=")) << url.toString().toStdString();
    EXPECT_EQ(QUrlQuery(url).queryItemValue("text", QUrl::FullyDecoded), c.text);
    // The "&" and "?" of the link stay inside the text value.
    EXPECT_EQ(QUrlQuery(url).queryItems().size(), 1);
  }
}

TEST_F(SchoolLoginCodeCardTest, TheShareEndpointAndStoreLinkAreDeploymentSettings) {
  EXPECT_EQ(DeploymentSettings{}.whatsAppShareEndpoint, "https://wa.me/");
  EXPECT_EQ(DeploymentSettings{}.appStoreLink, "");
  const DeploymentSettings s = DeploymentSettings::fromJson(
      R"({"whatsAppShareEndpoint": "https://chat.example/send?lang=hi", "appStoreLink": "https://store.example/lumora"})");
  EXPECT_EQ(s.whatsAppShareEndpoint, "https://chat.example/send?lang=hi");
  EXPECT_EQ(s.appStoreLink, "https://store.example/lumora");
  // The endpoint already carries a query, so the text must be joined to it with "&" and not "?".
  // In "a b&c" the space becomes %20 and the "&" becomes %26, which keeps it from starting another
  // parameter.
  const QUrl url = SchoolLoginCodeCard::shareUrl(s.whatsAppShareEndpoint, "a b&c");
  EXPECT_EQ(url.toString(QUrl::FullyEncoded), "https://chat.example/send?lang=hi&text=a%20b%26c");
}
