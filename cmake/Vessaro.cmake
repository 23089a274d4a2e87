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

# vessaro_add_tests(<folder under tests/> [QTEST] LIBS <targets...>)
# QTEST: the program drives widgets with Qt's test keys and mouse (Qt6::Test).
# All <name>_test.cpp files of the folder make one test program, tests/<folder>_tests
# (slashes as underscores). ctest still runs every test in a process of its own (one
# entry per test), so one test's crash does not hide another's result.
function(vessaro_add_tests folder)
  cmake_parse_arguments(ARG "QTEST" "" "LIBS" ${ARGN})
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
  # Every test starts a process of its own: a position-dependent program is not relocated
  # at each start (under the sanitizers well over a million relocations, a fifth of a small
  # test's processor time).
  target_link_options(${exe} PRIVATE -no-pie)
  vessaro_unity(${exe})
  if(NOT folder MATCHES "^platform/")
    target_link_libraries(${exe} PRIVATE vessaro_test_log_folder)
  endif()
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${folder}
    PROPERTIES ENVIRONMENT "VESSARO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60
    # A parameterised test's cases carry names of their own: ctest lists them as they are.
    NO_PRETTY_VALUES)
endfunction()
