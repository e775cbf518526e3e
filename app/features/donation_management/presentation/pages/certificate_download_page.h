#pragma once

#include "core/donations/donation_record.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppButton;
class AppText;
class QVBoxLayout;
class SegmentedChoice;
class TextField;

namespace kit {
class ProviderContainer;
}

// "/certificate_download": a donor gets the receipt and thank-you certificate of an earlier donation again,
// after proving with a one-time code from the server that the mobile, e-mail or receipt's contact is theirs.
class CertificateDownloadPage : public QWidget {
  Q_OBJECT
 public:
  enum class Method { mobile, email, receipt };

  explicit CertificateDownloadPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // A contact as this public page may show it: "••••••" and a mobile's last four digits, or an e-mail's
  // first letter, "•••" and "@" with its domain.
  static QString maskedContact(const QString& contact);

  Method method() const { return m_method; }
  bool codeSent() const { return m_codeSent; }
  bool verified() const { return m_verified; }
  bool busy() const { return m_busy; }
  const std::optional<QString>& contact() const { return m_contact; }
  const QList<DonationRecord>& donations() const { return m_donations; }

 private:
  void _choose(Method method);
  void _send();
  void _verify();
  void _setBusy(bool busy);
  void _refresh();
  void _showDonations();
  void _fail(const QString& error);
  QString _contactText() const;

  static QCoro::Task<> _runSend(QPointer<CertificateDownloadPage> page);
  static QCoro::Task<> _runVerify(QPointer<CertificateDownloadPage> page);
  static QCoro::Task<> _runDocuments(QPointer<CertificateDownloadPage> page, DonationRecord donation);

  kit::ProviderContainer& m_container;
  Method m_method = Method::receipt;
  bool m_codeSent = false;
  bool m_verified = false;
  bool m_busy = false;
  std::optional<QString> m_contact;
  QList<DonationRecord> m_donations;

  SegmentedChoice* m_methods = nullptr;
  TextField* m_receipt = nullptr;
  TextField* m_mobile = nullptr;
  TextField* m_email = nullptr;
  AppText* m_sentTo = nullptr;
  TextField* m_code = nullptr;
  AppButton* m_sendButton = nullptr;
  AppButton* m_verifyButton = nullptr;
  QWidget* m_list = nullptr;
  QVBoxLayout* m_listColumn = nullptr;
};
