# Shared build helpers. Includes are written relative to src/, e.g. "ft8/crc14.h".

# A warning fails the default build (CI's): the tree builds without one. The sanitizer and fuzz builds (another
# optimisation level, for fuzzing another compiler) show theirs without stopping, unless asked.
if(VELMO_SANITIZE OR VELMO_FUZZ)
  set(velmo_werror_default OFF)
else()
  set(velmo_werror_default ON)
endif()
option(VELMO_WERROR "Treat compiler warnings in the project's own targets as errors" ${velmo_werror_default})

function(velmo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VELMO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One compilation per batch of source files rather than per file: the files of a folder share most of their
# headers (Qt above all), which a clean build on two cores would otherwise parse again for every file.
# Names in anonymous namespaces must therefore differ between the files of one target. -DVELMO_UNITY=OFF
# compiles every file on its own, which shows a file that builds only with its batch neighbours' includes.
option(VELMO_UNITY "Compile the sources of each library and test in batches (unity build)" ON)
function(velmo_batched target)
  if(VELMO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# velmo_library(<target> SOURCES <files...> DEPS <targets...>)
function(velmo_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES MATCHES "\\.cpp")
    # A folder with no code yet still gives a target to link against.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  velmo_warnings(${target})
  velmo_batched(${target})
endfunction()

# velmo_test(<target> SOURCES <files...> DEPS <targets...> [QT])
# QT: the test binary creates a QApplication (offscreen) before running the tests.
function(velmo_test target)
  cmake_parse_arguments(ARG "QT;SERIAL" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES MATCHES "\\.cpp")
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_QT)
    target_link_libraries(${target} PRIVATE velmo_qt_test_main Qt6::Widgets)
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} Qt6::Test GTest::gtest GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    VELMO_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    VELMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  velmo_warnings(${target})
  # Test code itself needs little optimisation and only line tables: this keeps CI builds short, while the
  # libraries under test stay fully optimised.
  target_compile_options(${target} PRIVATE -O1 -g1)
  # Unity batches include the test files into one source, where GCC takes fixtures in anonymous
  # namespaces for types of a header. Clang has no such warning and would warn about the unknown option.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  velmo_batched(${target})
  # SERIAL: tests that keep real time (audio played into a source as it is captured) run alone, so the
  # load of other tests cannot starve them.
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  # Properties go through as one flat list, so a value must not be a list itself (a second environment
  # entry would shift every later name and value). The Qt test main picks the offscreen platform itself.
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600 RUN_SERIAL ${serial} ENVIRONMENT "LC_ALL=C.UTF-8")
endfunction()
