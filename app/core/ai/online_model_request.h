#pragma once

#include "kit/provider.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

class SecureSettingsService;

// The one-shot online model requests of features that have a built-in answer of their own (face
// matching, exam suggestions, school analytics): a key check, then one request with a fresh model
// client. Every failure is "no answer" and nothing is retried, so the caller takes its own result.
class OnlineModelRequests {
 public:
  static constexpr const char* kPlaceholderKey = "YOUR_GEMINI_API_KEY";
  static constexpr std::chrono::seconds kConnectLimit{30};
  static constexpr std::chrono::seconds kReceiveLimit{30};
  // The longest wait for an answer on the program's clock, after which there is none.
  static constexpr std::chrono::seconds kAnswerLimit{30};

  struct Ask {
    QString systemInstruction;
    QString text;
    // Sent as a second part of MIME type "image/jpeg" when not empty.
    QByteArray jpeg{};
  };

  OnlineModelRequests(SecureSettingsService& settings, QString endpoint)
      : m_settings(settings), m_endpoint(std::move(endpoint)) {}

  // The stored key; none when there is none, it is the placeholder, or it cannot be read.
  QCoro::Task<std::optional<QString>> usableKey();
  // The answer's text ("" for an answer without text) with the selected model; none on any failure or
  // when no answer came within kAnswerLimit. Never throws.
  QCoro::Task<std::optional<QString>> ask(QString key, Ask ask);

 private:
  SecureSettingsService& m_settings;
  QString m_endpoint;
};

extern const kit::Provider<OnlineModelRequests> onlineModelRequestsProvider;
