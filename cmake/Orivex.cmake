# Shared compile settings and helpers for the kit's targets.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The kit's own compile settings. Every kit target links it PRIVATE (build
# tree only), so none of it reaches a host: a host keeps its own warnings,
# keywords (`signals:`, `emit`) and casts. Tests and tools of this project
# link it directly.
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
    # UBSan's alignment and null checks are left out: they instrument every
    # pointer access with a static record, which made each instrumented test
    # program about 300 MB (over 25 GB for the suite). A null access is still
    # reported, by AddressSanitizer's fault handler.
    set(ORIVEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize=alignment,null)
    target_compile_options(orivex_settings INTERFACE ${ORIVEX_SANITIZER_FLAGS} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(orivex_settings INTERFACE ${ORIVEX_SANITIZER_FLAGS})
endif()
target_include_directories(orivex_settings INTERFACE
    ${PROJECT_SOURCE_DIR}/platform
    ${PROJECT_SOURCE_DIR}/OrivexSDK)

# Headers are installed as <prefix>/include/OrivexSDK/<subsystem>/X.h, so the
# kit's own spelling `#include "core/X.h"` works for a host too.
set(ORIVEX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/OrivexSDK)
set(ORIVEX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrivexSDK)
set(ORIVEX_INSTALL_QMLDIR ${CMAKE_INSTALL_LIBDIR}/qml)

# orivex_export_name(<target> <out-var>)
# orivex_core -> Core, orivex_themeplugin -> ThemePlugin,
# kestrin_network -> KestrinNetwork, orivex_service -> Service.
function(orivex_export_name target out)
    string(REGEX REPLACE "^orivex_" "" name "${target}")
    string(REGEX REPLACE "plugin$" "_plugin" name "${name}")
    string(REPLACE "_" ";" words "${name}")
    set(result "")
    foreach(word ${words})
        string(SUBSTRING "${word}" 0 1 first)
        string(SUBSTRING "${word}" 1 -1 rest)
        string(TOUPPER "${first}" first)
        string(APPEND result "${first}${rest}")
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Records the Qt and QCoro components a target links, for the package
# config's find_dependency calls (the kit's libraries are static).
function(_orivex_note_dependencies target)
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib ${libs} ${ilibs})
        if(lib MATCHES "^Qt6::([A-Za-z0-9]+)$")
            set_property(GLOBAL APPEND PROPERTY ORIVEX_QT_COMPONENTS ${CMAKE_MATCH_1})
        elseif(lib MATCHES "^QCoro6::([A-Za-z0-9]+)$")
            set_property(GLOBAL APPEND PROPERTY ORIVEX_QCORO_COMPONENTS ${CMAKE_MATCH_1})
        endif()
    endforeach()
endfunction()

# Installs the headers among a target's sources under
# include/OrivexSDK/<folder below platform/ or OrivexSDK/>.
function(_orivex_install_headers target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(src ${sources})
        if(NOT src MATCHES "\\.h$")
            continue()
        endif()
        if(NOT IS_ABSOLUTE "${src}")
            set(src "${source_dir}/${src}")
        endif()
        foreach(root ${PROJECT_SOURCE_DIR}/OrivexSDK ${PROJECT_SOURCE_DIR}/platform)
            file(RELATIVE_PATH rel "${root}" "${src}")
            if(NOT rel MATCHES "^\\.\\./")
                get_filename_component(subdir "${rel}" DIRECTORY)
                install(FILES "${src}" DESTINATION ${ORIVEX_INSTALL_INCLUDEDIR}/${subdir}
                    COMPONENT OrivexSDK_Development)
                break()
            endif()
        endforeach()
    endforeach()
endfunction()

# Object libraries a static QML module hangs on its targets (compiled
# resources, the plugin's initialiser); an installed module needs them too.
function(_orivex_object_libraries out)
    set(result)
    foreach(target ${ARGN})
        get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
        get_target_property(plibs ${target} LINK_LIBRARIES)
        foreach(lib ${libs} ${plibs})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
            if(TARGET "${lib}")
                get_target_property(type ${lib} TYPE)
                get_target_property(imported ${lib} IMPORTED)
                if(type STREQUAL "OBJECT_LIBRARY" AND NOT imported)
                    list(APPEND result ${lib})
                endif()
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES result)
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# orivex_install_target(<target>)
# Makes a kit library usable by a host, in the build tree (alias
# OrivexSDK::<Name>) and installed (exported as OrivexSDK::<Name> in
# OrivexSDKTargets.cmake): public include directories, its headers, and for
# a QML module's backing library also its plugin target, their resource
# object libraries, and the qmldir and type info under lib/qml/<URI path>.
# Removes orivex_settings from what the target passes on, so the kit's
# compile settings stay private however the target was linked.
function(orivex_install_target target)
    get_property(done TARGET ${target} PROPERTY ORIVEX_INSTALLED)
    if(done)
        return()
    endif()
    set_property(TARGET ${target} PROPERTY ORIVEX_INSTALLED TRUE)

    get_target_property(type ${target} TYPE)
    set(scope PUBLIC)
    if(type STREQUAL "INTERFACE_LIBRARY")
        set(scope INTERFACE)
    endif()
    get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
    if(ilibs)
        list(REMOVE_ITEM ilibs orivex_settings "$<LINK_ONLY:orivex_settings>")
        set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${ilibs}")
    endif()
    target_include_directories(${target} ${scope}
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/platform>
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/OrivexSDK>
        $<INSTALL_INTERFACE:${ORIVEX_INSTALL_INCLUDEDIR}>)

    orivex_export_name(${target} export_name)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
    if(NOT TARGET OrivexSDK::${export_name})
        add_library(OrivexSDK::${export_name} ALIAS ${target})
    endif()

    install(TARGETS ${target} EXPORT OrivexSDKTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT OrivexSDK_Development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT OrivexSDK_Runtime
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT OrivexSDK_Runtime)
    set_property(GLOBAL APPEND PROPERTY ORIVEX_INSTALLED_TARGETS ${target})
    _orivex_install_headers(${target})
    if(TARGET ${target}plugin)
        orivex_install_qml_module(${target})
    endif()
endfunction()

# orivex_install_qml_module(<target>)
# For a library installed by orivex_install_target that is (or became, by a
# later qt_add_qml_module) the backing library of a QML module: its plugin
# target (alias and export OrivexSDK::<Name>Plugin) and the module's qmldir
# and type description under lib/qml/<URI path>. Called once per module.
function(orivex_install_qml_module target)
    set(plugin ${target}plugin)
    orivex_export_name(${plugin} plugin_name)
    set_target_properties(${plugin} PROPERTIES EXPORT_NAME ${plugin_name})
    if(NOT TARGET OrivexSDK::${plugin_name})
        add_library(OrivexSDK::${plugin_name} ALIAS ${plugin})
    endif()
    get_target_property(pilibs ${plugin} INTERFACE_LINK_LIBRARIES)
    if(pilibs)
        list(REMOVE_ITEM pilibs orivex_settings "$<LINK_ONLY:orivex_settings>")
        set_property(TARGET ${plugin} PROPERTY INTERFACE_LINK_LIBRARIES "${pilibs}")
    endif()
    set_property(GLOBAL APPEND PROPERTY ORIVEX_INSTALLED_TARGETS ${plugin})
    install(TARGETS ${plugin} EXPORT OrivexSDKTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT OrivexSDK_Development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT OrivexSDK_Runtime
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT OrivexSDK_Runtime)

    qt6_query_qml_module(${target} TARGET_PATH path QMLDIR qmldir TYPEINFO typeinfo)
    if(path)
        set(files ${qmldir})
        if(typeinfo)
            # Written at build time; install(FILES) checks at install time.
            list(APPEND files ${typeinfo})
        endif()
        install(FILES ${files} DESTINATION ${ORIVEX_INSTALL_QMLDIR}/${path}
            COMPONENT OrivexSDK_Development)
    endif()
endfunction()

# orivex_install_package()
# Writes and installs OrivexSDKConfig.cmake (finding the Qt and QCoro
# components the kit's static libraries need), its version file and the
# exported targets. Called once, after every library is defined.
function(orivex_install_package)
    # Resource object libraries can be added to a target after it was
    # installed (qt_add_resources on a QML module), so they are collected here.
    get_property(installed GLOBAL PROPERTY ORIVEX_INSTALLED_TARGETS)
    foreach(target ${installed})
        _orivex_note_dependencies(${target})
    endforeach()
    _orivex_object_libraries(objects ${installed})
    foreach(object ${objects})
        orivex_export_name(${object} object_name)
        set_target_properties(${object} PROPERTIES EXPORT_NAME ${object_name})
    endforeach()
    if(objects)
        install(TARGETS ${objects} EXPORT OrivexSDKTargets
            OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/objects-OrivexSDK COMPONENT OrivexSDK_Development)
    endif()

    get_property(qt GLOBAL PROPERTY ORIVEX_QT_COMPONENTS)
    get_property(qcoro GLOBAL PROPERTY ORIVEX_QCORO_COMPONENTS)
    list(REMOVE_DUPLICATES qt)
    list(REMOVE_DUPLICATES qcoro)
    list(SORT qt)
    list(SORT qcoro)
    string(REPLACE ";" " " ORIVEX_QT_COMPONENTS "${qt}")
    string(REPLACE ";" " " ORIVEX_QCORO_COMPONENTS "${qcoro}")
    set(ORIVEX_QT_VERSION "${Qt6_VERSION_MAJOR}.${Qt6_VERSION_MINOR}")

    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrivexSDKConfig.cmake.in
        ${PROJECT_BINARY_DIR}/OrivexSDKConfig.cmake
        INSTALL_DESTINATION ${ORIVEX_INSTALL_CMAKEDIR})
    write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrivexSDKConfigVersion.cmake
        VERSION ${PROJECT_VERSION}
        COMPATIBILITY SameMinorVersion)
    install(FILES ${PROJECT_BINARY_DIR}/OrivexSDKConfig.cmake ${PROJECT_BINARY_DIR}/OrivexSDKConfigVersion.cmake
        DESTINATION ${ORIVEX_INSTALL_CMAKEDIR} COMPONENT OrivexSDK_Development)
    install(EXPORT OrivexSDKTargets NAMESPACE OrivexSDK::
        DESTINATION ${ORIVEX_INSTALL_CMAKEDIR} COMPONENT OrivexSDK_Development)
endfunction()

# orivex_add_library(<target> SOURCES ... [DEPS ...] [NO_INSTALL])
# A static library of the kit or of the platform layer; DEPS are public
# (what its headers need), the compile settings private. Installed and
# exported by orivex_install_target, unless NO_INSTALL keeps it in the build
# tree (stand-ins for tests and the examples, which no host gets).
function(orivex_add_library target)
    cmake_parse_arguments(ARG "NO_INSTALL" "" "SOURCES;DEPS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:orivex_settings>)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    if(ORIVEX_SANITIZE)
        # An instrumented static library needs the sanitizer runtimes in
        # whatever links it, an installed host included.
        target_link_options(${target} INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
    endif()
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    if(NOT ARG_NO_INSTALL)
        orivex_install_target(${target})
    endif()
endfunction()

# The media backend's audio elements that reach a sound server or a sound
# card; tests run without them (see orivex_isolate_tests).
set(ORIVEX_TEST_DROPPED_AUDIO_ELEMENTS
    pulsesink pulsesrc jackaudiosink jackaudiosrc pipewiresink pipewiresrc
    alsasink alsasrc osssink osssrc oss4sink oss4src openalsink openalsrc)

# orivex_isolate_tests()
# Keeps every test of the calling directory apart from the user's machine
# and from the other tests. Call it once, after the directory's last add_test.
# - A settings folder of its own (XDG_CONFIG_HOME below the build tree): what
#   the kit keeps between runs (the onboarding acceptance) is then never the
#   user's, and tests run side by side (ctest --parallel, or two checkouts at
#   once) never change it under each other.
# - No sound server, no sound card. Sound that a player plays goes to
#   GStreamer's automatic sink, which, with every element above ranked out of
#   its choice, falls back to a fake sink that still keeps the clock: a clip
#   plays, ends and reports its position as on a device, and no JACK or
#   PulseAudio client library runs in the test. Qt's own audio device layer
#   and GStreamer's PulseAudio device monitor only ever try PULSE_SERVER,
#   which names no server (connecting to /dev/null is refused at once): they
#   find no device and never start or reach the user's server. A test that
#   needs an audio device starts a private server of its own
#   (tests/support/NullAudioSink.h).
function(orivex_isolate_tests)
    set(ranks ${ORIVEX_TEST_DROPPED_AUDIO_ELEMENTS})
    list(TRANSFORM ranks APPEND ":NONE")
    list(JOIN ranks "," ranks)
    get_directory_property(tests TESTS)
    foreach(test ${tests})
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
            "XDG_CONFIG_HOME=set:${CMAKE_BINARY_DIR}/test-config/${test}"
            "GST_PLUGIN_FEATURE_RANK=set:${ranks}"
            "PULSE_SERVER=set:unix:/dev/null")
    endforeach()
endfunction()

# orivex_add_test(<name> SOURCES ... [LIBS ...] [SHARED_PCH])
# A Qt Test executable registered with CTest; runs offscreen. SHARED_PCH
# compiles it with the test kit's precompiled header, which needs the same
# Qt modules' macros as the test kit (Core, Gui, Network, HttpServer, Test):
# a test that also links Qt Qml or Quick goes without.
function(orivex_add_test name)
    cmake_parse_arguments(ARG "SHARED_PCH" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE orivex_settings orivex_testkit ${ARG_LIBS})
    if(ARG_SHARED_PCH)
        target_precompile_headers(${name} REUSE_FROM orivex_testkit)
    endif()
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    add_test(NAME ${name} COMMAND ${name})
    # The limit only stops a test that hangs: the longest tests take a few
    # minutes in a sanitized build on a small, loaded machine.
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORIVEX_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}"
        TIMEOUT 600)
endfunction()
