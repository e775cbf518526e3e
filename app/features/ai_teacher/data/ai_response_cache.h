#pragma once

#include "kit/provider.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Up to 200 earlier answers by chapter and question, so that a question asked again is answered at once.
// Kept in memory in the order keys were first stored and mirrored, whole, into the "settings" box under
// "ai_teacher_response_cache" as one JSON object in that order. Read from the box once, when created.
class AiResponseCache {
 public:
  AiResponseCache();

  std::optional<QString> get(const std::optional<QString>& chapterId, const QString& question) const;
  // Stores the answer (a key stored before keeps its place), drops the oldest key past 200 entries, and
  // writes the whole cache; a failing write is logged and the cache in memory stays in use.
  QCoro::Task<> put(const std::optional<QString>& chapterId, const QString& question, const QString& answer);

  // The chapter's id ("free" without a chapter), "_" and the FNV-1a 64 hash of the UTF-8 bytes of the
  // question, lower-cased, trimmed and with its runs of white space made one blank, as an unsigned decimal.
  // The hash is part of stored keys: it must never change.
  static QString _key(const std::optional<QString>& chapterId, const QString& question);

  // The text the box holds: one compact JSON object, key to answer, oldest key first.
  QString toJsonText() const;

  static constexpr qsizetype kMaxEntries = 200;
  static constexpr const char* kBoxKey = "ai_teacher_response_cache";

 private:
  struct Entry {
    QString answer;
    QString member;  // "key":"answer" as JSON text, encoded once when stored
  };

  void _load();
  void _store(const QString& key, const QString& answer);

  QHash<QString, Entry> m_entries;
  QStringList m_order;  // the keys, oldest first
};

extern const kit::Provider<AiResponseCache> aiResponseCacheProvider;
