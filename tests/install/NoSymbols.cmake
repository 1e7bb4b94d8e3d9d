# orivex_check_no_symbols(<pattern> <what>): fails when the symbol table of
# any library in LIBS (read with NM) names a symbol matching <pattern>
# (an extended regular expression); <what> says what such a symbol means.
function(orivex_check_no_symbols pattern what)
    foreach(lib ${LIBS})
        execute_process(COMMAND ${NM} -C ${lib}
            COMMAND grep -E "${pattern}"
            OUTPUT_VARIABLE hits RESULTS_VARIABLE rcs)
        list(GET rcs 0 nm_rc)
        if(NOT nm_rc EQUAL 0)
            message(FATAL_ERROR "nm failed (${nm_rc}) on ${lib}")
        endif()
        if(hits)
            string(REGEX MATCH "[^\n]*" first "${hits}")
            message(FATAL_ERROR "${lib} ${what}, e.g.\n  ${first}")
        endif()
    endforeach()
endfunction()
