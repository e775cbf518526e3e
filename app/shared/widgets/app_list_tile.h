#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QAbstractButton>
#include <QList>

#include <functional>
#include <optional>

// What a list tile shows: a leading icon, a bold title, lines under it in the secondary colour, and a
// chevron (or an icon of its own) at the end.
struct AppListTileOptions {
  std::optional<AppIcon> icon = std::nullopt;
  QRgb iconColor = AppColors::primary;
  qreal iconSize = 26;
  QList<BiText> lines = {};
  int titleWeight = 600;
  bool chevron = true;
  // Drawn at the end in place of the chevron (a download, an open-in).
  std::optional<AppIcon> trailingIcon = std::nullopt;
  // The frame while the tile has no focus (a finished item's green).
  QRgb outline = AppColors::outlineVariant;
  qreal outlineWidth = 1;
  QString name = {};
};

// A tappable white row of a list (a settings entry, a search result): rounded, outlined, pale blue under
// the pointer and outlined in the brand blue with focus. Its texts follow the language switch.
class AppListTile : public QAbstractButton {
  Q_OBJECT
 public:
  using Options = AppListTileOptions;

  AppListTile(BiText title, std::function<void()> onTap, Options options = {}, QWidget* parent = nullptr);

  QString titleText() const { return m_title.text(); }
  // The line at `index` in the language of the moment, empty when there is none.
  QString lineText(int index) const;
  const Options& options() const { return m_options; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BiText m_title;
  Options m_options;
};
