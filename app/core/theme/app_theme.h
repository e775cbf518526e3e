#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <map>

class QApplication;

enum class AppTextStyle {
  displaySmall,
  headlineMedium,
  titleLarge,
  titleMedium,
  bodyLarge,
  bodyMedium,
  labelLarge,
  labelMedium,
  labelSmall,
};

// Size in logical pixels, CSS-like weight, line height as a multiple of the size, colour.
struct TextStyle {
  qreal size = 14;
  int weight = 400;
  qreal height = 1.45;
  QColor color;

  QFont font() const;
  qreal lineHeight() const { return size * height; }
};

// One built theme: palette, text styles and the style sheet that gives stock Qt controls the theme's look.
struct AppThemeData {
  QPalette palette;
  std::map<AppTextStyle, TextStyle> textStyles;
  QString styleSheet;

  const TextStyle& text(AppTextStyle style) const { return textStyles.at(style); }
  // Installs fonts, palette, default font and style sheet on the application.
  void apply(QApplication& app) const;
};

class AppTheme {
 public:
  // The single light theme, built anew on each call.
  static AppThemeData light();
};
