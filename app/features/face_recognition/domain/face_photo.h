#pragma once

#include <QByteArray>
#include <QImage>

// Photos as the face services read them: decoded by content (any format Qt reads), in the format the
// decoder gives (the services read single pixels, so the whole photo is never converted).
// With `applyOrientation` the EXIF orientation is applied, so the image stands as the photo is seen.
// A null image when the bytes are no photo.
QImage decodeFacePhoto(const QByteArray& bytes, bool applyOrientation);
