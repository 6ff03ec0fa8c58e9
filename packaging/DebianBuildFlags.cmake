# SPDX-License-Identifier: MIT
# Debian's build flags for the package build, as dpkg-buildflags gives them to any package:
# PID_DEBIAN_COMPILE_FLAGS (CPPFLAGS and CXXFLAGS: fortified functions, stack protection, the
# source folder mapped out of file names) and PID_DEBIAN_LINK_FLAGS (LDFLAGS: relro, bind now).
# Every hardening feature is asked for unless DEB_BUILD_MAINT_OPTIONS says otherwise. The
# options come after CMake's own, so their optimisation level is the one that counts; none of
# them changes how a number is computed (-ffp-contract=off stays, nothing turns on fast maths).
find_program(PID_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(ENV{DEB_BUILD_MAINT_OPTIONS} hardening=+all)
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # From the source folder, whose path the file-name mapping takes.
  execute_process(COMMAND ${PID_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE pid_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(pid_flags_${kind} UNIX_COMMAND "${pid_flags}")
endforeach()
set(PID_DEBIAN_COMPILE_FLAGS ${pid_flags_CPPFLAGS} ${pid_flags_CXXFLAGS})
set(PID_DEBIAN_LINK_FLAGS ${pid_flags_LDFLAGS})
foreach(flag IN LISTS PID_DEBIAN_COMPILE_FLAGS)
  if(flag MATCHES "fast-math|^-Ofast$|^-ffp-contract=(fast|on)$")
    message(FATAL_ERROR "dpkg-buildflags gives ${flag}, which would change the run's numbers")
  endif()
endforeach()
message(STATUS "Debian build flags: ${PID_DEBIAN_COMPILE_FLAGS} | ${PID_DEBIAN_LINK_FLAGS}")
