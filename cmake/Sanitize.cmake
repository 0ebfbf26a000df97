# OVIT_SANITIZE=address builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, stopping at the first report; OVIT_SANITIZE=thread
# builds with ThreadSanitizer. Flags go on every target, programs the tests
# start included, so a child process reports like the test that started it.
# The run-time options (suppressions, halt on error) come from the
# environment: scripts/sanitize sets them.
set(OVIT_SANITIZE "" CACHE STRING "Sanitizer build: address (ASan+UBSan), thread (TSan) or empty")
set_property(CACHE OVIT_SANITIZE PROPERTY STRINGS "" address thread)

if(OVIT_SANITIZE STREQUAL "address")
  set(_ovit_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(OVIT_SANITIZE STREQUAL "thread")
  set(_ovit_sanitize_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT OVIT_SANITIZE STREQUAL "")
  message(FATAL_ERROR "OVIT_SANITIZE must be address, thread or empty, not '${OVIT_SANITIZE}'")
endif()

if(_ovit_sanitize_flags)
  add_compile_options(${_ovit_sanitize_flags})
  add_link_options(${_ovit_sanitize_flags})
  # gcc's flow analysis misfires on instrumented code (std::regex and
  # std::function inside libstdc++ among others); the plain build keeps
  # the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
