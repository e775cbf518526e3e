/*
 * Turns conversations into JSON requests for the model service and its replies into a
 * GenerateOutcome, either whole or streamed. Both ways share the request building and
 * parseResponse; streaming puts an EventStream between them, which cuts the arriving bytes into
 * events and gathers text until the end or the first failure. Chats sit on the streamed way and
 * commit their history after a clean answer, while generateContentWithin puts a time limit around
 * the whole one.
 */
#include "core/ai/generative_model.h"

#include "kit/async.h"
#include "kit/clock.h"
#include "kit/http.h"
#include "kit/json.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace {

using kit::OrderedJson;

// A missing member, a wrong type and a non-object all give an empty string, so callers need one
// test; get<std::string>() on another type would throw.
QString jsonText(const OrderedJson& object, const char* member) {
  if (!object.is_object()) return {};
  const auto it = object.find(member);
  if (it == object.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

// Inline data wins: a part holding both bytes and text sends the bytes alone. They go as Base64
// because JSON cannot hold raw bytes.
OrderedJson partJson(const ContentPart& part) {
  if (!part.inlineData.isEmpty()) {
    return OrderedJson{
        {"inlineData",
         {{"mimeType", part.mimeType.toStdString()}, {"data", part.inlineData.toBase64().toStdString()}}}};
  }
  return OrderedJson{{"text", part.text.toStdString()}};
}

OrderedJson partsJson(const QList<ContentPart>& parts) {
  OrderedJson out = OrderedJson::array();
  for (const ContentPart& part : parts) out.push_back(partJson(part));
  return out;
}

// The service's error object as one text: "429 RESOURCE_EXHAUSTED: Quota exceeded ...".
QString apiErrorText(int httpStatus, const QByteArray& body) {
  const std::optional<OrderedJson> parsed = kit::parseJson(body);
  if (parsed && parsed->is_object() && parsed->contains("error")) {
    const OrderedJson& error = (*parsed)["error"];
    // The code inside the error object beats the HTTP status, which matters in a stream, where
    // takeEvent passes a plain 200. Code 503 with status "UNAVAILABLE" and no message gives "503
    // UNAVAILABLE".
    const int code = error.is_object() && error.contains("code") && error["code"].is_number_integer()
                         ? error["code"].get<int>()
                         : httpStatus;
    const QString status = jsonText(error, "status");
    const QString message = jsonText(error, "message");
    QString head = QString::number(code);
    if (!status.isEmpty()) head += QLatin1Char(' ') + status;
    return message.isEmpty() ? head : head + QStringLiteral(": ") + message;
  }
  // Not the service's own error (a proxy's page): its status and the start of what it said.
  const QString said = QString::fromUtf8(body).simplified().left(200);
  // simplified() folds line breaks into spaces: status 502 with "Bad" and "Gateway" on two lines
  // gives "502: Bad Gateway", an empty body just "502".
  return said.isEmpty() ? QString::number(httpStatus)
                        : QString::number(httpStatus) + QStringLiteral(": ") + said;
}

// Other reasons, such as STOP or MAX_TOKENS, and a missing reason count as a normal end, so an
// answer cut at the token limit still completes.
bool blockingFinish(const QString& reason) {
  static const QStringList kBlocking{"SAFETY", "RECITATION",  "BLOCKLIST", "PROHIBITED_CONTENT",
                                     "SPII",   "IMAGE_SAFETY"};
  return kBlocking.contains(reason);
}

// One response object (a whole answer, or one part of a stream): its text, or why it failed.
struct ParsedPart {
  QString text;
  std::optional<GenerativeFailure> failure;
};

// An error object is looked for first, then a blocked prompt, then the candidates. An object with
// none of these gives empty text and no failure, so a stream event carrying other data does not
// end the stream.
ParsedPart parseResponse(const OrderedJson& response, int httpStatus) {
  ParsedPart out;
  if (!response.is_object()) {
    out.failure = GenerativeFailure{GenerativeFailure::Kind::transport, QStringLiteral("unreadable answer")};
    return out;
  }
  if (response.contains("error")) {
    out.failure = GenerativeFailure{GenerativeFailure::Kind::api,
                                    apiErrorText(httpStatus, QByteArray::fromStdString(response.dump()))};
    return out;
  }
  const auto feedback = response.find("promptFeedback");
  if (feedback != response.end()) {
    const QString reason = jsonText(*feedback, "blockReason");
    if (!reason.isEmpty()) {
      out.failure =
          GenerativeFailure{GenerativeFailure::Kind::blocked, QStringLiteral("Prompt blocked: ") + reason};
      return out;
    }
  }
  const auto candidates = response.find("candidates");
  if (candidates == response.end() || !candidates->is_array() || candidates->empty()) return out;
  // Further candidates are ignored, and parts without a text member add nothing.
  const OrderedJson& first = candidates->front();
  if (first.is_object()) {
    const auto content = first.find("content");
    if (content != first.end() && content->is_object()) {
      const auto parts = content->find("parts");
      if (parts != content->end() && parts->is_array()) {
        for (const OrderedJson& part : *parts) out.text += jsonText(part, "text");
      }
    }
    // Read after the text, so a blocked candidate keeps what it had said beside the failure.
    const QString finish = jsonText(first, "finishReason");
    if (blockingFinish(finish)) {
      out.failure =
          GenerativeFailure{GenerativeFailure::Kind::blocked, QStringLiteral("Candidate blocked: ") + finish};
    }
  }
  return out;
}

GenerativeFailure transportFailure(const kit::http::Response& response) {
  if (response.timedOut) return {GenerativeFailure::Kind::timedOut, QStringLiteral("no answer part in time")};
  return {GenerativeFailure::Kind::transport, response.error};
}

// Reads server-sent events as their bytes arrive and hands on each event's text.
struct EventStream {
  GenerativeModel::TextHandler onText;
  std::chrono::milliseconds partLimit{};
  // Shared because the timer callback holds a copy: the timer can then fire without touching this
  // object.
  std::shared_ptr<kit::http::Interrupt> interrupt = std::make_shared<kit::http::Interrupt>();
  kit::TimerHandle partTimer;
  // Bytes of an event whose blank line has not arrived. They stay undecoded until then, so a UTF-8
  // character split between two chunks is not damaged.
  QByteArray pending;
  QString text;
  std::optional<GenerativeFailure> failure;

  // Called before the request and again at each event with data, so the limit measures the gap
  // between parts, not the whole answer. A limit of zero or less sets no timer.
  void armPartTimer() {
    if (partLimit.count() <= 0) return;
    partTimer =
        kit::Clock::instance().singleShot(partLimit, [interrupt = interrupt] { interrupt->timeOut(); });
  }

  void feed(const QByteArray& bytes) {
    if (failure) return;
    pending += bytes;
    // Runs over the whole buffer, not the new bytes alone: a carriage return ending one chunk
    // meets its line feed in the next, and the pair is still replaced.
    pending.replace("\r\n", "\n");
    for (;;) {
      // A chunk may hold several events or a piece of one. With "data: A", a blank line and "data:
      // B", end is 7, nine bytes are removed and "data: B" waits for its own blank line.
      const qsizetype end = pending.indexOf("\n\n");
      if (end < 0) break;
      const QByteArray event = pending.left(end);
      pending.remove(0, end + 2);
      takeEvent(event);
      if (failure) return;
    }
  }

  void finish() {
    // The last event may come without its closing blank line. takeEvent can arm the timer again,
    // so the cancel has to follow it.
    if (!failure && !pending.trimmed().isEmpty()) takeEvent(pending);
    pending.clear();
    partTimer.cancel();
  }

  void takeEvent(const QByteArray& event) {
    QByteArray data;
    for (const QByteArray& line : event.split('\n')) {
      if (!line.startsWith("data:")) continue;  // comments, event names and ids carry no answer
      QByteArray value = line.mid(5);
      // One space after the colon belongs to the format; further spaces are data. Several data
      // lines are joined by line breaks, so JSON spread over lines is parsed as a whole.
      if (value.startsWith(' ')) value.remove(0, 1);
      if (!data.isEmpty()) data += '\n';
      data += value;
    }
    // An event without data, such as a keep-alive comment, leaves before the timer is armed again
    // and so does not count as a new part.
    if (data.isEmpty()) return;
    armPartTimer();
    const std::optional<OrderedJson> json = kit::parseJson(data);
    const ParsedPart part = json ? parseResponse(*json, 200)
                                 : ParsedPart{{},
                                              GenerativeFailure{GenerativeFailure::Kind::transport,
                                                                QStringLiteral("unreadable answer part")}};
    // Text is handed on before the failure is looked at, so the handler also gets what a blocked
    // part had said, as the outcome does.
    if (!part.text.isEmpty()) {
      text += part.text;
      if (onText) onText(part.text);
    }
    if (part.failure) {
      failure = part.failure;
      partTimer.cancel();
    }
  }
};

}  // namespace

GenerativeModel::GenerativeModel(GenerativeModelOptions options) : m_options(std::move(options)) {}

QUrl GenerativeModel::_methodUrl(const QString& method, bool serverSentEvents) const {
  QString base = m_options.endpoint.trimmed();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  // The name comes from settings: encoded as one path segment, it cannot lead the request elsewhere.
  const QString name = QString::fromLatin1(QUrl::toPercentEncoding(m_options.name));
  QString url = base + QStringLiteral("/v1beta/models/") + name + QLatin1Char(':') + method;
  if (serverSentEvents) url += QStringLiteral("?alt=sse");
  return QUrl(url, QUrl::StrictMode);
}

QByteArray GenerativeModel::_requestBody(const QList<Content>& contents) const {
  OrderedJson turns = OrderedJson::array();
  for (const Content& c : contents) {
    turns.push_back(OrderedJson{{"role", c.role.toStdString()}, {"parts", partsJson(c.parts)}});
  }
  OrderedJson body{{"contents", std::move(turns)}};
  // The instruction travels beside the turns, without a role. One that is set but empty is still
  // sent.
  if (m_options.systemInstruction) {
    body["systemInstruction"] =
        OrderedJson{{"parts", partsJson({ContentPart{.text = *m_options.systemInstruction}})}};
  }
  const GenerationConfig& g = m_options.generation;
  OrderedJson config = OrderedJson::object();
  if (!g.stopSequences.isEmpty()) {
    OrderedJson stops = OrderedJson::array();
    for (const QString& s : g.stopSequences) stops.push_back(s.toStdString());
    config["stopSequences"] = std::move(stops);
  }
  // Tests whether a value is set, not whether it is non-zero: a temperature of 0 is sent.
  if (g.maxOutputTokens) config["maxOutputTokens"] = *g.maxOutputTokens;
  if (g.temperature) config["temperature"] = *g.temperature;
  if (g.topP) config["topP"] = *g.topP;
  if (!config.empty()) body["generationConfig"] = std::move(config);
  return kit::compactJson(body);
}

namespace {

kit::http::Request modelRequest(QUrl url, const QString& apiKey, QByteArray body) {
  kit::http::Request request;
  request.method = "POST";
  request.url = std::move(url);
  // The key travels in its header only, never in the address (addresses end up in logs).
  request.headers = {{"Content-Type", "application/json"}, {"x-goog-api-key", apiKey.toUtf8()}};
  request.body = std::move(body);
  return request;
}

}  // namespace

// The request is built in full before the wait, and nothing after it reads the model. Three stages
// can fail: no answer, a status outside 200 to 299, and a 2xx body that is unreadable, holds an
// error or was blocked.
QCoro::Task<GenerateOutcome> GenerativeModel::generateContent(QList<Content> contents) const {
  kit::http::Request request = modelRequest(_methodUrl(QStringLiteral("generateContent"), false),
                                            m_options.apiKey, _requestBody(contents));
  request.connectTimeout = m_options.connectTimeout;
  request.receiveTimeout = m_options.receiveTimeout;
  const kit::http::Response response = co_await kit::http::send(std::move(request));
  GenerateOutcome out;
  if (!response.answered()) {
    out.failure = transportFailure(response);
    co_return out;
  }
  if (response.status < 200 || response.status >= 300) {
    out.failure =
        GenerativeFailure{GenerativeFailure::Kind::api, apiErrorText(response.status, response.body)};
    co_return out;
  }
  const std::optional<OrderedJson> json = response.json();
  const ParsedPart part = json ? parseResponse(*json, response.status)
                               : ParsedPart{{},
                                            GenerativeFailure{GenerativeFailure::Kind::transport,
                                                              QStringLiteral("unreadable answer")}};
  out.text = part.text;
  out.failure = part.failure;
  co_return out;
}

QCoro::Task<GenerateOutcome> GenerativeModel::streamGenerateContent(
    QList<Content> contents, TextHandler onText, std::chrono::milliseconds partLimit) const {
  auto stream = std::make_shared<EventStream>();
  stream->onText = std::move(onText);
  stream->partLimit = partLimit;
  kit::http::Request request = modelRequest(_methodUrl(QStringLiteral("streamGenerateContent"), true),
                                            m_options.apiKey, _requestBody(contents));
  stream->armPartTimer();
  const std::shared_ptr<kit::http::Interrupt> interrupt = stream->interrupt;
  auto chunks = [stream](const QByteArray& bytes) {
    stream->feed(bytes);
    // A failure inside the stream ends the request; what follows it is not read.
    if (stream->failure) stream->interrupt->timeOut();
  };
  const kit::http::Response response =
      co_await kit::http::sendStreamed(std::move(request), chunks, interrupt);
  GenerateOutcome out;
  // Has to come before the response is judged: the chunk handler stopped the request through
  // timeOut(), so the response could read as a timeout and hide the real reason.
  if (stream->failure) {
    stream->finish();
    out.text = stream->text;
    out.failure = stream->failure;
    co_return out;
  }
  // Reads a last unclosed event, which may itself set the failure used below. For another status
  // the leftover is not parsed as an event, and the error comes from the response body.
  if (response.answered() && response.status >= 200 && response.status < 300) stream->finish();
  stream->partTimer.cancel();
  out.text = stream->text;
  if (!response.answered()) {
    out.failure = transportFailure(response);
  } else if (response.status < 200 || response.status >= 300) {
    out.failure =
        GenerativeFailure{GenerativeFailure::Kind::api, apiErrorText(response.status, response.body)};
  } else {
    out.failure = stream->failure;
  }
  co_return out;
}

ChatSession GenerativeModel::startChat(QList<Content> history) const {
  // The chat gets its own copy of the model and does not depend on this object's life.
  return ChatSession(*this, std::move(history));
}

ChatSession::ChatSession(GenerativeModel model, QList<Content> history)
    : m_state(std::make_shared<State>(State{std::move(model), std::move(history)})) {}

QCoro::Task<GenerateOutcome> ChatSession::sendMessageStream(QString prompt,
                                                            GenerativeModel::TextHandler onText,
                                                            std::chrono::milliseconds partLimit) {
  const std::shared_ptr<State> state = m_state;
  // The prompt joins a copy, so a failed answer leaves the history as it was and the same prompt
  // can be sent again without appearing twice.
  QList<Content> contents = state->history;
  contents.append(Content::user(prompt));
  GenerateOutcome outcome =
      co_await state->model.streamGenerateContent(contents, std::move(onText), partLimit);
  if (outcome.completed()) {
    state->history.append(Content::user(std::move(prompt)));
    state->history.append(Content::model(outcome.text));
  }
  co_return outcome;
}

namespace {

// The model lives in the request's own frame, for as long as the request runs, which may be past the
// caller's limit.
QCoro::Task<GenerateOutcome> askOwnModel(GenerativeModelOptions options, QList<Content> contents) {
  const GenerativeModel model(std::move(options));
  co_return co_await model.generateContent(std::move(contents));
}

}  // namespace

QCoro::Task<std::optional<GenerateOutcome>> generateContentWithin(GenerativeModelOptions options,
                                                                  QList<Content> contents,
                                                                  std::chrono::milliseconds limit) {
  // Options and contents are moved into the request's own frame, so a request that outlives the
  // limit uses nothing of this one.
  QCoro::Task<GenerateOutcome> request = askOwnModel(std::move(options), std::move(contents));
  co_return co_await kit::withTimeout(std::move(request), limit);
}
