#include "features/admin/presentation/super_admin_global_search_page.h"

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/india_locations.h"
#include "core/school_context/data/school_discovery_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_text.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/line_edit_side.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kTag = QStringLiteral("SuperAdminGlobalSearchPage");
constexpr int kDropDownWidth = 220;
constexpr int kGap = 12;

// Drop-downs of one width side by side, wrapping to further rows when the page is narrow.
class WrapRow : public QWidget {
 public:
  void add(QWidget* child) {
    child->setParent(this);
    child->setFixedWidth(kDropDownWidth);
    m_children << child;
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    if (m_children.isEmpty()) return 0;
    const int perRow = perRowFor(width);
    const int rows = (static_cast<int>(m_children.size()) + perRow - 1) / perRow;
    return rows * rowHeight() + (rows - 1) * kGap;
  }
  QSize sizeHint() const override {
    const int n = static_cast<int>(m_children.size());
    const int w = n * kDropDownWidth + std::max(0, n - 1) * kGap;
    return {w, heightForWidth(w)};
  }
  QSize minimumSizeHint() const override { return {kDropDownWidth, rowHeight()}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const int perRow = perRowFor(width());
    for (int i = 0; i < m_children.size(); ++i) {
      m_children[i]->setGeometry((i % perRow) * (kDropDownWidth + kGap), (i / perRow) * (rowHeight() + kGap),
                                 kDropDownWidth, rowHeight());
    }
  }

 private:
  static int perRowFor(int width) { return std::max(1, (width + kGap) / (kDropDownWidth + kGap)); }
  int rowHeight() const {
    return m_children.isEmpty() ? 0 : std::max(44, m_children.first()->sizeHint().height());
  }

  QList<QWidget*> m_children;
};

// One school found: icon, name, place and UDISE code, and a chevron.
class ResultCard : public QAbstractButton {
 public:
  explicit ResultCard(const School& school) : m_school(school) {
    setObjectName(QStringLiteral("resultCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(school.name);
    setFixedHeight(84);
  }
  const School& school() const { return m_school; }
  QString placeLine() const {
    return QStringList{m_school.state, m_school.district, m_school.tehsil}.join(QStringLiteral(" • "));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(
        hasFocus() ? AppColors::color(AppColors::primary) : AppColors::color(AppColors::outlineVariant), 1));
    p.setBrush(underMouse() ? QColor(0xF7, 0xFA, 0xFF) : QColor(Qt::white));
    p.drawRoundedRect(box, 12, 12);
    AppIcons::school.paint(p, QRectF(box.left() + 14, box.center().y() - 16, 32, 32), 28,
                           AppColors::color(AppColors::primary));
    AppIcons::chevronRight.paint(p, QRectF(box.right() - 36, box.center().y() - 12, 24, 24), 24,
                                 AppColors::color(AppColors::outline));
    const QRectF text = box.adjusted(60, 10, -44, -10);
    const QFont nameFont = AppFonts::font(this, AppTypeRole{15, 700, AppTypeScaling::textOnly});
    const QFont lineFont = AppFonts::font(this, AppTypeRole{12.5, 400, AppTypeScaling::textOnly});
    const qreal third = text.height() / 3;
    BrandPaint::drawElided(p, QRectF(text.left(), text.top(), text.width(), third), m_school.name, nameFont,
                           AppColors::color(AppColors::onSurface));
    BrandPaint::drawElided(p, QRectF(text.left(), text.top() + third, text.width(), third), placeLine(),
                           lineFont, AppColors::color(AppColors::secondaryText));
    BrandPaint::drawElided(p, QRectF(text.left(), text.top() + 2 * third, text.width(), third),
                           QStringLiteral("UDISE: ") + m_school.udiseCode, lineFont,
                           AppColors::color(AppColors::secondaryText));
  }

 private:
  School m_school;
};

QComboBox* dropDown(const char* name, BiText placeholder) {
  auto* box = new QComboBox;
  box->setObjectName(QString::fromLatin1(name));
  box->setPlaceholderText(placeholder.text());
  box->setMinimumHeight(44);
  return box;
}

void fill(QComboBox* box, const QStringList& items) {
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(-1);
  box->setEnabled(!items.isEmpty());
}

QIcon searchIcon() {
  QPixmap pixmap(48, 48);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  AppIcons::search.paint(p, QRectF(0, 0, 48, 48), 40, AppColors::color(AppColors::secondaryText));
  return QIcon(pixmap);
}

}  // namespace

SuperAdminGlobalSearchPage::SuperAdminGlobalSearchPage(QWidget* parent)
    : SuperAdminGlobalSearchPage(*kit::ProviderContainer::current(), parent) {}

SuperAdminGlobalSearchPage::SuperAdminGlobalSearchPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("SuperAdminGlobalSearchPage"));
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("searchContent"));
  content->setStyleSheet(QStringLiteral("QWidget#searchContent { background: transparent; }"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);

  auto* title = new BrandText(BiText("Global Search", "वैश्विक खोज"), adminFont(22, 700),
                              AppColors::color(AppColors::onSurface));
  title->setObjectName(QStringLiteral("searchHeading"));
  column->addWidget(title);
  column->addWidget(new BrandText(BiText("State → District → Tehsil → School → Student/Teacher/Parent/Admin",
                                         "राज्य → जिला → तहसील → स्कूल → छात्र/शिक्षक/अभिभावक/एडमिन"),
                                  adminFont(13, 400), AppColors::color(AppColors::secondaryText), 2));

  m_query = new QLineEdit;
  m_query->setObjectName(QStringLiteral("searchField"));
  m_query->setPlaceholderText(::tr("Search name, UDISE, school", "नाम, UDISE, स्कूल खोजें"));
  m_query->setMinimumHeight(48);
  addLineEditSideButton(m_query, searchIcon(), LineEditSide::leading, /*clickable=*/false);
  connect(m_query, &QLineEdit::returnPressed, this, [this] { _search(); });
  column->addWidget(m_query);

  m_state = dropDown("stateBox", BiText("State", "राज्य"));
  m_district = dropDown("districtBox", BiText("District", "जिला"));
  m_tehsil = dropDown("tehsilBox", BiText("Tehsil", "तहसील"));
  fill(m_state, IndiaLocations::states());
  m_state->setEnabled(true);
  fill(m_district, {});
  fill(m_tehsil, {});
  connect(m_state, &QComboBox::currentIndexChanged, this, [this] { _stateChosen(); });
  connect(m_district, &QComboBox::currentIndexChanged, this, [this] { _districtChosen(); });
  auto* drops = new WrapRow;
  drops->add(m_state);
  drops->add(m_district);
  drops->add(m_tehsil);
  QSizePolicy dropPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  dropPolicy.setHeightForWidth(true);
  drops->setSizePolicy(dropPolicy);
  column->addWidget(drops);

  m_searchButton = new AppButton(BiText("Search", "खोजें"), [this] { _search(); }, {.icon = AppIcons::search});
  m_searchButton->setObjectName(QStringLiteral("searchButton"));
  column->addWidget(m_searchButton, 0, Qt::AlignLeft);

  m_error = new BrandText(BiText(), adminFont(13, 500), AppColors::color(AppColors::danger), 3);
  m_error->setObjectName(QStringLiteral("searchError"));
  m_error->hide();
  column->addWidget(m_error);

  m_resultArea = new QVBoxLayout;
  m_resultArea->setSpacing(10);
  column->addLayout(m_resultArea);
  column->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  AppPageScaffold::fill(this, BiText("Global Search", "वैश्विक खोज"), scroll, {.embedded = true});

  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] {
    m_query->setPlaceholderText(::tr("Search name, UDISE, school", "नाम, UDISE, स्कूल खोजें"));
    m_state->setPlaceholderText(::tr("State", "राज्य"));
    m_district->setPlaceholderText(::tr("District", "जिला"));
    m_tehsil->setPlaceholderText(::tr("Tehsil", "तहसील"));
    _showResults();
  });
  _showResults();
}

QCoro::Task<QList<School>> SuperAdminGlobalSearchPage::placeSearch(const SchoolDiscoveryService& service,
                                                                   QString state, QString district,
                                                                   QString tehsil) {
  QList<School> found = co_await service.byDistrict(std::move(state), std::move(district));
  found.removeIf([&tehsil](const School& school) { return school.tehsil != tehsil; });
  co_return found;
}

std::optional<QString> SuperAdminGlobalSearchPage::_chosen(const QComboBox* box) const {
  if (box->currentIndex() < 0) return std::nullopt;
  return box->currentText();
}

void SuperAdminGlobalSearchPage::_stateChosen() {
  const std::optional<QString> state = _chosen(m_state);
  fill(m_district, state ? IndiaLocationRegistry::districts(*state) : QStringList{});
  fill(m_tehsil, {});
}

void SuperAdminGlobalSearchPage::_districtChosen() {
  const std::optional<QString> state = _chosen(m_state);
  const std::optional<QString> district = _chosen(m_district);
  fill(m_tehsil, state && district ? IndiaLocationRegistry::tehsils(*state, *district) : QStringList{});
}

QString SuperAdminGlobalSearchPage::errorText() const {
  return m_error->isHidden() ? QString() : m_error->text();
}

void SuperAdminGlobalSearchPage::_search() {
  const QString text = m_query->text().trimmed();
  const std::optional<QString> state = _chosen(m_state);
  const std::optional<QString> district = _chosen(m_district);
  const std::optional<QString> tehsil = _chosen(m_tehsil);
  if (text.size() < 2 && !(state && district)) return;
  if (m_searching) return;
  _setSearching(true);
  const SchoolDiscoveryService& service = m_container.read(schoolDiscoveryServiceProvider);
  if (text.size() >= 2) {
    kit::detached(_run(QPointer(this), service.search(text)), kTag);
  } else if (tehsil) {
    kit::detached(_run(QPointer(this), placeSearch(service, *state, *district, *tehsil)), kTag);
  } else {
    // A place without its tehsil leaves the results as they are.
    _setSearching(false);
  }
}

QCoro::Task<> SuperAdminGlobalSearchPage::_run(QPointer<SuperAdminGlobalSearchPage> page,
                                               QCoro::Task<QList<School>> search) {
  std::optional<QList<School>> found;
  QString failure;
  try {
    found = co_await std::move(search);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
    AppLogger::warning(QStringLiteral("search failed: ") + failure, kTag);
  }
  if (!page) co_return;
  if (found) {
    page->m_results = std::move(*found);
    page->m_error->hide();
  } else {
    // The previous results stay; the failure is said in red.
    page->m_error->setText(
        BiText(QStringLiteral("Search failed: ") + failure, QStringLiteral("खोज विफल: ") + failure));
    page->m_error->show();
  }
  page->_setSearching(false);
}

void SuperAdminGlobalSearchPage::_setSearching(bool searching) {
  m_searching = searching;
  m_searchButton->setLoading(searching);
  _showResults();
}

void SuperAdminGlobalSearchPage::_showResults() {
  if (m_resultContent) {
    m_resultArea->removeWidget(m_resultContent);
    m_resultContent->hide();
    m_resultContent->deleteLater();
    m_resultContent = nullptr;
  }
  if (m_results.isEmpty() && !m_searching) {
    auto* none = new BrandText(BiText("No results yet", "कोई परिणाम नहीं"), adminFont(14, 400),
                               AppColors::color(AppColors::secondaryText));
    none->setObjectName(QStringLiteral("noResults"));
    m_resultContent = none;
  } else {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("resultList"));
    auto* l = new QVBoxLayout(list);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    for (const School& school : m_results) {
      auto* card = new ResultCard(school);
      connect(card, &QAbstractButton::clicked, this, [this, school] { choose(school); });
      l->addWidget(card);
    }
    m_resultContent = list;
  }
  m_resultArea->addWidget(m_resultContent);
}

void SuperAdminGlobalSearchPage::choose(const School& school) {
  kit::detached(_select(QPointer(this), &m_container, school), kTag);
}

QCoro::Task<> SuperAdminGlobalSearchPage::_select(QPointer<SuperAdminGlobalSearchPage> page,
                                                  kit::ProviderContainer* container, School school) {
  QString failure;
  try {
    co_await container->read(selectedSchoolProvider).select(school);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  if (failure.isEmpty()) {
    AppSnackBar::show(page, ::tr("Selected: " + school.name, "स्कूल चुना: " + school.name));
  } else {
    AppSnackBar::show(page, failure, {.background = AppColors::color(AppColors::danger)});
  }
}
