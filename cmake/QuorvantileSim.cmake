# The arena simulation must produce bit-identical results in every build type and on every client:
# no fused multiply-add contraction, no fast-math, single precision in source order.
# quorvantile_add_sim_library(<target> [OPT <flag>]) builds one copy of the simulation library;
# the determinism test builds two copies at different optimisation levels and compares them.
function(quorvantile_add_sim_library target)
  cmake_parse_arguments(ARG "" "OPT" "" ${ARGN})
  file(GLOB sim_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/sim/src/*.cpp")
  add_library(${target} STATIC ${sim_sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/sim/include")
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
  if(ARG_OPT)
    target_compile_options(${target} PRIVATE ${ARG_OPT})
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()
