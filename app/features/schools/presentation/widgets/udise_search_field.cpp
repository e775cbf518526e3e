/*
 * Searches the school directory while the user types and lists the matches under the field. Each
 * edit takes a new request number and, if the text is long enough, starts _run(), which awaits the
 * search and passes the result to _show() with that number. _show() drops results whose number is
 * no longer current, so slow answers cannot replace newer ones. choose() fills the field, closes
 * the list and hands the entry to the owner's callback.
 */
#include "features/schools/presentation/widgets/udise_search_field.h"

#include "core/logging/app_logger.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kSearchFieldTag = QStringLiteral("UdiseSearchField");

// Code 123 in district A with tehsil B reads "123 · A, B"; without a tehsil it ends after the
// district.
QString suggestionLine(const UdiseDirectoryEntry& entry) {
  QString line = entry.code + QStringLiteral(" · ") + entry.district;
  if (!entry.tehsil.isEmpty()) line += QStringLiteral(", ") + entry.tehsil;
  return line;
}

}  // namespace

UdiseSearchField::UdiseSearchField(Search search, std::function<void(const UdiseDirectoryEntry&)> onChosen,
                                   QWidget* parent)
    : QWidget(parent), m_search(std::move(search)), m_onChosen(std::move(onChosen)) {
  setObjectName(QStringLiteral("udiseSearch"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = new AppCard({.elevation = AppCard::Elevation::flat,
                           .fill = AppColors::infoFill,
                           .borderColor = AppColors::primary,
                           .padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                           .name = QStringLiteral("udiseSearchBox")},
                          this);
  outer->addWidget(box);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(AppSpace::s);
  heading->addWidget(new AppIconView(AppIcons::search, {.color = AppColors::primary}, box));
  heading->addWidget(new AppText(BiText(QStringLiteral("DISE code"), QStringLiteral("नाम से खोजें — auto-fill")),
                                 {.role = AppType::label, .color = AppColors::primaryInk,
                                  .name = QStringLiteral("udiseSearchTitle")},
                                 box),
                     1);
  box->column()->addLayout(heading);
  m_field = new TextField({.hint = BiText(QStringLiteral("e.g. 08120100123 or the school name"),
                                          QStringLiteral("जैसे 08120100123 या स्कूल का नाम")),
                           .leading = AppIcons::school,
                           .name = QStringLiteral("udiseSearchField")},
                          box);
  box->add(m_field);
  // The suggestions open under the field and scroll past their largest size.
  m_list = new QScrollArea(box);
  m_list->setObjectName(QStringLiteral("udiseSuggestions"));
  m_list->setWidgetResizable(true);
  m_list->setFrameShape(QFrame::NoFrame);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->setMaximumSize(kMaxListWidth, kMaxListHeight);
  // The rows live in their own widget inside the scroll area, so _show() can replace them without
  // touching the area.
  m_rows = new QWidget;
  auto* rows = new QVBoxLayout(m_rows);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AppSpace::xs);
  m_list->setWidget(m_rows);
  // The rows stand on the box's light blue.
  m_list->viewport()->setAutoFillBackground(false);
  m_rows->setAutoFillBackground(false);
  m_list->hide();
  box->add(m_list);
  box->add(new AppText(BiText(QStringLiteral("Previously added schools appear here. A new school you fill is "
                                             "also added to the directory."),
                              QStringLiteral("पहले से जोड़े गए स्कूल यहाँ मिलेंगे। नया स्कूल भरने पर वह भी "
                                             "डायरेक्टरी में जुड़ जाएगा।")),
                       {.role = AppType::caption, .color = AppColors::secondaryText,
                        .name = QStringLiteral("udiseSearchNote")},
                       box));
  // QLineEdit emits textEdited for the user's edits only, not for setText(), so filling the field
  // in choose() does not start another search.
  connect(m_field->edit(), &QLineEdit::textEdited, this, [this](const QString& text) { _textEdited(text); });
}

QLineEdit* UdiseSearchField::edit() const {
  return m_field->edit();
}

void UdiseSearchField::_textEdited(const QString& text) {
  const QString trimmed = text.trimmed();
  // An answer still on its way belongs to an older text.
  const quint64 request = ++m_request;
  // Text that became too short closes the list at once. Three spaces trim to length 0 and land
  // here as well, and the raised number already makes earlier searches stale.
  if (trimmed.size() < kMinSearchLength) {
    _show({}, request);
    return;
  }
  kit::detached(_run(QPointer<UdiseSearchField>(this), m_search, trimmed, request), kSearchFieldTag);
}

// The search function and the text are taken by value, so they stay alive in the coroutine even if
// the field is destroyed during the wait.
QCoro::Task<> UdiseSearchField::_run(QPointer<UdiseSearchField> field, Search search, QString text,
                                     quint64 request) {
  QList<UdiseDirectoryEntry> found;
  try {
    // If this throws, `found` stays empty and still goes to _show(), which removes the suggestions
    // of the previous text.
    found = co_await search(text);
  } catch (...) {
    AppLogger::warning(QStringLiteral("Directory search failed: ") +
                           kit::describeException(std::current_exception()),
                       kSearchFieldTag);
  }
  if (!field) co_return;
  field->_show(std::move(found), request);
}

void UdiseSearchField::_show(QList<UdiseDirectoryEntry> found, quint64 request) {
  // With "ab" sent as request 1 and "abc" as request 2, an answer to 1 that arrives last is
  // ignored here.
  if (request != m_request) return;
  m_suggestions = std::move(found);
  // choose() gets here from inside a tile's own tap callback, so the old tiles must not be
  // destroyed on the spot.
  LayoutTools::clearLater(m_rows);
  QLayout* rows = m_rows->layout();
  for (int i = 0; i < m_suggestions.size(); ++i) {
    const UdiseDirectoryEntry& entry = m_suggestions.at(i);
    // The tile keeps an index, not the entry. That holds because the suggestions and their tiles
    // are replaced together in this method.
    auto* tile = new AppListTile(BiText(entry.name), [this, i] { choose(i); },
                                 {.lines = {BiText(suggestionLine(entry))}, .chevron = false,
                                  .name = QStringLiteral("udiseSuggestion")},
                                 m_rows);
    rows->addWidget(tile);
  }
  m_list->setVisible(!m_suggestions.isEmpty());
}

void UdiseSearchField::choose(int index) {
  // Covers callers other than the tiles, and an index kept from a list that has since been
  // emptied.
  if (index < 0 || index >= m_suggestions.size()) return;
  // Copied, not referenced: _show() below replaces m_suggestions, which would leave a reference
  // dangling before the callback uses it.
  const UdiseDirectoryEntry entry = m_suggestions.at(index);
  m_field->setText(entry.label());
  // Raising the number discards a search still under way, which would otherwise reopen the list
  // after the choice. _show() then gets the new number so that it accepts the empty list.
  ++m_request;
  _show({}, m_request);
  // Called last, when the field and the list are already settled; an empty callback is allowed.
  if (m_onChosen) m_onChosen(entry);
}
