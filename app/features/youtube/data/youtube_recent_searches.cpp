/*
 * Keeps the search texts as one JSON string, read and written whole. Both calls look the box up
 * anew; a lookup that throws or a closed box counts as no history.
 */
#include "features/youtube/data/youtube_recent_searches.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include <exception>

namespace {

kit::Box* recentBox() {
  try {
    kit::Box& box = kit::BoxStore::instance().box(QStringLiteral("settings"));
    return box.isOpen() ? &box : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

QStringList YoutubeRecentSearches::list() {
  kit::Box* box = recentBox();
  if (!box) return {};
  const QVariant stored = box->get(QString::fromLatin1(kKey));
  if (stored.typeId() != QMetaType::QString) return {};
  const std::optional<QVariant> decoded = kit::decodeJson(stored.toString());
  if (!decoded || decoded->typeId() != QMetaType::QVariantList) return {};
  QStringList out;
  for (const QVariant& item : decoded->toList()) {
    // One item of another type discards the whole list: ["a", 5] gives an empty one.
    if (item.typeId() != QMetaType::QString) return {};
    out << item.toString();
  }
  return out;
}

void YoutubeRecentSearches::record(const QString& text) {
  // An entry that cannot be read comes back empty, so the write below replaces it with just this
  // text.
  QStringList recent = list();
  // Matches exact text, so "Maths" and "maths" both stay. Recording "b" over [a, b] gives [b, a].
  recent.removeAll(text);
  recent.prepend(text);
  while (recent.size() > kMax) recent.removeLast();
  kit::Box* box = recentBox();
  if (!box) return;
  try {
    box->put(QString::fromLatin1(kKey), kit::encodeJson(QVariant(recent)));
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Could not store the recent searches: ") + QString::fromUtf8(e.what()),
                       QStringLiteral("YoutubeRecentSearches"));
  }
}
