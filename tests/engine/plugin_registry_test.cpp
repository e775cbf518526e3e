/*
 * Checks how the plugin registry keeps named registrars, finds plugins by interface and offers
 * events to delegates. Plugins enter directly, through a deferred opener or from a shared library,
 * and all three share one order of registration that decides which plugin a lookup returns. The
 * latter two are made only when an interface they provide is first looked up. Small fakes and call
 * counters make the order and number of these steps visible.
 */
#include "engine/plugin_registry.h"

#include "engine/plugins/local_auth.h"
#include "support/test_util.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLibrary>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Greeter : public engine::Plugin {
 public:
  virtual std::string greet() const = 0;
};

// No class here implements this interface, so a lookup of it must find nothing, whatever has been
// registered.
class Counter : public engine::Plugin {
 public:
  virtual int count() const = 0;
};

class FakeGreeter final : public Greeter {
 public:
  explicit FakeGreeter(std::string text) : m_text(std::move(text)) {}
  std::string greet() const override { return m_text; }

 private:
  std::string m_text;
};

// Writes its name to the log when destroyed, which makes the order of release visible. The log is
// held by reference and must outlive the plugin.
class RecordingPlugin final : public engine::Plugin {
 public:
  RecordingPlugin(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~RecordingPlugin() override { m_log.push_back(m_name); }

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

TEST(PluginRegistry, GivesOneRegistrarPerNameAndKeepsTheOrderOfFirstRequests) {
  engine::PluginRegistry registry;
  // Requested before a_plugin, so the expected order differs from the alphabetical one. The
  // repeated request below must return this same object, even though another registrar was added
  // in between.
  auto& b = registry.registrarForPlugin("b_plugin");
  auto& a = registry.registrarForPlugin("a_plugin");
  EXPECT_EQ(&registry.registrarForPlugin("b_plugin"), &b);
  EXPECT_EQ(a.name(), "a_plugin");
  EXPECT_EQ(registry.registeredNames(), (std::vector<std::string>{"b_plugin", "a_plugin"}));
  EXPECT_EQ(registry.registrar("a_plugin"), &a);
  // Unlike registrarForPlugin, this lookup creates nothing and answers null for an unknown name.
  EXPECT_EQ(registry.registrar("missing"), nullptr);
}

TEST(PluginRegistry, FindsThePluginOfAnInterfaceInRegistrationOrder) {
  engine::PluginRegistry registry;
  EXPECT_EQ(registry.find<Greeter>(), nullptr);
  registry.registrarForPlugin("first").addPlugin(std::make_unique<FakeGreeter>("namaste"));
  registry.registrarForPlugin("second").addPlugin(std::make_unique<FakeGreeter>("hello"));

  ASSERT_NE(registry.find<Greeter>(), nullptr);
  EXPECT_EQ(registry.find<Greeter>()->greet(), "namaste");
  EXPECT_EQ(registry.find<Counter>(), nullptr);
}

TEST(PluginRegistry, ReleasesPluginsInReverseOrderOfRegistration) {
  // Lives outside the inner scope because the registry releases its plugins at the end of that
  // scope and the log is read afterwards.
  std::vector<std::string> released;
  {
    engine::PluginRegistry registry;
    registry.registrarForPlugin("one").addPlugin(std::make_unique<RecordingPlugin>(released, "one"));
    registry.registrarForPlugin("two").addPlugin(std::make_unique<RecordingPlugin>(released, "two"));
  }
  EXPECT_EQ(released, (std::vector<std::string>{"two", "one"}));
}

TEST(PluginRegistry, OffersTopLevelEventsToDelegatesUntilOneAnswers) {
  engine::PluginRegistry registry;
  std::vector<std::string> asked;
  registry.registrarForPlugin("quiet").addTopLevelEventDelegate([&](QEvent*) -> std::optional<bool> {
    asked.push_back("quiet");
    // An empty result means no answer and passes the event on. Either bool is an answer and ends
    // the round.
    return std::nullopt;
  });
  registry.registrarForPlugin("answering").addTopLevelEventDelegate([&](QEvent* e) -> std::optional<bool> {
    asked.push_back("answering");
    if (e->type() == QEvent::WindowActivate) return true;
    return std::nullopt;
  });
  registry.registrarForPlugin("late").addTopLevelEventDelegate([&](QEvent*) -> std::optional<bool> {
    asked.push_back("late");
    return false;
  });

  QEvent activate(QEvent::WindowActivate);
  EXPECT_EQ(registry.handleTopLevelEvent(&activate), std::optional<bool>(true));
  // The second delegate answered true, so late was not asked.
  EXPECT_EQ(asked, (std::vector<std::string>{"quiet", "answering"}));

  asked.clear();
  QEvent other(QEvent::WindowDeactivate);
  // Nobody answers this event before late, whose false must come back as an answer, distinct from
  // the empty result.
  EXPECT_EQ(registry.handleTopLevelEvent(&other), std::optional<bool>(false));
  EXPECT_EQ(asked, (std::vector<std::string>{"quiet", "answering", "late"}));
}

// A kind made on first use that counts how often it was made, and may fail to be.
engine::DeferredPlugin countedGreeter(int& made, bool succeeds = true) {
  // The counter is captured by reference and has to outlive the registry's use of the opener,
  // while succeeds is copied because the parameter ends with this call. The failing path sets the
  // error and adds no plugin.
  return {.provides = {typeid(Greeter)},
          .open = [&made, succeeds](engine::PluginRegistrar& registrar, QString& error) {
            ++made;
            if (!succeeds) {
              error = QStringLiteral("no greeting today");
              return false;
            }
            registrar.addPlugin(std::make_unique<FakeGreeter>("deferred"));
            return true;
          }};
}

TEST(PluginRegistry, MakesADeferredKindInItsPlaceOnTheFirstLookupOfAnInterfaceItProvides) {
  std::vector<std::string> released;
  engine::PluginRegistry registry;
  int made = 0;
  registry.registrarForPlugin("first").addPlugin(std::make_unique<RecordingPlugin>(released, "first"));
  registry.registerDeferred("lazy", countedGreeter(made));
  registry.registrarForPlugin("later").addPlugin(std::make_unique<FakeGreeter>("later"));
  // The deferred name takes its place in the order at registration, before anything has been made.
  EXPECT_EQ(registry.registeredNames(), (std::vector<std::string>{"first", "lazy", "later"}));

  EXPECT_EQ(registry.find<Counter>(), nullptr);
  EXPECT_EQ(made, 0) << "a lookup of another interface passes it by";
  EXPECT_TRUE(registry.registrar("lazy")->plugins().empty());

  ASSERT_NE(registry.find<Greeter>(), nullptr);
  // The deferred plugin is added after the one named later, but is found first because its
  // registrar stands earlier.
  EXPECT_EQ(registry.find<Greeter>()->greet(), "deferred") << "it keeps its place before later kinds";
  EXPECT_EQ(made, 1);
  EXPECT_EQ(registry.registrar("lazy")->plugins().size(), 1u);

  // Registering the name again changes nothing.
  registry.registerDeferred("lazy", countedGreeter(made));
  registry.find<Greeter>();
  EXPECT_EQ(made, 1);
}

TEST(PluginRegistry, ADeferredKindThatFailsIsTriedOnceAndLaterKindsAnswer) {
  engine::PluginRegistry registry;
  int made = 0;
  registry.registerDeferred("broken", countedGreeter(made, false));
  registry.registrarForPlugin("fallback").addPlugin(std::make_unique<FakeGreeter>("fallback"));
  // This lookup and the next both pass the broken kind. The count of 1 below shows that the failed
  // attempt is remembered and not repeated.
  ASSERT_NE(registry.find<Greeter>(), nullptr);
  EXPECT_EQ(registry.find<Greeter>()->greet(), "fallback");
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(registry.registrar("broken")->plugins().empty());

  // An opener that throws counts as one that failed: the exception stays inside the lookup, which
  // finds nothing.
  engine::PluginRegistry throwing;
  throwing.registerDeferred(
      "throws", {.provides = {typeid(Greeter)}, .open = [](engine::PluginRegistrar&, QString&) -> bool {
                   throw std::runtime_error("constructor failed");
                 }});
  EXPECT_EQ(throwing.find<Greeter>(), nullptr);
}

class PluginModuleTest : public ::testing::Test {
 protected:
  static QString modulePath(const QString& name) {
    return QStringLiteral(LUMORA_FAKE_PROJECT_DIR "/plugins/lib%1.so").arg(name);
  }
  // Reads the counter inside the module itself. Loading the same file twice in one process yields
  // one shared image, so this sees the calls made through the registry. The value -1 tells an
  // unresolved function from a count of zero.
  static int entryCalls() {
    QLibrary library(modulePath("fake_kind"));
    auto calls = reinterpret_cast<int (*)()>(library.resolve("fake_module_entry_calls"));
    return calls ? calls() : -1;
  }
};

TEST_F(PluginModuleTest, IsOpenedOnTheFirstLookupOfItsInterfaceAndPreparedJustBefore) {
  engine::PluginRegistry registry;
  int prepared = 0;
  // The counter lasts as long as the process, so later checks compare with this starting value and
  // not with zero.
  const int callsBefore = entryCalls();
  ASSERT_EQ(registry.registerModule("fake_kind", {.path = modulePath("fake_kind"),
                                                  .provides = {typeid(engine::LocalAuth)},
                                                  .prepare = [&prepared] { ++prepared; }}),
            std::nullopt);
  EXPECT_EQ(registry.registeredNames(), std::vector<std::string>{"fake_kind"});
  // A lookup of an interface the module does not list must neither prepare nor open it.
  EXPECT_EQ(registry.find<Greeter>(), nullptr);
  EXPECT_EQ(prepared, 0);
  EXPECT_TRUE(registry.registrar("fake_kind")->plugins().empty());

  auto* auth = registry.find<engine::LocalAuth>();
  ASSERT_NE(auth, nullptr);
  EXPECT_EQ(auth->authenticate("unlock"), engine::LocalAuthResult::failed);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(entryCalls(), callsBefore + 1);
  // The second lookup returns the same plugin, and the entry count stays where it was.
  EXPECT_EQ(registry.find<engine::LocalAuth>(), auth);
  EXPECT_EQ(entryCalls(), callsBefore + 1);
}

TEST_F(PluginModuleTest, AMissingFileIsRefusedAtOnceWithAMessageNamingIt) {
  engine::PluginRegistry registry;
  const QString missing = modulePath("not_built");
  // A missing file is reported at registration, not at the first lookup, and the name is not kept.
  EXPECT_EQ(registry.registerModule("not_built", {.path = missing, .provides = {typeid(engine::LocalAuth)}}),
            std::optional<QString>("Lumora cannot start: the plugin module " + missing + " is missing."));
  EXPECT_TRUE(registry.registeredNames().empty());
}

TEST_F(PluginModuleTest, AFileThatIsNoModuleLeavesItsKindEmpty) {
  const QString folder = lumora::test::freshDir("plugin-modules");
  const QString garbage = QDir(folder).filePath("libgarbage.so");
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a shared object");
  // Closing writes the buffered bytes out, so the loader finds the full content.
  file.close();
  // Neither path yields a module, but both files exist, so registration accepts them. The failure
  // shows only at the lookup, which returns null and leaves the registered kind without plugins.
  for (const QString& path : {garbage, QStringLiteral(LUMORA_NO_ENTRY_LIBRARY)}) {
    engine::PluginRegistry registry;
    ASSERT_EQ(registry.registerModule("odd", {.path = path, .provides = {typeid(engine::LocalAuth)}}),
              std::nullopt);
    EXPECT_EQ(registry.find<engine::LocalAuth>(), nullptr) << path.toStdString();
    EXPECT_TRUE(registry.registrar("odd")->plugins().empty());
  }
}

}  // namespace
