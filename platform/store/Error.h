// The store's errors are the shared result type's: a code the caller tests, a message it logs.
#pragma once
#include "platform/base/Result.h"

namespace store {
using base::Code;
using base::codeName;
using base::Error;
using base::fail;
using base::Result;
using base::Status;
} // namespace store

#define STORE_TRY(expr) BRINDEL_TRY(expr)
