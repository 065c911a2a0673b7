# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Debian's standard build flags (dpkg-buildflags) for every target where the tool is at
# hand, so that the programs in the package carry the distribution's hardening: stack
# protector, fortified functions, format checks, read-only relocations bound at start.
# The optimisation and debug levels stay with the build type, and source paths stay
# absolute in the debug information. Included before the first target.

option(Z310_DPKG_BUILDFLAGS "Compile and link with the flags of dpkg-buildflags" ON)
find_program(Z310_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)

if(Z310_DPKG_BUILDFLAGS AND Z310_DPKG_BUILDFLAGS_PROGRAM)
  # Every hardening feature unless the caller chose otherwise.
  set(z310_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
  if(z310_maint_options STREQUAL "")
    set(z310_maint_options hardening=+all)
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${z310_maint_options}
              ${Z310_DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE z310_flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE z310_result)
    if(NOT z310_result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(z310_flags UNIX_COMMAND "${z310_flags}")
    list(FILTER z310_flags EXCLUDE REGEX "^-(O.*|g.*|f(file|debug|macro)-prefix-map=.*)$")
    # Fortified functions need an optimising build; glibc warns otherwise.
    if(CMAKE_BUILD_TYPE STREQUAL Debug)
      list(FILTER z310_flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
    endif()
    if(kind STREQUAL LDFLAGS)
      add_link_options(${z310_flags})
    else()
      add_compile_options(${z310_flags})
    endif()
  endforeach()
endif()
