#pragma once

#include "core/school_context/data/school_logo_service.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

// Addresses of logos and photos come from records anyone with write access may fill: they are fetched
// only over https, or over http from the storage server's own loopback address (the embedded backend's
// download URLs), within 10 s and 5 MiB.
ImageFetchOptions recordImageFetchOptions(quint16 storagePort);
extern const kit::Provider<ImageFetchOptions> recordImageFetchOptionsProvider;

// The image at a record's address, decoded on a worker; none for an empty, refused or failing address
// and for bytes that are no image.
QCoro::Task<std::optional<QImage>> fetchRecordImage(const SchoolLogoService& fetcher,
                                                    ImageFetchOptions options, QString url);
