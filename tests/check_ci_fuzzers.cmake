# Fails unless .ci/run calls every fuzz runner in tools/fuzz (the run_*.sh scripts), so that a fuzz
# target added there is not left out of continuous integration.
#   cmake -DSOURCE_DIR=<source> -P check_ci_fuzzers.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${SOURCE_DIR}/.ci/run" ci_script)
file(GLOB runners RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/tools/fuzz/run_*.sh")
if(NOT runners)
  message(FATAL_ERROR "no fuzz runners found in ${SOURCE_DIR}/tools/fuzz")
endif()
set(missing "")
foreach(runner IN LISTS runners)
  string(REPLACE "." "\\." pattern "${runner}")
  # A line of its own that starts with the runner: a call, not a mention in an echo or a comment.
  string(REGEX MATCH "(^|\n)${pattern}( [^\n]*)?(\n|$)" called "${ci_script}")
  if(NOT called)
    list(APPEND missing "${runner}")
  endif()
endforeach()
if(missing)
  string(REPLACE ";" ", " missing "${missing}")
  message(FATAL_ERROR ".ci/run does not run: ${missing}")
endif()
