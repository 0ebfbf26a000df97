# Layering: every library target states its layer, and may link only targets
# of a lower layer. A dependency that points upwards stops the configure step.
#   0 platform          OS stand-ins
#   1 app               vocabulary, settings, logs
#   2 curves, journal   correction curves and pressure correction; the journal
#   3 stand             stand model, polling thread, reading devices
#   4 algo, radio       step engine and diagnostics, radio link (use the stand)
#   5 system            start and stop of the whole core
#   6 cert, the Qt-free cores of access and service
#   7 ui                shared widgets, the chart
#   8 reports           report engine and print module (draws the chart)
#   9 the windows of access and service
#  10 desk              the operator's windows
#  11 programs          ovit, ovitctl, standsim
# The link library hdlc stands apart: it links nothing of the program.

# Remembers a target's layer and dependencies; ovit_verify_layers checks them
# all once every folder has been added, so the order of the folders does not
# matter.
function(ovit_check_layers target layer)
  set_property(GLOBAL APPEND PROPERTY OVIT_LAYERED_TARGETS ${target})
  set_target_properties(${target} PROPERTIES OVIT_CHECK_LAYER ${layer} OVIT_CHECK_DEPS "${ARGN}")
endfunction()

function(ovit_verify_layers)
  get_property(targets GLOBAL PROPERTY OVIT_LAYERED_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(layer ${target} OVIT_CHECK_LAYER)
    get_target_property(deps ${target} OVIT_CHECK_DEPS)
    foreach(dep IN LISTS deps)
      if(NOT TARGET ${dep})
        continue()
      endif()
      get_target_property(dep_layer ${dep} OVIT_LAYER)
      if(NOT "${dep_layer}" MATCHES "NOTFOUND$" AND NOT dep_layer LESS layer)
        message(FATAL_ERROR "${target} (layer ${layer}) must not depend on ${dep} (layer ${dep_layer})")
      endif()
    endforeach()
  endforeach()
endfunction()

# ovit_library(NAME LAYER n SOURCES ... DEPS ... [PRIVATE_DEPS ...])
# Public headers live in <folder>/include.
function(ovit_library name)
  cmake_parse_arguments(A "" "LAYER" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  set_target_properties(${name} PROPERTIES OVIT_LAYER ${A_LAYER})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  ovit_check_layers(${name} ${A_LAYER} ${A_DEPS} ${A_PRIVATE_DEPS})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  if(A_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_DEPS})
  endif()
endfunction()

# ovit_program(NAME SOURCES ... DEPS ...): a program, layer 11.
function(ovit_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  ovit_check_layers(${name} 11 ${A_DEPS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# ovit_test(NAME SOURCES ... DEPS ... [LABELS ...]): one GoogleTest binary,
# each test registered with CTest. Tests run with OVIT tests' own folders.
function(ovit_test name)
  if(NOT OVIT_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} testutil GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  # Tests run through env(1) so every test sees the offscreen Qt platform and
  # the source folder (the station, fixtures) without a list-valued property.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
               /usr/bin/env QT_QPA_PLATFORM=offscreen OVIT_SOURCE_DIR=${PROJECT_SOURCE_DIR})
  set(props TIMEOUT ${A_TIMEOUT})
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
