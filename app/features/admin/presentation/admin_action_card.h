#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "core/l10n/bi_text.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

// A console card that opens something: its icon in the accent colour, a bold title of at most two lines
// and an optional line under it (a grey description, or a link text in the accent colour).
class AdminActionCard : public QAbstractButton {
  Q_OBJECT
 public:
  struct Options {
    QColor accent = AppColors::color(AppColors::primary);
    std::optional<BiText> footer = std::nullopt;
    // A link text (accent colour, one line) rather than a grey description of up to two lines.
    bool footerIsLink = false;
    // Draws the border in the accent colour (the hubs) rather than the plain card outline.
    bool accentBorder = false;
  };

  AdminActionCard(AppIcon icon, BiText title, std::function<void()> onTap, Options options,
                  QWidget* parent = nullptr);

  QString titleText() const { return m_title.text(); }
  // The footer in the language of the moment; empty when the card has none.
  QString footerText() const { return m_options.footer ? m_options.footer->text() : QString(); }
  // The title and footer lines as painted at the current size (cut lines end in an ellipsis).
  QStringList shownTitleLines() const;
  QStringList shownFooterLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF _textRect() const;

  AppIcon m_icon;
  BiText m_title;
  Options m_options;
};

// A count tile of the dashboard: icon and a small forward arrow on top, the number large and bold at the
// bottom with its label under it.
class AdminCountTile : public QAbstractButton {
  Q_OBJECT
 public:
  AdminCountTile(AppIcon icon, BiText label, qint64 value, std::function<void()> onTap,
                 QWidget* parent = nullptr);

  QString valueText() const { return m_value; }
  QString labelText() const { return m_label.text(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon;
  BiText m_label;
  QString m_value;
};
