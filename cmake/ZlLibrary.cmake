# zl_library(<name> SOURCES ... [DEPS ...])
# Builds one static library of a folder with the repository root as include root.
function(zl_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# zl_test(<name> SOURCES ... DEPS ... [PROPERTIES <ctest properties>...])
# One GoogleTest executable per tested folder, registered with CTest. Under
# ThreadSanitizer every one runs with the suppressions for Qt's threads
# (they name only Qt's and its helpers' libraries).
function(zl_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zl_test_support GTest::gtest GTest::gmock)
  if(ZL_TSAN)
    list(APPEND ARG_PROPERTIES ENVIRONMENT "${ZL_TSAN_QT_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()
