/*
 * Passes on the platform's answer about the calling user's token.
 */
#include "core/user_admin.h"

#include "platform/machine.h"

bool IsUserAdmin() { return platform::IsAdministratorToken(); }
