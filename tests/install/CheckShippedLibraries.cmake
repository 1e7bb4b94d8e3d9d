# The kit's shipped libraries neither contain nor link the in-process agent
# service and its recordings. Expects NM, LIBS (the shipped static libraries)
# and LINKS (one "<target>=<library it links>" per link of a shipped target,
# direct or through others, taken from the build's link interface).
foreach(link ${LINKS})
    if(link MATCHES "^([^=]+)=orivex_inprocess_service$")
        message(FATAL_ERROR "${CMAKE_MATCH_1} links the in-process agent service (orivex_inprocess_service)")
    endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/NoSymbols.cmake)
orivex_check_no_symbols("InProcessOrivexService|InProcessServiceProvider|bundledRecording|qInitResources_recordings"
                        "holds in-process service code or its recordings")
list(LENGTH LIBS count)
message(STATUS "${count} shipped libraries checked")
