#include "core/startup/presentation/bootstrap_error_screen.h"

#include "core/l10n/app_locale.h"
#include "core/startup/presentation/bootstrap_splash.h"
#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "shared/widgets/app_button.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class ErrorGlyph : public QWidget {
 public:
  explicit ErrorGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(64, 64); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    AppIcons::error.paint(p, rect(), 64, QColor::fromRgba(AppColors::danger));
  }
};

}  // namespace

BootstrapErrorScreen::BootstrapErrorScreen(const QString& failure, std::function<void()> retry,
                                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("bootstrapErrorScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->addStretch(1);

  auto* card = new QWidget(this);
  card->setObjectName(QStringLiteral("bootstrapErrorCard"));
  card->setMaximumWidth(560);
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(QStringLiteral("#bootstrapErrorCard { background: white; border-radius: 16px; }"));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(32, 28, 32, 28);
  layout->setSpacing(14);
  layout->addWidget(new ErrorGlyph(card), 0, Qt::AlignHCenter);

  auto* title = new QLabel(::tr("Lumora could not start", "Lumora शुरू नहीं हो सका"), card);
  title->setFont(AppFonts::font(22, 700));
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);

  auto* hint = new QLabel(
      ::tr("The local data or the location list could not be opened. Check the disk and try again.",
           "स्थानीय डेटा या स्थान सूची नहीं खुल सकी। डिस्क जाँचें और फिर से प्रयास करें।"),
      card);
  hint->setWordWrap(true);
  hint->setAlignment(Qt::AlignCenter);
  hint->setFont(AppFonts::font(14, 400));
  layout->addWidget(hint);

  auto* detail = new QLabel(failure, card);
  detail->setObjectName(QStringLiteral("bootstrapFailure"));
  detail->setTextFormat(Qt::PlainText);
  detail->setWordWrap(true);
  detail->setAlignment(Qt::AlignCenter);
  detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
  detail->setFont(AppFonts::font(13, 400));
  detail->setStyleSheet(QStringLiteral("color: #C62828;"));
  layout->addWidget(detail);

  auto* button = new AppButton(BiText(QStringLiteral("Retry"), QStringLiteral("पुनः प्रयास करें")),
                               std::move(retry), {}, card);
  button->setObjectName(QStringLiteral("retryButton"));
  layout->addWidget(button, 0, Qt::AlignHCenter);

  outer->addWidget(card, 0, Qt::AlignHCenter);
  outer->addStretch(1);
}

void BootstrapErrorScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  BootstrapSplash::paintGradient(p, rect());
}
