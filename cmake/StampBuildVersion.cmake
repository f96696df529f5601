# Writes the header that holds the client's version text: the time of this build, in UTC, and the
# source revision handed in as REVISION. Runs at build time, from the rule in src/services, and only
# when a source of the program or the revision changed since the last stamp.
string(TIMESTAMP build_timestamp "%Y-%m-%d %H:%M:%S UTC" UTC)
file(WRITE "${OUTPUT}"
  "// Written by cmake/StampBuildVersion.cmake when the client's sources change.\n"
  "#pragma once\n"
  "#define QV_BUILD_TIMESTAMP \"${build_timestamp}\"\n"
  "#define QV_SOURCE_REVISION \"${REVISION}\"\n")
