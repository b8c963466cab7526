// Every test process works in a temporary folder of its own. Tests run as parallel processes, and
// the reader keeps fixed names (its record files, the default work folder) in the per-user
// temporary folder, so processes sharing one folder would remove each other's files.
#include "tools/support/fresh_tmpdir.h"

namespace {

const FreshTmpdir processTmpdir;

}  // namespace
