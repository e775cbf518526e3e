#pragma once

#include "kit/provider.h"
#include "kit/secure_store.h"

// The device's secure store: the desktop keyring when one answers, else the encrypted
// file store under the data folder. Tests override it with a kit::MemorySecureStore.
extern const kit::Provider<kit::SecureStore> secureStoreProvider;

// The container's store as a shared handle for services (the container keeps ownership).
std::shared_ptr<kit::SecureStore> sharedSecureStore(kit::Ref& ref);

// Compares two secrets without leaking through timing where they first differ.
bool constantTimeEquals(const QString& a, const QString& b);
