#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <optional>

class AppText;
namespace kit {
class ProviderContainer;
}

// The signed-in user's school login code, for the principal to copy or send on: students and teachers
// type it to reach their school's sign-in. The card loads the code once when it is made (asking the
// server to make one when the school has none yet) and takes no space while loading or without a code;
// every failure leaves it hidden.
class SchoolLoginCodeCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kReadLimit{8000};

  explicit SchoolLoginCodeCard(kit::ProviderContainer& container, QWidget* parent = nullptr);

  bool isLoading() const { return m_loading; }
  std::optional<QString> code() const { return m_code; }

  // Puts the code on the clipboard and says so.
  void _copy();
  // Opens the messaging service's share link with the text in the interface language.
  void _share();

  // The text a share sends: the English one names no link; the Hindi one ends with the store link
  // when there is one.
  static QString shareText(const QString& code, bool hindi, const QString& storeLink);
  // The share endpoint with the text as its URI-encoded "text" value.
  static QUrl shareUrl(const QString& endpoint, const QString& text);

 private:
  static QCoro::Task<> _load(QPointer<SchoolLoginCodeCard> card);
  void _loaded(std::optional<QString> code);

  kit::ProviderContainer& m_container;
  bool m_loading = true;
  std::optional<QString> m_code;
  AppText* m_codeText = nullptr;
};
