#include "console.h"

// The build system defines both when it configures the client; a build outside it still links.
#ifndef QV_BUILD_TIMESTAMP
#define QV_BUILD_TIMESTAMP "1970-01-01 00:00:00 UTC"
#endif
#ifndef QV_SOURCE_REVISION
#define QV_SOURCE_REVISION "000000000000"
#endif

namespace quorvantile {

std::string buildVersionString() {
  return std::string("quorvantile build ") + QV_BUILD_TIMESTAMP + " hash " + QV_SOURCE_REVISION;
}

}  // namespace quorvantile
