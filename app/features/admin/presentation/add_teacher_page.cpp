#include "features/admin/presentation/add_teacher_page.h"

#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/text_field.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kTag = QStringLiteral("AddTeacherPage");

TextField* field(const char* name, BiText hint) {
  return new TextField({.hint = std::move(hint), .name = QString::fromLatin1(name)});
}

// A selectable value of the result box (the e-mail, the password).
QLabel* value(const QString& text, const QFont& font, const char* name) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  label->setFont(font);
  return label;
}

}  // namespace

AddTeacherPage::AddTeacherPage(QWidget* parent)
    : AddTeacherPage(*kit::ProviderContainer::current(), parent) {}

AddTeacherPage::AddTeacherPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("AddTeacherPage"));
  auto* column = new PageColumn(
      {.width = PageColumn::Width::medium, .spacing = 0, .name = QStringLiteral("addTeacherContent")});
  m_body = column->columnLayout();
  AppPageScaffold::fill(this, BiText("Add Teacher", "टीचर जोड़ें"), column);
  _showForm();
}

QStringList AddTeacherPage::shownTexts() const {
  QStringList out;
  for (const QLabel* label : findChildren<QLabel*>())
    if (label->isVisibleTo(this)) out << label->text();
  for (const QLineEdit* edit : findChildren<QLineEdit*>())
    if (edit->isVisibleTo(this)) out << edit->text();
  return out;
}

void AddTeacherPage::_showForm() {
  if (m_resultView) {
    m_body->removeWidget(m_resultView);
    m_resultView->hide();
    m_resultView->deleteLater();
    m_resultView = nullptr;
  }
  if (m_form) return;
  auto* inner = new QWidget;
  auto* l = new QVBoxLayout(inner);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(12);
  l->addWidget(new BrandText(
      BiText(
          "The teacher will get a one-time temporary password. They must set their own new password the "
          "first "
          "time they log in.",
          "टीचर को एक बार का अस्थायी (temporary) पासवर्ड मिलेगा। पहली बार लॉगिन करते ही उन्हें अपना नया पासवर्ड सेट "
          "करना होगा।"),
      AppTypeRole{13.5, 400, AppTypeScaling::textOnly}, AppColors::color(AppColors::secondaryText), 4));
  auto* name = field("teacherName", BiText("Teacher Name", "टीचर का नाम"));
  auto* email = field("teacherEmail", BiText("Email (used to log in)", "ईमेल (लॉगिन के लिए)"));
  auto* subject = field("teacherSubject", BiText("Subject (optional)", "विषय (वैकल्पिक)"));
  m_name = name->edit();
  m_email = email->edit();
  m_email->setToolTip(QStringLiteral("teacher@school.in"));
  m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  m_subject = subject->edit();
  l->addWidget(name);
  l->addWidget(email);
  l->addWidget(new BrandText(BiText("e.g. teacher@school.in"), AppTypeRole{12, 400, AppTypeScaling::textOnly},
                             AppColors::color(AppColors::secondaryText)));
  l->addWidget(subject);
  m_error = new BrandText(BiText(), AppTypeRole{13, 500, AppTypeScaling::textOnly},
                          AppColors::color(AppColors::danger), 4);
  m_error->setObjectName(QStringLiteral("addTeacherError"));
  m_error->hide();
  l->addWidget(m_error);
  m_addButton = new AppButton(BiText("Add Teacher", "टीचर जोड़ें"), [this] { submit(); },
                              {.fullWidth = true, .icon = AppIcons::personAdd});
  m_addButton->setObjectName(QStringLiteral("addTeacherButton"));
  l->addWidget(m_addButton);
  m_form = new SectionCard(
      {.title = BiText("Teacher Details", "टीचर की जानकारी"), .icon = AppIcons::personAdd}, inner);
  m_body->addWidget(m_form);
  m_body->addStretch(1);
}

void AddTeacherPage::_showResult() {
  m_form->hide();
  const QString email = m_result->value(QStringLiteral("email")).toString();
  const QString password = m_result->value(QStringLiteral("temporaryPassword")).toString();
  m_loginText =
      ::tr(QStringLiteral("Login: ") + email + QStringLiteral("\nTemporary password: ") + password +
               QStringLiteral("\n(You will be asked to set a new password the first time you log in.)"),
           QStringLiteral("लॉगिन ईमेल: ") + email + QStringLiteral("\nअस्थायी पासवर्ड: ") + password +
               QStringLiteral("\n(पहली बार लॉगिन करते ही नया पासवर्ड सेट करने को कहा जाएगा।)"));

  auto* inner = new QWidget;
  auto* l = new QVBoxLayout(inner);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(12);
  auto* note = new QHBoxLayout;
  auto* tick = new BrandText(BiText(QStringLiteral("✔")), AppTypeRole{18, 700, AppTypeScaling::textOnly},
                             AppColors::color(AppColors::success));
  note->addWidget(tick, 0, Qt::AlignTop);
  note->addWidget(
      new BrandText(BiText("Share these login details with the teacher — this password is shown only once.",
                           "ये लॉगिन जानकारी टीचर को दे दें — यह पासवर्ड सिर्फ़ एक बार ही दिखाया जाता है।"),
                    AppTypeRole{13.5, 500, AppTypeScaling::textOnly}, AppColors::color(AppColors::onSurface),
                    4),
      1);
  l->addLayout(note);

  auto* box = new AppCard({.elevation = AppCard::Elevation::flat,
                           .radius = 10,
                           .fill = AppColors::pageBackground,
                           .padding = {14, 12, 14, 12},
                           .name = QStringLiteral("loginBox")});
  QVBoxLayout* b = box->column();
  b->setSpacing(AppSpace::xs);
  b->addWidget(new BrandText(BiText("Email", "ईमेल"), AppTypeRole{12, 400, AppTypeScaling::textOnly},
                             AppColors::color(AppColors::secondaryText)));
  b->addWidget(
      value(email, AppFonts::font(this, AppTypeRole{15, 600, AppTypeScaling::textOnly}), "resultEmail"));
  b->addSpacing(6);
  b->addWidget(new BrandText(BiText("Temporary Password", "अस्थायी पासवर्ड"),
                             AppTypeRole{12, 400, AppTypeScaling::textOnly},
                             AppColors::color(AppColors::secondaryText)));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(22);
  mono.setBold(true);
  b->addWidget(value(password, mono, "resultPassword"));
  l->addWidget(box);

  auto* copy = new AppButton(
      BiText("Copy login details", "लॉगिन जानकारी कॉपी करें"), [this] { copyLoginDetails(); },
      {.fullWidth = true, .icon = AppIcons::contentCopy, .variant = AppButtonVariant::outlined});
  copy->setObjectName(QStringLiteral("copyLoginButton"));
  l->addWidget(copy);
  auto* another = new AppButton(BiText("Add another teacher", "एक और टीचर जोड़ें"), [this] { addAnother(); },
                                {.fullWidth = true, .icon = AppIcons::personAdd});
  another->setObjectName(QStringLiteral("addAnotherButton"));
  l->addWidget(another);
  m_resultView = new SectionCard(
      {.title = BiText("Teacher Added", "टीचर जुड़ गया"), .icon = AppIcons::checkCircle}, inner);
  m_body->insertWidget(0, m_resultView);
}

void AddTeacherPage::_setBusy(bool busy) {
  m_busy = busy;
  m_addButton->setLoading(busy);
  m_addButton->setLabel(busy ? BiText("Creating…", "बनाया जा रहा है…") : BiText("Add Teacher", "टीचर जोड़ें"));
}

void AddTeacherPage::_setError(std::optional<QString> error) {
  m_errorText = std::move(error);
  m_error->setText(BiText(m_errorText.value_or(QString())));
  m_error->setVisible(m_errorText.has_value());
}

void AddTeacherPage::submit() {
  if (m_busy || m_result) return;
  const QString name = m_name->text().trimmed();
  const QString email = m_email->text().trimmed();
  if (name.isEmpty()) {
    _setError(::tr("Enter the teacher's name", "टीचर का नाम लिखें"));
    return;
  }
  if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.'))) {
    _setError(::tr("Enter a valid email", "सही ईमेल लिखें"));
    return;
  }
  const QString subject = m_subject->text().trimmed();
  _setBusy(true);
  _setError(std::nullopt);
  kit::detached(_create(QPointer(this), &m_container, name, email,
                        subject.isEmpty() ? std::nullopt : std::optional<QString>(subject)),
                kTag);
}

QCoro::Task<> AddTeacherPage::_create(QPointer<AddTeacherPage> page, kit::ProviderContainer* container,
                                      QString name, QString email, std::optional<QString> subject) {
  std::optional<QVariantMap> answer;
  QString failure;
  try {
    answer =
        co_await container->read(cloudFunctionsServiceProvider).createTeacherAccount(name, email, subject);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
    // The answer would hold the password: only the failure is logged.
    AppLogger::warning(QStringLiteral("teacher account not created: ") + failure, kTag);
  }
  if (!page) co_return;
  page->_setBusy(false);
  if (!answer) {
    page->_setError(failure);
    co_return;
  }
  if (answer->isEmpty() || !answer->contains(QStringLiteral("temporaryPassword"))) {
    page->_setError(::tr("Could not create the account. Check internet and retry.",
                         "खाता नहीं बन सका। इंटरनेट जाँचें और दोबारा कोशिश करें।"));
    co_return;
  }
  page->m_result = std::move(*answer);
  page->_showResult();
}

void AddTeacherPage::copyLoginDetails() {
  if (m_loginText.isEmpty()) return;
  QGuiApplication::clipboard()->setText(m_loginText);
  AppSnackBar::show(this, ::tr("Copied to clipboard", "क्लिपबोर्ड में कॉपी हो गया"));
}

void AddTeacherPage::addAnother() {
  m_result.reset();
  m_loginText.clear();
  _setError(std::nullopt);
  m_name->clear();
  m_email->clear();
  m_subject->clear();
  _showForm();
  m_form->show();
}
