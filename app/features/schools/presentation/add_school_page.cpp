/*
 * Runs a four-step wizard that creates a school together with its principal's account, shown to
 * the super administrator alone. Three steps fix state, district and tehsil, each choice clearing
 * the ones below it, and the fourth holds the form, which a directory search can also fill. The
 * members hold the state and the _refresh functions copy it to the widgets, so a change must be
 * followed by the matching refresh. Saving is a coroutine that may outlive the page: it holds the
 * page by QPointer and tests it after a wait before touching it, while m_saving keeps a second
 * save from starting.
 */
#include "features/schools/presentation/add_school_page.h"

#include "core/admin/domain/state_error.h"
#include "core/audit/audit_log_service.h"
#include "core/auth/services/user_profile_service.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/logging/console_print.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/india_locations.h"
#include "core/school_context/data/school_onboarding_service.h"
#include "core/school_context/data/udise_directory_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/file_selector.h"
#include "features/school_selection/presentation/widgets/step_dropdown.h"
#include "features/schools/presentation/widgets/keep_open_filter.h"
#include "features/schools/presentation/widgets/scrolling_dialog_text.h"
#include "features/schools/presentation/widgets/udise_search_field.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/step_marker.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/text_field.h"

#include <QCoroFuture>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <exception>

namespace {

const QString kAddSchoolTag = QStringLiteral("AddSchoolPage");

// The page's lines for the support staff; none of them ever carries a password.
void addSchoolSay(const QString& message) {
  consolePrint(QStringLiteral("[AddSchool] ") + message);
}

BiText savingSchoolText() {
  return BiText(QStringLiteral("Saving school..."), QStringLiteral("स्कूल सहेजा जा रहा है..."));
}

BiText requiredFieldText() {
  return BiText(QStringLiteral("Required"));
}

std::optional<QString> nonEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// What a failed save shows: a refusal's own message, or any other failure's description.
QString schoolFailureText(const std::exception_ptr& failure) {
  // The stored exception is thrown again so that its type picks the text. StateError must be
  // caught before the catch-all, and `failure` must not be null, since std::rethrow_exception has
  // undefined behaviour on a null pointer.
  try {
    std::rethrow_exception(failure);
  } catch (const StateError& e) {
    return e.message();
  } catch (...) {
    return QStringLiteral("Exception: ") + kit::describeException(std::current_exception());
  }
}

// A drop-down over the members of a stored enumeration, each read "English / Hindi" in both languages.
template <class X, class E>
SelectBox* enumSelectBox(BiText label, const QString& name, std::initializer_list<E> members, E initial,
                         QWidget* parent) {
  // The value of each choice is the enumeration's stored name, which _buildSchool turns back with
  // fromString of the same helper class. `initial` has to be one of `members`, or no choice
  // matches it.
  QList<SelectOption> choices;
  for (E member : members) {
    choices << SelectOption{X::name(member),
                            BiText(X::label(member) + QStringLiteral(" / ") + X::labelHi(member))};
  }
  auto* box = new SelectBox({.label = std::move(label), .name = name}, parent);
  box->setChoices(choices, X::name(initial));
  return box;
}

// What the worker thread hands back about one picked file. `opened` false means it could not be
// opened; a `size` above the limit comes with empty `bytes` because the file was not read.
struct ImageRead {
  bool opened = false;
  qint64 size = 0;
  QByteArray bytes;
};

}  // namespace

// Builds everything once and keeps both views in a stack, so later changes only swap, show or hide
// widgets. The refresh calls stand at the end because they reach into the widgets made above:
// _refreshSteps, for one, goes on through _refreshControls to the image buttons from
// _buildDetails.
AddSchoolPage::AddSchoolPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_savingMessage(savingSchoolText()) {
  setObjectName(QStringLiteral("addSchoolPage"));
  auto* body = new QWidget;
  m_views = new QStackedLayout(body);

  auto* column =
      new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("addSchoolColumn")});
  m_wizard = column;
  QWidget* content = column->column();
  const BiText titles[kStepCount] = {
      BiText(QStringLiteral("State"), QStringLiteral("राज्य")),
      BiText(QStringLiteral("District"), QStringLiteral("जिला")),
      BiText(QStringLiteral("Tehsil"), QStringLiteral("तहसील")),
      BiText(QStringLiteral("School Details"), QStringLiteral("विवरण")),
  };
  // Each step puts its title row and then its content into the column, so all titles stay in view
  // while _refreshSteps shows only the current content. The contents are still empty here and are
  // filled below by index: 0 state, 1 district, 2 tehsil, 3 details.
  for (int i = 0; i < kStepCount; ++i) {
    Step& step = m_steps[i];
    auto* header = new QHBoxLayout;
    header->setSpacing(AppSpace::m);
    step.marker = new StepMarker(i + 1, content);
    step.marker->setObjectName(QStringLiteral("stepMarker%1").arg(i));
    header->addWidget(step.marker);
    step.title = new AppText(titles[i],
                             {.role = AppType::title, .name = QStringLiteral("stepTitle%1").arg(i)}, content);
    header->addWidget(step.title, 1);
    column->addLayout(header);
    step.content = new QWidget(content);
    step.content->setObjectName(QStringLiteral("stepContent%1").arg(i));
    step.contentLayout = new QVBoxLayout(step.content);
    // Indented under the step's title, as a stepper shows it.
    step.contentLayout->setContentsMargins(AppSpace::xxxl + AppSpace::s, 0, 0, AppSpace::s);
    step.contentLayout->setSpacing(AppSpace::m);
    column->add(step.content);
  }
  m_stateBox = new StepDropdown(
      BiText(QStringLiteral("State *"), QStringLiteral("राज्य")),
      [this](const QString& v) { _chooseState(v); }, m_steps[0].content);
  m_stateBox->setObjectName(QStringLiteral("stateDropdown"));
  m_steps[0].contentLayout->addWidget(m_stateBox);
  m_districtBox = new StepDropdown(
      BiText(QStringLiteral("District *"), QStringLiteral("जिला")),
      [this](const QString& v) { _chooseDistrict(v); }, m_steps[1].content);
  m_districtBox->setObjectName(QStringLiteral("districtDropdown"));
  m_steps[1].contentLayout->addWidget(m_districtBox);
  m_tehsilBox = new StepDropdown(
      BiText(QStringLiteral("Tehsil *"), QStringLiteral("तहसील")),
      [this](const QString& v) { _chooseTehsil(v); }, m_steps[2].content);
  m_tehsilBox->setObjectName(QStringLiteral("tehsilDropdown"));
  m_steps[2].contentLayout->addWidget(m_tehsilBox);
  m_steps[3].contentLayout->addWidget(_buildDetails(m_steps[3].content));

  // The step buttons stand under whichever step is current.
  m_controls = new QWidget(content);
  m_controls->setObjectName(QStringLiteral("stepControls"));
  auto* controls = new QVBoxLayout(m_controls);
  controls->setContentsMargins(0, AppSpace::s, 0, 0);
  controls->setSpacing(AppSpace::s);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(AppSpace::s);
  m_next = new CommonPrimaryButton(
      BiText(QStringLiteral("Next"), QStringLiteral("आगे")), [this] { _continue(); }, {}, m_controls);
  m_next->setObjectName(QStringLiteral("continueButton"));
  buttons->addWidget(m_next);
  m_back = new AppTextButton(
      BiText(QStringLiteral("Back"), QStringLiteral("पीछे")), [this] { _back(); }, {}, m_controls);
  m_back->setObjectName(QStringLiteral("backButton"));
  buttons->addWidget(m_back);
  buttons->addStretch(1);
  controls->addLayout(buttons);
  m_savingText = new AppText(
      m_savingMessage,
      {.role = AppType::body, .color = AppColors::busyText, .name = QStringLiteral("savingMessage")},
      m_controls);
  controls->addWidget(m_savingText);
  column->addStretch(1);
  m_views->addWidget(m_wizard);

  m_refusal = new PageMessage(BiText(QStringLiteral("Super Admin only"), QStringLiteral("केवल Super Admin")));
  m_refusal->setObjectName(QStringLiteral("superAdminOnly"));
  m_views->addWidget(m_refusal);

  AppPageScaffold::fill(this, container, BiText(QStringLiteral("Add School"), QStringLiteral("स्कूल जोड़ें")),
                        body);

  m_container.listen(currentUserProvider, this, [this] { _refreshRole(); });
  _refreshRole();
  _refreshLocations();
  _refreshSteps();
  _refreshImages();
}

// Makes the form of the last step and registers its text boxes by Field. The order of the calls is
// the order on screen, while the place in m_fields follows the enumeration, so moving a box on the
// page does not disturb the checks.
QWidget* AddSchoolPage::_buildDetails(QWidget* parent) {
  auto* details = new QWidget(parent);
  details->setObjectName(QStringLiteral("schoolDetails"));
  auto* column = new QVBoxLayout(details);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);

  m_search = new UdiseSearchField(
      [directory = &m_container.read(udiseDirectoryServiceProvider)](QString text) {
        return directory->search(std::move(text));
      },
      [this](const UdiseDirectoryEntry& entry) { _applyDirectoryEntry(entry); }, details);
  column->addWidget(m_search);

  m_typeBox = enumSelectBox<SchoolTypeX>(BiText(QStringLiteral("School Type"), QStringLiteral("स्कूल प्रकार *")),
                                         QStringLiteral("schoolTypeBox"),
                                         {SchoolType::government, SchoolType::governmentAided,
                                          SchoolType::private_, SchoolType::ngo, SchoolType::international},
                                         SchoolType::government, details);
  column->addWidget(m_typeBox);
  m_categoryBox = enumSelectBox<SchoolCategoryX>(
      BiText(QStringLiteral("School Category"), QStringLiteral("श्रेणी")), QStringLiteral("schoolCategoryBox"),
      {SchoolCategory::primary, SchoolCategory::upperPrimary, SchoolCategory::secondary,
       SchoolCategory::seniorSecondary, SchoolCategory::composite},
      SchoolCategory::composite, details);
  column->addWidget(m_categoryBox);

  // One slot for each Field value, made before the first _addField writes into it. The size comes
  // from principalEmail as the last value, so a value added after it needs this line changed, and
  // every slot must get a box because _validateForm calls each one.
  m_fields.resize(static_cast<int>(Field::principalEmail) + 1);
  // The hints steer on-screen keyboards and do not check typed or pasted text, so a rule that must
  // hold belongs in _fieldError.
  auto textField = [details](BiText label, const char* name, Qt::InputMethodHints hints) {
    auto* f = new TextField({.label = std::move(label), .name = QLatin1String(name)}, details);
    if (hints != Qt::ImhNone) f->edit()->setInputMethodHints(hints);
    return f;
  };
  _addField(column, Field::schoolName,
            textField(BiText(QStringLiteral("School Name"), QStringLiteral("स्कूल का नाम *")),
                      "schoolNameField", Qt::ImhNone));
  auto* udise =
      textField(BiText(QStringLiteral("UDISE Code * (11 digits)")), "udiseCodeField", Qt::ImhDigitsOnly);
  _addField(column, Field::udiseCode, udise);
  // Only what the user types picks the state; a code filled from the directory does not.
  connect(udise->edit(), &QLineEdit::textEdited, this,
          [this](const QString& code) { _maybeSetStateFromCode(code); });
  column->addWidget(new AppText(
      BiText(QStringLiteral("State is picked automatically from the first 2 digits"),
             QStringLiteral("पहले 2 अंक से राज्य अपने-आप चुना जाएगा")),
      {.role = AppType::caption, .color = AppColors::secondaryText, .name = QStringLiteral("udiseCodeNote")},
      details));
  _addField(column, Field::village,
            textField(BiText(QStringLiteral("Village/City"), QStringLiteral("गाँव-शहर *")), "villageField",
                      Qt::ImhNone));
  m_address = new TextArea({.label = BiText(QStringLiteral("Full Address"), QStringLiteral("पूरा पता *")),
                            .lines = 2,
                            .name = QStringLiteral("addressField")},
                           details);
  _addField(column, Field::address, m_address);
  _addField(column, Field::pincode,
            textField(BiText(QStringLiteral("PIN Code")), "pincodeField", Qt::ImhDigitsOnly));
  _addField(column, Field::schoolPhone,
            textField(BiText(QStringLiteral("School Phone"), QStringLiteral("स्कूल फ़ोन")), "schoolPhoneField",
                      Qt::ImhDialableCharactersOnly));
  _addField(
      column, Field::website,
      textField(BiText(QStringLiteral("Website (Optional)")), "websiteField", Qt::ImhUrlCharactersOnly));
  column->addWidget(new AppDivider(AppColors::outlineVariant, details));
  _addField(column, Field::principalName,
            textField(BiText(QStringLiteral("Principal Name"), QStringLiteral("प्रधानाचार्य *")),
                      "principalNameField", Qt::ImhNone));
  _addField(column, Field::principalMobile,
            textField(BiText(QStringLiteral("Principal Mobile *")), "principalMobileField",
                      Qt::ImhDialableCharactersOnly));
  _addField(column, Field::principalEmail,
            textField(BiText(QStringLiteral("Principal Email *")), "principalEmailField",
                      Qt::ImhEmailCharactersOnly));

  auto* images = new QHBoxLayout;
  images->setSpacing(AppSpace::m);
  m_logoButton = new CommonSecondaryButton(
      BiText(QStringLiteral("Logo *"), QStringLiteral("लोगो *")), [this] { _pickImage(ImageSlot::logo); },
      {.fullWidth = true, .icon = AppIcons::image}, details);
  m_logoButton->setObjectName(QStringLiteral("logoButton"));
  images->addWidget(m_logoButton, 1);
  m_bannerButton = new CommonSecondaryButton(
      BiText(QStringLiteral("Banner *"), QStringLiteral("बैनर *")), [this] { _pickImage(ImageSlot::banner); },
      {.fullWidth = true, .icon = AppIcons::panorama}, details);
  m_bannerButton->setObjectName(QStringLiteral("bannerButton"));
  images->addWidget(m_bannerButton, 1);
  column->addLayout(images);
  column->addWidget(new AppText(
      BiText(QStringLiteral("Windows: Logo/Banner optional (add later from Edit School)."),
             QStringLiteral("Windows: लोगो/बैनर वैकल्पिक (बाद में Edit से जोड़ें)।")),
      {.role = AppType::caption, .color = AppColors::disabledText, .name = QStringLiteral("imagesNote")},
      details));
  column->addWidget(new AppText(
      BiText(QStringLiteral("School ID, Principal Login & Temp Password auto-generated on save."),
             QStringLiteral("सहेजने पर School ID, Principal Login और Temp Password अपने आप बनेंगे।")),
      {.role = AppType::caption, .color = AppColors::disabledText, .name = QStringLiteral("credentialsNote")},
      details));
  return details;
}

void AddSchoolPage::_addField(QVBoxLayout* column, Field which, FormField* box) {
  m_fields[static_cast<int>(which)] = box;
  column->addWidget(box);
}

// Gives null for a slot not yet filled, so text() and setText() may only be used once
// _buildDetails has run.
FormField* AddSchoolPage::field(Field which) const {
  return m_fields.value(static_cast<int>(which));
}

QString AddSchoolPage::text(Field which) const {
  if (which == Field::address) return m_address->text();
  // The cast holds because every box but the address, which is a TextArea, comes from the
  // textField helper in _buildDetails. A box of another class needs a branch of its own here and
  // in setText.
  return static_cast<TextField*>(field(which))->text();
}

void AddSchoolPage::setText(Field which, const QString& text) {
  if (which == Field::address) {
    m_address->setText(text);
    return;
  }
  static_cast<TextField*>(field(which))->setText(text);
}

CommonSecondaryButton* AddSchoolPage::imageButton(ImageSlot slot) const {
  return slot == ImageSlot::logo ? m_logoButton : m_bannerButton;
}

const std::optional<AddSchoolPage::PickedImage>& AddSchoolPage::image(ImageSlot slot) const {
  return slot == ImageSlot::logo ? m_logo : m_banner;
}

bool AddSchoolPage::showsWizard() const {
  return m_views->currentWidget() == m_wizard;
}

// Swaps the view and leaves the input alone: step, choices and texts are still there if the role
// becomes super administrator again.
void AddSchoolPage::_refreshRole() {
  const bool superAdmin = m_container.read(currentUserProvider).role == UserRole::superAdmin;
  m_views->setCurrentWidget(superAdmin ? m_wizard : m_refusal);
}

// --- location steps ---

void AddSchoolPage::_chooseState(const QString& state) {
  // A district belongs to one state and a tehsil to one district, so a new choice drops everything
  // below it. With all three chosen, picking another state leaves only that state, and the other
  // two lists show no choice.
  m_state = state;
  m_district.reset();
  m_tehsil.reset();
  _refreshLocations();
}

void AddSchoolPage::_chooseDistrict(const QString& district) {
  m_district = district;
  m_tehsil.reset();
  _refreshLocations();
}

void AddSchoolPage::_chooseTehsil(const QString& tehsil) {
  m_tehsil = tehsil;
  _refreshLocations();
}

// Rebuilds all three lists from the three members. A level whose parent is not chosen gets an
// empty list, which disables its box: with only a state chosen, the district list is filled and
// the tehsil list empty. Setting options does not run the change action, so this does not loop
// back through _chooseState.
void AddSchoolPage::_refreshLocations() {
  m_stateBox->setOptions(IndiaLocations::states(), m_state);
  m_districtBox->setOptions(m_state ? IndiaLocationRegistry::districts(*m_state) : QStringList(), m_district);
  m_tehsilBox->setOptions(
      m_state && m_district ? IndiaLocationRegistry::tehsils(*m_state, *m_district) : QStringList(),
      m_tehsil);
}

// Runs on each edit of the code. A code that names no state, or one the state list does not hold,
// leaves the choice alone. The test for the same state matters too: _chooseState clears district
// and tehsil, so without it each further edit of the code would wipe a location already chosen.
void AddSchoolPage::_maybeSetStateFromCode(const QString& code) {
  const std::optional<QString> named = stateFromUdiseCode(code);
  if (!named || !IndiaLocations::states().contains(*named) || m_state == named) return;
  _chooseState(*named);
}

// Name and code are always overwritten, but address, village and PIN code only when the entry has
// them, so typed text is not replaced by nothing.
void AddSchoolPage::_applyDirectoryEntry(const UdiseDirectoryEntry& entry) {
  setText(Field::schoolName, entry.name);
  setText(Field::udiseCode, entry.code);
  if (!entry.address.isEmpty()) setText(Field::address, entry.address);
  if (!entry.village.isEmpty()) setText(Field::village, entry.village);
  if (!entry.pincode.isEmpty()) setText(Field::pincode, entry.pincode);
  // The location is taken from the top down as far as the lists know it. A known state and
  // district with an unlisted tehsil set the first two and leave the tehsil open, which
  // _validateAllBeforeSave reports on saving. An unknown state leaves the whole earlier location
  // as it was.
  if (!entry.state.isEmpty() && IndiaLocations::states().contains(entry.state)) {
    m_state = entry.state;
    m_district.reset();
    m_tehsil.reset();
    if (IndiaLocationRegistry::districts(entry.state).contains(entry.district)) {
      m_district = entry.district;
      if (IndiaLocationRegistry::tehsils(entry.state, entry.district).contains(entry.tehsil))
        m_tehsil = entry.tehsil;
    }
    _refreshLocations();
  }
  AppSnackBar::show(this, QStringLiteral("Auto-filled: ") + entry.name,
                    {.background = AppColors::color(AppColors::success)});
}

// --- steps ---

void AddSchoolPage::_continue() {
  // Steps forward only when the current step holds, and on the last one saves instead. Steps 0 to
  // 2 need just their choice, while the details step runs the form check, which also marks the
  // faulty boxes.
  if (m_saving) return;
  bool passed = false;
  switch (m_step) {
    case 0: passed = m_state.has_value(); break;
    case 1: passed = m_district.has_value(); break;
    case 2: passed = m_tehsil.has_value(); break;
    default: passed = _validateForm(); break;
  }
  if (!passed) {
    AppSnackBar::show(this, ::tr("Please complete this step", "यह चरण पूरा करें"));
    return;
  }
  if (m_step < kStepCount - 1) {
    ++m_step;
    _refreshSteps();
    return;
  }
  _submit();
}

void AddSchoolPage::_back() {
  if (m_saving || m_step == 0) return;
  --m_step;
  _refreshSteps();
}

void AddSchoolPage::_refreshSteps() {
  // The markers follow from m_step alone: at step 2, steps 0 and 1 are done, 2 is current, and 3
  // is upcoming with a greyed title.
  for (int i = 0; i < kStepCount; ++i) {
    Step& step = m_steps[i];
    step.marker->setPhase(i < m_step    ? StepMarker::Phase::done
                          : i == m_step ? StepMarker::Phase::current
                                        : StepMarker::Phase::upcoming);
    step.title->setColor(i <= m_step ? AppColors::onSurface : AppColors::disabledText);
    step.content->setVisible(i == m_step);
  }
  // One set of buttons serves all steps. Adding it to another layout takes it out of the old one
  // and gives it a new parent, and a widget is hidden when its parent changes, hence the show()
  // that follows.
  m_steps[m_step].contentLayout->addWidget(m_controls);
  m_controls->show();
  _refreshControls();
}

// Turns m_step and m_saving into the state of the buttons, so it has to run after either changes.
// While saving, both actions are empty; _continue and _back test m_saving as well.
void AddSchoolPage::_refreshControls() {
  const bool last = m_step == kStepCount - 1;
  m_next->setLabel(last ? BiText(QStringLiteral("Save"), QStringLiteral("सहेजें"))
                        : BiText(QStringLiteral("Next"), QStringLiteral("आगे")));
  m_next->setLoading(m_saving && last);
  m_next->setAction(m_saving ? std::function<void()>() : [this] { _continue(); });
  m_back->setVisible(m_step > 0);
  m_back->setAction(m_saving ? std::function<void()>() : [this] { _back(); });
  m_savingText->setText(m_savingMessage);
  m_savingText->setVisible(m_saving);
  _refreshImages();
}

// --- checks ---

bool AddSchoolPage::_isValidEmail(const QString& text) {
  const QString t = text.trimmed();
  return t.contains(QLatin1Char('@')) && t.contains(QLatin1Char('.')) && t.size() >= 5;
}

bool AddSchoolPage::_isValidMobile(const QString& text) {
  // The anchors allow ten digits and nothing else once outer spaces are gone: " 1234567890 "
  // passes, a country prefix or a space between digits fails. [0-9] takes ASCII digits only, so
  // Devanagari digits are refused.
  static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
  return tenDigits.match(text.trimmed()).hasMatch();
}

bool AddSchoolPage::_isValidUdise(const QString& text) {
  static const QRegularExpression elevenDigits(QStringLiteral("^[0-9]{11}$"));
  return elevenDigits.match(text.trimmed()).hasMatch();
}

// No value means the box is fine. The text is trimmed first, so a box of spaces counts as empty.
// For code and mobile the empty case is tested first, to show Required in place of the digit
// message; an empty email gets the email message.
std::optional<BiText> AddSchoolPage::_fieldError(Field which) const {
  const QString value = text(which).trimmed();
  switch (which) {
    case Field::schoolName:
    case Field::village:
    case Field::address:
    case Field::principalName:
      if (value.isEmpty()) return requiredFieldText();
      return std::nullopt;
    case Field::udiseCode:
      if (value.isEmpty()) return requiredFieldText();
      if (!_isValidUdise(value))
        return BiText(QStringLiteral("11 digits required"), QStringLiteral("11 अंक जरूरी"));
      return std::nullopt;
    case Field::principalMobile:
      if (value.isEmpty()) return requiredFieldText();
      if (!_isValidMobile(value))
        return BiText(QStringLiteral("10 digits required"), QStringLiteral("10 अंक जरूरी"));
      return std::nullopt;
    case Field::principalEmail:
      if (!_isValidEmail(value)) return BiText(QStringLiteral("Valid email required"));
      return std::nullopt;
    case Field::pincode:
    case Field::schoolPhone:
    case Field::website: return std::nullopt;
  }
  return std::nullopt;
}

// Visits every box and does not stop at the first error, so all wrong boxes are marked at once. A
// box that passes is given no error, so a mark from an earlier try does not stay. The index
// doubles as the Field value.
bool AddSchoolPage::_validateForm() {
  bool valid = true;
  for (int i = 0; i < m_fields.size(); ++i) {
    const std::optional<BiText> error = _fieldError(static_cast<Field>(i));
    m_fields.at(i)->setError(error);
    valid = valid && !error;
  }
  return valid;
}

// Tests the location again although the wizard has passed those steps: on the details step a typed
// code or a directory entry can change the state and empty district and tehsil. A user who then
// presses Save is told to select the district. The first problem found is the one shown, in the
// order of the steps.
bool AddSchoolPage::_validateAllBeforeSave() {
  std::optional<BiText> problem;
  if (!m_state) {
    problem = BiText(QStringLiteral("Please select State"), QStringLiteral("राज्य चुनें"));
  } else if (!m_district) {
    problem = BiText(QStringLiteral("Please select District"), QStringLiteral("जिला चुनें"));
  } else if (!m_tehsil) {
    problem = BiText(QStringLiteral("Please select Tehsil"), QStringLiteral("तहसील चुनें"));
  } else if (!_validateForm()) {
    problem = BiText(QStringLiteral("Please fix form errors"), QStringLiteral("फॉर्म की गलतियाँ ठीक करें"));
  } else if (!_isValidUdise(text(Field::udiseCode))) {
    problem = BiText(QStringLiteral("UDISE must be exactly 11 digits"),
                     QStringLiteral("UDISE 11 अंकों का होना चाहिए"));
  } else if (!_isValidMobile(text(Field::principalMobile))) {
    problem =
        BiText(QStringLiteral("Principal mobile must be 10 digits"), QStringLiteral("मोबाइल 10 अंकों का हो"));
  } else if (!_isValidEmail(text(Field::principalEmail))) {
    problem = BiText(QStringLiteral("Enter valid Principal email"), QStringLiteral("सही email दर्ज करें"));
  }
  if (!problem) return true;
  AppSnackBar::show(this, problem->text(), {.background = AppColors::color(AppColors::warning)});
  return false;
}

// --- images ---

void AddSchoolPage::_pickImage(ImageSlot slot) {
  if (m_saving) return;
  engine::FileSelector* picker = m_container.read(appPluginsProvider).find<engine::FileSelector>();
  if (!picker) {
    const QString error = QStringLiteral("no file selection plugin is registered");
    addSchoolSay(QStringLiteral("Image picker error: ") + error);
    _showErrorDialog(BiText(QStringLiteral("Image Error"), QStringLiteral("छवि त्रुटि")),
                     QStringLiteral("Could not pick image: ") + error);
    return;
  }
  engine::OpenFileOptions options;
  options.title = slot == ImageSlot::logo ? ::tr("Logo", "लोगो") : ::tr("Banner", "बैनर");
  options.filters = {
      {::tr("Images", "चित्र"), {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")}}};
  options.initialDirectory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The file dialog can answer after the page is gone, so the callback holds a guarded pointer and
  // looks at it first. No path and an empty path both count as cancelled, and an image picked
  // earlier stays.
  QPointer<AddSchoolPage> page(this);
  picker->openFile(options, [page, slot](std::optional<QString> path) {
    if (!page) return;
    if (!path || path->isEmpty()) {
      addSchoolSay(QStringLiteral("Image picker cancelled"));
      return;
    }
    kit::detached(_readImage(page, slot, *path), kAddSchoolTag);
  });
}

// Takes its arguments by value because the coroutine's frame has to own what it uses: the caller
// goes on at the first wait, and the page may be closed before the read ends. The read itself runs
// on a worker thread and touches no widget.
QCoro::Task<> AddSchoolPage::_readImage(QPointer<AddSchoolPage> page, ImageSlot slot, QString path) {
  // A file past the limit is refused by its size alone, without reading it.
  auto job = [](QString file) {
    ImageRead read;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return read;
    read.opened = true;
    read.size = f.size();
    if (read.size <= kMaxImageBytes) read.bytes = f.readAll();
    return read;
  };
  QFuture<ImageRead> future = QtConcurrent::run(job, path);
  const ImageRead read = co_await future;
  if (!page) co_return;
  page->_imageLoaded(slot, QFileInfo(path).fileName(),
                     read.opened ? std::optional<QByteArray>(read.bytes) : std::nullopt, read.size);
}

void AddSchoolPage::_imageLoaded(ImageSlot slot, const QString& fileName, std::optional<QByteArray> bytes,
                                 qint64 size) {
  // Refuses a file that did not open, is empty, or gave no bytes though within the limit, which is
  // a failed read. The limit in the last test keeps an oversized file out of this branch: its
  // bytes were never read, and it gets the size message below. Neither refusal touches the image
  // picked before.
  if (!bytes || size == 0 || (bytes->isEmpty() && size <= kMaxImageBytes)) {
    AppSnackBar::show(this, ::tr("Image load failed. Try another file", "छवि लोड नहीं हुई, दूसरी फ़ाइल चुनें"));
    return;
  }
  if (size > kMaxImageBytes) {
    AppSnackBar::show(
        this, ::tr("Image too large (max 2 MB). Use a smaller file.", "छवि बहुत बड़ी है (अधिकतम 2 MB)।"));
    return;
  }
  (slot == ImageSlot::logo ? m_logo : m_banner) = PickedImage{std::move(*bytes), fileName};
  _refreshImages();
}

void AddSchoolPage::_refreshImages() {
  // Each button shows the picked file's name, or its own label with the icon in the warning tone
  // as long as nothing is picked. The table holds pointers so that the image bytes are not copied.
  const std::pair<CommonSecondaryButton*, const std::optional<PickedImage>*> imageButtons[] = {
      {m_logoButton, &m_logo}, {m_bannerButton, &m_banner}};
  const BiText labels[] = {BiText(QStringLiteral("Logo *"), QStringLiteral("लोगो *")),
                           BiText(QStringLiteral("Banner *"), QStringLiteral("बैनर *"))};
  for (int i = 0; i < 2; ++i) {
    const auto& [button, picked] = imageButtons[i];
    button->setLabel(*picked ? BiText((*picked)->fileName) : labels[i]);
    button->setIconTone(*picked ? std::nullopt : std::optional<ButtonTone>(ButtonTone::warning));
    const ImageSlot slot = i == 0 ? ImageSlot::logo : ImageSlot::banner;
    button->setAction(m_saving ? std::function<void()>() : [this, slot] { _pickImage(slot); });
    button->setEnabled(!m_saving);
  }
}

// --- save ---

School AddSchoolPage::_buildSchool() const {
  // Collects the form into a record, with texts trimmed. Identifier and school code stay empty
  // here; _save reads both from the onboarding result. The form has one box for village or city
  // and none for block, so city repeats the village and block the tehsil.
  School s;
  s.id = QString();
  s.schoolCode = QString();
  s.name = text(Field::schoolName).trimmed();
  s.schoolType = SchoolTypeX::fromString(m_typeBox->value());
  s.schoolCategory = SchoolCategoryX::fromString(m_categoryBox->value());
  s.udiseCode = text(Field::udiseCode).trimmed();
  s.website = nonEmpty(text(Field::website).trimmed());
  s.schoolPhone = nonEmpty(text(Field::schoolPhone).trimmed());
  s.address = text(Field::address).trimmed();
  s.village = text(Field::village).trimmed();
  s.city = s.village;
  s.state = m_state.value_or(QString());
  s.district = m_district.value_or(QString());
  s.tehsil = m_tehsil.value_or(QString());
  s.block = s.tehsil;
  s.pincode = text(Field::pincode).trimmed();
  s.principalName = text(Field::principalName).trimmed();
  s.principalMobile = text(Field::principalMobile).trimmed();
  s.principalEmail = text(Field::principalEmail).trimmed();
  s.codePrefix = QStringLiteral("SCH");
  s.status = SchoolStatus::active;
  s.active = true;
  s.profileComplete = false;
  s.logoUrl.reset();
  s.bannerUrl.reset();
  return s;
}

UdiseDirectoryEntry AddSchoolPage::_buildDirectoryEntry() const {
  UdiseDirectoryEntry e;
  e.code = text(Field::udiseCode).trimmed();
  e.name = text(Field::schoolName).trimmed();
  e.address = text(Field::address).trimmed();
  e.village = text(Field::village).trimmed();
  e.district = m_district.value_or(QString());
  e.tehsil = m_tehsil.value_or(QString());
  e.block = e.tehsil;
  e.state = m_state.value_or(QString());
  e.pincode = text(Field::pincode).trimmed();
  return e;
}

void AddSchoolPage::_submit() {
  if (m_saving) return;
  if (!_validateAllBeforeSave()) return;
  // The flag goes up before the coroutine starts, so a second press returns at the top of _submit.
  // _refreshControls then shows the message and takes the actions away.
  m_saving = true;
  m_savingMessage = savingSchoolText();
  _refreshControls();
  kit::detached(_save(QPointer<AddSchoolPage>(this)), kAddSchoolTag);
}

void AddSchoolPage::_setSavingMessage(BiText message) {
  m_savingMessage = std::move(message);
  _refreshControls();
}

void AddSchoolPage::_endSaving() {
  m_saving = false;
  m_savingMessage = savingSchoolText();
  _refreshControls();
}

QCoro::Task<> AddSchoolPage::_save(QPointer<AddSchoolPage> page) {
  // Works in a fixed order: store the user's profile, create school and principal, write the audit
  // entry, update the directory, report. A failed creation ends it with an error dialog; a failure
  // in audit or directory is only logged, because the school exists by then.
  if (!page) co_return;
  // Container and user are taken out of the page at the start, because the later steps run on even
  // when the page has been closed. The user is a copy, so the audit entry names the one signed in
  // at the time of saving even if the session changes meanwhile.
  kit::ProviderContainer& container = page->m_container;
  const AppUser user = container.read(currentUserProvider);
  co_await container.read(userProfileServiceProvider).saveProfile(user);
  // A page closed meanwhile creates nothing: nobody would see the new principal's password.
  if (!page) co_return;

  addSchoolSay(QStringLiteral("Saving School Started"));
  page->m_logo.reset();
  page->m_banner.reset();
  // The form is read here in one go, before the next wait, so the record, the directory entry and
  // the email agree with each other whatever happens to the page later.
  const School school = page->_buildSchool();
  const UdiseDirectoryEntry entry = page->_buildDirectoryEntry();
  const QString principalEmail = page->text(Field::principalEmail).trimmed();
  page->_setSavingMessage(
      BiText(QStringLiteral("Creating Principal Account..."), QStringLiteral("Principal खाता बन रहा है...")));
  addSchoolSay(QStringLiteral("Creating Principal Account"));

  // After this block either `failure` is set and the function returns, or `result` holds a value,
  // which is why the code below uses it without a test.
  std::optional<SchoolOnboardingResult> result;
  std::exception_ptr failure;
  try {
    result = co_await container.read(schoolOnboardingServiceProvider)
                 .createSchoolWithPrincipal(user.name, user.uid, school, principalEmail);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    addSchoolSay(QStringLiteral("School Save Error: ") + kit::describeException(failure));
    if (!page) co_return;
    page->_endSaving();
    page->_showErrorDialog(BiText(QStringLiteral("School Save Failed"), QStringLiteral("स्कूल सहेजना विफल")),
                           schoolFailureText(failure));
    co_return;
  }

  // The page test guards only the message; the work below belongs to a school that already exists
  // and goes on without the page.
  if (page) {
    page->_setSavingMessage(
        BiText(QStringLiteral("Uploading Logo..."), QStringLiteral("लोगो अपलोड हो रहा है...")));
  }
  addSchoolSay(QStringLiteral("Uploading Logo"));
  addSchoolSay(QStringLiteral(
      "Desktop platform — skipping Firebase Storage upload (school will save without image URLs)"));
  addSchoolSay(QStringLiteral("Writing audit log"));
  const QVariantMap metadata{{QStringLiteral("schoolCode"), result->schoolCode},
                             {QStringLiteral("principalLoginId"), result->principalLoginId},
                             {QStringLiteral("state"), school.state},
                             {QStringLiteral("district"), school.district}};
  try {
    co_await container.read(auditLogServiceProvider)
        .log(QStringLiteral("create_school_with_principal"), user, result->schoolId, QStringLiteral("school"),
             metadata);
  } catch (...) {
    addSchoolSay(QStringLiteral("Audit log failed (non-fatal): ") +
                 kit::describeException(std::current_exception()));
  }
  try {
    co_await container.read(udiseDirectoryServiceProvider).upsert(entry);
  } catch (...) {
    addSchoolSay(QStringLiteral("UDISE directory upsert failed (non-fatal): ") +
                 kit::describeException(std::current_exception()));
  }
  addSchoolSay(QStringLiteral("School Created Successfully — ") + result->schoolCode);
  if (!page) co_return;
  page->_endSaving();
  page->_showCreatedDialog(*result);
}

void AddSchoolPage::_showCreatedDialog(const SchoolOnboardingResult& result) {
  QStringList lines;
  // Both results list code, email and temporary password, but the advice differs: a school saved
  // offline has no principal login until it is synced, while otherwise the principal can log in
  // with these details.
  if (result.savedOffline) {
    lines << ::tr("School saved OFFLINE (sync pending).", "स्कूल ऑफ़लाइन सहेजा गया — सिंक बाकी है।") << QString()
          << QStringLiteral("School ID: ") + result.schoolCode
          << QStringLiteral("Principal Email: ") + result.principalEmail
          << QStringLiteral("Temp Password: ") + result.temporaryPassword << QString()
          << ::tr("⚠️ The Principal login account is not created yet.",
                  "⚠️ Principal का login account अभी नहीं बना है।")
          << ::tr("Connect to internet, deploy Cloud Functions, then Sync from",
                  "Internet + Cloud Functions deploy करें, फिर Offline Control से")
          << ::tr("Offline Control — only then the Principal can log in.",
                  "Sync करें — तभी Principal login कर पाएगा।");
  } else {
    lines << QStringLiteral("School ID: ") + result.schoolCode << QString()
          << QStringLiteral("Principal Login (Email): ") + result.principalEmail
          << QStringLiteral("Temp Password: ") + result.temporaryPassword << QString()
          << ::tr("The Principal will log in with this Email and Password.",
                  "इसी Email और Password से Principal login करेगा।")
          << ::tr("Please pass these credentials on to the Principal.", "कृपया Principal को ये credentials भेजें।")
          << ::tr("Changing the password after first login is compulsory.",
                  "Login के बाद password बदलना अनिवार्य है।");
  }
  AppDialog* dialog = AppDialog::open(
      this,
      {.title = BiText(QStringLiteral("School Created"), QStringLiteral("स्कूल बनाया गया")),
       .content = scrollingDialogText(lines.join(QLatin1Char('\n')), QStringLiteral("schoolCreatedMessage")),
       .buttons = {{.label = BiText(QStringLiteral("OK")),
                    .tone = DialogTone::primary,
                    .name = QStringLiteral("schoolCreatedOk")}},
       .name = QStringLiteral("schoolCreated")});
  dialog->installEventFilter(new KeepOpenFilter(dialog));
  // The code is copied because `result` belongs to the caller and may be gone by the time the
  // dialog closes. Navigation waits for the dialog's end plus a delay; the page is the timer's
  // context and is tested again, so destroying it in between cancels the step.
  const QString schoolCode = result.schoolCode;
  QPointer<AddSchoolPage> page(this);
  connect(dialog, &QDialog::finished, this, [page, schoolCode](int) {
    QTimer::singleShot(kNavigateDelayMs, page, [page, schoolCode] {
      if (page) page->_navigateAfterCreate(schoolCode);
    });
  });
}

void AddSchoolPage::_navigateAfterCreate(const QString& schoolCode) {
  // Goes to the school list, and falls back to a notice with the school code when there is no
  // router or the navigation throws. The school is saved at this point, so a failure here must not
  // look like a failed save.
  QString error;
  try {
    if (kit::AppRouter* router = kit::AppRouter::of(this)) {
      // Only while this page is still the one shown: after a sign-out (or any navigation) in the
      // meantime, the delayed step must not move the next user's session.
      QWidget* top = router->currentPage();
      // The shown page may be this widget itself or a wrapper around it, so both are accepted.
      // With another page on top the function returns silently, without the notice.
      if (!top || (top != this && !top->isAncestorOf(this))) return;
      router->go(QStringLiteral("/schools"));
      return;
    }
    error = QStringLiteral("no router shows this page");
  } catch (...) {
    error = kit::describeException(std::current_exception());
  }
  addSchoolSay(QStringLiteral("Navigation after create failed: ") + error);
  AppSnackBar::show(this, QStringLiteral("School saved. Open School Management manually.\n") + schoolCode);
}

void AddSchoolPage::_showErrorDialog(BiText title, const QString& message) {
  AppDialog::open(this, {.title = std::move(title),
                         .content = scrollingDialogText(message, QStringLiteral("errorMessage")),
                         .buttons = {{.label = BiText(QStringLiteral("OK")),
                                      .tone = DialogTone::primary,
                                      .name = QStringLiteral("errorOk")}},
                         .name = QStringLiteral("error")});
}
