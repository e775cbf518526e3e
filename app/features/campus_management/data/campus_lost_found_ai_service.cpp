/*
 * Ranks open lost and found reports against one report by counting the words they have in common.
 * suggestMatches takes one delivery of the school's live list and hands it to rankMatches, which
 * needs no store and works on any list. Both sides are split by the same word scan, so a word
 * counts as shared only when its lower-cased spelling is identical.
 */
#include "features/campus_management/data/campus_lost_found_ai_service.h"

#include "core/cloud/live_list.h"
#include "features/campus_management/data/campus_firestore_service.h"
#include "kit/async.h"
#include "kit/stream.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

const kit::Provider<CampusLostFoundAi> campusLostFoundAiProvider{
    "campusLostFoundAiProvider", [](kit::Ref& ref) {
      // The service keeps only a reference to the store, so the store must outlive it.
      return std::make_shared<CampusLostFoundAi>(ref.read(campusFirestoreServiceProvider));
    }};

namespace {

constexpr int kMinWordLength = 3;
constexpr int kMaxQueryWords = 999;

bool isWordChar(QChar c) {
  // ASCII only: an accented or Hindi letter ends a word, so a report written wholly in Devanagari
  // yields no words.
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

QString reportWordsText(const LostFoundItem& item) {
  return item.title + u' ' + item.description;
}

// Calls `take` with each run of word characters of `lower` long enough to be a word.
template <class Take>
void forEachLostFoundWord(QStringView lower, Take&& take) {
  // -1 means no word is open. The loop runs one step past the end so that a word touching the end
  // is closed too: "a red pen" gives "red" and "pen", while "a" is too short.
  qsizetype start = -1;
  for (qsizetype i = 0; i <= lower.size(); ++i) {
    const bool word = i < lower.size() && isWordChar(lower[i]);
    if (word && start < 0) start = i;
    if (!word && start >= 0) {
      if (i - start >= kMinWordLength) take(lower.mid(start, i - start));
      start = -1;
    }
  }
}

}  // namespace

QSet<QString> CampusLostFoundAi::_tokenize(const QString& text) {
  const QString lower = text.toLower();
  QSet<QString> words;
  // The views point into `lower`, which dies with this call, so each word is copied.
  forEachLostFoundWord(lower, [&words](QStringView word) { words.insert(word.toString()); });
  return words;
}

QList<LostFoundMatch> CampusLostFoundAi::rankMatches(const LostFoundItem& item, const QList<LostFoundItem>& open) {
  const QSet<QString> words = _tokenize(reportWordsText(item));
  QList<LostFoundMatch> matches;
  // Without words nothing can be shared.
  if (words.isEmpty()) return matches;
  // The query's words by their place, so a candidate's words are looked up without copying them.
  const QStringList query(words.begin(), words.end());
  // The keys are views into the strings of `query`, which must stay unchanged while this table is
  // used.
  QHash<QStringView, int> place;
  for (int i = 0; i < query.size(); ++i) place.insert(QStringView(query[i]), i);
  std::vector<int> seenIn(query.size(), -1);  // the last candidate that had each query word
  // A double, so that shared / base is not cut to an integer. With 5 query words, a candidate
  // having 2 of them scores 0.4.
  const double base = std::clamp(static_cast<int>(query.size()), 1, kMaxQueryWords);
  for (int k = 0; k < open.size(); ++k) {
    const LostFoundItem& candidate = open[k];
    if (candidate.isLostReport == item.isLostReport) continue;
    const QString lower = reportWordsText(candidate).toLower();
    int shared = 0;
    forEachLostFoundWord(lower, [&](QStringView word) {
      const auto found = place.constFind(word);
      // A word the candidate repeats counts once. Marking with the candidate's index k spares
      // clearing the marks between candidates.
      if (found == place.cend() || seenIn[*found] == k) return;
      seenIn[*found] = k;
      ++shared;
    });
    if (shared == 0) continue;
    matches.append({candidate, shared / base});
  }
  std::stable_sort(matches.begin(), matches.end(),
                   [](const LostFoundMatch& a, const LostFoundMatch& b) { return a.score > b.score; });
  // Cut only after sorting, so the best ones remain.
  if (matches.size() > kMaxSuggestions) matches.resize(kMaxSuggestions);
  return matches;
}

QCoro::Task<QList<LostFoundMatch>> CampusLostFoundAi::suggestMatches(QString schoolId, LostFoundItem item) {
  // The board's own query, as it stands now: its first delivery.
  const CampusFeed<LostFoundItem> feed = co_await firstDelivery(m_store.watchLostFound(schoolId));
  // An unreadable list becomes an exception rather than an empty result, which would look like "no
  // matches".
  if (feed.error) throw std::runtime_error(feed.error->toStdString());
  co_return rankMatches(item, feed.items);
}
