/*
 * Runs one form that serves both logging in and creating an account, plus the password reset
 * request. The constructor builds the widgets of both modes once, and switching modes only changes
 * texts, chip states and visibility. A request goes from submit or forgotPassword through _run to
 * _await, which waits for the session's answer and hands it to _finish. An answer is an optional
 * text: none means success, a text is the error to show. m_busy is set before a request starts and
 * cleared in _finish, so one request runs at a time.
 */
#include "features/auth/presentation/login_page.h"

#include "core/auth/domain/sign_up_rules.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/logging/app_logger.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_backdrop.h"
#include "shared/widgets/brand_mark.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The main button of the form is taller than the display mode's buttons.
constexpr qreal kMainButtonHeight = 54;

// Both examples serve twice: alone as the hints of the sign-up fields, and joined as the hint of
// the login identifier.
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
BiText classLabel(int number) {
  return BiText(QStringLiteral("Class ") + QString::number(number),
                QStringLiteral("कक्षा ") + QString::number(number));
}

BrandText* loginText(BiText text, AppTypeRole role, QRgb color, int maxLines, qreal lineHeight = 0) {
  auto* label = new BrandText(
      std::move(text), [role](const QWidget* w) { return AppFonts::font(w, role); }, AppColors::color(color),
      maxLines, lineHeight);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  return label;
}

}  // namespace


LoginPage::LoginPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("LoginPage"));
  // _build must come first, because _applyMode uses the widgets it creates without checking for
  // null.
  _build();
  _applyMode();
}

LoginPage::~LoginPage() = default;

QStringList LoginPage::classValues() {
  QStringList out;
  // Both ends are included, which gives seven values. _build writes its option values with the
  // same pattern, so a change of range or wording has to be made in both loops.
  for (int n = 6; n <= 12; ++n) out << QStringLiteral("Class %1").arg(n);
  return out;
}

// The new field goes to the end of m_column, so the order of the calls is the order on the page,
// and m_column must exist before the first call. The password flag switches on both the hidden
// input and the button that reveals it.
TextField* LoginPage::_addField(const char* name, BiText label, BiText hint, bool password) {
  return m_column->add(new TextField({.label = std::move(label),
                                      .hint = std::move(hint),
                                      .password = password,
                                      .revealButton = password,
                                      .surface = FieldSurface::dark,
                                      .name = QString::fromLatin1(name)}));
}

void LoginPage::_build() {
  m_column =
      new PageColumn({.width = PageColumn::Width::narrow,
                      .spacing = 14,
                      .padding = QMargins(AppSpace::xxl, AppSpace::xxxl, AppSpace::xxl, AppSpace::xxxl),
                      .centreVertically = true,
                      .onDark = true,
                      .name = QStringLiteral("loginScroll")});
  m_column->column()->setObjectName(QStringLiteral("loginColumn"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new BrandBackdrop(BackdropStyle::night, m_column));

  m_column->add(new BrandMark(54, true), 0, Qt::AlignHCenter);
  m_column->addSpacing(10);
  m_title =
      m_column->add(loginText(titleFor(m_mode), AppType::display.textScaleOnly(), AppColors::onDark, 2));
  m_subtitle = m_column->add(loginText(subtitleFor(m_mode), AppType::body.weighted(500).textScaleOnly(),
                                       AppColors::onDarkMuted, 3, 1.4));
  m_column->addSpacing(AppSpace::xs);

  auto* chips = new QHBoxLayout;
  chips->setSpacing(AppSpace::s_m);
  // Two equal mode chips: white with dark text for the current mode, translucent with white text otherwise.
  const auto modeChip = [](BiText label, const QString& name) {
    return new ChoiceChip(std::move(label), {.idle = {.fill = AppColors::onDarkChip,
                                                      .text = AppColors::onDark,
                                                      .border = AppColors::onDarkChipBorder,
                                                      .hoverFill = AppColors::onDarkChipHover,
                                                      .weight = 700},
                                             .selected = {.fill = AppColors::surface, .text = AppColors::chipSelectedInk, .weight = 700},
                                             .font = AppTypeRole{14, 700, AppTypeScaling::textOnly},
                                             .radius = AppRadius::m,
                                             .height = 46,
                                             .textRoom = 10,
                                             .paddingLeft = AppSpace::l,
                                             .paddingRight = AppSpace::l,
                                             .centred = true,
                                             .expanding = true,
                                             .minimumWidth = 80,
                                             .focusRing = true,
                                             .name = name});
  };
  m_logInChip = modeChip(BiText("🔑 Log in", "🔑 लॉगिन"), QStringLiteral("logInChip"));
  m_newAccountChip = modeChip(BiText("✨ New account", "✨ नया खाता"), QStringLiteral("newAccountChip"));
  // The click handlers do not mark the chips themselves. selectMode leads to _applyMode, which
  // sets both chips from m_mode, so exactly one of them is selected.
  connect(m_logInChip, &QAbstractButton::clicked, this, [this] { selectMode(Mode::logIn); });
  connect(m_newAccountChip, &QAbstractButton::clicked, this, [this] { selectMode(Mode::newAccount); });
  chips->addWidget(m_logInChip, 1);
  chips->addWidget(m_newAccountChip, 1);
  m_column->addLayout(chips);

  m_errorBox = m_column->add(
      new Notice({.tone = NoticeTone::error, .filled = true, .name = QStringLiteral("errorBox")}));

  // The form's order: identifier and password to log in; name, mobile, e-mail, password and class
  // for a new account. The password box is one and the same in both.
  const BiText exampleBoth(kExampleMobile + QStringLiteral("  or  ") + kExampleEmail,
                           kExampleMobile + QStringLiteral("  या  ") + kExampleEmail);
  m_identifier =
      _addField("identifierField", BiText("Mobile number or email", "मोबाइल नंबर या ईमेल"), exampleBoth);
  m_name = _addField("nameField", BiText("Your name", "आपका नाम"), {});
  m_mobile = _addField("mobileField", BiText("Mobile number", "मोबाइल नंबर"), kExampleMobile);
  // The pattern keeps out letters and an eleventh digit while typing. Its lower bound is zero so
  // that an empty or half-typed number such as "98765" is still accepted here; whether the number
  // is complete is decided in _validate. The line edit is the validator's parent and deletes it.
  m_mobile->edit()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), m_mobile->edit()));
  // The hint only asks an on-screen keyboard for digits; the validator does the filtering.
  m_mobile->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
  m_email = _addField("emailField", BiText("Email", "ईमेल"), kExampleEmail);
  m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  m_password = _addField("passwordField", BiText("Password", "पासवर्ड"),
                         BiText("at least 6 characters", "कम से कम 6 अक्षर"), /*password=*/true);
  // The reveal button can be used here because the field was created with the password flag.
  m_password->revealButton()->setObjectName(QStringLiteral("passwordEye"));

  m_class = m_column->add(new SelectBox({.label = BiText("Class", "कक्षा"),
                                         .surface = FieldSurface::dark,
                                         .name = QStringLiteral("classField")}));
  QList<SelectOption> classes;
  for (int n = 6; n <= 12; ++n) classes << SelectOption{QStringLiteral("Class %1").arg(n), classLabel(n)};
  // The choices are filled in before the signal is connected, so the initial selection does not
  // run the handler below. The starting value comes from m_chosenClass, which is "Class 10" for a
  // new page.
  m_class->setChoices(classes, m_chosenClass);
  connect(m_class->comboBox(), &QComboBox::currentIndexChanged, this, [this](int index) {
    // A combo box reports index -1 when it has no current item; the last chosen class is then
    // kept. The item's data is stored rather than its visible text, so the session receives "Class
    // 8" even when the list shows the Hindi label.
    if (index >= 0) m_chosenClass = m_class->comboBox()->itemData(index).toString();
  });

  // Enter in the password box (the last text box of both modes) sends the form, as the main button does.
  connect(m_password->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });

  m_column->addSpacing(6);
  m_mainButton = m_column->add(
      new CommonPrimaryButton(mainLabelFor(m_mode), [this] { submit(); },
                              {.fullWidth = true, .tone = ButtonTone::saffron, .height = kMainButtonHeight}));
  m_mainButton->setObjectName(QStringLiteral("mainButton"));

  m_forgot = m_column->add(new AppTextButton(BiText("Forgot password?", "पासवर्ड भूल गए?"),
                                             [this] { forgotPassword(); }, {.tone = ButtonTone::onDark}),
                           0, Qt::AlignHCenter);
  m_forgot->setObjectName(QStringLiteral("forgotButton"));

  auto* footer = loginText(BiText("Your number is used only by the Lumora team to help you.",
                                  "आपका नंबर सिर्फ़ Lumora की टीम आपकी मदद के लिए रखती है।"),
                           AppType::caption.textScaleOnly(), AppColors::onDarkFaint, 2, 1.4);
  footer->setObjectName(QStringLiteral("footer"));
  m_column->addSpacing(AppSpace::xs);
  m_column->add(footer);
}

// Brings each widget that depends on the mode in line with m_mode, and can be called repeatedly.
// Hidden fields are not cleared, so their text is there again when the user switches back.
// m_password is left alone because both modes show it.
void LoginPage::_applyMode() {
  const bool logIn = m_mode == Mode::logIn;
  m_title->setText(titleFor(m_mode));
  m_subtitle->setText(subtitleFor(m_mode));
  m_mainButton->setLabel(mainLabelFor(m_mode));
  m_logInChip->setSelected(logIn);
  m_newAccountChip->setSelected(!logIn);
  m_forgot->setVisible(logIn);
  m_identifier->setVisible(logIn);
  for (QWidget* field : std::initializer_list<QWidget*>{m_name, m_mobile, m_email, m_class})
    field->setVisible(!logIn);
}

void LoginPage::selectMode(Mode mode) {
  // Clicking the chip of the current mode changes nothing, so an error on display stays there.
  if (mode == m_mode) return;
  m_mode = mode;
  _setError(std::nullopt);
  _applyMode();
}

// Checks the fields of the current mode only, since an error on a hidden field would block the
// form without being seen. It does not stop at the first failure: with a bad name and a bad email,
// both fields show their message at once.
bool LoginPage::_validate() {
  bool ok = true;
  const auto check = [&ok](TextField* field, bool passed, BiText message) {
    // A field that passes has its earlier message removed, so each attempt shows only its own
    // errors.
    field->setError(passed ? std::nullopt : std::optional<BiText>(std::move(message)));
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
  // The Enter key in the password box comes here without going through the main button, so the
  // button's loading state alone would not stop a second request.
  if (m_busy) return;
  if (!_validate()) return;
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  // The page becomes busy only after validation, so a rejected form stays usable. It must happen
  // before _run: if the answer came without any wait, _finish would clear the flag first and a
  // later call would set it for good.
  _setBusy(true);
  _setError(std::nullopt);
  auto& session = m_container.read(authSessionProvider);
  if (m_mode == Mode::logIn) {
    // The empty second argument marks a request that is not a password reset, so _finish shows no
    // confirmation for it.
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
  // The address is passed along as well, because the user may edit the field before the answer
  // comes and the confirmation has to name the address that was used.
  _run(m_container.read(authSessionProvider).sendPasswordReset(email), email);
}

// Starts the wait and returns at once. The page is handed over as a QPointer, so the coroutine can
// tell later whether it still exists.
void LoginPage::_run(QCoro::Task<std::optional<QString>> operation, std::optional<QString> resetEmail) {
  kit::detached(_await(QPointer<LoginPage>(this), std::move(operation), std::move(resetEmail)),
                QStringLiteral("LoginPage"));
}

// This is static so that the coroutine does not depend on a live page. The parameters are taken by
// value and therefore live in the coroutine's own frame; references could dangle once _run has
// returned.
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
  // The page may have been destroyed during the wait, for instance when the user is taken
  // elsewhere after logging in. The QPointer is then null and the answer is dropped.
  if (!page) co_return;
  page->_finish(std::move(answer), resetEmail);
}

void LoginPage::_finish(std::optional<QString> answer, const std::optional<QString>& resetEmail) {
  _setBusy(false);
  // Success is recorded before the next line moves the answer away.
  const bool sent = !answer.has_value();
  _setError(std::move(answer));
  // The confirmation needs both conditions: a reset that failed shows only the error, and a
  // successful login or sign-up shows nothing here.
  if (resetEmail && sent) {
    AppSnackBar::show(this,
                      ::tr("Reset link sent to " + *resetEmail + " — check inbox and spam.",
                           *resetEmail + QStringLiteral(" पर लिंक भेज दिया — Inbox और Spam देखें।")),
                      {.background = AppColors::color(AppColors::success)});
  }
}

// The flag guards submit and forgotPassword, while the two buttons show the state. Each call with
// true must be followed by _finish, which is why _await turns exceptions into an answer too.
void LoginPage::_setBusy(bool busy) {
  m_busy = busy;
  m_mainButton->setLoading(busy);
  m_forgot->setEnabled(!busy);
}

// The text is kept in m_error for errorText() as well as shown, so changes should go through here
// to keep the two equal. No value empties the box.
void LoginPage::_setError(std::optional<QString> error) {
  m_error = std::move(error);
  // Messages come from the session already in the language shown.
  m_errorBox->setMessage(m_error ? std::optional<BiText>(BiText(*m_error)) : std::nullopt);
}
