#include "features/admin/presentation/super_admin_settings_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/l10n/locale_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_text.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kTag = QStringLiteral("SuperAdminSettingsPage");
constexpr QRgb kSuccess = 0xFF2E7D32;
constexpr int kMinLength = 6;

// One settings row: icon, title over subtitle, and a chevron.
class SettingsTile : public QAbstractButton {
 public:
  SettingsTile(AppIcon icon, BiText title, BiText subtitle)
      : m_icon(icon), m_title(title), m_subtitle(subtitle) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(72);
    setAccessibleName(title.text());
    BiText::followLanguage(this);
  }
  QString titleText() const { return m_title.text(); }
  QString subtitleText() const { return m_subtitle.text(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(
        hasFocus() ? AppColors::color(AppColors::primary) : AppColors::color(AppColors::outlineVariant), 1));
    p.setBrush(underMouse() ? QColor(0xF7, 0xFA, 0xFF) : QColor(Qt::white));
    p.drawRoundedRect(box, 12, 12);
    m_icon.paint(p, QRectF(box.left() + 16, box.center().y() - 14, 28, 28), 26,
                 AppColors::color(AppColors::primary));
    AppIcons::chevronRight.paint(p, QRectF(box.right() - 36, box.center().y() - 12, 24, 24), 24,
                                 AppColors::color(AppColors::outline));
    const QRectF text = box.adjusted(60, 12, -44, -12);
    BrandPaint::drawElided(p, QRectF(text.left(), text.top(), text.width(), text.height() / 2),
                           m_title.text(),
                           AppFonts::font(this, AppTypeRole{15, 600, AppTypeScaling::textOnly}),
                           AppColors::color(AppColors::onSurface));
    BrandPaint::drawElided(p, QRectF(text.left(), text.center().y(), text.width(), text.height() / 2),
                           m_subtitle.text(),
                           AppFonts::font(this, AppTypeRole{12.5, 400, AppTypeScaling::textOnly}),
                           AppColors::color(AppColors::secondaryText));
  }

 private:
  AppIcon m_icon;
  BiText m_title;
  BiText m_subtitle;
};

QLineEdit* passwordEdit(const char* name, const QString& placeholder) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->setEchoMode(QLineEdit::Password);
  edit->setPlaceholderText(placeholder);
  edit->setMinimumHeight(44);
  return edit;
}

}  // namespace

ChangePasswordDialog::ChangePasswordDialog(kit::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), m_container(container) {
  setObjectName(QStringLiteral("changePasswordDialog"));
  setWindowTitle(::tr("Change Password", "पासवर्ड बदलें"));
  setMinimumWidth(380);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(12);
  layout->addWidget(new BrandText(BiText("Change Password", "पासवर्ड बदलें"), adminFont(20, 700),
                                  AppColors::color(AppColors::onSurface)));
  m_password = passwordEdit("newPassword", ::tr("New password (min 6)", "नया पासवर्ड (न्यूनतम 6)"));
  m_confirm = passwordEdit("confirmPassword", ::tr("Confirm password", "पासवर्ड दोबारा"));
  layout->addWidget(m_password);
  layout->addWidget(m_confirm);
  m_error = new BrandText(BiText(), adminFont(12, 400), AppColors::color(AppColors::danger), 3);
  m_error->setObjectName(QStringLiteral("passwordError"));
  m_error->hide();
  layout->addWidget(m_error);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_cancel =
      new AppButton(BiText("Cancel", "रद्द"), [this] { reject(); }, {.variant = AppButtonVariant::text});
  m_cancel->setObjectName(QStringLiteral("cancelButton"));
  m_change = new AppButton(BiText("Change", "बदलें"), [this] { submit(); });
  m_change->setObjectName(QStringLiteral("changeButton"));
  buttons->addWidget(m_cancel);
  buttons->addWidget(m_change);
  layout->addLayout(buttons);
}

QString ChangePasswordDialog::errorText() const {
  return m_error->isHidden() ? QString() : m_error->text();
}

void ChangePasswordDialog::_setError(std::optional<QString> error) {
  m_error->setText(BiText(error.value_or(QString())));
  m_error->setVisible(error.has_value());
}

void ChangePasswordDialog::_setBusy(bool busy) {
  m_busy = busy;
  m_change->setLoading(busy);
  m_cancel->setEnabled(!busy);
  m_change->setEnabled(!busy);
}

void ChangePasswordDialog::submit() {
  if (m_busy) return;
  // Exactly as typed: blanks are part of a password.
  const QString password = m_password->text();
  if (password.size() < kMinLength) {
    _setError(::tr("Min 6 characters", "कम से कम 6 अक्षर"));
    return;
  }
  if (password != m_confirm->text()) {
    _setError(::tr("Passwords do not match", "पासवर्ड मेल नहीं खाते"));
    return;
  }
  _setBusy(true);
  _setError(std::nullopt);
  kit::detached(_change(QPointer(this), &m_container, password), kTag);
}

QCoro::Task<> ChangePasswordDialog::_change(QPointer<ChangePasswordDialog> dialog,
                                            kit::ProviderContainer* container, QString password) {
  std::optional<QString> failure;
  try {
    failure = co_await container->read(authSessionProvider).changePassword(password);
  } catch (...) {
    failure = ::tr("Could not change the password.", "पासवर्ड नहीं बदल सका।");
  }
  if (!dialog || !dialog->isVisible()) co_return;
  if (failure) {
    dialog->_setBusy(false);
    dialog->_setError(*failure);
    co_return;
  }
  emit dialog->passwordChanged();
  dialog->accept();
}

SuperAdminSettingsPage::SuperAdminSettingsPage(QWidget* parent)
    : SuperAdminSettingsPage(*kit::ProviderContainer::current(), parent) {}

SuperAdminSettingsPage::SuperAdminSettingsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("SuperAdminSettingsPage"));
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("consoleSettingsContent"));
  content->setStyleSheet(QStringLiteral("QWidget#consoleSettingsContent { background: transparent; }"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(10);
  auto* heading = new BrandText(BiText("System Settings", "सिस्टम सेटिंग्स"), adminFont(22, 700),
                                AppColors::color(AppColors::onSurface));
  heading->setObjectName(QStringLiteral("settingsHeading"));
  column->addWidget(heading);
  column->addSpacing(4);

  QPointer<SuperAdminSettingsPage> self(this);
  const auto push = [self](QString route) {
    return [self, route] {
      if (auto* router = self ? kit::AppRouter::of(self) : nullptr) router->push(route);
    };
  };
  kit::ProviderContainer* c = &m_container;
  struct Row {
    const char* name;
    AppIcon icon;
    BiText title;
    BiText subtitle;
    std::function<void()> action;
  };
  const Row rows[] = {
      {"tileSystem", AppIcons::tune, BiText("System Settings", "सिस्टम सेटिंग्स"),
       BiText("App configuration & API keys", "ऐप कॉन्फ़िग और API keys"), push("/settings")},
      {"tileBranding", AppIcons::brandingWatermark,
       BiText("Branding & Print Templates", "ब्रांडिंग व प्रिंट टेम्पलेट"),
       BiText("Logo, ID, Certificate, Niyukti, Donation, Slip", "लोगो, आईडी, प्रमाण पत्र, नियुक्ति, दान, स्लिप"),
       push("/branding")},
      {"tileLanguage", AppIcons::language, BiText("Language Settings", "भाषा सेटिंग्स"),
       BiText("Hindi / English toggle", "हिंदी / अंग्रेज़ी"),
       [c] { kit::detached(c->read(localeProvider).toggleLocale(), kTag); }},
      {"tileBackup", AppIcons::backup, BiText("Backup Settings", "बैकअप सेटिंग्स"),
       BiText("Data export & disaster recovery", "डेटा निर्यात और डिज़ास्टर रिकवरी"), push("/disaster_recovery")},
      {"tileSecurity", AppIcons::shield, BiText("Security Settings", "सुरक्षा सेटिंग्स"),
       BiText("PIN, permissions, audit trail", "PIN, अनुमतियाँ, ऑडिट"),
       [self] {
         if (auto* router = self ? kit::AppRouter::of(self) : nullptr)
           router->go(QStringLiteral("/admin/security"));
       }},
      {"tilePassword", AppIcons::password, BiText("Change Password", "पासवर्ड बदलें"),
       BiText("Update your login password", "अपना लॉगिन पासवर्ड बदलें"),
       [self] {
         if (self) self->_showChangePasswordDialog();
       }},
  };
  for (const Row& row : rows) {
    auto* tile = new SettingsTile(row.icon, row.title, row.subtitle);
    tile->setObjectName(QString::fromLatin1(row.name));
    connect(tile, &QAbstractButton::clicked, this, row.action);
    column->addWidget(tile);
  }
  column->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  AppPageScaffold::fill(this, BiText("System Settings", "सिस्टम सेटिंग्स"), scroll, {.embedded = true});
}

ChangePasswordDialog* SuperAdminSettingsPage::_showChangePasswordDialog() {
  if (m_dialog) return m_dialog;
  auto* dialog = new ChangePasswordDialog(m_container, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  QPointer<SuperAdminSettingsPage> self(this);
  connect(dialog, &ChangePasswordDialog::passwordChanged, this, [self] {
    if (self)
      AppSnackBar::show(self, ::tr("Password changed ✅", "पासवर्ड बदल गया ✅"),
                        {.background = AppColors::color(AppColors::success)});
  });
  m_dialog = dialog;
  dialog->show();
  return dialog;
}
