#include "features/campus_management/data/campus_lost_found_ai_service.h"

#include "features/campus_management/data/campus_firestore_service.h"
#include "kit/async.h"
#include "kit/stream.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

const kit::Provider<CampusLostFoundAi> campusLostFoundAiProvider{
    "campusLostFoundAiProvider", [](kit::Ref& ref) {
      return std::make_shared<CampusLostFoundAi>(ref.read(campusFirestoreServiceProvider));
    }};

namespace {

constexpr int kMinWordLength = 3;
constexpr int kMaxQueryWords = 999;

bool isWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

QString reportWordsText(const LostFoundItem& item) {
  return item.title + u' ' + item.description;
}

}  // namespace

QSet<QString> CampusLostFoundAi::_tokenize(const QString& text) {
  const QString lower = text.toLower();
  QSet<QString> words;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= lower.size(); ++i) {
    const bool word = i < lower.size() && isWordChar(lower[i]);
    if (word && start < 0) start = i;
    if (!word && start >= 0) {
      if (i - start >= kMinWordLength) words.insert(lower.mid(start, i - start));
      start = -1;
    }
  }
  return words;
}

QList<LostFoundMatch> CampusLostFoundAi::rankMatches(const LostFoundItem& item, const QList<LostFoundItem>& open) {
  const QSet<QString> query = _tokenize(reportWordsText(item));
  QList<LostFoundMatch> matches;
  if (query.isEmpty()) return matches;
  const double base = std::clamp(static_cast<int>(query.size()), 1, kMaxQueryWords);
  for (const LostFoundItem& candidate : open) {
    if (candidate.isLostReport == item.isLostReport) continue;
    const QSet<QString> words = _tokenize(reportWordsText(candidate));
    int shared = 0;
    for (const QString& word : query) shared += words.contains(word) ? 1 : 0;
    if (shared == 0) continue;
    matches.append({candidate, shared / base});
  }
  std::stable_sort(matches.begin(), matches.end(),
                   [](const LostFoundMatch& a, const LostFoundMatch& b) { return a.score > b.score; });
  if (matches.size() > kMaxSuggestions) matches.resize(kMaxSuggestions);
  return matches;
}

QCoro::Task<QList<LostFoundMatch>> CampusLostFoundAi::suggestMatches(QString schoolId, LostFoundItem item) {
  // The board's own query, as it stands now: its first delivery.
  kit::BroadcastStream<CampusFeed<LostFoundItem>> board = m_store.watchLostFound(schoolId);
  kit::Future<CampusFeed<LostFoundItem>> first;
  kit::Subscription listening =
      board.listen([first](const CampusFeed<LostFoundItem>& feed) mutable { first.complete(feed); });
  const CampusFeed<LostFoundItem> feed = co_await first;
  listening.cancel();
  if (feed.error) throw std::runtime_error(feed.error->toStdString());
  co_return rankMatches(item, feed.items);
}
