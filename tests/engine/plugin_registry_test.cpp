#include "engine/plugin_registry.h"

#include <QEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Greeter : public engine::Plugin {
 public:
  virtual std::string greet() const = 0;
};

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
  auto& b = registry.registrarForPlugin("b_plugin");
  auto& a = registry.registrarForPlugin("a_plugin");
  EXPECT_EQ(&registry.registrarForPlugin("b_plugin"), &b);
  EXPECT_EQ(a.name(), "a_plugin");
  EXPECT_EQ(registry.registeredNames(), (std::vector<std::string>{"b_plugin", "a_plugin"}));
  EXPECT_EQ(registry.registrar("a_plugin"), &a);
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
  EXPECT_EQ(asked, (std::vector<std::string>{"quiet", "answering"}));

  asked.clear();
  QEvent other(QEvent::WindowDeactivate);
  EXPECT_EQ(registry.handleTopLevelEvent(&other), std::optional<bool>(false));
  EXPECT_EQ(asked, (std::vector<std::string>{"quiet", "answering", "late"}));
}

}  // namespace
