/*
 * Holds states, districts and tehsils in memory, answered from one immutable Contents object
 * behind a shared pointer. A load reads, validates and indexes the asset on a worker; only a
 * complete result replaces the current object, after which the loaded flag is set. Lookups first
 * resolve the given name through the alias tables and then read the hierarchy. Until a load
 * succeeds they work on an empty object, so they give their fallback answers instead of failing.
 */
#include "core/school_context/data/india_location_registry.h"

#include "core/l10n/app_locale.h"
#include "kit/async.h"
#include "kit/json.h"

#include <QFile>
#include <QFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Everything the registry answers from, built whole on a worker and swapped in at once, so no reader
// ever sees a half-built alias table.
struct Contents {
  QStringList states;
  // State, then district, then tehsils. A QHash keeps no order, so the asset's district order
  // travels separately while aliases are built, and the lookups sort what they return.
  QHash<QString, QHash<QString, QStringList>> hierarchy;
  // Holds each state name as written and in lower case, so that an exact hit is tried before a
  // case-insensitive one.
  QHash<QString, QString> stateAliases;
  // Outer key is the registry's own state name, inner key a lower-case district alias; callers
  // must resolve the state first.
  QHash<QString, QHash<QString, QString>> districtAliases;
};

// Names the asset may not use for a state, and the registry's name they stand for; applied after the
// asset's own names.
constexpr std::pair<const char*, const char*> kStateAliasTable[] = {
    {"Andaman and Nicobar Islands", "Andaman And Nicobar Islands"},
    {"Dadra and Nagar Haveli and Daman and Diu", "The Dadra And Nagar Haveli And Daman And Diu"},
    {"Jammu and Kashmir", "Jammu And Kashmir"},
    {"NCT of Delhi", "Delhi"},
    {"Nct Of Delhi", "Delhi"},
};

// Carries a failure from the worker as a value: null contents mean the load failed and error says
// why.
struct LoadOutcome {
  std::shared_ptr<const Contents> contents;
  QString error;
};

// Starts with an empty Contents, so the pointer can be dereferenced before any load has finished.
std::shared_ptr<const Contents>& current() {
  static std::shared_ptr<const Contents> contents = std::make_shared<Contents>();
  return contents;
}
bool g_loaded = false;
// The load in flight, which overlapping callers await together; empty when none is running.
std::optional<kit::Future<kit::Unit>> g_pending;
// Tells loads apart, so that the completion callback of an outdated load cannot clear the pending
// entry of a newer one.
quint64 g_loadGeneration = 0;

// Array elements become text: strings as they are, anything else as its JSON text.
QString locationText(const kit::OrderedJson& v) {
  switch (v.type()) {
    case kit::OrderedJson::value_t::string: return QString::fromStdString(v.get_ref<const std::string&>());
    case kit::OrderedJson::value_t::number_integer:
    case kit::OrderedJson::value_t::number_unsigned:
    case kit::OrderedJson::value_t::number_float: return kit::fromOrderedJson(v).toString();
    case kit::OrderedJson::value_t::boolean:
      return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case kit::OrderedJson::value_t::array:
    case kit::OrderedJson::value_t::object: return QString::fromUtf8(kit::compactJson(v));
    default: return QStringLiteral("null");
  }
}

QStringList locationTexts(const kit::OrderedJson& array) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(array.size()));
  for (const kit::OrderedJson& element : array) out.append(locationText(element));
  return out;
}

// Needs the finished hierarchy, because states and alias targets absent from it are skipped.
// District names are walked in the given order since a later insert replaces an earlier one: of
// two districts sharing an alias, the last one wins.
void buildAliases(Contents& c, const QHash<QString, QStringList>& districtOrder) {
  for (const QString& state : std::as_const(c.states)) {
    c.stateAliases.insert(state, state);
    c.stateAliases.insert(state.toLower(), state);
    // A state that is listed but has no hierarchy entry still resolves by name; it just gets no
    // district table, and resolveDistrict then returns district names as given.
    if (!c.hierarchy.contains(state)) continue;
    QHash<QString, QString>& aliases = c.districtAliases[state];
    aliases.clear();
    for (const QString& district : districtOrder.value(state)) {
      aliases.insert(district.toLower(), district);
      // The prefix is four characters with its space, so a district "Sri Muktsar Sahib" is also
      // found as "muktsar sahib".
      if (district.startsWith(QLatin1String("Sri "))) aliases.insert(district.mid(4).toLower(), district);
    }
  }
  for (const auto& [alias, name] : kStateAliasTable) {
    const QString target = QString::fromUtf8(name);
    // An alias is added only if the asset has its target: with "Delhi" in the hierarchy, "NCT of
    // Delhi" and "nct of delhi" both lead to "Delhi"; without it neither is added.
    if (!c.hierarchy.contains(target)) continue;
    const QString text = QString::fromUtf8(alias);
    c.stateAliases.insert(text, target);
    c.stateAliases.insert(text.toLower(), target);
  }
}

// Runs on the worker and touches none of the shared globals. Any structural error abandons the
// partly filled Contents, so a caller gets either the whole table or a message that starts with
// the path.
LoadOutcome readAsset(const QString& path) {
  const auto failure = [&path](const QString& why) {
    return LoadOutcome{nullptr, path + QStringLiteral(": ") + why};
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return failure(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
  const QByteArray bytes = file.readAll();
  const std::optional<kit::OrderedJson> document = kit::parseJson(bytes);
  if (!document) return failure(QStringLiteral("not JSON"));
  if (!document->is_object()) return failure(QStringLiteral("the top-level value is not an object"));
  const kit::OrderedJson& root = *document;
  // The key is checked before it is indexed because root is const, and operator[] on a const JSON
  // object requires the key to exist.
  if (!root.contains("states") || !root["states"].is_array())
    return failure(QStringLiteral("no \"states\" array"));
  if (!root.contains("hierarchy") || !root["hierarchy"].is_object())
    return failure(QStringLiteral("no \"hierarchy\" object"));

  auto c = std::make_shared<Contents>();
  c->states = locationTexts(root["states"]);
  // The file's district order decides which district keeps an alias that two of them share.
  QHash<QString, QStringList> districtOrder;
  for (const auto& [stateKey, districts] : root["hierarchy"].items()) {
    const QString state = QString::fromStdString(stateKey);
    if (!districts.is_object())
      return failure(QStringLiteral("the districts of \"%1\" are not an object").arg(state));
    // Indexing creates the entry even when the state has no districts, so such a state still
    // counts as part of the hierarchy when aliases are built.
    QHash<QString, QStringList>& target = c->hierarchy[state];
    QStringList& order = districtOrder[state];
    for (const auto& [districtKey, tehsils] : districts.items()) {
      const QString district = QString::fromStdString(districtKey);
      if (!tehsils.is_array())
        return failure(
            QStringLiteral("the tehsils of \"%1\" in \"%2\" are not an array").arg(district, state));
      target.insert(district, locationTexts(tehsils));
      order.append(district);
    }
  }
  buildAliases(*c, districtOrder);
  return {std::move(c), {}};
}

// The path is taken by value because the coroutine outlives the call that started it. The globals
// change only after the worker's result has been awaited.
QCoro::Task<kit::Unit> load(QString path) {
  auto job = [path] { return readAsset(path); };
  QFuture<LoadOutcome> parsing = QtConcurrent::run(job);
  LoadOutcome outcome = co_await parsing;
  // Thrown before any assignment, so a failed load leaves the former contents and flag untouched.
  if (!outcome.contents) throw std::runtime_error(outcome.error.toStdString());
  current() = std::move(outcome.contents);
  g_loaded = true;
  co_return kit::Unit{};
}

// An unknown state comes back unchanged, so the lookup that follows simply misses.
QString stateKey(const QString& state) {
  return IndiaLocationRegistry::resolveState(state).value_or(state);
}

// Sorts its own copy by UTF-16 code unit, without locale rules.
QStringList sorted(QStringList list) {
  std::sort(list.begin(), list.end());
  return list;
}

}  // namespace

const QString IndiaLocationRegistry::kAssetPath = QStringLiteral(":/assets/data/india_locations.json");

QCoro::Task<> IndiaLocationRegistry::ensureLoaded(QString assetPath) {
  if (g_loaded) co_return;
  if (!g_pending) {
    // The load may finish before fromTask returns; either way the next caller after it starts afresh.
    kit::Future<kit::Unit> started = kit::Future<kit::Unit>::fromTask(load(assetPath));
    if (!started.isDone()) {
      g_pending = started;
      // The number is taken when the callback is registered. If the first load holds 1 and
      // resetForTesting raises the counter to 2, its late callback sees the mismatch and leaves
      // g_pending alone.
      started.then([generation = ++g_loadGeneration] {
        if (generation == g_loadGeneration) g_pending.reset();
      });
    }
    co_await started;
    co_return;
  }
  // Copied because the completion callback may reset g_pending while this caller is suspended.
  const kit::Future<kit::Unit> pending = *g_pending;
  co_await pending;
}

bool IndiaLocationRegistry::isLoaded() {
  return g_loaded;
}

QStringList IndiaLocationRegistry::states() {
  return current()->states;
}

QStringList IndiaLocationRegistry::districts(const QString& state) {
  const Contents& c = *current();
  const auto found = c.hierarchy.constFind(stateKey(state));
  // An unknown state, a state without districts and a registry not yet loaded all end here, so a
  // picker has at least one entry.
  if (found == c.hierarchy.constEnd() || found->isEmpty()) return {::tr("Main District", "मुख्य जिला")};
  return sorted(found->keys());
}

QStringList IndiaLocationRegistry::tehsils(const QString& state, const QString& district) {
  const Contents& c = *current();
  const QString s = stateKey(state);
  const QString d = resolveDistrict(s, district).value_or(district);
  // value() gives an empty result for a missing key, so an unknown state or district falls into
  // the same fallback as a district without tehsils.
  const QStringList list = c.hierarchy.value(s).value(d);
  if (list.isEmpty()) return {d};
  return sorted(list);
}

std::optional<QString> IndiaLocationRegistry::resolveState(const QString& state) {
  if (state.isEmpty()) return std::nullopt;
  const Contents& c = *current();
  if (const auto it = c.stateAliases.constFind(state); it != c.stateAliases.constEnd()) return *it;
  // Second try for other letter cases: "DELHI" misses above and is found here as "delhi".
  if (const auto it = c.stateAliases.constFind(state.toLower()); it != c.stateAliases.constEnd()) return *it;
  return std::nullopt;
}

std::optional<QString> IndiaLocationRegistry::resolveDistrict(const QString& state, const QString& district) {
  if (district.isEmpty()) return std::nullopt;
  const Contents& c = *current();
  const auto aliases = c.districtAliases.constFind(stateKey(state));
  // Unlike resolveState, an unresolved name is returned as given; only an empty district yields
  // none.
  if (aliases == c.districtAliases.constEnd()) return district;
  if (const auto it = aliases->constFind(district); it != aliases->constEnd()) return *it;
  if (const auto it = aliases->constFind(district.toLower()); it != aliases->constEnd()) return *it;
  return district;
}

void IndiaLocationRegistry::resetForTesting() {
  current() = std::make_shared<Contents>();
  g_loaded = false;
  g_pending.reset();
  // Makes the callback of a load still running count as outdated.
  ++g_loadGeneration;
}
