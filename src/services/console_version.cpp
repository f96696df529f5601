#include "console.h"

// QV_BUILD_TIMESTAMP and QV_SOURCE_REVISION, stamped by the build when the sources change.
#include "build_version.h"

namespace quorvantile {

std::string buildVersionString() {
  return std::string("quorvantile build ") + QV_BUILD_TIMESTAMP + " hash " + QV_SOURCE_REVISION;
}

}  // namespace quorvantile
