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
  endforeach()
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
