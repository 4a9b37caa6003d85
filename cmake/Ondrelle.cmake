# Helpers that keep one library per core subsystem folder and one test program per library.

set(OD_SOURCE_ROOT "${CMAKE_SOURCE_DIR}")

# od_core_library(<name> [DEPS <targets>...] [PUBLIC_LIBS <libs>...])
# Builds ondrelle_<name> from every .cpp below src/core/<name>/. Core targets never link Qt.
function(od_core_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${OD_SOURCE_ROOT}/src/core/${name}/*.cpp")
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS "${OD_SOURCE_ROOT}/src/core/${name}/*.h")
  add_library(ondrelle_${name} STATIC ${srcs} ${hdrs})
  add_library(ondrelle::${name} ALIAS ondrelle_${name})
  target_include_directories(ondrelle_${name} PUBLIC "${OD_SOURCE_ROOT}/src/core")
  foreach(dep IN LISTS ARG_DEPS ARG_PUBLIC_LIBS)
    if(dep MATCHES "Qt")
      message(FATAL_ERROR "core library ondrelle_${name} must not link Qt (${dep})")
    endif()
  endforeach()
  # Dependencies come earlier in the build; an unknown one is a mistake, not something to skip.
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT TARGET ondrelle_${dep})
      message(FATAL_ERROR "core library ondrelle_${name} depends on unknown subsystem ${dep}")
    endif()
    target_link_libraries(ondrelle_${name} PUBLIC ondrelle_${dep})
  endforeach()
  # The declared graph, one line per subsystem, for the include-graph test.
  string(REPLACE ";" " " deps_text "${ARG_DEPS}")
  set_property(GLOBAL APPEND_STRING PROPERTY OD_CORE_GRAPH "${name} ${deps_text}\n")
  target_link_libraries(ondrelle_${name} PUBLIC ${ARG_PUBLIC_LIBS})
  set_property(GLOBAL APPEND PROPERTY OD_CORE_LIBRARIES ondrelle_${name})
endfunction()

# od_core_tests(<name> [DEPS <targets>...] [LABELS <labels>...])
# Builds test_<name> from tests/<name>/*.cpp, linked with its library and the test fakes.
function(od_core_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${OD_SOURCE_ROOT}/tests/${name}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ondrelle_${name} ondrelle_testsupport GTest::gtest GTest::gmock
                        GTest::gtest_main)
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(test_${name} PRIVATE ${dep})
  endforeach()
  target_compile_definitions(test_${name} PRIVATE
    OD_SOURCE_DIR="${OD_SOURCE_ROOT}" OD_CORPUS_DIR="${OD_SOURCE_ROOT}/../shared/corpus"
    OD_FIXTURES_DIR="${OD_SOURCE_ROOT}/tests/fixtures")
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${OD_TEST_ENVIRONMENT}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
