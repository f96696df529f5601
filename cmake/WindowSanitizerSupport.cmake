# AddressSanitizer builds of the programs that open a window, which load Mesa's software rasteriser:
#  - LeakSanitizer checks at exit, after Mesa has closed the driver, and cannot name frames inside a
#    library that is no longer mapped, so the suppressions in tools/lsan.supp would not match the
#    driver's own allocations: the driver is kept loaded (tools/pin_gl_driver.cpp);
#  - the runtime misreads the bounds of some of the driver's thread-local blocks and LeakSanitizer then
#    crashes scanning them: the runtime does not track them (tools/window_sanitizer_options.cpp).
if(QV_SANITIZE MATCHES "address")
  find_file(QV_GL_DRIVER_TO_PIN swrast_dri.so
    PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri" /usr/lib/dri NO_DEFAULT_PATH)
endif()

function(quorvantile_window_sanitizer_support target)
  if(NOT QV_SANITIZE MATCHES "address")
    return()
  endif()
  target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tools/window_sanitizer_options.cpp")
  if(QV_GL_DRIVER_TO_PIN)
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tools/pin_gl_driver.cpp")
    target_compile_definitions(${target} PRIVATE QV_GL_DRIVER_TO_PIN="${QV_GL_DRIVER_TO_PIN}")
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
  endif()
endfunction()
