# Runs the demo offscreen with a picture folder and checks what it saved and
# printed: the scripted conversation (four questions, each answered by the
# recording that fits it: plain text, a Markdown agenda citing its sources, a
# typed record list, a Markdown summary), a picture after each answer and one
# of the whole chat, each a PNG of the window's size with real content, no
# answer's picture a copy of another; then the recording without an answer, which ends
# in the kit's time-out answer instead of a failed run.
cmake_policy(SET CMP0057 NEW)
file(REMOVE_RECURSE ${OUT})
set(ENV{QT_QPA_PLATFORM} offscreen)

function(check_png path)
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
endfunction()

execute_process(
    COMMAND ${DEMO} --pace 0.2 --screenshot ${OUT}/script
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 200)
message("${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "demo failed (${result}): ${errors}")
endif()
if(NOT output MATCHES "done: 4 utterance")
    message(FATAL_ERROR "the demo did not answer its four questions")
endif()
# Each question is answered by its own recording, in the script's order.
if(NOT output MATCHES "meeting with Acme Corporation\\?\" \\(answered from \"Message\"\\).*agenda for it\\.\" \\(answered from \"Agenda\"\\).*Seattle do I own\\?\" \\(answered from \"RecordList\"\\).*this quarter\\.\" \\(answered from \"Markdown\"\\)")
    message(FATAL_ERROR "the questions were not answered by the recordings that fit them")
endif()
# What each answer shows when it is complete.
foreach(expected
        "agent \\[[0-9a-f]+\\] finished  I can help with that\\. Your next meeting with Acme Corporation"
        "agent \\[[0-9a-f]+\\] finished  Here is a draft agenda"
        "agent \\[[0-9a-f]+\\] finished  Here are the accounts[^\n]*marvane/list, marvane/recordInfo, marvane/recordInfo, marvane/recordInfo"
        "agent \\[[0-9a-f]+\\] finished  ## Quarterly pipeline")
    if(NOT output MATCHES "${expected}")
        message(FATAL_ERROR "the demo's conversation lacks: ${expected}")
    endif()
endforeach()
# The record list shows while it streams, each state as a list of the
# records that have arrived (how many a state holds depends on how the
# updates were coalesced; the newest chunk's update always shows): never
# more than the three, never anything else; and it is reported finished
# only whole.
string(REGEX MATCHALL "agent \\[[0-9a-f]+\\] streamingComponent\\([0-9]+\\)  Here are the accounts[^\n]*"
       streaming_states "${output}")
if(NOT streaming_states)
    message(FATAL_ERROR "the record list was not shown while it streamed")
endif()
foreach(state IN LISTS streaming_states)
    if(NOT state MATCHES "components: marvane/list(, marvane/recordInfo)?(, marvane/recordInfo)?(, marvane/recordInfo)?  \\| actions")
        message(FATAL_ERROR "a streaming state of the record list shows something else: ${state}")
    endif()
endforeach()
string(REGEX MATCHALL "agent \\[[0-9a-f]+\\] finished  Here are the accounts[^\n]*" finished_states "${output}")
foreach(state IN LISTS finished_states)
    if(NOT state MATCHES "components: marvane/list, marvane/recordInfo, marvane/recordInfo, marvane/recordInfo  \\| actions")
        message(FATAL_ERROR "the record list was reported finished with other records: ${state}")
    endif()
endforeach()
if(output MATCHES "chatResponseError")
    message(FATAL_ERROR "an answer of the script ended in an error")
endif()
set(hashes "")
foreach(name answer-01.png answer-02.png answer-03.png answer-04.png chat.png)
    set(path ${OUT}/script/${name})
    check_png(${path})
    if(NOT output MATCHES "picture: [^\n]*${name}")
        message(FATAL_ERROR "the demo did not report its picture ${name}")
    endif()
    # The last answer's picture and the chat's are taken of the same view.
    if(name STREQUAL "chat.png")
        continue()
    endif()
    file(MD5 ${path} hash)
    if(hash IN_LIST hashes)
        message(FATAL_ERROR "${path} shows the same as an earlier picture")
    endif()
    list(APPEND hashes ${hash})
endforeach()

# No answer: the chat waits for one, the run ends with exit code 0.
execute_process(
    COMMAND ${DEMO} --mock NoResponse --pace 0.2 --timeout 3 --screenshot ${OUT}/silent
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 120)
message("${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the run without an answer failed (${result}): ${errors}")
endif()
if(NOT output MATCHES "you   \\[[0-9a-f]+\\] finished  Are you still there\\?.*no answer after 3 s, as recorded")
    message(FATAL_ERROR "the run without an answer did not end waiting for it")
endif()
if(output MATCHES "agent \\[")
    message(FATAL_ERROR "the recording without an answer was answered")
endif()
check_png(${OUT}/silent/chat.png)
