/*
 * Finds the saved lesson links by scanning the keys of the "settings" box, since the chapter id
 * and the part stand only in the key and the value holds just the address. Keys that do not fit
 * the pattern and empty values are passed over one by one, while an exception drops the whole
 * result.
 */
#include "features/smart_board/data/services/online_class_link_service.h"

#include "kit/box_store.h"

#include <algorithm>
#include <exception>

QList<OnlineClassLink> OnlineClassLinkService::all() const {
  QList<OnlineClassLink> links;
  try {
    const kit::Box& box = kit::BoxStore::instance().box(QStringLiteral("settings"));
    if (!box.isOpen()) return links;
    const QString prefix = QString::fromLatin1(kPrefix);
    for (const QString& key : box.keys()) {
      if (!key.startsWith(prefix)) continue;
      const QString rest = key.mid(prefix.size());
      // The chapter id may itself hold "::p": only the last one splits.
      const qsizetype split = rest.lastIndexOf(QLatin1String("::p"));
      if (split < 0) continue;
      // A part that is no number keeps its link, as part 1: "onlineLink::c7::px" gives chapter
      // "c7", part 1.
      bool ok = false;
      const int part = rest.mid(split + 3).toInt(&ok);
      const QString url = box.get(key).toString();
      if (url.isEmpty()) continue;
      links.append({rest.left(split), ok ? part : 1, url});
    }
  } catch (const std::exception&) {
    return {};
  }
  std::stable_sort(links.begin(), links.end(), [](const OnlineClassLink& a, const OnlineClassLink& b) {
    return a.chapterId != b.chapterId ? a.chapterId < b.chapterId : a.part < b.part;
  });
  return links;
}

const kit::Provider<OnlineClassLinkService> onlineClassLinkServiceProvider{
    QStringLiteral("onlineClassLinkServiceProvider"),
    [](kit::Ref&) { return std::make_shared<OnlineClassLinkService>(); }};
