# Runs the demo offscreen with a picture folder and checks what it saved:
# a picture after the answer and one of the whole chat, each a PNG of the
# window's size with real content (not a blank frame).
file(REMOVE_RECURSE ${OUT})
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(
    COMMAND ${DEMO} --say "hello" --pace 0.2 --screenshot ${OUT}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 150)
message("${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "demo failed (${result}): ${errors}")
endif()
if(NOT output MATCHES "done: 1 utterance")
    message(FATAL_ERROR "the demo did not finish its utterance")
endif()
foreach(name answer-01.png chat.png)
    set(path ${OUT}/${name})
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "missing picture ${path}")
    endif()
    file(READ ${path} header LIMIT 24 HEX)
    # PNG signature, then the IHDR width and height (big-endian).
    string(SUBSTRING "${header}" 0 16 signature)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "${path} is not a PNG")
    endif()
    string(SUBSTRING "${header}" 32 8 width_hex)
    string(SUBSTRING "${header}" 40 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    if(width LESS 300 OR height LESS 500)
        message(FATAL_ERROR "${path} is ${width}x${height}, smaller than the window")
    endif()
    file(SIZE ${path} size)
    # A blank frame compresses to a few hundred bytes; a drawn chat is
    # far larger.
    if(size LESS 8000)
        message(FATAL_ERROR "${path} has only ${size} bytes: nothing was drawn")
    endif()
endforeach()
if(NOT output MATCHES "picture: [^\n]*answer-01.png")
    message(FATAL_ERROR "the demo did not report its picture")
endif()
