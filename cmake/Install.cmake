# cmake --install: the two programs in bin/, the shared libraries in lib/, a desktop entry and an
# icon. The installed programs find the libraries beside them through their RPATH, so the tree can
# live under any prefix; Atrium's program directory (param.ini, ver_ctrl.ini, fontsys.zel) is bin/.
include(GNUInstallDirs)

set_target_properties(Atrium PatchKit PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
set_target_properties(DesignCore SendQueue PrintDesk lvcore lvui platform PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS Atrium PatchKit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS platform lvcore lvui DesignCore SendQueue PrintDesk
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry names the installed program by its full path, under the prefix given at
# install time (cmake --install --prefix ...), not the one of the configure step.
set(_desktop_in ${CMAKE_CURRENT_LIST_DIR}/install/lumivane-atrium.desktop.in)
install(CODE "
  set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(_desktop \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/lumivane-atrium.desktop\")
  message(STATUS \"Installing: \${_desktop}\")
  configure_file(\"${_desktop_in}\" \"\${_desktop}\" @ONLY)
")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/install/lumivane-atrium.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# An install into a fresh prefix: every file in its place, the programs finding their libraries
# there, PatchKit without an argument ending at once.
add_test(NAME install_into_a_temporary_prefix
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-check
    -P ${CMAKE_CURRENT_LIST_DIR}/install/check_install.cmake)
set_tests_properties(install_into_a_temporary_prefix PROPERTIES TIMEOUT 300)
