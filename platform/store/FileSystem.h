// The file calls the save store makes go through the shared file-system interface.
#pragma once
#include "platform/base/FileSystem.h"
#include "platform/base/PosixFileSystem.h"
#include "platform/store/Error.h"

namespace store {

using base::FileSystem;

using base::PosixFileSystem;
using base::posixFileSystem;

} // namespace store
