#include "features/admin/presentation/permission_matrix_tab.h"

#include "core/auth/domain/rbac/permission_matrix.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/plain_surface.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kCellPadding = AppSpace::s;

AppText* cell(BiText text, AppTextOptions options) {
  auto* label = new AppText(std::move(text), options);
  label->setContentsMargins(kCellPadding, kCellPadding, kCellPadding, kCellPadding);
  return label;
}

// "✔" and "✘" in their colour: left to the font fallback, "✔" comes out of a colour emoji font in its
// own grey. Faces that draw both as plain glyphs go first.
class MarkText : public AppText {
 public:
  using AppText::AppText;

 protected:
  void showEvent(QShowEvent* event) override {
    AppText::showEvent(event);
    QFont f = font();
    QStringList families{QStringLiteral("Segoe UI Symbol"), QStringLiteral("DejaVu Sans"),
                         QStringLiteral("Noto Sans Symbols2")};
    families << f.families();
    f.setFamilies(families);
    setFont(f);
  }
};

// A block too wide for a narrow window scrolls sideways instead of being cut; it is always as high as
// its content and the scroll bar, which a plain scroll area is not.
class SidewaysScroll : public QScrollArea {
 public:
  SidewaysScroll(QWidget* content, const QString& name) {
    setObjectName(name);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setWidget(content);
  }

  QSize sizeHint() const override {
    return {QScrollArea::sizeHint().width(),
            widget()->sizeHint().height() + horizontalScrollBar()->sizeHint().height()};
  }
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
};

}  // namespace

PermissionMatrixTab::PermissionMatrixTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("matrixTab"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("matrixColumn")});
  l->addWidget(column);

  column->add(new AppText(BiText("Permission Matrix", "अनुमति मैट्रिक्स"), {.role = AppType::title}));
  column->add(new AppText(BiText("Higher roles inherit lower-level capabilities within their scope."),
                          {.role = AppType::caption, .color = AppColors::secondaryText}));

  auto* table = new QWidget;
  table->setObjectName(QStringLiteral("matrixTable"));
  m_table = new QGridLayout(table);
  m_table->setContentsMargins(0, 0, 0, 0);
  m_table->setHorizontalSpacing(0);
  m_table->setVerticalSpacing(0);
  const QList<UserRole> order = RoleHierarchy::hierarchyOrder();
  // The heading row on navy, drawn under its cells.
  m_table->addWidget(
      new PlainSurface({.fill = AppColors::brandNight, .name = QStringLiteral("matrixHeading")}), 0, 0, 1,
      static_cast<int>(order.size()) + 1);
  const AppTextOptions heading{
      .role = AppType::caption.weighted(700), .color = AppColors::onDark, .wrap = false};
  m_table->addWidget(cell(BiText("Permission"), heading), 0, 0);
  for (int c = 0; c < order.size(); ++c) {
    // The first word of the label: both teacher columns read "Teacher".
    const QString word = UserRoleX::label(order[c]).section(QLatin1Char(' '), 0, 0);
    m_table->addWidget(
        cell(BiText(word),
             {.role = heading.role, .color = heading.color, .align = Qt::AlignCenter, .wrap = false}),
        0, c + 1);
  }
  const QList<PermissionMatrixRow> rows = PermissionMatrix::allRows();
  for (int r = 0; r < rows.size(); ++r) {
    const PermissionMatrixRow& row = rows[r];
    m_table->addWidget(cell(BiText(row.label, row.labelHi), {.role = AppType::caption, .wrap = false}), r + 1,
                       0);
    for (int c = 0; c < order.size(); ++c) {
      const bool yes = row.allows(order[c]);
      auto* mark = new MarkText(BiText(yes ? QStringLiteral("✔") : QStringLiteral("✘")),
                                {.role = AppType::body.weighted(700),
                                 .color = yes ? AppColors::success : AppColors::danger,
                                 .align = Qt::AlignCenter,
                                 .wrap = false});
      mark->setContentsMargins(kCellPadding, kCellPadding, kCellPadding, kCellPadding);
      m_table->addWidget(mark, r + 1, c + 1);
    }
  }
  m_table->setColumnStretch(static_cast<int>(order.size()) + 1, 1);
  // Wider than a narrow window: the table scrolls sideways.
  column->add(new SidewaysScroll(table, QStringLiteral("matrixScroll")));

  column->addSpacing(AppSpace::m);
  column->add(new AppText(BiText("Role Creation Matrix", "भूमिका निर्माण"), {.role = AppType::title}));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(static_cast<int>(AppFonts::pixelSize(this, AppType::caption)));
  auto* lines = new QWidget;
  auto* linesLayout = new QVBoxLayout(lines);
  linesLayout->setContentsMargins(0, 0, 0, 0);
  linesLayout->setSpacing(AppSpace::xs);
  for (const QStringList& cells : PermissionMatrix::creationMatrix()) {
    const QString line = cells.join(QStringLiteral("  |  "));
    m_lines << line;
    // A monospace face lines the cells up; AppText would put its type role's face back.
    auto* text = new QLabel(line);
    text->setObjectName(QStringLiteral("creationLine"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(mono);
    linesLayout->addWidget(text);
  }
  column->add(new SidewaysScroll(lines, QStringLiteral("creationScroll")));
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
}

int PermissionMatrixTab::tableRows() const {
  return m_table->rowCount();
}

int PermissionMatrixTab::tableColumns() const {
  // The last column only takes up the spare width.
  return m_table->columnCount() - 1;
}

QString PermissionMatrixTab::cellText(int row, int column) const {
  // The heading row's surface lies under its cells: the cell is the last widget placed there.
  for (int i = m_table->count() - 1; i >= 0; --i) {
    int r = 0, c = 0, rs = 0, cs = 0;
    m_table->getItemPosition(i, &r, &c, &rs, &cs);
    if (r == row && c == column && rs == 1 && cs == 1) {
      if (auto* text = qobject_cast<AppText*>(m_table->itemAt(i)->widget())) return text->text();
    }
  }
  return {};
}

QStringList PermissionMatrixTab::creationLines() const {
  return m_lines;
}
