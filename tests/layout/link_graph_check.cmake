# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Reads the library link graph and fails on what the layout forbids: a cycle, Qt Widgets
# reached from a library below the windows, Qt Widgets reached from z310ctl.
#   cmake -DGRAPH=links.dot -P link_graph_check.cmake
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P link_graph_check.cmake
# The second form configures the sources afresh in WORK_DIR and writes the graph there, so
# the build tree under test is left as it is.

cmake_minimum_required(VERSION 3.25)

# The libraries that may reach Qt Widgets: the skin engine, the shared controls, the window
# folders and the shell.
set(widget_libraries z310_skin z310_widgets z310_macro_ui z310_editor z310_update z310_app)

if(NOT GRAPH)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  file(WRITE ${WORK_DIR}/CMakeGraphVizOptions.cmake
       "set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
            -DZ310_TESTS=OFF -DZ310_BENCH=OFF -DZ310_FUZZ=OFF --graphviz=${WORK_DIR}/links.dot
    RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring for the link graph failed:\n${errors}")
  endif()
  set(GRAPH ${WORK_DIR}/links.dot)
endif()

# Nodes: "nodeN" [ label = "name", shape = octagon ];   edges: ... // from -> to
file(STRINGS ${GRAPH} lines)
set(nodes)
set(static_libraries)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *\"node[0-9]+\" \\[ label = \"([^\"]+)\", shape = ([a-z]+) \\];$")
    list(APPEND nodes ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2 STREQUAL "octagon")
      list(APPEND static_libraries ${CMAKE_MATCH_1})
    endif()
  elseif(line MATCHES "// ([^ ]+) -> ([^ ]+)$")
    # The precompiled-header hosts show up as links of every target that reuses their
    # header; they carry no code.
    set(from ${CMAKE_MATCH_1})
    set(to ${CMAKE_MATCH_2})
    if(NOT to MATCHES "^z310_pch_")
      string(MAKE_C_IDENTIFIER "${from}" from_key)
      string(MAKE_C_IDENTIFIER "${to}" to_key)
      list(APPEND links_${from_key} ${to})
      list(APPEND linked_by_${to_key} ${from})
    endif()
  endif()
endforeach()
if(NOT nodes)
  message(FATAL_ERROR "no targets in ${GRAPH}")
endif()

# True when one of the targets in list names is still left.
function(any_left names out)
  foreach(name IN LISTS names)
    if(name IN_LIST left)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# A cycle: peel off the targets that link nothing left or that nothing left links; what
# cannot be peeled off lies on a cycle.
set(left ${nodes})
set(peeled TRUE)
while(left AND peeled)
  set(peeled FALSE)
  foreach(node IN LISTS left)
    string(MAKE_C_IDENTIFIER "${node}" key)
    any_left("${links_${key}}" links_left)
    any_left("${linked_by_${key}}" linked_left)
    if(NOT links_left OR NOT linked_left)
      list(REMOVE_ITEM left ${node})
      set(peeled TRUE)
    endif()
  endforeach()
endwhile()
set(faults)
if(left)
  list(JOIN left " " names)
  list(APPEND faults "cycle among: ${names}")
endif()

# Qt Widgets among everything a target links, directly or through other libraries.
function(reaches_widgets target out)
  set(seen ${target})
  set(todo ${target})
  set(path_${target} ${target})
  while(todo)
    list(POP_FRONT todo current)
    string(MAKE_C_IDENTIFIER "${current}" key)
    foreach(to IN LISTS links_${key})
      if(to IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${to})
      set(path_${to} "${path_${current}} -> ${to}")
      if(to STREQUAL "Qt6::Widgets")
        set(${out} "${path_${to}}" PARENT_SCOPE)
        return()
      endif()
      list(APPEND todo ${to})
    endforeach()
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(checked)
foreach(library IN LISTS static_libraries)
  if(library MATCHES "^z310_" AND NOT library IN_LIST widget_libraries)
    list(APPEND checked ${library})
  endif()
endforeach()
if("z310ctl" IN_LIST nodes)
  list(APPEND checked z310ctl)
endif()
foreach(target IN LISTS checked)
  reaches_widgets(${target} path)
  if(path)
    list(APPEND faults "Qt Widgets below the windows: ${path}")
  endif()
endforeach()

# One line per fault, unwrapped, so that a reader (and the check's own tests) sees each path.
foreach(fault IN LISTS faults)
  message(NOTICE "${fault}")
endforeach()
list(LENGTH faults fault_count)
if(fault_count GREATER 0)
  message(FATAL_ERROR "${fault_count} faults in the link graph ${GRAPH}")
endif()
list(LENGTH nodes count)
list(JOIN widget_libraries ", " allowed)
message(STATUS "link graph of ${count} targets: no cycle, Qt Widgets only in ${allowed}")
