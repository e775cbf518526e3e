/*
 * Shows a form for a new teacher and, once the account exists, swaps it for a view with the login
 * details. submit() checks the fields and starts _create(), which waits for the server and then
 * either puts a message in the error notice or stores the answer in m_result and calls
 * _showResult(). addAnother() drops that answer and brings the form back. The password sits in
 * m_result, in m_loginText and in the result view's label, so all three have to go together.
 */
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
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/notice.h"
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

const QString kAddTeacherTag = QStringLiteral("AddTeacherPage");

// Callers cast the layout back to QVBoxLayout with a static_cast, so it has to stay one.
QWidget* stack(int spacing) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  return w;
}

AppText* caption(BiText text) {
  return new AppText(std::move(text), {.role = AppType::caption, .color = AppColors::secondaryText});
}

}  // namespace


AddTeacherPage::AddTeacherPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("AddTeacherPage"));
  m_column = new PageColumn({.width = PageColumn::Width::medium, .name = QStringLiteral("addTeacherScroll")});
  AppPageScaffold::fill(this, container, BiText("Add Teacher", "टीचर जोड़ें"), m_column);
  _showForm();
  // Added after the form, the stretch stays last: both cards are inserted at index 0, which keeps
  // them at the top of the column.
  m_column->addStretch(1);
}

QStringList AddTeacherPage::shownTexts() const {
  QStringList out;
  // isVisibleTo(this) ignores whether the page itself is on screen but leaves out everything
  // inside a hidden card.
  for (const QLabel* label : findChildren<QLabel*>())
    if (label->isVisibleTo(this)) out << label->text();
  for (const QLineEdit* edit : findChildren<QLineEdit*>())
    if (edit->isVisibleTo(this)) out << edit->text();
  return out;
}

void AddTeacherPage::_showForm() {
  if (m_resultView) {
    m_column->columnLayout()->removeWidget(m_resultView);
    // Until the deferred deletion runs, the old view is still a child of the page; hiding it takes
    // the password out of sight, and out of shownTexts(), at once.
    m_resultView->hide();
    // addAnother() runs from a button inside this view, so deleting the view directly would
    // destroy the button during its own click.
    m_resultView->deleteLater();
    m_resultView = nullptr;
  }
  // The form is built once and only hidden afterwards, so the field pointers stay valid for the
  // page's whole life.
  if (m_form) return;
  QWidget* inner = stack(AppSpace::m);
  auto* l = static_cast<QVBoxLayout*>(inner->layout());
  l->addWidget(new AppText(
      BiText(
          "The teacher will get a one-time temporary password. They must set their own new password the "
          "first time they log in.",
          "टीचर को एक बार का अस्थायी (temporary) पासवर्ड मिलेगा। पहली बार लॉगिन करते ही उन्हें अपना नया पासवर्ड सेट "
          "करना होगा।"),
      {.color = AppColors::secondaryText}));
  m_name =
      new TextField({.label = BiText("Teacher Name", "टीचर का नाम"), .name = QStringLiteral("teacherName")});
  m_email = new TextField({.label = BiText("Email (used to log in)", "ईमेल (लॉगिन के लिए)"),
                           .hint = BiText("teacher@school.in"),
                           .name = QStringLiteral("teacherEmail")});
  m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  m_subject = new TextField(
      {.label = BiText("Subject (optional)", "विषय (वैकल्पिक)"), .name = QStringLiteral("teacherSubject")});
  l->addWidget(m_name);
  l->addWidget(m_email);
  l->addWidget(m_subject);
  m_error = new Notice({.tone = NoticeTone::error, .name = QStringLiteral("addTeacherError")});
  l->addWidget(m_error);
  m_addButton = new AppButton(BiText("Add Teacher", "टीचर जोड़ें"), [this] { submit(); },
                              {.fullWidth = true, .icon = AppIcons::personAdd});
  m_addButton->setObjectName(QStringLiteral("addTeacherButton"));
  l->addWidget(m_addButton);
  m_form = new SectionCard({.title = BiText("Teacher Details", "टीचर की जानकारी"),
                            .icon = AppIcons::personAdd,
                            .name = "teacherForm"},
                           inner);
  m_column->columnLayout()->insertWidget(0, m_form);
}

void AddTeacherPage::_showResult() {
  m_form->hide();
  const QString email = m_result->value(QStringLiteral("email")).toString();
  const QString password = m_result->value(QStringLiteral("temporaryPassword")).toString();
  // Joined once into a plain string, which copyLoginDetails() later puts on the clipboard
  // unchanged.
  m_loginText =
      ::tr(QStringLiteral("Login: ") + email + QStringLiteral("\nTemporary password: ") + password +
               QStringLiteral("\n(You will be asked to set a new password the first time you log in.)"),
           QStringLiteral("लॉगिन ईमेल: ") + email + QStringLiteral("\nअस्थायी पासवर्ड: ") + password +
               QStringLiteral("\n(पहली बार लॉगिन करते ही नया पासवर्ड सेट करने को कहा जाएगा।)"));

  QWidget* inner = stack(AppSpace::m);
  auto* l = static_cast<QVBoxLayout*>(inner->layout());
  auto* note = new QHBoxLayout;
  note->setSpacing(AppSpace::s);
  note->addWidget(new AppIconView(AppIcons::checkCircle, {.size = 22, .color = AppColors::success}), 0, Qt::AlignTop);
  note->addWidget(
      new AppText(BiText("Share these login details with the teacher — this password is shown only once.",
                         "ये लॉगिन जानकारी टीचर को दे दें — यह पासवर्ड सिर्फ़ एक बार ही दिखाया जाता है।"),
                  {.role = AppType::bodyLarge}),
      1);
  l->addLayout(note);

  auto* box = new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("loginBox")});
  box->column()->setSpacing(AppSpace::xs);
  box->add(caption(BiText("Email", "ईमेल")));
  box->add(new AppText(
      BiText(email),
      {.role = AppType::bodyLarge.weighted(600), .selectable = true, .name = QStringLiteral("resultEmail")}));
  box->column()->addSpacing(AppSpace::s);
  box->add(caption(BiText("Temporary Password", "अस्थायी पासवर्ड")));
  // The password is read out letter by letter: a monospace face keeps 0/O and 1/l apart. AppText would
  // put its type role's face back, so this one value is a plain label.
  auto* shownPassword = new QLabel(password);
  shownPassword->setObjectName(QStringLiteral("resultPassword"));
  // Without this, a password with characters such as "<b>" could be taken for rich text and shown
  // incompletely.
  shownPassword->setTextFormat(Qt::PlainText);
  shownPassword->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(AppFonts::font(this, AppType::headline.sized(22)).pixelSize());
  mono.setBold(true);
  shownPassword->setFont(mono);
  box->add(shownPassword);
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
  m_resultView = new SectionCard({.title = BiText("Teacher Added", "टीचर जुड़ गया"),
                                  .icon = AppIcons::checkCircle,
                                  .name = "teacherResult"},
                                 inner);
  m_column->columnLayout()->insertWidget(0, m_resultView);
}

void AddTeacherPage::_setBusy(bool busy) {
  m_busy = busy;
  m_addButton->setLoading(busy);
  m_addButton->setLabel(busy ? BiText("Creating…", "बनाया जा रहा है…") : BiText("Add Teacher", "टीचर जोड़ें"));
}

void AddTeacherPage::_setError(std::optional<QString> error) {
  m_errorText = std::move(error);
  // Reads the member, because the parameter has just been moved from. No error clears the notice.
  m_error->setMessage(m_errorText ? std::optional<BiText>(BiText(*m_errorText)) : std::nullopt);
}

void AddTeacherPage::submit() {
  // The busy flag stops a second click from creating a second account. The result check does the
  // same after success, when the hidden form still holds the old values and submit() can still be
  // called.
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
  // The work outlives this call, so the texts are passed by value and the page as a QPointer. An
  // empty subject is sent as none.
  kit::detached(_create(QPointer(this), &m_container, name, email,
                        subject.isEmpty() ? std::nullopt : std::optional<QString>(subject)),
                kAddTeacherTag);
}

// Static, so that nothing reaches the page through "this" after the wait. The container is used
// only to start the request, not after it.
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
    AppLogger::warning(QStringLiteral("teacher account not created: ") + failure, kAddTeacherTag);
  }
  // The page may have been closed while the server worked; the account may then exist, but there
  // is nowhere left to show its password.
  if (!page) co_return;
  // Comes before the branches, so a failure, an unusable answer and a success all release the
  // button.
  page->_setBusy(false);
  if (!answer) {
    page->_setError(failure);
    co_return;
  }
  // An answer without a password counts as a failure, since the result view would have nothing to
  // hand over.
  if (answer->isEmpty() || !answer->contains(QStringLiteral("temporaryPassword"))) {
    page->_setError(::tr("Could not create the account. Check internet and retry.",
                         "खाता नहीं बन सका। इंटरनेट जाँचें और दोबारा कोशिश करें।"));
    co_return;
  }
  // Has to be stored first: _showResult() reads the email and password from m_result.
  page->m_result = std::move(*answer);
  page->_showResult();
}

void AddTeacherPage::copyLoginDetails() {
  // Empty until a result is shown, so an early call leaves the clipboard as it was.
  if (m_loginText.isEmpty()) return;
  QGuiApplication::clipboard()->setText(m_loginText);
  AppSnackBar::show(this, ::tr("Copied to clipboard", "क्लिपबोर्ड में कॉपी हो गया"));
}

void AddTeacherPage::addAnother() {
  // Also reopens submit(), which refuses to run while a result is held.
  m_result.reset();
  m_loginText.clear();
  _setError(std::nullopt);
  m_name->setText({});
  m_email->setText({});
  m_subject->setText({});
  _showForm();
  // _showForm() returns early when the form already exists and does not unhide it, so it has to be
  // shown here.
  m_form->show();
}
