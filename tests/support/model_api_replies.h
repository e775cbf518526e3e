#pragma once

#include "support/http_test_server.h"

#include "kit/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace lumora::test {

// Recorded shapes of the generative model API, for the loopback server.

// One server-sent event: a response holding one text part, with a finish reason when given.
inline QByteArray modelTextEvent(const QString& text, const char* finishReason = nullptr) {
  kit::OrderedJson candidate{{"content", {{"parts", {{{"text", text.toStdString()}}}}, {"role", "model"}}}};
  if (finishReason) candidate["finishReason"] = finishReason;
  return "data: " + kit::compactJson(kit::OrderedJson{{"candidates", {candidate}}}) + "\r\n\r\n";
}

// A streamed answer of those texts as parts released one by one, then the raw events of `after`.
inline HttpReply modelStream(const QStringList& texts, const QList<QByteArray>& after = {}) {
  HttpReply reply{.contentType = "text/event-stream", .streamed = true};
  for (const QString& t : texts) reply.parts << modelTextEvent(t);
  reply.parts << after;
  return reply;
}

// A whole answer ("generateContent") of one text part.
inline HttpReply modelAnswer(const QString& text) {
  const kit::OrderedJson body{
      {"candidates", {{{"content", {{"parts", {{{"text", text.toStdString()}}}}, {"role", "model"}}}}}}};
  HttpReply reply;
  reply.body = kit::compactJson(body);
  return reply;
}

// The API's error body: {"error": {"code", "message", "status"}}.
inline HttpReply modelError(int code, const char* status, const QString& message) {
  const kit::OrderedJson error{
      {"error", {{"code", code}, {"message", message.toStdString()}, {"status", status}}}};
  return HttpReply{code, "application/json", kit::compactJson(error)};
}

}  // namespace lumora::test
