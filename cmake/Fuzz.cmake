# OVIT_FUZZ=ON (a clang configure of its own) builds libFuzzer targets: every
# library is compiled with the fuzzer's coverage hooks, ASan and UBSan, and
# each fuzz target links the fuzzer's main. A parser's fuzz targets live in
# <folder>/fuzz/CMakeLists.txt beside it, with a small committed corpus in
# <folder>/fuzz/corpus/<name>/; scripts/fuzz builds and runs them all.
option(OVIT_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(OVIT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "OVIT_FUZZ needs clang (CC=clang CXX=clang++), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  if(OVIT_SANITIZE)
    message(FATAL_ERROR "OVIT_FUZZ brings its own sanitizers; leave OVIT_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# ovit_fuzz(NAME SOURCES ... DEPS ... CORPUS dir): a libFuzzer target and its
# seed corpus; nothing unless OVIT_FUZZ is on. The corpus folder is recorded
# in the file fuzz-targets.txt of the build folder ("name corpus" per line),
# which scripts/fuzz reads.
function(ovit_fuzz name)
  if(NOT OVIT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(NOT A_CORPUS)
    message(FATAL_ERROR "ovit_fuzz(${name}): a CORPUS folder is required")
  endif()
  get_filename_component(corpus ${A_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "ovit_fuzz(${name}): no corpus folder ${corpus}")
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY OVIT_FUZZ_TARGETS ${name})
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${name} ${corpus}\n")
endfunction()

# Called once every folder is in. The fuzzer's coverage hooks and the
# sanitizer runtimes are linked into the fuzz programs only, so a shared
# library cannot resolve them at its own link: it may not insist on having
# no undefined symbols there.
function(ovit_fuzz_finish)
  foreach(target IN ITEMS hdlc)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(options ${target} LINK_OPTIONS)
    if(options)
      list(REMOVE_ITEM options -Wl,--no-undefined)
      set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
    endif()
  endforeach()
endfunction()
