# Installs the built kit into a prefix inside the build tree, then configures,
# builds and runs a small host against it with find_package(OrivexSDK).
# Expects KIT_BINARY_DIR, HOST_SOURCE_DIR, WORK_DIR and GENERATOR.
set(prefix ${WORK_DIR}/prefix)
set(host_build ${WORK_DIR}/host)
file(REMOVE_RECURSE ${prefix})

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${rc}): ${command}")
    endif()
endfunction()

run(${CMAKE_COMMAND} --install ${KIT_BINARY_DIR} --prefix ${prefix})
# The previews of the view tests and the gallery stay out of the kit: no
# header, library, QML module or type description of them is installed.
file(GLOB_RECURSE preview_files ${prefix}/*Preview*)
list(FILTER preview_files EXCLUDE REGEX "VideoPreviewThumbnail")
file(GLOB_RECURSE type_files ${prefix}/*.qmltypes)
foreach(f ${type_files})
    file(STRINGS ${f} hits REGEX "OrivexChatPreview|MessageRowPreview")
    if(hits)
        list(APPEND preview_files ${f})
    endif()
endforeach()
if(preview_files)
    list(JOIN preview_files "\n  " listed)
    message(FATAL_ERROR "the installed kit ships preview code:\n  ${listed}")
endif()
run(${CMAKE_COMMAND} -S ${HOST_SOURCE_DIR} -B ${host_build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0" -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${host_build})
run(${host_build}/orivex_installed_host)
if(EXISTS ${host_build}/orivex_installed_qml_host)
    run(${host_build}/orivex_installed_qml_host)
endif()
