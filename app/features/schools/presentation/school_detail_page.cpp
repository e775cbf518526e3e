/*
 * Draws one school's record and lets a super administrator repair the principal's login. Changes
 * of the user, the language or the watched record lead to _render, which picks one of three
 * stacked views: loading, message or details. For the details, _showSchool rebuilds the cards from
 * the rows made by sectionsOf and leaves the same rows on the content widget for the accessors.
 * The repair runs beside this as a coroutine: question, server call, then a result dialog or a
 * snack bar. Both paths share m_repairing, so a redraw in the middle of a repair gives the new
 * button its busy state.
 */
#include "core/routing/presentation/screen_target.h"
#include "features/schools/presentation/school_detail_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/school_selection/presentation/widgets/school_logo.h"
#include "features/schools/domain/school_access.h"
#include "features/schools/presentation/watched_school.h"
#include "shared/widgets/page_states.h"
#include "features/schools/presentation/widgets/scrolling_dialog_text.h"
#include "kit/async.h"
#include "kit/date_time.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "kit/router_state.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

const QString kSchoolDetailTag = QStringLiteral("SchoolDetailPage");
// Stands in for a missing value, both in the record's optional rows and in the repair result.
const QString kNone = QStringLiteral("—");
constexpr int kHeaderLogoSize = 72;
// A fixed label width makes the values start at the same place in every row and card.
constexpr int kRowLabelWidth = 140;

// One live watch of a school per id, for the application's lifetime.
const kit::Family<WatchedSchool, QString> detailSchoolProvider{"_detailSchoolProvider", watchSchoolFor};

// Shared by the two refusals in _render, so the text does not tell whether the user was turned
// away before or after the record was read.
BiText permissionDenied() {
  return BiText(QStringLiteral("Permission denied"), QStringLiteral("अनुमति नहीं"));
}

// Only the label has two languages. The value is the record's own text and is shown as it stands.
struct DetailRow {
  BiText label;
  QString value;
};

struct DetailSection {
  BiText title;
  QList<DetailRow> rows;
};

// A missing text and an empty one both become the dash, while a text of spaces is kept as it is.
QString orNone(const std::optional<QString>& text) {
  return text && !text->isEmpty() ? *text : kNone;
}

// Builds the rows that are both drawn and read back by the accessors. The order matters:
// _showSchool puts the repair button after index 1, so the principal's section must stay second.
// Fields that are not optional go in unchanged, so an empty one gives an empty value and not the
// dash.
QList<DetailSection> sectionsOf(const School& school) {
  QList<DetailSection> out;
  out << DetailSection{BiText(QStringLiteral("Location"), QStringLiteral("स्थान")),
                       {{BiText(QStringLiteral("State"), QStringLiteral("राज्य")), school.state},
                        {BiText(QStringLiteral("District"), QStringLiteral("जिला")), school.district},
                        {BiText(QStringLiteral("Tehsil"), QStringLiteral("तहसील")), school.tehsil},
                        {BiText(QStringLiteral("Village/City")), school.village},
                        {BiText(QStringLiteral("Address"), QStringLiteral("पता")), school.address},
                        {BiText(QStringLiteral("PIN")), school.pincode}}};
  out << DetailSection{BiText(QStringLiteral("Principal"), QStringLiteral("प्रधानाचार्य")),
                       {{BiText(QStringLiteral("Name"), QStringLiteral("नाम")), school.principalName},
                        {BiText(QStringLiteral("Mobile")), school.principalMobile},
                        {BiText(QStringLiteral("Email")), school.principalEmail},
                        {BiText(QStringLiteral("Login ID")), orNone(school.principalLoginId)}}};
  out << DetailSection{BiText(QStringLiteral("Contact"), QStringLiteral("संपर्क")),
                       {{BiText(QStringLiteral("School Phone")), orNone(school.schoolPhone)},
                        {BiText(QStringLiteral("Website")), orNone(school.website)},
                        {BiText(QStringLiteral("UDISE")), school.udiseCode},
                        {BiText(QStringLiteral("School ID")), school.schoolCode}}};
  // The creator's name decides whether there is an audit section at all. Without it, an updater's
  // name or a creation time is not shown either, and the list ends after three sections.
  if (school.createdByName && !school.createdByName->isEmpty()) {
    DetailSection audit{BiText(QStringLiteral("Audit"), QStringLiteral("ऑडिट")),
                        {{BiText(QStringLiteral("Created By")), *school.createdByName},
                         {BiText(QStringLiteral("Updated By")), orNone(school.updatedByName)}}};
    if (school.createdAt) {
      const kit::LocalDateTime at =
          kit::LocalDateTime::fromMillisSinceEpoch(school.createdAt->toMSecsSinceEpoch());
      // The pattern runs from year to second with a 24-hour clock, as in 2024-03-05 14:07:09. A
      // record without a creation time gets no such row, rather than a dash.
      audit.rows << DetailRow{BiText(QStringLiteral("Created At")),
                              kit::formatDate(at, u"yyyy-MM-dd HH:mm:ss")};
    }
    out << audit;
  }
  return out;
}

// The card's object name is built from the title in the current language, so it differs between
// English and Hindi. In English the first card is "section_Location".
QWidget* sectionCard(const DetailSection& section) {
  auto* card = new AppCard({.name = QStringLiteral("section_") + section.title.text()});
  card->add(new AppText(section.title, {.role = AppType::sectionTitle.sized(16).weighted(700)}));
  card->add(new AppDivider(AppColors::outlineVariant));
  for (const DetailRow& row : section.rows) {
    auto* line = new QWidget;
    auto* l = new QHBoxLayout(line);
    l->setContentsMargins(0, AppSpace::xxs, 0, AppSpace::xxs);
    l->setSpacing(AppSpace::s);
    auto* label = new AppText(row.label, {.role = AppType::body, .color = AppColors::secondaryText});
    label->setFixedWidth(kRowLabelWidth);
    l->addWidget(label, 0, Qt::AlignTop);
    // The value takes the width left by the fixed label and can be selected, so a user can copy a
    // phone number or a code.
    l->addWidget(new AppText(BiText(row.value), {.role = AppType::body, .selectable = true}), 1);
    card->add(line);
  }
  return card;
}

// The switch has no default, so a compiler with switch warnings on can point out a status added
// later. A value outside the three cases falls through to the last return and is drawn as active.
std::pair<BiText, ChipTone> statusChip(SchoolStatus status) {
  switch (status) {
    case SchoolStatus::active: return {BiText(QStringLiteral("Active / सक्रिय")), ChipTone::success};
    case SchoolStatus::inactive: return {BiText(QStringLiteral("Inactive / निष्क्रिय")), ChipTone::warning};
    case SchoolStatus::deleted: return {BiText(QStringLiteral("Deleted / हटाया गया")), ChipTone::danger};
  }
  return {BiText(QStringLiteral("Active / सक्रिय")), ChipTone::success};
}

QWidget* headerCard(kit::ProviderContainer& container, const School& school) {
  auto* card = new AppCard({.name = QStringLiteral("schoolHeader")});
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::l);
  // Dividing by 2.0 and not 2 keeps the last argument a floating-point number: 72 gives 36.0.
  row->addWidget(new SchoolLogo(container, school.logoUrl, kHeaderLogoSize, kHeaderLogoSize / 2.0), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xs);
  texts->addWidget(
      new AppText(BiText(school.name), {.role = AppType::title, .name = QStringLiteral("schoolName")}));
  texts->addWidget(new AppText(
      BiText(SchoolTypeX::label(school.schoolType) + QStringLiteral(" • ") +
             SchoolCategoryX::label(school.schoolCategory)),
      {.role = AppType::body, .color = AppColors::secondaryText, .name = QStringLiteral("schoolKind")}));
  const auto [chipText, tone] = statusChip(school.status);
  texts->addWidget(new AppChip(chipText, {.tone = tone, .name = QStringLiteral("schoolStatus")}), 0,
                   Qt::AlignLeft);
  row->addLayout(texts, 1);
  card->column()->addLayout(row);
  return card;
}

}  // namespace

// A route without an id gives an empty school id instead of failing here. The page is made without
// a parent, so the caller has to place or own it.
SchoolDetailPage* SchoolDetailPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  return new SchoolDetailPage(container, state.pathParameter(QStringLiteral("id")).value_or(QString()));
}

// The stacked views are built before the listeners are attached and before the first _render,
// because _render uses m_views and the message widgets without testing them. The parameter is
// moved into m_schoolId, so the body must read the member and not schoolId.
SchoolDetailPage::SchoolDetailPage(kit::ProviderContainer& container, QString schoolId, QWidget* parent)
    : QWidget(parent), m_container(container), m_schoolId(std::move(schoolId)) {
  setObjectName(QStringLiteral("schoolDetailPage"));
  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  const PageStates states = addPageStates(m_views, QStringLiteral("detail"));
  m_loading = states.loading;
  m_message = states.message;
  m_messageBox = states.messageBox;
  auto* column =
      new PageColumn({.width = PageColumn::Width::medium, .name = QStringLiteral("schoolDetails")});
  m_detailsHolder = column;
  m_details = column->columnLayout();
  m_views->addWidget(column);

  // The action is there for every role; the route guard lets only super administrators through.
  const QString id = m_schoolId;
  auto* edit = AppBarActions::icon(
      AppIcons::edit,
      [this, id] {
        // The router is looked up at the click and not while the page is being built. If none is
        // found, the click does nothing.
        if (kit::AppRouter* router = kit::AppRouter::of(this))
          router->push("/schools/:id/edit"_screen.filled({{QStringLiteral("id"), id}}));
      },
      BiText(QStringLiteral("Edit"), QStringLiteral("संपादित")));
  edit->setObjectName(QStringLiteral("editSchoolAction"));
  AppPageScaffold::fill(this, container, BiText(QStringLiteral("School Details"), QStringLiteral("स्कूल विवरण")), body,
                        {.actions = {edit}});

  // Access is judged again whenever the user changes, so an open page turns into a refusal when
  // the new user may not see the school.
  container.listen(currentUserProvider, this, [this] { _render(); });
  // The rows kept for the accessors are in the language they were drawn in.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _render(); });
  const AppUser user = container.read(currentUserProvider);
  // Someone outside the school's reach never reads it.
  if (SchoolAccess::maySee(user, m_schoolId, std::nullopt)) {
    kit::subscribe(this, &container.read(detailSchoolProvider, m_schoolId), [this] { _render(); });
  }
  // Drawn once by hand, so a view is chosen without waiting for the first change.
  _render();
}

// Chooses the view from the current state each time and keeps nothing from the last call, so it
// may be run at any moment. The order of the checks matters: access comes before the provider is
// read, and loading and error are ruled out before the value is used.
void SchoolDetailPage::_render() {
  kit::ProviderContainer& container = m_container;
  const AppUser user = container.read(currentUserProvider);
  if (!SchoolAccess::maySee(user, m_schoolId, std::nullopt)) {
    m_message->setText(permissionDenied());
    m_views->setCurrentWidget(m_messageBox);
    return;
  }
  const kit::AsyncValue<std::optional<School>>& state =
      container.read(detailSchoolProvider, m_schoolId).state();
  if (state.isLoading()) {
    m_views->setCurrentWidget(m_loading);
    return;
  }
  if (state.hasError()) {
    m_message->setText(BiText(QStringLiteral("Error: ") + state.errorMessage()));
    m_views->setCurrentWidget(m_messageBox);
    return;
  }
  // There are two layers here. The outer value may be dereferenced only because loading and error
  // have already returned; the inner optional is empty when there is no such school.
  const std::optional<School>& school = *state.value();
  if (!school) {
    m_message->setText(BiText(QStringLiteral("School not found"), QStringLiteral("स्कूल नहीं मिला")));
    m_views->setCurrentWidget(m_messageBox);
    return;
  }
  // The second check uses the record's own id and ngoId. It must stay ahead of _showSchool, or a
  // user refused by ngoId would have the details built for them.
  if (!SchoolAccess::maySee(user, school->id, school->ngoId)) {
    m_message->setText(permissionDenied());
    m_views->setCurrentWidget(m_messageBox);
    return;
  }
  _showSchool(*school, user.role == UserRole::superAdmin);
  m_views->setCurrentWidget(m_detailsHolder);
}

// Replaces the whole content instead of updating single widgets, so no row of an earlier record or
// language can remain.
void SchoolDetailPage::_showSchool(const School& school, bool superAdmin) {
  if (m_content) {
    // The old content leaves the layout at once, so it takes no room beside the new one. Its
    // deletion waits for the event loop, which lets a widget inside it finish an event it is still
    // handling.
    m_details->removeWidget(m_content);
    m_content->deleteLater();
  }
  m_content = new QWidget;
  m_content->setObjectName(QStringLiteral("detailContent"));
  auto* l = new QVBoxLayout(m_content);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::m);
  l->addWidget(headerCard(m_container, school));
  const QList<DetailSection> sections = sectionsOf(school);
  for (int i = 0; i < sections.size(); ++i) {
    l->addWidget(sectionCard(sections.at(i)));
    // The repair sits under the principal's section.
    if (i == 1 && superAdmin) {
      m_repair = new CommonSecondaryButton(BiText(QStringLiteral("Repair Principal Login"),
                                                  QStringLiteral("Principal Login ठीक करें / Repair Login")),
                                           [this] { _repair(); },
                                           {.fullWidth = true, .icon = AppIcons::key, .height = 48});
      m_repair->setObjectName(QStringLiteral("repairPrincipal"));
      l->addWidget(m_repair);
      // A redraw can come while a repair is running. The new button starts idle, so it is given
      // the current state here; otherwise it would look ready during the call.
      _setRepairing(m_repairing);
    }
  }
  // The stretch takes up spare height, so the cards keep their own size at the top.
  l->addStretch(1);
  m_details->insertWidget(0, m_content);
  // Kept for the accessors: the rows as drawn.
  QVariantList data;
  // The property is a list of sections, each a pair of title and rows, and each row a pair of
  // label and value, such as ["Contact", [["UDISE", "123"], ...]]. sectionTitles and rowValue rely
  // on these positions.
  for (const DetailSection& s : sections) {
    QVariantList rows;
    // The inner list is wrapped in a QVariant on purpose. Streaming a bare QVariantList into
    // another would append its elements one by one and lose the nesting.
    for (const DetailRow& r : s.rows) rows << QVariant(QVariantList{r.label.text(), r.value});
    data << QVariant(QVariantList{s.title.text(), rows});
  }
  m_content->setProperty("sections", data);
}

bool SchoolDetailPage::showsDetails() const {
  return m_views->currentWidget() == m_detailsHolder;
}

// Tests which view is current, because the message widget keeps its last text after the page has
// moved on to the details.
QString SchoolDetailPage::messageText() const {
  return m_views->currentWidget() == m_messageBox ? m_message->text() : QString();
}

QStringList SchoolDetailPage::sectionTitles() const {
  QStringList out;
  if (!showsDetails() || !m_content) return out;
  for (const QVariant& s : m_content->property("sections").toList()) out << s.toList().value(0).toString();
  return out;
}

// Both texts are compared exactly, in the language the rows were drawn in. A row that shows the
// dash returns the dash; an empty optional means that no such row is on show.
std::optional<QString> SchoolDetailPage::rowValue(const QString& section, const QString& label) const {
  if (!showsDetails() || !m_content) return std::nullopt;
  for (const QVariant& s : m_content->property("sections").toList()) {
    if (s.toList().value(0).toString() != section) continue;
    for (const QVariant& r : s.toList().value(1).toList()) {
      if (r.toList().value(0).toString() == label) return r.toList().value(1).toString();
    }
  }
  return std::nullopt;
}

// Null while the loading or message view is current, even if a button from an earlier drawing
// still exists.
CommonSecondaryButton* SchoolDetailPage::repairButton() const {
  return showsDetails() ? m_repair.data() : nullptr;
}

// The flag is set before the button is tested, so the state holds even when there is no button,
// and _showSchool can pass it to the next one.
void SchoolDetailPage::_setRepairing(bool busy) {
  m_repairing = busy;
  if (!m_repair) return;
  m_repair->setLoading(busy);
  // While busy the button gets an empty action, so a click cannot start another repair. The
  // explicit std::function gives both branches of the conditional a common type.
  m_repair->setAction(busy ? std::function<void()>() : [this] { _repair(); });
}

// The flag is not set here, because the user has yet to confirm. That is why _repairTask tests it
// again after the question.
void SchoolDetailPage::_repair() {
  if (m_repairing) return;
  kit::detached(_repairTask(QPointer<SchoolDetailPage>(this)), kSchoolDetailTag);
}

// Reads the server's map strictly for texts and leniently for the flag. With created sent as the
// number 1 and nothing else, the answer is created = false, the dash for the e-mail and no
// password. What it throws is caught in _repairTask and shown as a failed repair.
SchoolDetailPage::RepairAnswer SchoolDetailPage::readRepairAnswer(const QVariantMap& answer) {
  const auto text = [&answer](const char* key) -> std::optional<QString> {
    const QVariant v = answer.value(QLatin1String(key));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    // The type is tested first because QVariant::toString would quietly turn a number into text.
    if (v.typeId() != QMetaType::QString) {
      throw std::runtime_error(std::string("The answer's ") + key + " is not a text");
    }
    return v.toString();
  };
  RepairAnswer out;
  const QVariant created = answer.value(QStringLiteral("created"));
  // Only a real boolean true counts. Any other type, or no entry, is read as an account that
  // already existed.
  out.created = created.typeId() == QMetaType::Bool && created.toBool();
  out.principalEmail = text("principalEmail").value_or(kNone);
  out.temporaryPassword = text("temporaryPassword");
  return out;
}

// Static, with the page as a QPointer, because the user can close the page during the question or
// the server call. After each co_await the pointer is tested before anything of the page is used.
QCoro::Task<> SchoolDetailPage::_repairTask(QPointer<SchoolDetailPage> page) {
  AppDialog::Options question{
      .title = BiText(QStringLiteral("Repair Principal Login?"), QStringLiteral("Principal Login ठीक करें?")),
      .body =
          BiText(QStringLiteral("The Principal login account for this school will be created or repaired.\n"
                                "If the account already exists, the password will not change."),
                 QStringLiteral("इस स्कूल के Principal का login account बनाया/repair किया जाएगा।\n"
                                "अगर account पहले से है तो password नहीं बदलेगा।")),
      .buttons = {{.label = BiText(QStringLiteral("Cancel"), QStringLiteral("रद्द")),
                   .name = QStringLiteral("repairCancel")},
                  {.label = BiText(QStringLiteral("Repair")),
                   .tone = DialogTone::primary,
                   .name = QStringLiteral("repairYes")}},
      .name = QStringLiteral("repairQuestion")};
  const std::optional<int> answer = co_await AppDialog::ask(page, std::move(question));
  // Only 1, the second button, goes on. Cancel ends here, and so does an empty answer, since an
  // empty optional is not equal to 1. Testing m_repairing again stops a second confirmed question
  // from starting a call beside the first.
  if (!page || answer != 1 || page->m_repairing) co_return;
  page->_setRepairing(true);
  // Copied into the coroutine's frame, so the id stays valid during the call even if the page is
  // destroyed.
  const QString schoolId = page->m_schoolId;
  CloudFunctionsService& functions = page->m_container.read(cloudFunctionsServiceProvider);
  std::exception_ptr failure;
  try {
    const QVariantMap result = co_await functions.repairPrincipalAccount(schoolId);
    // If the page has gone, the result is dropped, as there is nothing left to show it on.
    if (!page) co_return;
    page->_showRepairResult(readRepairAnswer(result));
  } catch (...) {
    // The exception is only kept here and reported below, after the page has been tested, since
    // the call can also fail once the page is closed.
    failure = std::current_exception();
  }
  if (!page) co_return;
  if (failure) {
    AppSnackBar::show(page, QStringLiteral("Repair failed: ") + kit::describeException(failure),
                      {.background = AppColors::color(AppColors::danger)});
  }
  // Reached after success and after failure alike, so the button can be used again in both cases.
  page->_setRepairing(false);
}

// The created flag alone chooses the text. For an existing account the password is left out, even
// if the answer carried one.
void SchoolDetailPage::_showRepairResult(const RepairAnswer& answer) {
  QStringList lines;
  BiText title;
  if (answer.created) {
    title = BiText(QStringLiteral("Login created ✅"), QStringLiteral("Login बनाया गया ✅"));
    // The empty QString becomes a blank line when the lines are joined. The leading :: on tr is
    // needed because inside this class a plain tr would find QObject::tr. These lines are fixed in
    // the language current when the dialog is built.
    lines << QStringLiteral("Principal Login (Email): ") + answer.principalEmail
          << QStringLiteral("Temp Password: ") + answer.temporaryPassword.value_or(kNone) << QString()
          << ::tr("Send these credentials to the Principal.", "ये credentials Principal को भेजें।")
          << ::tr("The password must be changed after first login.", "Login के बाद password बदलना अनिवार्य है।");
  } else {
    title = BiText(QStringLiteral("Login already exists"), QStringLiteral("Login पहले से मौजूद है"));
    lines << QStringLiteral("Principal Login (Email): ") + answer.principalEmail << QString()
          << ::tr("An account with this email already exists — the password is unchanged.",
                  "इस email का account पहले से है — password वही पुराना है।")
          << ::tr("If forgotten, use 'Forgot Password' on the login screen.",
                  "भूल गए हों तो login screen पर \"Forgot Password\" इस्तेमाल करें।");
  }
  // Shown this once: nothing here is written anywhere, and the dialog offers no copy or share.
  AppDialog::open(this, {.title = std::move(title),
                         .content = scrollingDialogText(lines.join(QLatin1Char('\n')),
                                                        QStringLiteral("repairResultMessage")),
                         .buttons = {{.label = BiText(QStringLiteral("OK")),
                                      .tone = DialogTone::primary,
                                      .name = QStringLiteral("repairResultOk")}},
                         .name = QStringLiteral("repairResult")});
}
