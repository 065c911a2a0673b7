# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# What keeps a build from a fresh clone short: ccache where installed, unity batches and
# precompiled headers shared by every target that uses Qt. Included before the first target.

option(Z310_CCACHE "Compile through ccache when it is installed" ON)
option(Z310_PCH "Precompile the Qt and standard headers the targets share" ON)

find_program(Z310_CCACHE_PROGRAM ccache)
if(Z310_CCACHE AND Z310_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # ccache takes compilations that use a precompiled header only with this sloppiness. In
  # depend mode it reads the compiler's dependency file instead of running the preprocessor
  # once more, so a miss (every compilation of a fresh clone) costs next to nothing.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_DEPEND=true
      ${Z310_CCACHE_PROGRAM})
endif()

if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()

# Three precompiled headers, each built once and reused by every target of its kind, so
# that the targets below Qt Widgets do not see its classes and only the tests see GoogleTest.
set(z310_pch_core
  <algorithm> <array> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque>
  <functional> <map> <memory> <optional> <set> <span> <string> <string_view> <vector>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QObject> <QString> <QStringList> <QTimer>)
set(z310_pch_widgets ${z310_pch_core}
  <QAction> <QApplication> <QImage> <QKeyEvent> <QLineEdit> <QMenu> <QMouseEvent>
  <QPainter> <QPointer> <QWidget>)
set(z310_pch_test ${z310_pch_widgets} <QTemporaryDir> <gmock/gmock.h> <gtest/gtest.h>)

# A target that only builds the precompiled header, with the link libraries that give it
# the same definitions as the targets that reuse it.
function(z310_pch_host kind)
  set(name z310_pch_${kind})
  set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_precompile_headers(${name} PRIVATE ${z310_pch_${kind}})
endfunction()

if(Z310_PCH)
  z310_pch_host(core Qt6::Core)
  z310_pch_host(widgets Qt6::Widgets)
  if(Z310_TESTS)
    find_package(GTest REQUIRED)
    z310_pch_host(test Qt6::Widgets GTest::gtest GTest::gmock)
  endif()
endif()

# Every library the target links, directly or through the project's own libraries.
function(z310_link_closure target out)
  set(seen ${target})
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    get_target_property(direct ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS direct interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(NOT lib OR lib IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${lib})
      if(TARGET ${lib})
        get_target_property(imported ${lib} IMPORTED)
        if(NOT imported)
          list(APPEND todo ${lib})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(z310_directory_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    z310_directory_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Run once every folder is read: each compiled target that uses Qt reuses the precompiled
# header of its kind; targets without Qt keep their plain compilation.
function(z310_apply_pch)
  if(NOT Z310_PCH)
    return()
  endif()
  z310_directory_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^z310_pch_")
      continue()
    endif()
    z310_link_closure(${target} libs)
    if("GTest::gtest" IN_LIST libs OR "GTest::gmock" IN_LIST libs)
      set(host z310_pch_test)
    elseif("Qt6::Widgets" IN_LIST libs)
      set(host z310_pch_widgets)
    elseif(libs MATCHES "Qt6::")
      set(host z310_pch_core)
    else()
      continue()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
    # AUTOMOC's collection file is empty for most targets: loading the header would cost it
    # more than it saves the few that are not.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL z310_apply_pch)
