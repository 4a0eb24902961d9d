#pragma once
// Whether the user may install: the installer's start-up refuses anyone else.

// The calling user's token is a member of BUILTIN\Administrators. Never throws.
bool IsUserAdmin();
