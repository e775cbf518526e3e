#pragma once

#include "core/admin/domain/managed_user.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QList>

// The accounts of the user management screen for the signed-in user: every user for super and NGO
// administrators, the users of one's own school for anyone else whose profile names a school, else one
// empty list; each list kept to the accounts within the signed-in user's reach. Made again when the
// signed-in user changes, and on invalidation ("Retry", the orphan clean-up).
extern const kit::Provider<kit::AsyncNotifier<QList<ManagedUser>>> usersStreamProvider;
