# lv_add_module(name FOLDER dir LIBS ... [TEST_LIBS ...] [WIDGETS]): a static library of every
# source in `dir`, and one test program per tests/*_test.cpp of it. WIDGETS marks a module of
# windows, whose tests get a QApplication.
function(lv_add_module name)
  cmake_parse_arguments(M "WIDGETS" "PREFIX" "LIBS;TEST_LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$") # a program's main is not part of its library
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${dir})
  target_link_libraries(${name} PUBLIC ${M_LIBS})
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
