#include "core/update/presentation/force_update_gate.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_icon.h"
#include "core/update/app_update_provider.h"
#include "core/update/update_download.h"
#include "kit/provider.h"
#include "shared/widgets/brand_paint.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr QRgb kPageColor = 0xFF232C5E;
constexpr QRgb kAmber = 0xFFFFC107;
constexpr QRgb kOrange = 0xFFEF6C00;
constexpr int kColumnWidth = 420;

// One icon glyph as a widget.
class GlyphLabel : public QWidget {
 public:
  GlyphLabel(AppIcon icon, qreal size, QColor color, QWidget* parent)
      : QWidget(parent), m_icon(icon), m_size(size), m_color(color) {
    setFixedSize(static_cast<int>(size), static_cast<int>(size));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_icon.paint(p, rect(), m_size, m_color);
  }

 private:
  AppIcon m_icon;
  qreal m_size;
  QColor m_color;
};

QLabel* textLabel(const QFont& font, const QString& css, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(font);
  label->setStyleSheet(css);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// The full page that replaces every routed page while a mandatory update is offered.
class ForceUpdateScreen : public QScrollArea {
 public:
  ForceUpdateScreen(kit::ProviderContainer& container, UpdateInfo info, QWidget* parent)
      : QScrollArea(parent), m_container(container), m_info(std::move(info)) {
    setObjectName(QStringLiteral("ForceUpdateScreen"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setStyleSheet(QStringLiteral("ForceUpdateScreen, #ForceUpdatePage { background: #232C5E; }"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kPageColor));
    setPalette(pal);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ForceUpdatePage"));
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget(page);
    column->setMaximumWidth(kColumnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);

    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addStretch(1);
    box->addWidget(new GlyphLabel(AppIcons::systemUpdate, 84, QColor::fromRgba(kAmber), column), 0,
                   Qt::AlignHCenter);
    box->addSpacing(20);
    m_title = textLabel(AppFonts::font(this, AppTypeRole{24, 900, AppTypeScaling::textOnly}),
                        QStringLiteral("color: white;"), column);
    m_title->setObjectName(QStringLiteral("ForceUpdateTitle"));
    box->addWidget(m_title);
    box->addSpacing(12);
    m_message = textLabel(AppFonts::font(this, AppTypeRole{15, 400, AppTypeScaling::textOnly}),
                          QStringLiteral("color: rgba(255,255,255,0.85);"), column);
    m_message->setObjectName(QStringLiteral("ForceUpdateMessage"));
    box->addWidget(m_message);
    // The box shows the notes as stored; notes of only blanks get none.
    if (!m_info.notes.trimmed().isEmpty()) {
      box->addSpacing(18);
      auto* notesBox = new QFrame(column);
      notesBox->setObjectName(QStringLiteral("ForceUpdateNotesBox"));
      notesBox->setStyleSheet(
          QStringLiteral("#ForceUpdateNotesBox { background: rgba(255,255,255,0.08);"
                         " border: 1px solid rgba(255,255,255,0.14);"
                         " border-radius: 12px; }"));
      auto* notesLayout = new QVBoxLayout(notesBox);
      notesLayout->setContentsMargins(14, 12, 14, 12);
      auto* notes =
          textLabel(AppFonts::font(this, AppTypeRole{13, 400, AppTypeScaling::textOnly}),
                    QStringLiteral("color: rgba(255,255,255,0.9); background: transparent;"), notesBox);
      notes->setObjectName(QStringLiteral("ForceUpdateNotes"));
      notes->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      notes->setTextFormat(Qt::PlainText);
      notes->setText(m_info.notes);
      notesLayout->addWidget(notes);
      box->addWidget(notesBox);
    }
    box->addSpacing(24);
    m_button = new QPushButton(column);
    m_button->setObjectName(QStringLiteral("ForceUpdateDownload"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(52);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->setFont(AppFonts::font(this, AppTypeRole{16, 700, AppTypeScaling::textOnly}));
    m_button->setIcon(AppIcons::download.icon(22, Qt::white, 0, devicePixelRatioF()));
    m_button->setIconSize(QSize(22, 22));
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { background: #EF6C00; color: white; border: none;"
                       " border-radius: 12px; padding: 0 16px; }"
                       "QPushButton:pressed { background: #E65100; }"));
    connect(m_button, &QPushButton::clicked, this, [this] { UpdateDownload::open(m_container, m_info.url); });
    box->addWidget(m_button);
    box->addSpacing(16);
    m_footer = textLabel(AppFonts::font(this, AppTypeRole{12, 400, AppTypeScaling::textOnly}),
                         QStringLiteral("color: rgba(255,255,255,0.6);"), column);
    m_footer->setObjectName(QStringLiteral("ForceUpdateFooter"));
    box->addWidget(m_footer);
    box->addStretch(1);

    for (QLabel* l : {m_title, m_message, m_footer}) l->setTextFormat(Qt::PlainText);
    setWidget(page);
    connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _retranslate(); });
    _retranslate();
  }

 private:
  void _retranslate() {
    m_title->setText(::tr("A new version is required", "नया वर्जन ज़रूरी है"));
    m_message->setText(
        ::tr(QStringLiteral("Lumora ") + m_info.version +
                 QStringLiteral(" is out. Please update to keep studying — it only takes a minute."),
             QStringLiteral("Lumora ") + m_info.version +
                 QStringLiteral(" आ गया है। पढ़ाई जारी रखने के लिए अपडेट करें — एक मिनट लगेगा।")));
    m_button->setText(::tr("Download the update", "अपडेट डाउनलोड करें"));
    m_footer->setText(::tr("This version can no longer be used.", "यह पुराना वर्जन अब नहीं चलेगा।"));
  }

  kit::ProviderContainer& m_container;
  UpdateInfo m_info;
  QLabel* m_title = nullptr;
  QLabel* m_message = nullptr;
  QLabel* m_footer = nullptr;
  QPushButton* m_button = nullptr;
};

}  // namespace

ForceUpdateGate::ForceUpdateGate(kit::ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), m_container(container), m_stack(new QStackedLayout(this)) {
  setObjectName(QStringLiteral("ForceUpdateGate"));
  m_stack->setContentsMargins(0, 0, 0, 0);
  if (child) setChild(child);
  m_container.listen(appUpdateProvider, this, [this] { _refresh(); });
  _refresh();
}

void ForceUpdateGate::setChild(QWidget* child) {
  if (child == m_child) return;
  if (m_child) {
    m_stack->removeWidget(m_child);
    m_child->deleteLater();
  }
  m_child = child;
  if (!child) return;
  m_stack->insertWidget(0, child);
  if (!m_screen) m_stack->setCurrentWidget(child);
}

void ForceUpdateGate::_refresh() {
  const UpdateInfo* offer = offeredUpdate(m_container);
  const bool forced = offer && offer->mandatory;
  if (forced && !m_screen) {
    m_screen = new ForceUpdateScreen(m_container, *offer, this);
    m_stack->addWidget(m_screen);
    m_stack->setCurrentWidget(m_screen);
  } else if (!forced && m_screen) {
    m_stack->removeWidget(m_screen);
    delete m_screen.data();
    if (m_child) m_stack->setCurrentWidget(m_child);
  }
}
