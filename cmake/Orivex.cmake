# Shared compile settings and helpers for the kit's targets.

add_library(orivex_settings INTERFACE)
target_compile_definitions(orivex_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS)
target_compile_options(orivex_settings INTERFACE -Wall -Wextra)
if(ORIVEX_WERROR)
    target_compile_options(orivex_settings INTERFACE -Werror)
endif()
if(ORIVEX_SANITIZE)
    target_compile_options(orivex_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(orivex_settings INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(orivex_settings INTERFACE
    ${PROJECT_SOURCE_DIR}/platform
    ${PROJECT_SOURCE_DIR}/OrivexSDK)

# orivex_add_library(<target> SOURCES ... [DEPS ...])
# A static library of the kit or of the platform layer.
function(orivex_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC orivex_settings ${ARG_DEPS})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# orivex_add_test(<name> SOURCES ... [LIBS ...])
# A Qt Test executable registered with CTest; runs offscreen.
function(orivex_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE orivex_settings orivex_testkit Qt6::Test ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORIVEX_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}"
        TIMEOUT 300)
endfunction()
