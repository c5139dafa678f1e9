#pragma once
// The safe file writer lives below the hosts, in os/safe_file.h, where the
// build tools use it too; the hosts' code names it here as host::.

#include "os/safe_file.h"

namespace host {

using os::CheckWritable;
using os::FindWriteTarget;
using os::SafeFile;
using os::SafeFileOptions;
using os::WriteFileSafely;
using os::WriteResult;
using os::WriteTarget;

}  // namespace host
