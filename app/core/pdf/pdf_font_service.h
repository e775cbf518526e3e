#pragma once

#include "kit/async.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// A text style of a PDF document. `font` is the face of upright text and `fontItalic` that of italic text;
// the one in use is `face()`. Every style carries the Devanagari faces as fallbacks, so Hindi inside any
// text renders without a style of its own.
struct PdfTextStyle {
  std::optional<QColor> color;
  double fontSize = 11;
  QString font;
  QString fontItalic;
  QStringList fontFallback;
  bool italic = false;

  const QString& face() const { return italic ? fontItalic : font; }
  PdfTextStyle withSize(double size) const;
  PdfTextStyle withColor(const QColor& c) const;
};

// The faces a whole document uses, by face name.
struct PdfTheme {
  QString base;
  QString bold;
  QString italic;
  QString boldItalic;
  QStringList fontFallback;
};

// Thrown when a style or the theme is asked for before the faces are loaded, and by a failed load.
struct PdfFontError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The five Noto faces every generated PDF uses, loaded once per run and shared by all documents, with
// the colour emoji face as the last fallback of every style when it is installed (marks such as "📍" in
// printed texts); without it the text faces work alone.
class PdfFontService {
 public:
  static inline const QString kLatinRegular = QStringLiteral("NotoSans-Regular");
  static inline const QString kLatinBold = QStringLiteral("NotoSans-Bold");
  static inline const QString kLatinItalic = QStringLiteral("NotoSans-Italic");
  static inline const QString kDevanagariRegular = QStringLiteral("NotoSansDevanagari-Regular");
  static inline const QString kDevanagariBold = QStringLiteral("NotoSansDevanagari-Bold");
  // The faces in loading order.
  static const QStringList& faceNames();

  // Starts the load on the first call; every later call gives the same load, finished or not. A failed
  // load stays failed for the run. Call on the UI thread.
  static kit::Future<kit::Unit> ensureLoaded();
  static bool isLoaded();
  // The family of the loaded emoji face; empty when there is none.
  static QString emojiFamily();

  static PdfTheme theme();
  static PdfTextStyle textStyle(bool bold = false, std::optional<QColor> color = std::nullopt,
                                double fontSize = 11);
  static PdfTextStyle fieldStyle(bool bold, std::optional<QColor> color, bool italic, double fontSize);

  // Where the faces come from. `read` gives a shipped file's bytes (empty when it cannot be read);
  // `fetch` gives the same face from a second source, by face name, when the shipped file fails.
  struct Sources {
    QString assetFolder;
    std::function<QByteArray(const QString& path)> read;
    std::function<QByteArray(const QString& faceName)> fetch;
    // The emoji face's file; empty, missing or unreadable leaves documents without emoji glyphs.
    QString emojiFile;
  };
  // The installed Noto folder, read from disk, with the system's font configuration as second source.
  static Sources defaultSources();
  // Forgets any load and uses `sources` for the next one. For tests; no document may be open.
  static void resetForTesting(Sources sources);
};
