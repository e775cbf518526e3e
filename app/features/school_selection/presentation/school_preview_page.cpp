/*
 * Shows one school taken from the navigation object and asks the visitor to confirm it or choose
 * another. The constructor unpacks what navigationObject() packs; without a school in it, the page
 * is only a "not found" message. confirm() starts the _confirm() coroutine, which stores the
 * choice and reports to _confirmed(), and that either goes on to m_returnRoute or shows an error
 * and allows another try. m_confirming is set along this whole path, so a second press starts
 * nothing.
 */
#include "features/school_selection/presentation/school_preview_page.h"

#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/domain/school_context_guard.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"
#include "core/ui/ui_scale.h"
#include "features/school_selection/presentation/widgets/school_logo.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "kit/router_state.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString kSchoolPreviewTag = QStringLiteral("SchoolPreviewPage");
// navigationObject() writes under these two keys and the constructor reads them, so both sides
// must use the same ones.
const QString kSchoolKey = QStringLiteral("school");
const QString kReturnKey = QStringLiteral("returnRoute");

constexpr int kButtonRowMaxWidth = 640;

// Returns a function, so the font is worked out for the widget passed in rather than fixed here.
// Base and weight are captured by value because the function outlives this call.
BrandText::FontFor fontOf(qreal base, int weight) {
  return [base, weight](const QWidget* w) { return AppFonts::font(w, AppTypeRole{base, weight}); };
}

}  // namespace

SchoolPreviewPage::SchoolPreviewPage(kit::ProviderContainer& container, const QVariant& navigationObject,
                                     QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("schoolPreviewPage"));
  // Stays in force when the navigation object is not a map or its route is missing or empty.
  m_returnRoute = QStringLiteral("/login");
  if (navigationObject.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = navigationObject.toMap();
    const QVariant school = map.value(kSchoolKey);
    // The type must be School exactly. value<School>() on a type it cannot convert gives a
    // default-made School, and the page would then show blank details instead of the message.
    if (school.metaType() == QMetaType::fromType<School>()) m_school = school.value<School>();
    const QString route = map.value(kReturnKey).toString();
    if (!route.isEmpty()) m_returnRoute = route;
  }

  const AppPageScaffold::Options frame{.showDrawer = false, .showLogout = false};
  // This branch returns without creating m_confirm. confirm() does not reach the button then, as
  // it tests m_school first.
  if (!m_school) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    BrandText* missing =
        new PageMessage(BiText(QStringLiteral("School not found"), QStringLiteral("स्कूल नहीं मिला")), body);
    missing->setObjectName(QStringLiteral("schoolNotFound"));
    column->addWidget(missing, 0, Qt::AlignCenter);
    AppPageScaffold::fill(this, container, QStringLiteral("School Preview"), body, frame);
    return;
  }

  auto* column = new PageColumn({.width = PageColumn::Width::extraWide, .fillHeight = true});
  auto* body = column;
  QWidget* content = column->column();
  const School& s = *m_school;

  // A logo address of only spaces counts as none. The result picks the value handed to SchoolLogo
  // after the 100: 12 with a logo, 50 without.
  const bool hasLogo = s.logoUrl && !s.logoUrl->trimmed().isEmpty();
  auto* logo = new SchoolLogo(m_container, s.logoUrl, 100, hasLogo ? 12 : 50, content);
  logo->setObjectName(QStringLiteral("schoolLogo"));
  column->add(logo, 0, Qt::AlignHCenter);

  auto* name = new BrandText(s.name, fontOf(24, 700), AppColors::color(AppColors::onSurface), 3, 0, content);
  name->setObjectName(QStringLiteral("schoolName"));
  name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  column->add(name);
  for (const QString& line :
       {QStringLiteral("UDISE: ") + s.udiseCode, QStringLiteral("ID: ") + s.schoolCode}) {
    auto* code =
        new BrandText(line, fontOf(15, 500), AppColors::color(AppColors::secondaryText), 1, 0, content);
    code->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->add(code);
  }
  column->addSpacing(8);
  column->add(_details(content));
  // Takes the spare height of the filled column, which pushes the question and the buttons to the
  // bottom.
  column->addStretch(1);

  auto* question = new BrandText(BiText(QStringLiteral("Have you selected the correct school?"),
                                        QStringLiteral("क्या आपने सही स्कूल चुना है?")),
                                 fontOf(17, 700), AppColors::color(AppColors::onSurface), 2, 0, content);
  question->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  column->add(question);

  auto* buttons = new QWidget(content);
  buttons->setMaximumWidth(kButtonRowMaxWidth);
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppSpace::l);
  auto* change = new CommonSecondaryButton(
      BiText(QStringLiteral("Change School"), QStringLiteral("स्कूल बदलें")), [this] { changeSchool(); },
      {.fullWidth = true}, buttons);
  change->setObjectName(QStringLiteral("changeSchoolButton"));
  m_confirm = new CommonPrimaryButton(
      BiText(QStringLiteral("Confirm School"), QStringLiteral("स्कूल की पुष्टि करें")), [this] { confirm(); },
      {.fullWidth = true}, buttons);
  m_confirm->setObjectName(QStringLiteral("confirmSchoolButton"));
  row->addWidget(change, 1);
  row->addWidget(m_confirm, 1);
  // Expanding lets the row grow up to its maximum of 640; the fixed height leaves spare height to
  // the stretch above the question.
  buttons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Equal halves of a row that grows to its widest and stays centred.
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  // Stretches of 1, 10 and 1 give the row ten twelfths of the width, so 480 gives 400. From 768 on
  // the row stays at 640 and the two sides share the rest.
  centred->addWidget(buttons, 10);
  centred->addStretch(1);
  column->addLayout(centred);

  AppPageScaffold::fill(this, container, BiText(QStringLiteral("Confirm School"), QStringLiteral("स्कूल पुष्टि")), body,
                        frame);
}

// A route state whose extra is not such a map still gives a page, the one with the "not found"
// message.
SchoolPreviewPage* SchoolPreviewPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  return new SchoolPreviewPage(container, state.extra);
}

QVariantMap SchoolPreviewPage::navigationObject(const School& school, const QString& returnRoute) {
  // fromValue() keeps the exact School type that the constructor compares with.
  return QVariantMap{{kSchoolKey, QVariant::fromValue(school)}, {kReturnKey, returnRoute}};
}

// Needs m_school to be set, which the constructor has checked before this call. Address and
// principal get a row even when empty, village and district only when filled, so a school with a
// district but no village has three rows.
QWidget* SchoolPreviewPage::_details(QWidget* parent) {
  const School& s = *m_school;
  auto* box = new AppCard({.padding = {AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m},
                           .name = QStringLiteral("schoolDetails")},
                          parent);
  QVBoxLayout* rows = box->column();
  rows->setSpacing(AppSpace::s_m);
  rows->addWidget(_row(AppIcons::place, s.displayAddress(), box));
  rows->addWidget(_row(AppIcons::person, QStringLiteral("Principal: ") + s.principalName, box));
  if (!s.village.isEmpty()) {
    rows->addWidget(_row(
        AppIcons::home,
        BiText(QStringLiteral("Village/City: ") + s.village, QStringLiteral("गाँव/शहर: ") + s.village), box));
  }
  if (!s.district.isEmpty()) {
    rows->addWidget(
        _row(AppIcons::map,
             BiText(QStringLiteral("District: ") + s.district, QStringLiteral("ज़िला: ") + s.district), box));
  }
  return box;
}

QWidget* SchoolPreviewPage::_row(AppIcon icon, BiText text, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("detailRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  // Aligned to the top, so that the icon stays beside the first line when the text wraps.
  layout->addWidget(new AppIconView(icon, {.color = AppColors::primary}, row), 0, Qt::AlignTop);
  auto* label =
      new BrandText(std::move(text), fontOf(15, 400), AppColors::color(AppColors::onSurface), 4, 0, row);
  label->setObjectName(QStringLiteral("detailText"));
  layout->addWidget(label, 1);
  return row;
}

void SchoolPreviewPage::confirm() {
  // The flag is set before the coroutine starts and cleared in _confirmed(), so this page stores
  // one choice at a time.
  if (!m_school || m_confirming) return;
  m_confirming = true;
  m_confirm->setLoading(true);
  kit::detached(
      _confirm(QPointer<SchoolPreviewPage>(this), m_container.read(selectedSchoolProvider), *m_school),
      kSchoolPreviewTag);
}

// The school is a copy and so does not depend on the page; the notifier is a reference and must
// last until the choice is stored.
QCoro::Task<> SchoolPreviewPage::_confirm(QPointer<SchoolPreviewPage> page, SelectedSchoolNotifier& selected,
                                          School school) {
  std::optional<QString> failure;
  try {
    co_await selected.select(school);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // Closing the page during the wait does not stop the storing; only the message or the navigation
  // is left out.
  if (!page) co_return;
  page->_confirmed(std::move(failure));
}

void SchoolPreviewPage::_confirmed(std::optional<QString> failure) {
  // Both are reset before the failure is looked at, so that the button works again for another
  // try.
  m_confirming = false;
  m_confirm->setLoading(false);
  if (failure) {
    AppLogger::warning(QStringLiteral("Could not store the selected school: ") + *failure, kSchoolPreviewTag);
    AppSnackBar::show(this, ::tr("Could not save the school choice. Please try again.",
                                 "स्कूल का चुनाव सहेजा नहीं जा सका। कृपया फिर से कोशिश करें।"));
    return;
  }
  // Runs only after the choice has been stored, so the next page opens with it in place.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->go(m_returnRoute);
}

void SchoolPreviewPage::changeSchool() {
  kit::AppRouter* router = kit::AppRouter::of(this);
  if (!router) return;
  // With a page beneath, such as the finder that pushed this one, going back means popping to it;
  // m_returnRoute matters only in the other branch.
  if (router->canPop()) {
    router->pop();
  } else {
    // Opened without a page beneath (a restored or typed location): the selection is the way back.
    router->go(SchoolContextGuard::schoolSelectRedirect(m_returnRoute));
  }
}
