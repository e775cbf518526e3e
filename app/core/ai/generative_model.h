#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The program's one client of the generative model API: a model (name, key, system instruction,
// generation settings) answering whole or streamed, and chats on it that keep their conversation.

// Settings of every answer of a model; unset values are left to the service.
struct GenerationConfig {
  QStringList stopSequences{};
  std::optional<int> maxOutputTokens{};
  std::optional<double> temperature{};
  std::optional<double> topP{};
};

// One piece of a message: a text, or an image given inline.
struct ContentPart {
  QString text{};
  QByteArray inlineData{};  // the image's bytes; empty for a text part
  QString mimeType{};       // of the inline data ("image/jpeg")

  static ContentPart image(QByteArray bytes, QString mimeType) {
    return ContentPart{.inlineData = std::move(bytes), .mimeType = std::move(mimeType)};
  }
  bool operator==(const ContentPart&) const = default;
};

// One turn of a conversation: "user" or "model" and its parts.
struct Content {
  QString role{};
  QList<ContentPart> parts{};

  static Content user(QString text) { return Content{"user", {ContentPart{.text = std::move(text)}}}; }
  static Content model(QString text) { return Content{"model", {ContentPart{.text = std::move(text)}}}; }
  bool operator==(const Content&) const = default;
};

// Why a request gave no clean answer.
struct GenerativeFailure {
  enum class Kind {
    api,        // the service answered with an error: "<code> <STATUS>: <message>"
    blocked,    // the prompt or the answer was blocked, with the reason
    transport,  // no answer at all (no connection, a broken stream)
    timedOut,   // the part limit passed without a new part
  };
  Kind kind = Kind::transport;
  QString message{};
};

// What a request ended with: the text received (for a stream, all the parts handed on) and, unless it
// completed cleanly, the failure.
struct GenerateOutcome {
  QString text{};
  std::optional<GenerativeFailure> failure{};

  bool completed() const { return !failure.has_value(); }
};

struct GenerativeModelOptions {
  QString name{};
  QString apiKey{};
  std::optional<QString> systemInstruction{};
  GenerationConfig generation{};
  // The service's address (DeploymentSettings::generativeAiEndpoint).
  QString endpoint{};
  // Limits of each whole-answer request (zero: none): until the first answer bytes, and the longest
  // silence while the answer arrives.
  std::chrono::milliseconds connectTimeout{};
  std::chrono::milliseconds receiveTimeout{};
};

class ChatSession;
class GenerativeModel;

// One whole answer of a model made for this request alone, waited for at most `limit` on the program's
// clock: none when the limit passed first. The request then runs on to its end, holding its own model.
QCoro::Task<std::optional<GenerateOutcome>> generateContentWithin(GenerativeModelOptions options,
                                                                  QList<Content> contents,
                                                                  std::chrono::milliseconds limit);

class GenerativeModel {
 public:
  using TextHandler = std::function<void(const QString&)>;

  explicit GenerativeModel(GenerativeModelOptions options);

  const QString& name() const { return m_options.name; }
  const GenerativeModelOptions& options() const { return m_options; }

  // One request for a whole answer ("generateContent").
  QCoro::Task<GenerateOutcome> generateContent(QList<Content> contents) const;
  // A streamed answer ("streamGenerateContent" with server-sent events): the text of each part goes to
  // `onText` as it arrives. A non-zero `partLimit` fails the answer as timed out when that long passes on
  // the program's clock without a new part, before the first one included.
  QCoro::Task<GenerateOutcome> streamGenerateContent(QList<Content> contents, TextHandler onText,
                                                     std::chrono::milliseconds partLimit = {}) const;

  ChatSession startChat(QList<Content> history = {}) const;

 private:
  // The request body of `contents` with this model's instruction and settings.
  QByteArray _requestBody(const QList<Content>& contents) const;
  QUrl _methodUrl(const QString& method, bool serverSentEvents) const;

  GenerativeModelOptions m_options;
};

// A conversation on one model: each prompt is sent with the turns before it, and a prompt and its answer
// join the history only when the answer completed cleanly.
class ChatSession {
 public:
  ChatSession(GenerativeModel model, QList<Content> history);

  QCoro::Task<GenerateOutcome> sendMessageStream(QString prompt, GenerativeModel::TextHandler onText,
                                                 std::chrono::milliseconds partLimit = {});
  const QList<Content>& history() const { return m_state->history; }
  const GenerativeModel& model() const { return m_state->model; }

 private:
  struct State {
    GenerativeModel model;
    QList<Content> history;
  };
  // Shared with a send in flight, so that dropping the chat meanwhile leaves that send whole.
  std::shared_ptr<State> m_state;
};
