#pragma once

// Where the session stands: being restored at start, nobody signed in, or a user signed in.
enum class AuthPhase { loading, unauthenticated, authenticated };
