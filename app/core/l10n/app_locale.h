#pragma once

#include <QObject>
#include <QString>

// The global Hindi switch that `tr` reads. Starts on: Hindi is the default language.
class AppLocale : public QObject {
  Q_OBJECT
 public:
  static AppLocale& hindiListenable();

  static bool isHindi();
  static void setHindi(bool on);
  // Hindi unless the code is exactly "en".
  static void setFromLanguageCode(const QString& code);

 signals:
  void changed(bool hindi);

 private:
  bool m_hindi = true;
};

// The bilingual text function: `hindi` while the Hindi switch is on, else `english`.
// Always call it as ::tr(...): inside a QObject a bare tr is Qt's own.
QString tr(const QString& english, const QString& hindi);
QString tr(const char* english, const char* hindi);
