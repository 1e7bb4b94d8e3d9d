# The kit's shipped libraries neither contain nor link the in-process agent
# service and its recordings. Expects NM, LIBS (the shipped static libraries)
# and LINKS (one "<target>=<library it links>" per link of a shipped target,
# direct or through others, taken from the build's link interface).
foreach(link ${LINKS})
    if(link MATCHES "^([^=]+)=orivex_inprocess_service$")
        message(FATAL_ERROR "${CMAKE_MATCH_1} links the in-process agent service (orivex_inprocess_service)")
    endif()
endforeach()
foreach(lib ${LIBS})
    execute_process(COMMAND ${NM} -C ${lib}
        COMMAND grep -E "InProcessOrivexService|InProcessServiceProvider|bundledRecording|qInitResources_recordings"
        OUTPUT_VARIABLE hits RESULTS_VARIABLE rcs)
    list(GET rcs 0 nm_rc)
    if(NOT nm_rc EQUAL 0)
        message(FATAL_ERROR "nm failed (${nm_rc}) on ${lib}")
    endif()
    if(hits)
        string(REGEX MATCH "[^\n]*" first "${hits}")
        message(FATAL_ERROR "${lib} holds in-process service code or its recordings, e.g.\n  ${first}")
    endif()
endforeach()
list(LENGTH LIBS count)
message(STATUS "${count} shipped libraries checked")
