# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in a build folder makes pid-regulator_<version>_<arch>.deb of
# everything `cmake --install` lays out, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The pid-regulator developers")
set(CPACK_PACKAGE_CONTACT "The pid-regulator developers <developers@pidregulator.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Library dependencies come from the binaries, libqt6svg6 among them (pid-trace writes SVG
# pictures with QtSvg), which also holds the SVG icon engine the window draws its icon with;
# scripts/test-package checks that it stays there, once. The window also needs the fonts its
# layout is mapped to; pid-explorer's file dialog speaks Russian with Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The project's own stand-in domain, reserved like the id and the contact address.
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pidregulator.example/")
# The synopsis is the project's DESCRIPTION; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
A small desktop program for learning how a discrete PID regulator shapes a
transient. The regulator closes a loop around a built-in process,
y = 10*sin((i - u)/40), for 100 steps, and the regulator signal, the error
and the process output grow live on a chart. The window's texts are Russian.

The package also holds pid-explorer, which redraws the transient live under
sliders for finding good gains, and pid-trace, which performs the same runs
without a display and prints every step as tab-separated values.]=])

# Debian wants a changelog in its own format beside the package's documentation.
execute_process(COMMAND date --utc --rfc-email --date=${PID_RELEASE_DATE}
  OUTPUT_VARIABLE PID_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in changelog @ONLY)
add_custom_command(
  OUTPUT changelog.gz
  COMMAND gzip -9 --no-name --force --keep changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(pid_debian_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripped install, as cpack makes, also drops the compilers' .comment notes from the programs,
# as Debian's own stripping does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program $<TARGET_FILE_NAME:pid-regulator> $<TARGET_FILE_NAME:pid-trace>
        $<TARGET_FILE_NAME:pid-explorer>)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# The package's file dates are those of the commit it is built from (or SOURCE_DATE_EPOCH when
# set), so that every build of a commit packs the same bytes.
execute_process(COMMAND date --utc --date=${PID_RELEASE_DATE} +%s
  OUTPUT_VARIABLE PID_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageDate.cmake.in PackageDate.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/PackageDate.cmake)

include(CPack)
