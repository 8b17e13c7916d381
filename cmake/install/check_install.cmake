# Installs the build into PREFIX (emptied first) and checks what a user of the tree relies on.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

foreach(f bin/Atrium bin/PatchKit lib/libLvPlatform.so lib/libLvCore.so lib/libLvUi.so lib/libDesignCore.so lib/libSendQueue.so
    lib/libPrintDesk.so share/applications/lumivane-atrium.desktop
    share/icons/hicolor/scalable/apps/lumivane-atrium.svg share/icons/hicolor/16x16/apps/lumivane-atrium.png
    share/icons/hicolor/256x256/apps/lumivane-atrium.png share/metainfo/com.lumivane.Atrium.metainfo.xml
    bin/ver_ctrl.ini bin/fontsys.zel bin/kovel.ico)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "missing after install: ${f}")
  endif()
endforeach()

file(READ ${PREFIX}/share/applications/lumivane-atrium.desktop desktop)
string(FIND "${desktop}" "\nExec=${PREFIX}/bin/Atrium\n" at)
if(at LESS 0)
  message(FATAL_ERROR "the desktop entry does not start the installed Atrium:\n${desktop}")
endif()

# Each program takes the libraries of the prefix, never those of the build.
foreach(p Atrium PatchKit)
  execute_process(COMMAND ldd ${PREFIX}/bin/${p} OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR libs MATCHES "not found")
    message(FATAL_ERROR "${p} misses libraries:\n${libs}")
  endif()
  if(NOT libs MATCHES "${PREFIX}/bin/../lib/libLvPlatform.so")
    message(FATAL_ERROR "${p} does not take the prefix's libraries:\n${libs}")
  endif()
endforeach()

# PatchKit without an argument ends at once, before it needs a display.
execute_process(COMMAND ${CMAKE_COMMAND} -E env DISPLAY= QT_QPA_PLATFORM=xcb ${PREFIX}/bin/PatchKit
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "the installed PatchKit without an argument: ${rc} ${out}${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
