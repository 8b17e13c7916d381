# lv_add_module(name FOLDER dir LIBS ... [TEST_LIBS ...] [WIDGETS]): a library of every source in
# `dir`, and one test program per tests/*_test.cpp of it. WIDGETS marks a module of windows, whose
# tests get a QApplication.
#
# A module named in LV_CORE_MODULES or LV_UI_MODULES is a piece of one of the two shared libraries
# that hold the process-wide state (lv_add_shared_part): its sources build an object library
# `<name>_piece`, compiled with default visibility since the shared library exports its whole API,
# and `<name>` is an interface target that links the shared library. So every program and library
# that uses the module shares the one copy of its caches, pools and registries. Other modules are
# static libraries of their own.
function(lv_add_module name)
  cmake_parse_arguments(M "WIDGETS" "PREFIX" "LIBS;TEST_LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$") # a program's main is not part of its library
  _lv_part_of(${name} part)
  if(part)
    # A piece links the pieces of its own shared library (for their usage requirements only: an
    # object library takes no objects from another) and the other modules as their users do.
    set(piece_libs "")
    foreach(l ${M_LIBS})
      _lv_part_of(${l} lpart)
      if(lpart STREQUAL part)
        list(APPEND piece_libs ${l}_piece)
      else()
        list(APPEND piece_libs ${l})
      endif()
    endforeach()
    add_library(${name}_piece OBJECT ${sources})
    target_include_directories(${name}_piece PUBLIC ${dir})
    target_link_libraries(${name}_piece PUBLIC ${piece_libs})
    set_target_properties(${name}_piece PROPERTIES CXX_VISIBILITY_PRESET default)
    set_property(GLOBAL APPEND PROPERTY LV_PIECES_${part} ${name}_piece)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${dir})
    target_link_libraries(${name} INTERFACE ${part} ${M_LIBS})
  else()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${dir})
    target_link_libraries(${name} PUBLIC ${M_LIBS})
  endif()
  if(NOT M_PREFIX)
    set(M_PREFIX ${name})
  endif()
  set(widgets "")
  if(M_WIDGETS)
    set(widgets WIDGETS)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    lv_add_test(${M_PREFIX}_${n} SOURCES ${t} LIBS ${name} ${M_TEST_LIBS} testsupport ${widgets})
  endforeach()
endfunction()

# The shared library a module is a piece of, or "".
function(_lv_part_of name out)
  set(part "")
  if(name IN_LIST LV_CORE_MODULES)
    set(part lvcore)
  elseif(name IN_LIST LV_UI_MODULES)
    set(part lvui)
  endif()
  set(${out} "${part}" PARENT_SCOPE)
endfunction()

# lv_add_shared_part(target OUTPUT_NAME name): the shared library of every piece that lv_add_module
# made for `target`. Called once all modules are defined.
function(lv_add_shared_part target)
  cmake_parse_arguments(S "" "OUTPUT_NAME" "" ${ARGN})
  get_property(pieces GLOBAL PROPERTY LV_PIECES_${target})
  add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/cmake/deliverable.cpp)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${S_OUTPUT_NAME})
  target_link_libraries(${target} PRIVATE ${pieces})
  lv_internal_library(${target})
endfunction()
