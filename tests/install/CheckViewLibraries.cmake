# The kit's view libraries hold no preview code and no use of the in-process
# agent service: their symbol tables name neither. Expects NM and LIBS (a
# list of static libraries).
foreach(lib ${LIBS})
    execute_process(COMMAND ${NM} -C ${lib}
        COMMAND grep -E "OrivexChatPreview|MessageRowPreview|InProcessOrivexService|InProcessServiceProvider"
        OUTPUT_VARIABLE hits RESULTS_VARIABLE rcs)
    list(GET rcs 0 nm_rc)
    if(NOT nm_rc EQUAL 0)
        message(FATAL_ERROR "nm failed (${nm_rc}) on ${lib}")
    endif()
    if(hits)
        string(REGEX MATCH "[^\n]*" first "${hits}")
        message(FATAL_ERROR "${lib} names preview or in-process service symbols, e.g.\n  ${first}")
    endif()
endforeach()
