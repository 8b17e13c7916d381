# Build rules that keep the layers apart.

# Collects every target that `target` links, directly or through other targets.
function(_lv_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(type ${t} TYPE)
    set(props INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND props LINK_LIBRARIES)
    endif()
    foreach(p ${props})
      get_target_property(libs ${t} ${p})
      if(libs)
        foreach(l ${libs})
          # $<LINK_ONLY:x> and similar wrappers: keep the name inside.
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
          string(REGEX REPLACE "^\\$<LINK_LIBRARY:[A-Z_]+,(.*)>$" "\\1" l "${l}")
          if(NOT l MATCHES "^\\$<")
            list(APPEND todo ${l})
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configure step when a logic target links QtWidgets or WebEngine, and adds a test per
# target showing that a widget header does not even compile against it.
function(lv_check_logic_targets)
  foreach(t ${ARGN})
    _lv_link_closure(${t} closure)
    foreach(l ${closure})
      if(l MATCHES "^Qt6?::(Widgets|WebEngineWidgets|WebEngineCore|OpenGLWidgets)$")
        message(FATAL_ERROR "logic target ${t} links ${l}: logic code never uses QtWidgets")
      endif()
    endforeach()
    add_library(widget_probe_${t} OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/widget_probe.cpp)
    target_link_libraries(widget_probe_${t} PRIVATE ${t})
    add_test(NAME layer_${t}_refuses_widgets
      COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target widget_probe_${t})
    # Two builds in one build folder at once would both write its logs: one at a time.
    set_tests_properties(layer_${t}_refuses_widgets PROPERTIES
      PASS_REGULAR_EXPRESSION "QWidget: No such file or directory" TIMEOUT 120 RESOURCE_LOCK lv_build_folder)
    _lv_refuse_widget_types(${t})
  endforeach()
endfunction()

# Writes `text` to `file` unless it holds it already, so that what depends on the file is not made
# again on every configure.
function(_lv_write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

# The names of QtWidgets' classes (its headers named after them, less those QtGui or QtCore hold
# too), written once to widget_types.txt of the build folder.
function(_lv_widget_type_names out)
  set(file ${CMAKE_BINARY_DIR}/widget_types.txt)
  get_property(done GLOBAL PROPERTY LV_WIDGET_TYPES_WRITTEN)
  if(NOT done)
    get_target_property(dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
    set(widgets "")
    set(others "")
    foreach(d ${dirs})
      file(GLOB headers LIST_DIRECTORIES false RELATIVE ${d} ${d}/Q*)
      list(FILTER headers INCLUDE REGEX "^Q[A-Z][A-Za-z0-9]*$")
      if(d MATCHES "/QtWidgets$")
        list(APPEND widgets ${headers})
      else()
        list(APPEND others ${headers})
      endif()
    endforeach()
    list(REMOVE_ITEM widgets ${others})
    if(NOT widgets)
      message(FATAL_ERROR "no QtWidgets class headers found in ${dirs}")
    endif()
    list(JOIN widgets "\n" lines)
    _lv_write_if_changed(${file} "${lines}\n")
    set_property(GLOBAL PROPERTY LV_WIDGET_TYPES_WRITTEN TRUE)
  endif()
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# The build refuses a widget type named in the sources or headers of logic target `t` (in code, not
# in comments): a forward declaration compiles without QtWidgets, so this is read, not compiled.
# The test layer_<t>_refuses_widget_types shows the check failing on a planted header.
function(_lv_refuse_widget_types t)
  _lv_widget_type_names(names)
  set(owners ${t})
  if(TARGET ${t}_piece)
    list(APPEND owners ${t}_piece)
  endif()
  get_property(pieces GLOBAL PROPERTY LV_PIECES_${t})
  list(APPEND owners ${pieces})
  set(files "")
  foreach(o ${owners})
    get_target_property(dir ${o} SOURCE_DIR)
    get_target_property(sources ${o} SOURCES)
    if(NOT sources)
      continue()
    endif()
    foreach(s ${sources})
      if(s MATCHES "\\$<")
        continue()
      endif()
      get_filename_component(s ${s} ABSOLUTE BASE_DIR ${dir})
      # Generated files (export headers, moc output) are not written by hand.
      if(s MATCHES "^${CMAKE_BINARY_DIR}/" OR s MATCHES "/cmake/deliverable\\.cpp$")
        continue()
      endif()
      list(APPEND files ${s})
      # A source's header of the same name, where the target does not list it.
      if(s MATCHES "\\.cpp$")
        string(REGEX REPLACE "\\.cpp$" ".h" h ${s})
        if(EXISTS ${h})
          list(APPEND files ${h})
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(list_file ${CMAKE_BINARY_DIR}/widget_types/${t}.files)
  list(JOIN files "\n" lines)
  _lv_write_if_changed(${list_file} "${lines}\n")
  set(script ${PROJECT_SOURCE_DIR}/cmake/check_widget_types.cmake)
  set(stamp ${CMAKE_BINARY_DIR}/widget_types/${t}.passed)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DNAMES=${names} -DFILES=${list_file} -DSTAMP=${stamp} -P ${script}
    DEPENDS ${files} ${list_file} ${names} ${script}
    COMMENT "Checking that ${t} names no widget type" VERBATIM)
  add_custom_target(widget_types_${t} ALL DEPENDS ${stamp})
  foreach(o ${owners})
    get_target_property(type ${o} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${o} widget_types_${t})
    endif()
  endforeach()
  set(planted ${PROJECT_SOURCE_DIR}/cmake/widget_type_probe.h)
  add_custom_target(widget_type_probe_${t}
    COMMAND ${CMAKE_COMMAND} -DNAMES=${names} -DFILES=${list_file} -DEXTRA=${planted} -P ${script}
    VERBATIM)
  set_target_properties(widget_type_probe_${t} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  add_test(NAME layer_${t}_refuses_widget_types
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target widget_type_probe_${t})
  set_tests_properties(layer_${t}_refuses_widget_types PROPERTIES
    PASS_REGULAR_EXPRESSION "widget_type_probe\\.h: QWidget" TIMEOUT 120 RESOURCE_LOCK lv_build_folder)
endfunction()

# lv_add_deliverable(Name CORE core CLASS cls BASE_NAME MACRO INTERFACE_LIBS ...): a shared library
# made of the whole of a static core library. The core is compiled as part of the shared library, so
# its MACRO_EXPORT (header "<name in lower case>_export.h") marks what the library exports; a linker
# version script keeps every other symbol local too, among them the standard library's templates
# instantiated on Qt types, which take default visibility whatever the compiler is told. Users of
# the library see the core's folder for the exported headers and INTERFACE_LIBS for what those
# headers include; the core's tests link the core directly.
function(lv_add_deliverable name)
  cmake_parse_arguments(D "" "CORE;CLASS;BASE_NAME" "INTERFACE_LIBS" ${ARGN})
  string(TOLOWER ${name} lower)
  add_library(${name} SHARED ${PROJECT_SOURCE_DIR}/cmake/deliverable.cpp)
  generate_export_header(${name} BASE_NAME ${D_BASE_NAME}
    EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/${lower}_export.h)
  target_compile_definitions(${D_CORE} PRIVATE ${name}_EXPORTS)
  target_include_directories(${D_CORE} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${D_CORE}>")
  target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} INTERFACE ${D_INTERFACE_LIBS})
  if(D_CLASS)
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${lower}.map)
    file(CONFIGURE OUTPUT ${map} CONTENT [[{
  global:
    extern "C++" {
      @D_CLASS@::*;
      *thunk?to?@D_CLASS@::*;
      "typeinfo for @D_CLASS@";
      "typeinfo name for @D_CLASS@";
      "vtable for @D_CLASS@";
    };
  local: *;
};
]] @ONLY)
    target_link_options(${name} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
endfunction()

# lv_internal_library(target): a shared library that holds process-wide state for the others
# (LvPlatform, LvCore, LvUi) exports all of our code but keeps its copies of the standard library's
# templates to itself (cmake/internal.map says why), so no system library loaded into the same
# process can stand in for them.
function(lv_internal_library target)
  set(map ${PROJECT_SOURCE_DIR}/cmake/internal.map)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()
