/*
 * Lets a super administrator change the stored details, location and images of one existing
 * school. The constructor builds the form, then follows the signed-in user and a live watch of the
 * school; both lead to _render, which picks the one visible view of a stack: loading, message or
 * form. The first record that arrives fills the form once, and from then on the boxes and the
 * chosen location names hold the state being edited. Picked images are read in the background and
 * stay in memory until saving. A save checks the input, builds a changed copy of the loaded record
 * and hands it to a detached task, which can outlive the page.
 */
#include "features/schools/presentation/edit_school_page.h"

#include "core/admin/domain/state_error.h"
#include "core/audit/audit_log_service.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/india_locations.h"
#include "core/school_context/data/school_branding_upload_service.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/file_selector.h"
#include "features/schools/presentation/watched_school.h"
#include "shared/widgets/page_states.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "kit/router_state.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/text_field.h"

#include <QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <exception>

namespace {

const QString kEditSchoolTag = QStringLiteral("EditSchoolPage");

// One live watch of a school per id, for the application's lifetime.
const kit::Family<WatchedSchool, QString> editSchoolProvider{"_editSchoolProvider", watchSchoolFor};

// Turns an empty string into "no value". For a location name that means nothing is chosen, which
// is the state _save tests for before it goes ahead.
std::optional<QString> nonEmptyText(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Each name serves as both the option's value and its label, so what a box reports on a change can
// be stored as the chosen name and passed back as the selection.
QList<SelectOption> namedChoices(const QStringList& names) {
  QList<SelectOption> out;
  for (const QString& n : names) out << SelectOption{n, BiText(n)};
  return out;
}

}  // namespace

// A route without an "id" gives an empty school id rather than a failure here.
EditSchoolPage* EditSchoolPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  return new EditSchoolPage(container, state.pathParameter(QStringLiteral("id")).value_or(QString()));
}

// The views and the form have to exist before the two subscriptions at the end, because
// _refreshRole and _render write to them.
EditSchoolPage::EditSchoolPage(kit::ProviderContainer& container, QString schoolId, QWidget* parent)
    : QWidget(parent), m_container(container), m_schoolId(std::move(schoolId)) {
  setObjectName(QStringLiteral("editSchoolPage"));
  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  const PageStates states = addPageStates(m_views, QStringLiteral("edit"));
  m_loading = states.loading;
  m_message = states.message;
  m_messageBox = states.messageBox;
  m_form = _buildForm();
  m_views->addWidget(m_form);
  AppPageScaffold::fill(this, container, BiText(QStringLiteral("Edit School"), QStringLiteral("स्कूल संपादित करें")), body);

  container.listen(currentUserProvider, this, [this] { _refreshRole(); });
  kit::subscribe(this, &container.read(editSchoolProvider, m_schoolId), [this] { _render(); });
  // Sets the first view right away, without waiting for a change of user or of the school.
  _refreshRole();
}

// Builds the boxes top to bottom and files each text box in m_fields under its Field value, which
// is how field(), text() and setText() find it later. The boxes stay empty until _loadSchool fills
// them.
QWidget* EditSchoolPage::_buildForm() {
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("editSchoolForm")});
  QWidget* parent = column->column();
  m_code = column->add(new AppText(
      BiText(), {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("schoolCode")}));

  m_stateBox = column->add(new SelectBox({.label = BiText(QStringLiteral("State"), QStringLiteral("राज्य *")),
                                          .name = QStringLiteral("editState"),
                                          .onChanged = [this](const QString& v) { _chooseState(v); }},
                                         parent));
  m_districtBox =
      column->add(new SelectBox({.label = BiText(QStringLiteral("District"), QStringLiteral("जिला *")),
                                 .name = QStringLiteral("editDistrict"),
                                 .onChanged = [this](const QString& v) { _chooseDistrict(v); }},
                                parent));
  m_tehsilBox =
      column->add(new SelectBox({.label = BiText(QStringLiteral("Tehsil"), QStringLiteral("तहसील *")),
                                 .name = QStringLiteral("editTehsil"),
                                 .onChanged = [this](const QString& v) { _chooseTehsil(v); }},
                                parent));

  // The list is sized one past principalEmail, so that enumerator must keep the highest value. A
  // field placed after it would be written outside the list.
  m_fields.resize(static_cast<int>(Field::principalEmail) + 1);
  // The field labels read in English in both languages.
  const auto add = [&](Field which, const char* label, const char* name, Qt::InputMethodHints hints) {
    auto* f = new TextField({.label = BiText(QString::fromUtf8(label)), .name = QLatin1String(name)}, parent);
    // Hints only steer the input method and do not filter the text, so _validate still has to
    // check the digits itself.
    if (hints != Qt::ImhNone) f->edit()->setInputMethodHints(hints);
    m_fields[static_cast<int>(which)] = f;
    column->add(f);
  };
  add(Field::schoolName, "School Name *", "editSchoolName", Qt::ImhNone);
  add(Field::udiseCode, "UDISE Code *", "editUdise", Qt::ImhDigitsOnly);
  add(Field::village, "Village/City *", "editVillage", Qt::ImhNone);
  m_address = new TextArea(
      {.label = BiText(QStringLiteral("Address *")), .lines = 2, .name = QStringLiteral("editAddress")},
      parent);
  // The address sits in the same list so that field() finds it, but it is a TextArea. That is why
  // m_address is kept as well and why text() and setText() branch before their cast.
  m_fields[static_cast<int>(Field::address)] = m_address;
  column->add(m_address);
  add(Field::pincode, "PIN Code", "editPincode", Qt::ImhDigitsOnly);
  add(Field::schoolPhone, "School Phone", "editSchoolPhone", Qt::ImhDialableCharactersOnly);
  add(Field::website, "Website", "editWebsite", Qt::ImhUrlCharactersOnly);
  column->add(new AppDivider(AppColors::outlineVariant, parent));
  add(Field::principalName, "Principal Name *", "editPrincipalName", Qt::ImhNone);
  add(Field::principalMobile, "Principal Mobile *", "editPrincipalMobile", Qt::ImhDialableCharactersOnly);
  add(Field::principalEmail, "Principal Email *", "editPrincipalEmail", Qt::ImhEmailCharactersOnly);

  auto* images = new QHBoxLayout;
  images->setSpacing(AppSpace::m);
  m_logoButton = new CommonSecondaryButton(
      BiText(QStringLiteral("Change Logo")), [this] { _pickImage(ImageSlot::logo); },
      {.fullWidth = true, .icon = AppIcons::image}, parent);
  m_logoButton->setObjectName(QStringLiteral("changeLogo"));
  m_bannerButton = new CommonSecondaryButton(
      BiText(QStringLiteral("Change Banner")), [this] { _pickImage(ImageSlot::banner); },
      {.fullWidth = true, .icon = AppIcons::panorama}, parent);
  m_bannerButton->setObjectName(QStringLiteral("changeBanner"));
  images->addWidget(m_logoButton, 1);
  images->addWidget(m_bannerButton, 1);
  column->addLayout(images);

  m_save = column->add(new CommonPrimaryButton(
      BiText(QStringLiteral("Save Changes"), QStringLiteral("सहेजें")), [this] { _save(); }, {.fullWidth = true},
      parent));
  m_save->setObjectName(QStringLiteral("saveChanges"));
  column->addStretch(1);
  return column;
}

bool EditSchoolPage::showsForm() const {
  return m_views->currentWidget() == m_form;
}

// The message box also serves load errors and "School not found", so the visible view alone does
// not prove a refusal; m_refused tells them apart.
bool EditSchoolPage::showsRefusal() const {
  return m_views->currentWidget() == m_messageBox && m_refused;
}

// Empty while another view is shown, because m_message keeps its last text after the stack has
// moved on.
QString EditSchoolPage::messageText() const {
  return m_views->currentWidget() == m_messageBox ? m_message->text() : QString();
}

// Runs at the start and on each change of user. Losing the role hides the form but leaves its
// contents alone, so when the role comes back _render shows the same unsaved edits again.
void EditSchoolPage::_refreshRole() {
  m_refused = m_container.read(currentUserProvider).role != UserRole::superAdmin;
  if (m_refused) {
    m_message->setText(BiText(QStringLiteral("Super Admin only"), QStringLiteral("केवल Super Admin")));
    m_views->setCurrentWidget(m_messageBox);
    return;
  }
  _render();
}

void EditSchoolPage::_render() {
  // The school watch calls this method directly, so without this check a record arriving after a
  // refusal would replace it with the form.
  if (m_container.read(currentUserProvider).role != UserRole::superAdmin) return;
  const kit::AsyncValue<std::optional<School>>& state =
      m_container.read(editSchoolProvider, m_schoolId).state();
  // Loading matters only before the first fill; a later reload must not hide a form someone is
  // typing in.
  if (state.isLoading() && !m_loaded) {
    m_views->setCurrentWidget(m_loading);
    return;
  }
  // Once filled, the form stays: later records change nothing on it.
  if (m_loaded) {
    m_views->setCurrentWidget(m_form);
    return;
  }
  if (state.hasError()) {
    m_message->setText(BiText(QStringLiteral("Error: ") + state.errorMessage()));
    m_views->setCurrentWidget(m_messageBox);
    return;
  }
  // Loading and error have returned above, so there is a value to read. It is itself optional: an
  // empty one means the watch answered but there is no such school.
  const std::optional<School>& school = *state.value();
  if (!school) {
    m_message->setText(BiText(QStringLiteral("School not found"), QStringLiteral("स्कूल नहीं मिला")));
    m_views->setCurrentWidget(m_messageBox);
    return;
  }
  _loadSchool(*school);
  m_views->setCurrentWidget(m_form);
}

// Reached once per page, since _render returns earlier as soon as m_loaded is set; a second run
// would overwrite typed text. The record is kept in m_school as the base that _save copies from.
void EditSchoolPage::_loadSchool(const School& school) {
  m_school = school;
  m_loaded = true;
  m_code->setText(BiText(QStringLiteral("ID: ") + school.schoolCode));
  setText(Field::schoolName, school.name);
  setText(Field::udiseCode, school.udiseCode);
  setText(Field::village, school.village);
  setText(Field::address, school.address);
  setText(Field::pincode, school.pincode);
  setText(Field::principalName, school.principalName);
  setText(Field::principalMobile, school.principalMobile);
  setText(Field::principalEmail, school.principalEmail);
  setText(Field::schoolPhone, school.schoolPhone.value_or(QString()));
  setText(Field::website, school.website.value_or(QString()));
  // An empty stored name becomes an unset choice, and a save does not go ahead until state,
  // district and tehsil are all set.
  m_state = nonEmptyText(school.state);
  m_district = nonEmptyText(school.district);
  m_tehsil = nonEmptyText(school.tehsil);
  _refreshLocations();
}

// Rebuilds all three boxes from the chosen names, so each list matches the choice above it. With a
// state but no district, for example, the district box lists that state's districts and the tehsil
// box is empty.
void EditSchoolPage::_refreshLocations() {
  // A stored name outside the lists shows no selection, and is saved back as it is.
  m_stateBox->setChoices(namedChoices(IndiaLocations::states()), m_state);
  m_districtBox->setChoices(
      m_state ? namedChoices(IndiaLocationRegistry::districts(*m_state)) : QList<SelectOption>(), m_district);
  m_tehsilBox->setChoices(m_state && m_district
                              ? namedChoices(IndiaLocationRegistry::tehsils(*m_state, *m_district))
                              : QList<SelectOption>(),
                          m_tehsil);
}

// District and tehsil belong to the state above them, so both are cleared before the lists are
// rebuilt. Nothing compares the new state with the old one: a call with the same state clears them
// too.
void EditSchoolPage::_chooseState(const QString& state) {
  m_state = state;
  m_district.reset();
  m_tehsil.reset();
  _refreshLocations();
}

// Clears only the level below; the state stays as it is.
void EditSchoolPage::_chooseDistrict(const QString& district) {
  m_district = district;
  m_tehsil.reset();
  _refreshLocations();
}

void EditSchoolPage::_chooseTehsil(const QString& tehsil) {
  m_tehsil = tehsil;
  _refreshLocations();
}

// QList::value gives a null pointer for an index outside the list instead of failing.
FormField* EditSchoolPage::field(Field which) const {
  return m_fields.value(static_cast<int>(which));
}

QString EditSchoolPage::text(Field which) const {
  if (which == Field::address) return m_address->text();
  // The cast holds because _buildForm files a TextField under every field it adds except the
  // address, handled above.
  return static_cast<TextField*>(field(which))->text();
}

void EditSchoolPage::setText(Field which, const QString& text) {
  if (which == Field::address) {
    m_address->setText(text);
    return;
  }
  static_cast<TextField*>(field(which))->setText(text);
}

CommonSecondaryButton* EditSchoolPage::imageButton(ImageSlot slot) const {
  return slot == ImageSlot::logo ? m_logoButton : m_bannerButton;
}

// Holds a picture picked on this page, not the one the school already has; it is empty until a
// pick has been read.
const std::optional<QByteArray>& EditSchoolPage::image(ImageSlot slot) const {
  return slot == ImageSlot::logo ? m_logo : m_banner;
}

// --- images ---

void EditSchoolPage::_pickImage(ImageSlot slot) {
  engine::FileSelector* picker = m_container.read(appPluginsProvider).find<engine::FileSelector>();
  if (!picker) {
    AppSnackBar::show(this, QStringLiteral("no file selection plugin is registered"),
                      {.background = AppColors::color(AppColors::danger)});
    return;
  }
  engine::OpenFileOptions options;
  options.title = slot == ImageSlot::logo ? QStringLiteral("Change Logo") : QStringLiteral("Change Banner");
  options.filters = {
      {::tr("Images", "चित्र"),
       {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp")}}};
  options.initialDirectory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The dialog answers later, possibly after the page is gone, so the callback holds a guarded
  // pointer instead of this.
  QPointer<EditSchoolPage> page(this);
  picker->openFile(options, [page, slot](std::optional<QString> path) {
    // A cancelled pick changes nothing.
    if (!page || !path || path->isEmpty()) return;
    kit::detached(_readImage(page, slot, *path), kEditSchoolTag);
  });
}

// Static with parameters taken by value, so the coroutine owns what it needs and does not depend
// on the page staying alive while the file is read.
QCoro::Task<> EditSchoolPage::_readImage(QPointer<EditSchoolPage> page, ImageSlot slot, QString path) {
  // Runs on a thread pool so that a large file does not block the interface, and therefore works
  // on the path alone, without touching the page.
  auto job = [](QString file) -> std::optional<QByteArray> {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
  };
  QFuture<std::optional<QByteArray>> future = QtConcurrent::run(job, path);
  std::optional<QByteArray> bytes = co_await future;
  // The page may have closed during the wait, so it is checked again. A file that cannot be opened
  // or yields no bytes leaves an earlier pick in place.
  if (!page || !bytes || bytes->isEmpty()) co_return;
  (slot == ImageSlot::logo ? page->m_logo : page->m_banner) = std::move(*bytes);
}

// --- save ---

bool EditSchoolPage::_validate() {
  // Accepts ASCII digits only, and the surrounding spaces are trimmed first: " 12345678901 "
  // passes, while "1234567890" with ten digits does not.
  static const QRegularExpression elevenDigits(QStringLiteral("^[0-9]{11}$"));
  // Both checks run even if the first one fails, so both messages can show at once. Passing no
  // error to a box clears the message of an earlier attempt.
  bool valid = true;
  const bool named = !text(Field::schoolName).trimmed().isEmpty();
  field(Field::schoolName)
      ->setError(named ? std::nullopt : std::optional<BiText>(BiText(QStringLiteral("Required"))));
  valid = valid && named;
  // The add page's rule: exactly eleven digits.
  const bool udise = elevenDigits.match(text(Field::udiseCode).trimmed()).hasMatch();
  field(Field::udiseCode)
      ->setError(udise ? std::nullopt : std::optional<BiText>(BiText(QStringLiteral("Valid UDISE"))));
  return valid && udise;
}

void EditSchoolPage::_save() {
  if (m_saving) return;
  // Called before the other conditions are tested, so the field messages are up to date even when
  // a missing location stops the save.
  const bool valid = _validate();
  if (!valid || !m_school || !m_state || !m_district || !m_tehsil) return;
  const AppUser user = m_container.read(currentUserProvider);
  // One box feeds two fields of the record, village and city. In the same way the chosen tehsil is
  // also written as the block.
  const QString village = text(Field::village).trimmed();
  // Starts from the record as it was when the form was filled, not from a later one delivered by
  // the watch.
  const School updated = m_school->copyWith({
      .name = text(Field::schoolName).trimmed(),
      .schoolType = m_school->schoolType,
      .schoolCategory = m_school->schoolCategory,
      .udiseCode = text(Field::udiseCode).trimmed(),
      .website = nonEmptyText(text(Field::website).trimmed()),
      .schoolPhone = nonEmptyText(text(Field::schoolPhone).trimmed()),
      .address = text(Field::address).trimmed(),
      .village = village,
      .city = village,
      .state = m_state,
      .district = m_district,
      .tehsil = m_tehsil,
      .block = m_tehsil,
      .pincode = text(Field::pincode).trimmed(),
      .principalName = text(Field::principalName).trimmed(),
      .principalMobile = text(Field::principalMobile).trimmed(),
      .principalEmail = text(Field::principalEmail).trimmed(),
      .updatedByUid = user.uid,
      .updatedByName = user.name,
  });
  // Has to come before the task starts: the coroutine runs at once up to its first wait, and it is
  // the one that clears the flag at its end.
  _setSaving(true);
  // The record and both images are passed by value, so a new pick during the save does not change
  // what is being uploaded.
  kit::detached(_saveTask(QPointer<EditSchoolPage>(this), updated, m_logo, m_banner), kEditSchoolTag);
}

// Keeps the flag, the loading look and the button's action in step. While saving, the action is
// empty, and the flag also stops a direct call of _save.
void EditSchoolPage::_setSaving(bool saving) {
  m_saving = saving;
  m_save->setLoading(saving);
  m_save->setAction(saving ? std::function<void()>() : [this] { _save(); });
}

// The steps run in a fixed order: code check, image uploads, record, audit entry. An exception
// skips all that follow, so the record is not written if an upload fails. The page is used before
// the first wait, which relies on _save calling this while the page is alive.
QCoro::Task<> EditSchoolPage::_saveTask(QPointer<EditSchoolPage> page, School updated,
                                        std::optional<QByteArray> logo, std::optional<QByteArray> banner) {
  // The save runs to its end even when the page closes meanwhile.
  kit::ProviderContainer& container = page->m_container;
  // Copied before the first wait, so the audit entry names whoever started the save even if the
  // signed-in user changes meanwhile.
  const AppUser user = container.read(currentUserProvider);
  std::exception_ptr failure;
  try {
    // The school's own id goes along with the code, so that its own record can be told apart from
    // another school holding the same code.
    const bool unique =
        co_await container.read(schoolFirestoreServiceProvider).isUdiseUnique(updated.udiseCode, updated.id);
    // Thrown into the handler below, so a code already in use reaches the user the same way as a
    // failed upload or write.
    if (!unique) throw StateError(::tr("UDISE already used", "यह UDISE पहले से उपयोग में है"));
    SchoolBrandingUploadService& branding = container.read(schoolBrandingUploadServiceProvider);
    // Only the pictures picked on this page get an address here. The uploads come before
    // updateSchool because their results go into the record it writes.
    School::Edit images;
    if (logo) images.logoUrl = co_await branding.uploadLogo(*logo, updated.id);
    if (banner) images.bannerUrl = co_await branding.uploadBanner(*banner, updated.id);
    co_await container.read(schoolFirestoreServiceProvider).updateSchool(updated.copyWith(images));
    co_await container.read(auditLogServiceProvider)
        .log(QStringLiteral("update_school"), user, updated.id, QStringLiteral("school"));
  } catch (...) {
    failure = std::current_exception();
  }
  // The work is done by now; what follows only updates the interface, so a closed page gets no
  // message, not even for a failure.
  if (!page) co_return;
  if (failure) {
    AppSnackBar::show(page, kit::describeException(failure),
                      {.background = AppColors::color(AppColors::danger)});
    // Makes the button usable again. The typed text and picked images are still there, so the save
    // can be repeated as it stands.
    page->_setSaving(false);
    co_return;
  }
  AppSnackBar::show(page, ::tr("School updated", "स्कूल अपडेट हो गया"));
  page->_setSaving(false);
  if (kit::AppRouter* router = kit::AppRouter::of(page)) {
    // Goes back only if there is a page to return to; otherwise the form stays open after the
    // success message.
    if (router->canPop()) router->pop();
  }
}
