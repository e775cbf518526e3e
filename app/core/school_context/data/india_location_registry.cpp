#include "core/school_context/data/india_location_registry.h"

#include "core/l10n/app_locale.h"
#include "kit/async.h"

#include <QFile>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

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
  QHash<QString, QHash<QString, QStringList>> hierarchy;
  QHash<QString, QString> stateAliases;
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

struct LoadOutcome {
  std::shared_ptr<const Contents> contents;
  QString error;
};

std::shared_ptr<const Contents>& current() {
  static std::shared_ptr<const Contents> contents = std::make_shared<Contents>();
  return contents;
}
bool g_loaded = false;
std::optional<kit::Future<kit::Unit>> g_pending;
quint64 g_loadGeneration = 0;

// Array elements become text: strings as they are, anything else as its JSON text.
QString textOf(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: return v.toVariant().toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default: return QStringLiteral("null");
  }
}

QStringList textsOf(const QJsonArray& array) {
  QStringList out;
  out.reserve(array.size());
  for (const QJsonValue& element : array) out.append(textOf(element));
  return out;
}

// Qt's JSON objects sort their members, but the file's district order decides which district keeps an
// alias that two of them share. This walks the text (already checked to be valid JSON) once and gives
// the district names of each state of "hierarchy" in file order.
class DistrictOrderScanner {
 public:
  explicit DistrictOrderScanner(const QByteArray& text) : m_p(text.constData()), m_end(m_p + text.size()) {}

  QHash<QString, QStringList> scan() {
    QHash<QString, QStringList> order;
    forEachMember([&](const QString& top) {
      if (top != QLatin1String("hierarchy") || peek() != '{') return skipValue();
      forEachMember([&](const QString& state) {
        if (peek() != '{') return skipValue();
        QStringList& districts = order[state];
        districts.clear();
        forEachMember([&](const QString& district) {
          districts.append(district);
          skipValue();
        });
      });
    });
    return order;
  }

 private:
  char peek() {
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
    return m_p < m_end ? *m_p : '\0';
  }

  template <class Fn>
  void forEachMember(Fn&& onMember) {
    if (peek() != '{') return skipValue();
    ++m_p;
    while (peek() == '"') {
      const QString key = string();
      peek();
      ++m_p;  // ':'
      onMember(key);
      if (peek() == ',') ++m_p;
    }
    if (peek() == '}') ++m_p;
  }

  QString string() {
    ++m_p;  // opening quote
    QByteArray raw;
    QString out;
    const auto flush = [&] {
      out += QString::fromUtf8(raw);
      raw.clear();
    };
    while (m_p < m_end && *m_p != '"') {
      if (*m_p != '\\') {
        raw.append(*m_p++);
        continue;
      }
      ++m_p;
      const char e = m_p < m_end ? *m_p++ : '\0';
      switch (e) {
        case 'b': raw.append('\b'); break;
        case 'f': raw.append('\f'); break;
        case 'n': raw.append('\n'); break;
        case 'r': raw.append('\r'); break;
        case 't': raw.append('\t'); break;
        case 'u': {
          flush();
          out += QChar(QByteArray(m_p, std::min<qsizetype>(4, m_end - m_p)).toUShort(nullptr, 16));
          m_p += std::min<qsizetype>(4, m_end - m_p);
          break;
        }
        default: raw.append(e);
      }
    }
    ++m_p;  // closing quote
    flush();
    return out;
  }

  void skipValue() {
    const char c = peek();
    if (c == '"') {
      string();
    } else if (c == '{' || c == '[') {
      int depth = 0;
      while (m_p < m_end) {
        const char ch = *m_p;
        if (ch == '"') {
          string();
          continue;
        }
        ++m_p;
        if (ch == '{' || ch == '[') ++depth;
        if ((ch == '}' || ch == ']') && --depth == 0) return;
      }
    } else {
      while (m_p < m_end && *m_p != ',' && *m_p != '}' && *m_p != ']') ++m_p;
    }
  }

  const char* m_p;
  const char* m_end;
};

void buildAliases(Contents& c, const QHash<QString, QStringList>& districtOrder) {
  for (const QString& state : std::as_const(c.states)) {
    c.stateAliases.insert(state, state);
    c.stateAliases.insert(state.toLower(), state);
    if (!c.hierarchy.contains(state)) continue;
    QHash<QString, QString>& aliases = c.districtAliases[state];
    aliases.clear();
    for (const QString& district : districtOrder.value(state)) {
      aliases.insert(district.toLower(), district);
      if (district.startsWith(QLatin1String("Sri "))) aliases.insert(district.mid(4).toLower(), district);
    }
  }
  for (const auto& [alias, name] : kStateAliasTable) {
    const QString target = QString::fromUtf8(name);
    if (!c.hierarchy.contains(target)) continue;
    const QString text = QString::fromUtf8(alias);
    c.stateAliases.insert(text, target);
    c.stateAliases.insert(text.toLower(), target);
  }
}

LoadOutcome readAsset(const QString& path) {
  const auto failure = [&path](const QString& why) {
    return LoadOutcome{nullptr, path + QStringLiteral(": ") + why};
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return failure(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
  const QByteArray bytes = file.readAll();
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError)
    return failure(
        QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset));
  if (!document.isObject()) return failure(QStringLiteral("the top-level value is not an object"));
  const QJsonObject root = document.object();
  if (!root.value(QLatin1String("states")).isArray()) return failure(QStringLiteral("no \"states\" array"));
  if (!root.value(QLatin1String("hierarchy")).isObject())
    return failure(QStringLiteral("no \"hierarchy\" object"));

  auto c = std::make_shared<Contents>();
  c->states = textsOf(root.value(QLatin1String("states")).toArray());
  const QJsonObject hierarchy = root.value(QLatin1String("hierarchy")).toObject();
  for (auto s = hierarchy.constBegin(); s != hierarchy.constEnd(); ++s) {
    if (!s.value().isObject())
      return failure(QStringLiteral("the districts of \"%1\" are not an object").arg(s.key()));
    const QJsonObject districts = s.value().toObject();
    QHash<QString, QStringList>& target = c->hierarchy[s.key()];
    for (auto d = districts.constBegin(); d != districts.constEnd(); ++d) {
      if (!d.value().isArray())
        return failure(
            QStringLiteral("the tehsils of \"%1\" in \"%2\" are not an array").arg(d.key(), s.key()));
      target.insert(d.key(), textsOf(d.value().toArray()));
    }
  }
  buildAliases(*c, DistrictOrderScanner(bytes).scan());
  return {std::move(c), {}};
}

QCoro::Task<kit::Unit> load(QString path) {
  auto job = [path] { return readAsset(path); };
  QFuture<LoadOutcome> parsing = QtConcurrent::run(job);
  LoadOutcome outcome = co_await parsing;
  if (!outcome.contents) throw std::runtime_error(outcome.error.toStdString());
  current() = std::move(outcome.contents);
  g_loaded = true;
  co_return kit::Unit{};
}

QString stateKey(const QString& state) {
  return IndiaLocationRegistry::resolveState(state).value_or(state);
}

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
      started.then([generation = ++g_loadGeneration] {
        if (generation == g_loadGeneration) g_pending.reset();
      });
    }
    co_await started;
    co_return;
  }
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
  if (found == c.hierarchy.constEnd() || found->isEmpty()) return {::tr("Main District", "मुख्य जिला")};
  return sorted(found->keys());
}

QStringList IndiaLocationRegistry::tehsils(const QString& state, const QString& district) {
  const Contents& c = *current();
  const QString s = stateKey(state);
  const QString d = resolveDistrict(s, district).value_or(district);
  const QStringList list = c.hierarchy.value(s).value(d);
  if (list.isEmpty()) return {d};
  return sorted(list);
}

std::optional<QString> IndiaLocationRegistry::resolveState(const QString& state) {
  if (state.isEmpty()) return std::nullopt;
  const Contents& c = *current();
  if (const auto it = c.stateAliases.constFind(state); it != c.stateAliases.constEnd()) return *it;
  if (const auto it = c.stateAliases.constFind(state.toLower()); it != c.stateAliases.constEnd()) return *it;
  return std::nullopt;
}

std::optional<QString> IndiaLocationRegistry::resolveDistrict(const QString& state, const QString& district) {
  if (district.isEmpty()) return std::nullopt;
  const Contents& c = *current();
  const auto aliases = c.districtAliases.constFind(stateKey(state));
  if (aliases == c.districtAliases.constEnd()) return district;
  if (const auto it = aliases->constFind(district); it != aliases->constEnd()) return *it;
  if (const auto it = aliases->constFind(district.toLower()); it != aliases->constEnd()) return *it;
  return district;
}

void IndiaLocationRegistry::resetForTesting() {
  current() = std::make_shared<Contents>();
  g_loaded = false;
  g_pending.reset();
  ++g_loadGeneration;
}
