# Builds the probe libraries TARGETS and runs the check script CHECK on them (its other arguments
# come through), saying how the check ended.
foreach(t ${TARGETS})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${t} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot build ${t}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DCXXFILT=${CXXFILT} "-DLIBS=${LIBS}" "-DFILES=${FILES}" "-DINTERNAL=${INTERNAL}" -P ${CHECK}
  RESULT_VARIABLE rc)
if(rc EQUAL 0)
  message(STATUS "check passed")
else()
  message(STATUS "check failed")
endif()
