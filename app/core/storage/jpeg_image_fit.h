#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How a picked image is brought down before it is stored: the largest width and height (0: no limit)
// and the JPEG quality.
struct JpegImageFit {
  int maxWidth = 0;
  int maxHeight = 0;
  int quality = 85;
};

// The image in `path` scaled down (never up, keeping its proportions) to fit, with its orientation tag
// applied and transparent parts made white, encoded as JPEG. None when the file cannot be read or is no
// image. Safe on a worker thread.
std::optional<QByteArray> fitImageAsJpeg(const QString& path, const JpegImageFit& fit);
