#include "features/ai_teacher/data/ai_response_cache.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"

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

// The oldest keys go first, whatever their later use.
void dropOldest(kit::OrderedMap& entries) {
  while (entries.size() > AiResponseCache::kMaxEntries) entries.remove(entries.entries().first().first);
}

std::uint64_t fnv1a64(const QByteArray& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char byte : bytes) {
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
  return chapterId.value_or(QStringLiteral("free")) + QLatin1Char('_') + QString::number(fnv1a64(normalised));
}

std::optional<QString> AiResponseCache::get(const std::optional<QString>& chapterId,
                                            const QString& question) const {
  const QVariant answer = m_entries.value(_key(chapterId, question));
  if (!answer.isValid()) return std::nullopt;
  return answer.toString();
}

QCoro::Task<> AiResponseCache::put(const std::optional<QString>& chapterId, const QString& question,
                                   const QString& answer) {
  m_entries.insert(_key(chapterId, question), answer);
  dropOldest(m_entries);
  try {
    kit::BoxStore::instance()
        .box(QStringLiteral("settings"))
        .put(QString::fromLatin1(kBoxKey), kit::encodeJson(QVariant::fromValue(m_entries)));
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("The answer cache was not stored: ") + QString::fromUtf8(e.what()),
                       kResponseCacheTag);
  }
  co_return;
}

void AiResponseCache::_load() {
  try {
    const QVariant stored = kit::BoxStore::instance().box(QStringLiteral("settings")).get(QString::fromLatin1(kBoxKey));
    if (!stored.isValid()) return;
    if (stored.typeId() != QMetaType::QString) throw std::runtime_error("the stored cache is not a text");
    const std::optional<QVariant> decoded = kit::decodeJson(stored.toString(), kit::JsonObjects::Ordered);
    if (!decoded || decoded->typeId() != qMetaTypeId<kit::OrderedMap>()) {
      throw std::runtime_error("the stored cache is not a JSON object");
    }
    kit::OrderedMap entries;
    for (const auto& [key, value] : decoded->value<kit::OrderedMap>()) {
      if (value.typeId() != QMetaType::QString) throw std::runtime_error("a stored answer is not a text");
      entries.insert(key, value);
    }
    dropOldest(entries);
    m_entries = std::move(entries);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("The stored answer cache was not read: ") + QString::fromUtf8(e.what()),
                       kResponseCacheTag);
  }
}
