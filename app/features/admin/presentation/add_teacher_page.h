#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AppButton;
class Notice;
class PageColumn;
class TextField;

// Creates a teacher's login in one step: the server makes the account in the administrator's school and
// answers with a one-time password, shown here once and kept nowhere else.
class AddTeacherPage : public QWidget {
  Q_OBJECT
 public:
  explicit AddTeacherPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // Starts the creation, as the "Add Teacher" button does.
  void submit();
  // Back to the empty form ("Add another teacher").
  void addAnother();
  // Puts the login text on the clipboard ("Copy login details").
  void copyLoginDetails();

  TextField* nameField() const { return m_name; }
  TextField* emailField() const { return m_email; }
  TextField* subjectField() const { return m_subject; }
  AppButton* addButton() const { return m_addButton; }
  bool isBusy() const { return m_busy; }
  QString errorText() const { return m_errorText.value_or(QString()); }
  bool showsResult() const { return m_result.has_value(); }
  // The login text as the result view built it; empty while the form shows.
  QString loginText() const { return m_loginText; }
  // The texts the page shows now, for checks that the password is gone.
  QStringList shownTexts() const;

 private:
  static QCoro::Task<> _create(QPointer<AddTeacherPage> page, kit::ProviderContainer* container, QString name,
                               QString email, std::optional<QString> subject);
  void _setBusy(bool busy);
  void _setError(std::optional<QString> error);
  void _showForm();
  void _showResult();

  kit::ProviderContainer& m_container;
  PageColumn* m_column = nullptr;
  QWidget* m_form = nullptr;
  QWidget* m_resultView = nullptr;
  TextField* m_name = nullptr;
  TextField* m_email = nullptr;
  TextField* m_subject = nullptr;
  Notice* m_error = nullptr;
  AppButton* m_addButton = nullptr;
  bool m_busy = false;
  std::optional<QString> m_errorText;
  std::optional<QVariantMap> m_result;
  QString m_loginText;
};
