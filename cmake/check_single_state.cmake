# Run by the test "process_state_defined_once" (and by the check's own tests):
#   cmake -DNM=nm -DCXXFILT=c++filt -DFILES="path;..." -P check_single_state.cmake
# Fails when a function-local static of our code (its object, `_ZZ...`, or its guard variable,
# `_ZGVZ...`) is defined in more than one of the given shared objects and programs: each would hold
# a cache, a pool or a registry of its own in one process. The whole symbol table is read, since
# such statics are mostly local symbols. The standard library's and Qt's header templates keep a
# copy per object by design and are not ours to place; names of functions (__func__) are constants.
set(where "")
set(all "")
foreach(file ${FILES})
  execute_process(COMMAND ${NM} --defined-only ${file} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${file}")
  endif()
  string(REGEX MATCHALL "[ \t](_ZZ|_ZGVZ)[A-Za-z0-9_.$]+" found "${text}")
  list(TRANSFORM found STRIP)
  list(REMOVE_DUPLICATES found)
  foreach(sym ${found})
    string(MAKE_C_IDENTIFIER "${sym}" id)
    list(APPEND in_${id} ${file})
    list(APPEND all ${sym})
  endforeach()
endforeach()

set(doubled "")
list(REMOVE_DUPLICATES all)
foreach(sym ${all})
  string(MAKE_C_IDENTIFIER "${sym}" id)
  list(LENGTH in_${id} n)
  if(n GREATER 1)
    list(APPEND doubled ${sym})
  endif()
endforeach()

set(failed FALSE)
foreach(sym ${doubled})
  execute_process(COMMAND ${CXXFILT} ${sym} OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^guard variable for " "" bare "${name}")
  if(bare MATCHES "^(std::|__gnu_cxx::|QtPrivate::|QtMetaContainerPrivate::|QtGlobalStatic::|Q[A-Z][A-Za-z0-9_]*(<|::))"
      OR bare MATCHES "::(__func__|__PRETTY_FUNCTION__)$")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${sym}" id)
  message(SEVERE_ERROR "defined in more than one object: ${name} (${in_${id}})")
  set(failed TRUE)
endforeach()
list(LENGTH all count)
message(STATUS "${count} function-local statics looked at")
if(failed)
  message(FATAL_ERROR "process-wide state is defined more than once")
endif()
