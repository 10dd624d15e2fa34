#pragma once

#include "users/secret_store.h"

namespace heheng {

// The store the login window uses unless it is given another one: the
// operating system's per-user secret store (QtKeychain; on Windows the
// Credential Manager).
SecretStore& application_secret_store();

}  // namespace heheng
