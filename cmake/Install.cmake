# cmake --install: the two programs in bin/, the shared libraries in lib/, a desktop entry, its
# icons and AppStream metadata. The installed programs find the libraries beside them through their
# RPATH, so the tree can live under any prefix; Atrium's program directory is bin/, which gets the
# files the programs look for there: the installed data date (ver_ctrl.ini), the font list
# (fontsys.zel) and the windows' icon (kovel.ico).
include(GNUInstallDirs)

# The icons are drawn from the one SVG: PNGs for the desktop's icon theme and the windows' .ico.
find_program(LV_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(LV_MAGICK_CONVERT convert REQUIRED)
set(_icon_svg ${CMAKE_CURRENT_LIST_DIR}/install/lumivane-atrium.svg)
set(_icon_dir ${CMAKE_BINARY_DIR}/icons)
set(_icon_sizes 16 22 24 32 48 64 128 256)
set(_icon_pngs)
foreach(size ${_icon_sizes})
  set(_png ${_icon_dir}/${size}x${size}/lumivane-atrium.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_icon_dir}/${size}x${size}
    COMMAND ${LV_RSVG_CONVERT} -w ${size} -h ${size} -o ${_png} ${_icon_svg}
    DEPENDS ${_icon_svg} VERBATIM)
  list(APPEND _icon_pngs ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${_icon_dir}/kovel.ico
  COMMAND ${LV_MAGICK_CONVERT} ${_icon_dir}/16x16/lumivane-atrium.png ${_icon_dir}/32x32/lumivane-atrium.png
    ${_icon_dir}/48x48/lumivane-atrium.png ${_icon_dir}/256x256/lumivane-atrium.png ${_icon_dir}/kovel.ico
  DEPENDS ${_icon_pngs} VERBATIM)
add_custom_target(lumivane_icons ALL DEPENDS ${_icon_pngs} ${_icon_dir}/kovel.ico)

configure_file(${CMAKE_CURRENT_LIST_DIR}/install/lumivane-atrium.metainfo.xml
  ${CMAKE_BINARY_DIR}/com.lumivane.Atrium.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/com.lumivane.Atrium.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/install/ver_ctrl.ini ${CMAKE_CURRENT_LIST_DIR}/install/fontsys.zel
  ${_icon_dir}/kovel.ico DESTINATION ${CMAKE_INSTALL_BINDIR})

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

# The Debian package (scripts/package) installed into a fresh root, run to the shop's product page
# and removed; skipped where the packaging tools are not installed (scripts/deps --package).
add_test(NAME package_installs_runs_and_removes
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/install/check_package.py ${CMAKE_BINARY_DIR})
set_tests_properties(package_installs_runs_and_removes PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77
  RESOURCE_LOCK install_tree)
