# The kit's view libraries hold no preview code and no use of the in-process
# agent service: their symbol tables name neither. Expects NM and LIBS (a
# list of static libraries).
include(${CMAKE_CURRENT_LIST_DIR}/NoSymbols.cmake)
orivex_check_no_symbols("OrivexChatPreview|MessageRowPreview|InProcessOrivexService|InProcessServiceProvider"
                        "names preview or in-process service symbols")
