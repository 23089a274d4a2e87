# Precompiled headers: the standard headers every folder includes, and for the window
# folders Qt's and the layer's most used headers too. They halve the compile time of a
# window file, most of which is spent parsing Qt.
set(VESSARO_PCH_CORE <algorithm> <cstdint> <cstring> <functional> <memory> <optional> <string>
    <string_view> <vector>)
set(VESSARO_PCH_QT ${VESSARO_PCH_CORE} <QApplication> <QImage> <QPainter> <QString> <QWidget>
    [["platform/vcl/vcl_forms.h"]] [["platform/vcl/vcl_stdctrls.h"]])
# The targets whose folders may use Qt get the window set.
set(VESSARO_QT_DEPS Qt6::Widgets vessaro_platform_vcl vessaro_kv_ui vessaro_pdf_ui vessaro_cmpt)

# vessaro_precompile(<target> [QT])
function(vessaro_precompile target)
  cmake_parse_arguments(ARG "QT" "" "" ${ARGN})
  if(ARG_QT)
    target_precompile_headers(${target} PRIVATE ${VESSARO_PCH_QT})
  else()
    target_precompile_headers(${target} PRIVATE ${VESSARO_PCH_CORE})
  endif()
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
    set(qt "")
    foreach(dep ${ARG_DEPS})
      if(dep IN_LIST VESSARO_QT_DEPS)
        set(qt QT)
      endif()
    endforeach()
    vessaro_precompile(${target} ${qt})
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
  set(qt "")
  foreach(lib ${ARG_LIBS})
    if(lib IN_LIST VESSARO_QT_DEPS OR lib MATCHES "^vessaro_(platform_(vcl|ribbon|access|crash)|app|app_viewer|recognition_ui)$")
      set(qt QT)
    endif()
  endforeach()
  vessaro_precompile(${exe} ${qt})
  if(NOT folder MATCHES "^platform/")
    target_link_libraries(${exe} PRIVATE vessaro_test_log_folder)
  endif()
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${folder}
    PROPERTIES ENVIRONMENT "VESSARO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
