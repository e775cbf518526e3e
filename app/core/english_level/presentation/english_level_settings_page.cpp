/*
 * Shows the school's teaching level as a card of choices and the classes as a card of rows, each
 * row with a level picker and, where an override is stored, a reset button. A choice travels from
 * its widget through a choose or reset method to _run, which calls the service and reports a
 * failure in a snack bar. Then both cards are rebuilt from what the service reads, so the page
 * shows the stored state and not the click. Staff status is read again at each rebuild and decides
 * whether the controls respond.
 */
#include "core/english_level/presentation/english_level_settings_page.h"

#include "core/admin/domain/state_error.h"
#include "core/attendance/available_classes.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "kit/provider.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/select_box.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <exception>

namespace {

// The column of a card's content: its note, then its rows.
QVBoxLayout* englishLevelCardColumn(QWidget* content) {
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);
  return column;
}

}  // namespace

// The service gets a function that reads the session at each call, so its staff check follows a
// sign-in or sign-out made while the page is open. The function holds the container by reference,
// so the container must outlive the page.
EnglishLevelSettingsPage::EnglishLevelSettingsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_service([&container] { return container.read(authSessionProvider).state(); }) {
  // The column has to exist before fill places it in the page and before _render adds the cards to
  // it.
  m_column =
      new PageColumn({.width = PageColumn::Width::wide, .spacing = AppSpace::l, .name = "englishLevelBody"});
  AppPageScaffold::fill(this, container, BiText("English Teaching Level", "English शिक्षण स्तर"), m_column);
  _render();
}

// A missing and an empty school id both fall back to "school_001". The school is looked up at each
// call, so a rebuild lists the classes of the school selected at that moment.
QStringList EnglishLevelSettingsPage::classes() const {
  const std::optional<QString> school = m_container.read(effectiveSchoolIdProvider);
  return availableClasses(school && !school->isEmpty() ? *school : QStringLiteral("school_001"));
}

void EnglishLevelSettingsPage::chooseDefault(EnglishLevel level) {
  _run([this, level] { m_service.setDefault(level); });
}

void EnglishLevelSettingsPage::chooseForClass(const QString& className, EnglishLevel level) {
  _run([this, className, level] { m_service.setClassOverride(className, level); });
}

void EnglishLevelSettingsPage::resetClass(const QString& className) {
  _run([this, className] { m_service.clearClassOverride(className); });
}

// The one path for changes from this page. A StateError carries a message already worded for the
// user and is shown as it is; other exceptions get a sentence in front that says the save failed.
void EnglishLevelSettingsPage::_run(const std::function<void()>& change) {
  try {
    change();
  } catch (const StateError& e) {
    AppSnackBar::show(this, e.message(), {.background = AppColors::color(AppColors::danger)});
  } catch (const std::exception& e) {
    AppSnackBar::show(
        this, ::tr("The level could not be saved: ", "स्तर सहेजा नहीं जा सका: ") + QString::fromUtf8(e.what()),
        {.background = AppColors::color(AppColors::danger)});
  }
  // Runs after a failure too: a picker already moved to a refused level is replaced by one showing
  // the level still stored.
  _render();
}

// This often runs inside the callback of a tile, picker or button that sits in the cards being
// cleared. That widget must survive until its callback returns, so the old cards must not be
// destroyed on the spot.
void EnglishLevelSettingsPage::_render() {
  LayoutTools::clearLater(m_column->column());
  m_column->add(_schoolCard());
  m_column->add(_classCard());
  m_column->addStretch();
}

QWidget* EnglishLevelSettingsPage::_schoolCard() {
  const bool staff = isStaffSession(m_container.read(authSessionProvider).state());
  auto* content = new QWidget;
  QVBoxLayout* column = englishLevelCardColumn(content);
  column->addWidget(new AppText(BiText("Used by every class unless a class below has its own override.",
                                       "हर कक्षा के लिए, जब तक नीचे किसी कक्षा का अपना override न हो।"),
                                {.color = AppColors::secondaryText}));
  // Read once for the whole loop, so that exactly one tile is marked as selected.
  const EnglishLevel chosen = m_service.defaultLevel();
  for (const EnglishLevel level : EnglishLevels::kAll) {
    const bool selected = level == chosen;
    auto* choice =
        new AppListTile(EnglishLevels::label(level),
                        staff ? std::function<void()>([this, level] { chooseDefault(level); }) : nullptr,
                        {.icon = selected ? AppIcons::radioButtonChecked : AppIcons::radioButtonUnchecked,
                         .iconColor = selected ? AppColors::primary : AppColors::secondaryText,
                         .lines = {EnglishLevels::description(level)},
                         .chevron = false,
                         .outline = selected ? AppColors::primary : AppColors::outlineVariant,
                         .name = QStringLiteral("englishLevelDefault:") + EnglishLevels::name(level)});
    choice->setCheckable(true);
    // The mark comes from the stored level. Tapping a tile changes it for good only through the
    // save and the rebuild that follows.
    choice->setChecked(selected);
    choice->setEnabled(staff);
    column->addWidget(choice);
  }
  return new SectionCard(
      {.title = BiText("Apply to Entire School", "पूरे स्कूल के लिए"), .icon = AppIcons::school}, content);
}

QWidget* EnglishLevelSettingsPage::_classCard() {
  auto* content = new QWidget;
  QVBoxLayout* column = englishLevelCardColumn(content);
  column->addWidget(new AppText(
      BiText("Example: Class 6-8 struggle in English → Foundation. Class 9-10 are confident → Fast Learning.",
             "उदाहरण: Class 6-8 English में कमज़ोर → Foundation। Class 9-10 आत्मविश्वासी → Fast Learning।"),
      {.color = AppColors::secondaryText}));
  for (const QString& name : classes()) column->addWidget(_classRow(name));
  return new SectionCard(
      {.title = BiText("Per-Class Override", "कक्षा-अनुसार Override"), .icon = AppIcons::tune}, content);
}

// The unchanged class name goes into the object names and the service calls; only the label is
// altered. The service normalizes the name itself, so two listed names with the same class key
// show and change the same override.
QWidget* EnglishLevelSettingsPage::_classRow(const QString& className) {
  const bool staff = isStaffSession(m_container.read(authSessionProvider).state());
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("englishLevelClass:") + className);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  // Class names come from stored records: shown as plain text.
  QString shown = className;
  // The replacement works on the copy, so "class_6" is displayed as "class 6" while className
  // keeps its underscore.
  layout->addWidget(new AppText(shown.replace(QLatin1Char('_'), QLatin1Char(' ')),
                                {.role = AppType::bodyLarge.weighted(600), .wrap = false}),
                    1);
  auto* level = new SelectBox({.name = QStringLiteral("englishLevelChoice:") + className,
                               .onChanged = [this, className](const QString& value) {
                                 // The option values are the level names set below, so fromName
                                 // gets back exactly the level that was picked.
                                 chooseForClass(className, EnglishLevels::fromName(value));
                               }});
  QList<SelectOption> choices;
  for (const EnglishLevel l : EnglishLevels::kAll)
    choices << SelectOption{EnglishLevels::name(l), EnglishLevels::label(l)};
  // A class without an override shows the school's level here. Choosing a level stores an override
  // even when it equals the school's, and that class then no longer follows later changes of the
  // school's level.
  level->setChoices(choices, EnglishLevels::name(m_service.effectiveLevel(className)));
  level->setEnabled(staff);
  level->setMinimumWidth(240);
  layout->addWidget(level);
  // The test is for the stored key, not for a difference from the school's level, so an override
  // equal to the default can be removed too. After a reset the rebuild leaves the button out.
  if (m_service.hasClassOverride(className)) {
    auto* reset =
        new IconButton(AppIcons::restore, BiText("Use school default", "स्कूल डिफ़ॉल्ट इस्तेमाल करें"),
                       staff ? std::function<void()>([this, className] { resetClass(className); }) : nullptr,
                       {.color = AppColors::primary,
                        .disableWithoutAction = true,
                        .name = QStringLiteral("englishLevelReset:") + className});
    layout->addWidget(reset);
  }
  return row;
}
