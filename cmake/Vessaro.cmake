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
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# vessaro_add_tests(<folder under tests/> [QTEST] LIBS <targets...>)
# QTEST: the programs drive widgets with Qt's test keys and mouse (Qt6::Test).
# Each <name>_test.cpp in the folder becomes one test program, registered with ctest
# test by test. Programs stay apart so that one suite's fault does not hide another's.
function(vessaro_add_tests folder)
  cmake_parse_arguments(ARG "QTEST" "" "LIBS" ${ARGN})
  foreach(lib ${ARG_LIBS})
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  if(ARG_QTEST)
    list(APPEND ARG_LIBS Qt6::Test)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  string(REPLACE "/" "_" prefix ${folder})
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    set(exe ${prefix}_${name})
    add_executable(${exe} ${src})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} vessaro_test_support GTest::gtest GTest::gmock)
    if(NOT folder MATCHES "^platform/")
      target_link_libraries(${exe} PRIVATE vessaro_test_log_folder)
    endif()
    gtest_discover_tests(${exe}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${folder}
      PROPERTIES ENVIRONMENT "VESSARO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
