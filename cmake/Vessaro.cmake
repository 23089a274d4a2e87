# Unity builds: the sources of a folder are compiled a batch at a time as one
# translation unit, so that the headers (Qt's above all) are parsed, and their inline
# functions and templates compiled, once a batch instead of once a file. A file whose
# file-local names clash with another file's of its folder is compiled on its own
# (vessaro_compile_separately). Precompiled headers are not used: loading a Qt one
# (some 190 MB) cost a small file more than parsing the headers did.
set(VESSARO_UNITY_BATCH 8)

# vessaro_unity(<target>)
function(vessaro_unity target)
  if(VESSARO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VESSARO_UNITY_BATCH})
    # In a batch every source is an included file, and GCC warns of a class of it that
    # holds a file-local type as it would of a header's.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# vessaro_whole_program(<target>): the executable linked with link-time optimisation,
# where the build has it (VESSARO_LTO, the top CMakeLists.txt).
function(vessaro_whole_program target)
  if(VESSARO_WHOLE_PROGRAM)
    # Inlined across the libraries, GCC 12 takes a size made as a difference (a string
    # cut to what a stream wrote, a hash's next size) for one that may wrap: the two
    # warnings it then gives of the standard library's and Qt's code are not ours to mend.
    target_link_options(${target} PRIVATE -flto=auto ${VESSARO_WHOLE_PROGRAM_LINKER} -Wno-alloc-size-larger-than
                        -Wno-stringop-overflow)
  endif()
endfunction()

# vessaro_compile_separately(<file>...): files of the calling folder kept out of its
# unity batches.
function(vessaro_compile_separately)
  foreach(file ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      message(FATAL_ERROR "vessaro_compile_separately: ${CMAKE_CURRENT_SOURCE_DIR}/${file} does not exist")
    endif()
    set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# vessaro_add_library(<target> [DEPS <targets...>])
# One library per folder: every .cpp directly in the calling folder (ui/ and other
# sub-folders are libraries of their own). Headers are included as "folder/file.h"
# from the source root.
function(vessaro_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    vessaro_unity(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

option(VESSARO_TEST_EACH_ALONE "One ctest entry and process per test, not per suite" OFF)
# What one test may take; a suite's run stops a test that goes past it.
set(VESSARO_TEST_TIMEOUT 300)
set(VESSARO_TEST_SUITES ${CMAKE_CURRENT_LIST_DIR}/test-suites.py)

# vessaro_add_tests(<folder under tests/> [QTEST] [TEST_COST <n>] LIBS <targets...>)
# QTEST: the program drives widgets with Qt's test keys and mouse (Qt6::Test).
# TEST_COST: about what one of its tests takes against a plain library's (1, the
# default), so that a first ctest run, with no times of its own yet, starts the long
# suites first and none is left running alone at the end.
# All <name>_test.cpp files of the folder make one test program, tests/<folder>_tests
# (slashes as underscores). ctest has one entry per suite, and a suite's tests share one
# process: under the sanitizers a process's start and exit cost more than most tests.
# Each test still gets a HOME of its own (test_main.cpp), and when the suite's process
# ends without every test's result (a crash, a sanitizer's abort), the tests without one
# are run again, each alone, so that one crash hides no other test's result
# (cmake/test-suites.py). VESSARO_TEST_EACH_ALONE gives one entry per test instead.
function(vessaro_add_tests folder)
  cmake_parse_arguments(ARG "QTEST" "TEST_COST" "LIBS" ${ARGN})
  if(NOT ARG_TEST_COST)
    set(ARG_TEST_COST 1)
  endif()
  foreach(lib ${ARG_LIBS})
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "tests/${folder}: its library ${lib} is not a target (a renamed or missing folder?)")
    endif()
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  if(NOT tests)
    message(FATAL_ERROR "tests/${folder}: no *_test.cpp file")
  endif()
  if(ARG_QTEST)
    list(APPEND ARG_LIBS Qt6::Test)
  endif()
  string(REPLACE "/" "_" exe ${folder})
  set(exe ${exe}_tests)
  add_executable(${exe} ${tests})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} vessaro_test_support GTest::gtest GTest::gmock)
  # Line tables are enough to read a failing test's stack; the libraries keep full
  # debug information.
  target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  # A test program starts many times (a process a suite, and one a test where tests run
  # alone): a position-dependent program is not relocated at each start (under the
  # sanitizers well over a million relocations, a fifth of a small test's processor time).
  target_link_options(${exe} PRIVATE -no-pie)
  vessaro_unity(${exe})
  if(NOT folder MATCHES "^platform/")
    target_link_libraries(${exe} PRIVATE vessaro_test_log_folder)
  endif()
  set(working_dir ${CMAKE_SOURCE_DIR}/tests/${folder})
  set(environment "VESSARO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(VESSARO_TEST_EACH_ALONE)
    gtest_discover_tests(${exe}
      WORKING_DIRECTORY ${working_dir}
      PROPERTIES ENVIRONMENT ${environment} TIMEOUT ${VESSARO_TEST_TIMEOUT}
      DISCOVERY_TIMEOUT 60
      # A parameterised test's cases carry names of their own: ctest lists them as they are.
      NO_PRETTY_VALUES)
  else()
    vessaro_discover_suites(${exe} ${working_dir} ${environment} ${ARG_TEST_COST})
  endif()
endfunction()

# vessaro_discover_suites(<test program> <working dir> <environment> <cost of a test>)
# After each link the program's suites are listed and written as ctest entries, as
# gtest_discover_tests does for single tests.
function(vessaro_discover_suites exe working_dir environment test_cost)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${exe})
  add_custom_command(TARGET ${exe} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${VESSARO_TEST_SUITES} discover $<TARGET_FILE:${exe}> ${working_dir}
            ${VESSARO_TEST_TIMEOUT} ${environment} ${test_cost} ${base}_suites.json ${base}_suites.cmake
    BYPRODUCTS ${base}_suites.json ${base}_suites.cmake
    VERBATIM)
  file(WRITE ${base}_include.cmake
    "if(EXISTS \"${base}_suites.cmake\")\n"
    "  include(\"${base}_suites.cmake\")\n"
    "else()\n"
    "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
