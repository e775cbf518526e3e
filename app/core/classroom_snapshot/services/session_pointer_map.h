#pragma once

#include <QCoroTask>
#include <QString>

// A map from a key (a class key, a teacher id) to the session begun last for it, kept as a JSON object
// text under one "settings" key. Written whenever a session begins; nothing reads it but this writer.
class SessionPointerMap {
 public:
  // `tag` is the owning service's name, for its log lines.
  SessionPointerMap(QString boxKey, QString tag) : m_boxKey(std::move(boxKey)), m_tag(std::move(tag)) {}

  // Sets `key` to `sessionId`, keeping the other entries in their order. A missing or empty value is an
  // empty map; an unreadable one (not a text, not a JSON object, a session id that is not a text) is left
  // unchanged and the failure logged.
  void setCurrentSession(const QString& key, const QString& sessionId);

 private:
  const QString m_boxKey;
  const QString m_tag;
};
