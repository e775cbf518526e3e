#include "features/auth/presentation/login_page.h"

#include "core/auth/domain/sign_up_rules.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/logging/app_logger.h"
#include "core/theme/app_tokens.h"
#include "core/theme/app_icon.h"
#include "features/auth/presentation/login_main_button.h"
#include "features/auth/presentation/login_mode_chip.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_mark.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/line_edit_side.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kGradientTop = 0xFF0D2149;
constexpr QRgb kGradientMiddle = 0xFF14337A;
constexpr QRgb kGradientBottom = 0xFF1565C0;
constexpr QRgb kErrorBox = 0xFFC62828;
constexpr QRgb kResetSent = 0xFF2E7D32;
// Field messages sit on the dark gradient, where the theme's error red cannot be read.
constexpr QRgb kFieldMessage = 0xFFFFCDD2;

const QString kExampleMobile = QStringLiteral("9876543210");
const QString kExampleEmail = QStringLiteral("name@example.com");

BiText titleFor(LoginPage::Mode mode) {
  return mode == LoginPage::Mode::logIn ? BiText("Welcome back", "फिर से स्वागत है")
                                        : BiText("Join Lumora", "Lumora से जुड़ें");
}

BiText subtitleFor(LoginPage::Mode mode) {
  return mode == LoginPage::Mode::logIn
             ? BiText("Log in with your mobile number or email.", "अपने मोबाइल नंबर या ईमेल से लॉगिन करें।")
             : BiText("Classes 6-12 — free. Takes 30 seconds. Next time you can log in with Google.",
                      "कक्षा 6-12 — बिल्कुल मुफ़्त। 30 सेकंड लगेंगे। अगली बार Google से भी लॉगिन कर सकेंगे।");
}

BiText mainLabelFor(LoginPage::Mode mode) {
  return mode == LoginPage::Mode::logIn ? BiText("Log in ▸", "लॉगिन ▸")
                                        : BiText("Create account ▸", "खाता बनाओ ▸");
}

// "Class 8" in English, "कक्षा 8" in Hindi; the value stays "Class 8".
QString classLabel(int number) {
  return ::tr("Class ", QStringLiteral("कक्षा") + QLatin1Char(' ')) + QString::number(number);
}

QIcon eyeIcon(bool hidden) {
  // Crossed eye while the text is hidden.
  return (hidden ? AppIcons::visibilityOff : AppIcons::visibility)
      .icon(48, AppColors::color(AppColors::secondaryText), 40);
}

QLabel* plainLabel(QWidget* parent = nullptr) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// One labelled input with the message of its check below it.
struct LoginPage::Field {
  QWidget* box = nullptr;
  QLabel* label = nullptr;
  QLabel* message = nullptr;
  QWidget* input = nullptr;
  BiText labelText;
  BiText hint;
  std::optional<BiText> error;

  void setError(std::optional<BiText> text) {
    error = std::move(text);
    message->setText(error ? error->text() : QString());
    message->setVisible(error.has_value());
  }
  void retranslate() {
    label->setText(labelText.text());
    if (auto* edit = qobject_cast<QLineEdit*>(input)) edit->setPlaceholderText(hint.text());
    if (error) message->setText(error->text());
  }
};

LoginPage::LoginPage(QWidget* parent) : LoginPage(*kit::ProviderContainer::current(), parent) {}

LoginPage::LoginPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("LoginPage"));
  _build();
  _applyMode();
  _retranslate();
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _retranslate(); });
}

LoginPage::~LoginPage() = default;

QStringList LoginPage::classValues() {
  QStringList out;
  for (int n = 6; n <= 12; ++n) out << QStringLiteral("Class %1").arg(n);
  return out;
}

LoginPage::Field* LoginPage::_addField(const char* name, BiText label, BiText hint, QWidget* input) {
  auto field = std::make_unique<Field>();
  field->box = new QWidget;
  auto* layout = new QVBoxLayout(field->box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  field->label = plainLabel();
  field->label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
  field->label->setStyleSheet(
      QStringLiteral("color: rgba(255, 255, 255, 220); font-size: 13px; font-weight: 600;"));
  field->message = plainLabel();
  field->message->setObjectName(QString::fromLatin1(name) + QStringLiteral("Message"));
  field->message->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;")
                                    .arg(QColor::fromRgba(kFieldMessage).name()));
  field->message->hide();
  input->setObjectName(QString::fromLatin1(name));
  input->setMinimumHeight(50);
  layout->addWidget(field->label);
  layout->addWidget(input);
  layout->addWidget(field->message);
  field->input = input;
  field->labelText = std::move(label);
  field->hint = std::move(hint);
  m_column->addWidget(field->box);
  m_fields.push_back(std::move(field));
  return m_fields.back().get();
}

void LoginPage::_build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral(
      "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
      " QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px; }"
      " QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 3px; min-height: "
      "40px; }"
      " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
      " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
  outer->addWidget(scroll);

  auto* content = new QWidget;
  content->setAttribute(Qt::WA_TranslucentBackground);
  scroll->setWidget(content);
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(24, 32, 24, 32);
  auto* centre = new QHBoxLayout;
  rows->addStretch(1);
  rows->addLayout(centre);
  rows->addStretch(1);

  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("loginColumn"));
  column->setMaximumWidth(kMaxColumnWidth);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  centre->addStretch(0);
  centre->addWidget(column, 1);
  centre->addStretch(0);
  m_column = new QVBoxLayout(column);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(14);

  m_column->addWidget(new BrandMark(54, true), 0, Qt::AlignHCenter);
  m_column->addSpacing(10);
  const QColor white(Qt::white);
  m_title = new BrandText(
      titleFor(m_mode),
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{26, 800, AppTypeScaling::textOnly});
      },
      white, 2);
  m_title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_subtitle = new BrandText(
      subtitleFor(m_mode),
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{14, 500, AppTypeScaling::textOnly});
      },
      BrandPaint::withOpacity(white, 0.82), 3, 1.4);
  m_subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_column->addWidget(m_title);
  m_column->addWidget(m_subtitle);
  m_column->addSpacing(4);

  auto* chips = new QHBoxLayout;
  chips->setSpacing(10);
  m_logInChip = new LoginModeChip(BiText("🔑 Log in", "🔑 लॉगिन"));
  m_logInChip->setObjectName(QStringLiteral("logInChip"));
  m_newAccountChip = new LoginModeChip(BiText("✨ New account", "✨ नया खाता"));
  m_newAccountChip->setObjectName(QStringLiteral("newAccountChip"));
  connect(m_logInChip, &QAbstractButton::clicked, this, [this] { selectMode(Mode::logIn); });
  connect(m_newAccountChip, &QAbstractButton::clicked, this, [this] { selectMode(Mode::newAccount); });
  chips->addWidget(m_logInChip, 1);
  chips->addWidget(m_newAccountChip, 1);
  m_column->addLayout(chips);

  m_errorBox = plainLabel();
  m_errorBox->setObjectName(QStringLiteral("errorBox"));
  m_errorBox->setStyleSheet(
      QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 12px 14px;"
                     " font-size: 14px; font-weight: 600;")
          .arg(QColor::fromRgba(kErrorBox).name()));
  m_errorBox->hide();
  m_column->addWidget(m_errorBox);

  m_identifier = new QLineEdit;
  m_name = new QLineEdit;
  m_mobile = new QLineEdit;
  m_mobile->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), m_mobile));
  m_mobile->setInputMethodHints(Qt::ImhDigitsOnly);
  m_email = new QLineEdit;
  m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  m_password = new QLineEdit;
  m_password->setEchoMode(QLineEdit::Password);
  m_password->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px 8px 0px 16px; }"));
  m_eye = addLineEditSideButton(m_password, eyeIcon(true), LineEditSide::trailing);
  m_eye->setObjectName(QStringLiteral("passwordEye"));
  connect(m_eye, &QToolButton::clicked, this, [this] { _togglePasswordShown(); });
  m_class = new QComboBox;
  for (const QString& value : classValues()) m_class->addItem(QString(), value);
  m_class->setCurrentIndex(static_cast<int>(classValues().indexOf(m_chosenClass)));
  connect(m_class, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) m_chosenClass = m_class->itemData(index).toString();
  });

  // The form's order: identifier and password to log in; name, mobile, e-mail, password and class
  // for a new account. The password box is one and the same in both.
  const BiText exampleBoth(kExampleMobile + QStringLiteral("  or  ") + kExampleEmail,
                           kExampleMobile + QStringLiteral("  या  ") + kExampleEmail);
  _addField("identifierField", BiText("Mobile number or email", "मोबाइल नंबर या ईमेल"), exampleBoth,
            m_identifier);
  _addField("nameField", BiText("Your name", "आपका नाम"), {}, m_name);
  _addField("mobileField", BiText("Mobile number", "मोबाइल नंबर"), kExampleMobile, m_mobile);
  _addField("emailField", BiText("Email", "ईमेल"), kExampleEmail, m_email);
  _addField("passwordField", BiText("Password", "पासवर्ड"), BiText("at least 6 characters", "कम से कम 6 अक्षर"),
            m_password);
  _addField("classField", BiText("Class", "कक्षा"), {}, m_class);

  // Enter in the password box (the last text box of both modes) sends the form, as the main button does.
  connect(m_password, &QLineEdit::returnPressed, this, [this] { submit(); });

  m_column->addSpacing(6);
  m_mainButton = new LoginMainButton(mainLabelFor(m_mode), [this] { submit(); });
  m_mainButton->setObjectName(QStringLiteral("mainButton"));
  m_column->addWidget(m_mainButton);

  m_forgot = new QPushButton;
  m_forgot->setObjectName(QStringLiteral("forgotButton"));
  m_forgot->setCursor(Qt::PointingHandCursor);
  m_forgot->setStyleSheet(QStringLiteral(
      "QPushButton { background: transparent; color: #FFE0B2; font-size: 14px; font-weight: 600;"
      " padding: 10px 12px; min-height: 28px; }"
      " QPushButton:hover { background: rgba(255, 255, 255, 25); }"
      " QPushButton:disabled { color: rgba(255, 255, 255, 90); }"));
  connect(m_forgot, &QPushButton::clicked, this, [this] { forgotPassword(); });
  m_column->addWidget(m_forgot, 0, Qt::AlignHCenter);

  auto* footer = new BrandText(
      BiText("Your number is used only by the Lumora team to help you.",
             "आपका नंबर सिर्फ़ Lumora की टीम आपकी मदद के लिए रखती है।"),
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{12, 500, AppTypeScaling::textOnly});
      },
      BrandPaint::withOpacity(white, 0.62), 2, 1.4);
  footer->setObjectName(QStringLiteral("footer"));
  footer->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_column->addSpacing(4);
  m_column->addWidget(footer);
}

void LoginPage::_retranslate() {
  for (const auto& field : m_fields) field->retranslate();
  for (int i = 0; i < m_class->count(); ++i) m_class->setItemText(i, classLabel(6 + i));
  m_forgot->setText(::tr("Forgot password?", "पासवर्ड भूल गए?"));
  m_eye->setToolTip(m_passwordHidden ? ::tr("Show password", "पासवर्ड दिखाएँ")
                                     : ::tr("Hide password", "पासवर्ड छिपाएँ"));
}

void LoginPage::_applyMode() {
  const bool logIn = m_mode == Mode::logIn;
  m_title->setText(titleFor(m_mode));
  m_subtitle->setText(subtitleFor(m_mode));
  m_mainButton->setLabel(mainLabelFor(m_mode));
  m_logInChip->setSelected(logIn);
  m_newAccountChip->setSelected(!logIn);
  m_forgot->setVisible(logIn);
  for (const auto& field : m_fields) {
    const bool shared = field->input == m_password;
    const bool ofLogIn = field->input == m_identifier;
    field->box->setVisible(shared || ofLogIn == logIn);
  }
}

void LoginPage::selectMode(Mode mode) {
  if (mode == m_mode) return;
  m_mode = mode;
  _setError(std::nullopt);
  _applyMode();
}

bool LoginPage::_validate() {
  bool ok = true;
  const auto check = [this, &ok](QWidget* input, bool passed, BiText message) {
    for (const auto& field : m_fields) {
      if (field->input != input) continue;
      field->setError(passed ? std::nullopt : std::optional<BiText>(std::move(message)));
    }
    ok = ok && passed;
  };
  const QString password = m_password->text();
  if (m_mode == Mode::logIn) {
    check(m_identifier, m_identifier->text().trimmed().size() >= 6,
          BiText("Enter your mobile number or email", "अपना मोबाइल नंबर या ईमेल लिखें"));
  } else {
    check(m_name, SignUpRules::isName(m_name->text()), BiText("Enter your name", "अपना नाम लिखें"));
    check(m_mobile, SignUpRules::isMobile(m_mobile->text()),
          BiText("Enter a 10-digit mobile number", "10 अंकों का मोबाइल नंबर लिखें"));
    check(m_email, SignUpRules::isEmail(m_email->text()), BiText("Enter a valid email", "सही ईमेल लिखें"));
  }
  check(m_password, SignUpRules::isPassword(password), BiText("At least 6 characters", "कम से कम 6 अक्षर"));
  return ok;
}

void LoginPage::submit() {
  if (m_busy) return;
  if (!_validate()) return;
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  _setBusy(true);
  _setError(std::nullopt);
  auto& session = m_container.read(authSessionProvider);
  if (m_mode == Mode::logIn) {
    _run(session.signIn(m_identifier->text(), m_password->text()), std::nullopt);
  } else {
    _run(session.signUp(m_chosenClass, m_email->text(), m_mobile->text(), m_name->text(), m_password->text()),
         std::nullopt);
  }
}

void LoginPage::forgotPassword() {
  if (m_busy) return;
  const QString email = m_identifier->text().trimmed();
  if (!email.contains(QLatin1Char('@'))) {
    _setError(::tr("Type your email above first, then tap this.", "पहले ऊपर अपना ईमेल लिखें, फिर यह दबाएँ।"));
    return;
  }
  // The error text stays while the link is sent.
  _setBusy(true);
  _run(m_container.read(authSessionProvider).sendPasswordReset(email), email);
}

void LoginPage::_run(QCoro::Task<std::optional<QString>> operation, std::optional<QString> resetEmail) {
  kit::detached(_await(QPointer<LoginPage>(this), std::move(operation), std::move(resetEmail)),
                QStringLiteral("LoginPage"));
}

QCoro::Task<> LoginPage::_await(QPointer<LoginPage> page, QCoro::Task<std::optional<QString>> operation,
                                std::optional<QString> resetEmail) {
  std::optional<QString> answer;
  try {
    answer = co_await std::move(operation);
  } catch (...) {
    // The session answers with texts; should it ever throw, the page must not stay busy.
    answer = kit::describeException(std::current_exception());
    AppLogger::error(QStringLiteral("operation failed"), QStringLiteral("LoginPage"), *answer);
  }
  if (!page) co_return;
  page->_finish(std::move(answer), resetEmail);
}

void LoginPage::_finish(std::optional<QString> answer, const std::optional<QString>& resetEmail) {
  _setBusy(false);
  const bool sent = !answer.has_value();
  _setError(std::move(answer));
  if (resetEmail && sent) {
    AppSnackBar::show(this,
                      ::tr("Reset link sent to " + *resetEmail + " — check inbox and spam.",
                           *resetEmail + QStringLiteral(" पर लिंक भेज दिया — Inbox और Spam देखें।")),
                      {.background = AppColors::color(AppColors::success)});
  }
}

void LoginPage::_setBusy(bool busy) {
  m_busy = busy;
  m_mainButton->setLoading(busy);
  m_forgot->setEnabled(!busy);
}

void LoginPage::_setError(std::optional<QString> error) {
  m_error = std::move(error);
  m_errorBox->setText(m_error.value_or(QString()));
  m_errorBox->setVisible(m_error.has_value());
}

void LoginPage::_togglePasswordShown() {
  m_passwordHidden = !m_passwordHidden;
  m_password->setEchoMode(m_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
  m_eye->setIcon(eyeIcon(m_passwordHidden));
  _retranslate();
}

void LoginPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(QPointF(0, 0), QPointF(width(), height()));
  g.setColorAt(0, QColor::fromRgba(kGradientTop));
  g.setColorAt(0.5, QColor::fromRgba(kGradientMiddle));
  g.setColorAt(1, QColor::fromRgba(kGradientBottom));
  p.fillRect(rect(), g);
}
