#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppSwitch;
class AppText;
class CommonPrimaryButton;
class QStackedLayout;
class TextField;

namespace kit {
class ProviderContainer;
}

// A school's messaging settings ("/messaging_setup"): the invite link of its WhatsApp group, stored in
// its contact settings for parents and teachers, and its account with the messaging provider, handed to
// the server and never kept here (the token field empties once the server has it). The school is the
// effective one, else the user's own. Only the school's administrators and those above them may save.
class MessagingSetupPage : public QWidget {
  Q_OBJECT
 public:
  explicit MessagingSetupPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const QString& schoolId() const { return m_schoolId; }
  bool isLoading() const { return m_loading; }
  bool isSaving() const { return m_saving; }
  bool isConfigured() const { return m_configured; }
  bool canSave() const { return m_mayManage; }
  TextField* linkField() const { return m_link; }
  TextField* sidField() const { return m_sid; }
  TextField* tokenField() const { return m_token; }
  TextField* whatsappFromField() const { return m_whatsappFrom; }
  TextField* smsFromField() const { return m_smsFrom; }
  AppSwitch* enableSwitch() const { return m_enabled; }
  CommonPrimaryButton* saveButton() const { return m_save; }
  // As the save button does.
  void save();

 private:
  QWidget* _buildForm();
  QWidget* _banner(bool configured);
  QWidget* _helpBox();
  void _showStatus();
  void _refreshSave();
  static QCoro::Task<> _runLoad(QPointer<MessagingSetupPage> page);
  static QCoro::Task<> _runSave(QPointer<MessagingSetupPage> page);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  bool m_mayManage = false;
  bool m_loading = true;
  bool m_saving = false;
  bool m_configured = false;
  QStackedLayout* m_views = nullptr;
  QWidget* m_form = nullptr;
  QWidget* m_configuredBanner = nullptr;
  QWidget* m_notConfiguredBanner = nullptr;
  TextField* m_link = nullptr;
  TextField* m_sid = nullptr;
  TextField* m_token = nullptr;
  TextField* m_whatsappFrom = nullptr;
  TextField* m_smsFrom = nullptr;
  AppSwitch* m_enabled = nullptr;
  CommonPrimaryButton* m_save = nullptr;
};
