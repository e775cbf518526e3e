#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class AppButton;
class QVBoxLayout;
class TextField;

namespace kit {
class ProviderContainer;
struct RouterState;
}  // namespace kit

// "/certificate_verify": anyone checks a donation receipt number or the verification text printed on its
// documents with the server; the route's "receipt" fills the receipt number and checks it at once.
class CertificateVerifyPage : public QWidget {
  Q_OBJECT
 public:
  CertificateVerifyPage(kit::ProviderContainer& container, QString receipt, QWidget* parent = nullptr);
  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);

  bool running() const { return m_running; }

 private:
  void _check();
  static QCoro::Task<> _runCheck(QPointer<CertificateVerifyPage> page, QString qrPayload, QString receipt);
  void _showResult(const QVariantMap& answer);

  kit::ProviderContainer& m_container;
  TextField* m_receipt = nullptr;
  TextField* m_payload = nullptr;
  AppButton* m_verify = nullptr;
  QWidget* m_resultBox = nullptr;
  QVBoxLayout* m_resultColumn = nullptr;
  bool m_running = false;
};
