/*
 * Turns a chapter and a question into a key and looks the answer up in a hash map, while a
 * separate key list carries the order the map lacks. Loading and putting both pass through _store,
 * so the size limit and the ready-encoded members hold on either path. Map and list must name the
 * same keys, because the JSON text is built by looking up each listed key without a check.
 */
#include "features/ai_teacher/data/ai_response_cache.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <utility>

const kit::Provider<AiResponseCache> aiResponseCacheProvider{
    QStringLiteral("aiResponseCacheProvider"), [](kit::Ref&) { return std::make_shared<AiResponseCache>(); }};

namespace {

const QString kResponseCacheTag = QStringLiteral("AiResponseCache");

std::uint64_t fnv1a64(const QByteArray& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char byte : bytes) {
    // Plain char may be signed; without the cast a byte such as 0xE0 could widen with its upper
    // bits set and give another hash on some platforms.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace

AiResponseCache::AiResponseCache() {
  _load();
}

QString AiResponseCache::_key(const std::optional<QString>& chapterId, const QString& question) {
  // simplified() trims and makes every run of white space one blank.
  const QByteArray normalised = question.toLower().simplified().toUtf8();
  // "  What IS  air? " and "what is air?" normalise to the same bytes, so in one chapter they
  // share an entry.
  return chapterId.value_or(QStringLiteral("free")) + QLatin1Char('_') + QString::number(fnv1a64(normalised));
}

std::optional<QString> AiResponseCache::get(const std::optional<QString>& chapterId,
                                            const QString& question) const {
  const auto found = m_entries.constFind(_key(chapterId, question));
  if (found == m_entries.constEnd()) return std::nullopt;
  return found->answer;
}

QString AiResponseCache::toJsonText() const {
  // Two braces, then each member with one comma: members of 10 and 20 units reserve 34, of which
  // 33 are used, as the last has no comma.
  qsizetype length = 2;
  for (const Entry& entry : m_entries) length += entry.member.size() + 1;
  QString text;
  text.reserve(length);
  text += QLatin1Char('{');
  for (const QString& key : m_order) {
    if (text.size() > 1) text += QLatin1Char(',');
    text += m_entries.constFind(key)->member;
  }
  text += QLatin1Char('}');
  return text;
}

void AiResponseCache::_store(const QString& key, const QString& answer) {
  // Each member is encoded once; a put then only joins them, however long the answers are.
  Entry entry{answer, kit::encodeJson(key) + QLatin1Char(':') + kit::encodeJson(answer)};
  const auto existing = m_entries.find(key);
  if (existing != m_entries.end()) {
    *existing = std::move(entry);  // keeps its place in the order
    // Going on would list the key a second time, so its member would be written twice and count
    // double against the limit.
    return;
  }
  m_entries.insert(key, std::move(entry));
  m_order.append(key);
  // The oldest key goes first, whatever its later use.
  while (m_order.size() > kMaxEntries) m_entries.remove(m_order.takeFirst());
}

QCoro::Task<> AiResponseCache::put(const std::optional<QString>& chapterId, const QString& question,
                                   const QString& answer) {
  try {
    _store(_key(chapterId, question), answer);
    kit::BoxStore::instance().box(QStringLiteral("settings")).put(QString::fromLatin1(kBoxKey), toJsonText());
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("The answer cache was not stored: ") + QString::fromUtf8(e.what()),
                       kResponseCacheTag);
  }
  // Nothing is awaited above; this statement alone makes the function a coroutine that can return
  // a Task.
  co_return;
}

void AiResponseCache::_load() {
  try {
    const QVariant stored = kit::BoxStore::instance().box(QStringLiteral("settings")).get(QString::fromLatin1(kBoxKey));
    if (!stored.isValid()) return;
    if (stored.typeId() != QMetaType::QString) throw std::runtime_error("the stored cache is not a text");
    // The order of the members is the only stored record of age, so an unordered decode would make
    // later puts evict the wrong keys.
    const std::optional<QVariant> decoded = kit::decodeJson(stored.toString(), kit::JsonObjects::Ordered);
    if (!decoded || decoded->typeId() != qMetaTypeId<kit::OrderedMap>()) {
      throw std::runtime_error("the stored cache is not a JSON object");
    }
    const kit::OrderedMap members = decoded->value<kit::OrderedMap>();
    for (const auto& [key, value] : members) {
      if (value.typeId() != QMetaType::QString) throw std::runtime_error("a stored answer is not a text");
    }
    for (const auto& [key, value] : members) _store(key, value.toString());
  } catch (const std::exception& e) {
    // Map and list are emptied together, so a load that fails midway leaves an empty cache in
    // which both still agree.
    m_entries.clear();
    m_order.clear();
    AppLogger::warning(QStringLiteral("The stored answer cache was not read: ") + QString::fromUtf8(e.what()),
                       kResponseCacheTag);
  }
}
