# QML modules of the kit's view subsystems, their Qt Quick Test runners and
# the static-plugin bookkeeping an executable needs.
#
# Conventions (every view library follows them):
#
#  * orivex_add_qml_subsystem(<name> URI Orivex.<Name> [DEPS <libs...>]
#                             [QML_IMPORTS <uris...>])
#    One call per view subsystem in OrivexSDK/CMakeLists.txt. Builds the
#    static library orivex_<name> from OrivexSDK/<name>/*.cpp|*.h and makes it
#    the backing library of the static QML module <URI>. Every
#    OrivexSDK/<name>/qml/*.qml is a QML type named by its file; together with
#    the images, fonts and JSON files beside it, it is served under
#    qrc:/Orivex/<Name>/ (the "qml/" folder is dropped from the path).
#    C++ types with QML_ELEMENT / QML_SINGLETON in the library join the module.
#    QML_IMPORTS names the URIs the module's QML imports (Orivex.Theme for
#    every view module; added by default); their plugins are linked for you.
#    DIR takes the sources from another folder and NO_INSTALL keeps the
#    module out of the installed kit (the test and preview module).
#    The plugin target is orivex_<name>plugin; its Q_IMPORT_QML_PLUGIN name is
#    the URI with dots replaced by underscores plus "Plugin"
#    (Orivex.Theme -> Orivex_ThemePlugin).
#
#  * orivex_add_quick_test_folder(<dir> [LIBS <libs...>] [PLUGINS <plugin
#    targets...>] [IMPORTS <Q_IMPORT_QML_PLUGIN names...>])
#    One Qt Quick Test runner per tests/<dir> that runs every tst_*.qml there,
#    registered in CTest as <dir>_qml, offscreen. The runner adds the import
#    path "qrc:/" and imports the given plugins and every plugin they depend
#    on (IMPORTS is only needed for plugins not made by this file). A test
#    file imports "QtTest" and the module under test ("import Orivex.Theme").
#    TestCase needs `visible: true` and `when: windowShown` for mouse input.
#    The runner gives the tests OrivexTestFiles (real files), OrivexTestProbe
#    (what QML does not show) and OrivexTestHttp (an HTTP peer on 127.0.0.1
#    that answers every request 503).
#
#  * orivex_qml_plugin_imports(<out-var> <plugin targets...>) gives the
#    Q_IMPORT_QML_PLUGIN(...) lines (dependencies included) for generated
#    sources of executables such as the gallery.
#
#  * The theme: `import Orivex.Theme`, singleton `Theme`. Metrics are constant
#    properties (Theme.spacing1..spacing9, Theme.border1..border4,
#    Theme.sizing5..sizing11, Theme.radiusBorder1/2/4/Circle, the 22 fonts
#    Theme.bodyScale1Regular ... Theme.displayScale8Light); colours come from
#    the value-type palette Theme.palette (Theme.palette.surface1,
#    .accent1, ... .contrastTertiary), swapped whole when Theme.dark flips.
#    Texts: Theme.localized("QX_KEY") (the kit's localised text by key).
#    Shared views of Orivex.Theme (see examples/gallery/README.md): Icon,
#    SharedUIUtilityIcon, SharedUIButton, OrivexMoreButton, OrivexButton
#    (action button), SharedUIToast + ToastStyle + ToastPresenter,
#    CompatibleSheet, DynamicHeightSheet, OrivexModal, WrapLayout,
#    KestrinTextView, OrivexAsyncImage (+ IconLoader, ImageView,
#    OrivexImageSource). An image element of the kit gets its URL as
#    `source: SessionImages.source(url)`: an http(s) picture then loads
#    through the platform session (ui_tst_qmlimagesources checks it).
#
#  * The gallery (examples/gallery): every pages/<subsystem>/<Page>.qml is an
#    Item that shows one view with fixture data; its implicit size is the
#    picture size. `orivex_gallery --out <dir>` renders each page in the light
#    and the dark palette to <dir>/<subsystem>_<Page>_{light,dark}.png.

find_package(Qt6 6.4 REQUIRED COMPONENTS Qml Quick QuickControls2 QuickTest Network)

# Ahead-of-time compilation of the QML files (qmlcachegen) is for optimised
# builds: Qt 6.4 writes its C++ in a different order from run to run, so the
# compiler cache never reuses it, and in a debug build it is most of the
# compile time. Without it the engine compiles the QML when it loads it.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(_orivex_qml_aot_default OFF)
else()
    set(_orivex_qml_aot_default ON)
endif()
option(ORIVEX_QML_AOT "Compile the QML modules ahead of time with qmlcachegen" ${_orivex_qml_aot_default})
# With ORIVEX_QML_AOT on, a list of subsystems (e.g. "components;messages")
# limits the compilation to them: a quick way to try one module's compiled QML.
set(ORIVEX_QML_AOT_ONLY "" CACHE STRING "Subsystems whose QML is compiled ahead of time (empty: all)")

set(ORIVEX_QML_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(_orivex_plugin_class_of uri out)
    string(REPLACE "." "_" cls "${uri}")
    set(${out} "${cls}Plugin" PARENT_SCOPE)
endfunction()

function(orivex_add_qml_subsystem name)
    cmake_parse_arguments(ARG "NO_INSTALL" "URI;DIR" "DEPS;QML_IMPORTS;PUBLIC_QML_IMPORTS" ${ARGN})
    if(NOT ARG_URI)
        message(FATAL_ERROR "orivex_add_qml_subsystem(${name}): URI is required")
    endif()
    set(dir ${PROJECT_SOURCE_DIR}/OrivexSDK/${name})
    if(ARG_DIR)
        set(dir ${ARG_DIR})
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    file(GLOB qml_files CONFIGURE_DEPENDS ${dir}/qml/*.qml)
    file(GLOB qml_resources CONFIGURE_DEPENDS
        ${dir}/qml/*.png ${dir}/qml/*.svg ${dir}/qml/*.ttf ${dir}/qml/*.otf ${dir}/qml/*.json ${dir}/qml/*.js)
    if(NOT sources AND NOT qml_files)
        return()
    endif()

    set(target orivex_${name})
    if(NOT sources)
        # A module of QML files only still needs a backing library.
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        file(CONFIGURE OUTPUT ${stub} CONTENT "// QML-only module\n")
        set(sources ${stub})
    endif()
    qt_add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC orivex_settings ${ARG_DEPS} Qt6::Gui Qt6::Qml Qt6::Quick)
    if(ORIVEX_SANITIZE)
        # An instrumented static library needs the sanitizer runtimes in
        # whatever links it, an installed host included.
        target_link_options(${target} INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
    endif()
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    # The generated type registrations include the headers by file name.
    target_include_directories(${target} PRIVATE ${dir})

    set(imports ${ARG_QML_IMPORTS} ${ARG_PUBLIC_QML_IMPORTS})
    if(NOT name STREQUAL "theme" AND NOT "Orivex.Theme" IN_LIST imports)
        list(APPEND imports Orivex.Theme)
    endif()
    get_property(core_plugin GLOBAL PROPERTY ORIVEX_QML_PLUGIN_FOR_Orivex.Core)
    if(core_plugin AND NOT "Orivex.Core" IN_LIST imports)
        list(APPEND imports Orivex.Core)
    endif()

    set(rel_qml)
    foreach(f ${qml_files})
        get_filename_component(base ${f} NAME)
        set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS ${base})
        list(APPEND rel_qml ${f})
    endforeach()
    set(rel_res)
    foreach(f ${qml_resources})
        get_filename_component(base ${f} NAME)
        set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS ${base})
        list(APPEND rel_res ${f})
    endforeach()

    # QtQuick lets the QML tooling resolve the value types (color, font)
    # and base items the kit's C++ types use.
    set(dep_args DEPENDENCIES QtQuick ${imports})
    # Modules whose types an import of this one brings along.
    if(ARG_PUBLIC_QML_IMPORTS)
        list(APPEND dep_args IMPORTS ${ARG_PUBLIC_QML_IMPORTS})
    endif()
    string(REPLACE "." "/" uri_path "${ARG_URI}")
    set(cachegen_args)
    if(NOT ORIVEX_QML_AOT OR (ORIVEX_QML_AOT_ONLY AND NOT name IN_LIST ORIVEX_QML_AOT_ONLY))
        set(cachegen_args NO_CACHEGEN)
    endif()
    # IMPORT_PATH: Qt 6.4's qmlcachegen looks for the modules a file imports
    # only there (qmllint gets the folder by itself). Without it the compiler
    # knows none of the kit's other modules, and a binding that assigns to a
    # property of a type derived from one of their classes is compiled to
    # hand over an untyped value, which the engine then refuses
    # ("Unable to assign QJSValue to ...").
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/${uri_path}
        IMPORT_PATH ${PROJECT_BINARY_DIR}/qml
        VERSION 1.0
        RESOURCE_PREFIX /
        QML_FILES ${rel_qml}
        RESOURCES ${rel_res}
        ${dep_args}
        ${cachegen_args}
        NO_PLUGIN_OPTIONAL)

    # Bookkeeping for the runners and the gallery: the plugin class name and
    # the plugins this module's QML needs at run time.
    _orivex_plugin_class_of(${ARG_URI} cls)
    set(plugin ${target}plugin)
    set_property(TARGET ${plugin} PROPERTY ORIVEX_PLUGIN_CLASS ${cls})
    set(dep_plugins)
    foreach(uri ${imports})
        get_property(p GLOBAL PROPERTY ORIVEX_QML_PLUGIN_FOR_${uri})
        if(p)
            list(APPEND dep_plugins ${p})
            target_link_libraries(${target} PUBLIC ${p})
        endif()
    endforeach()
    set_property(TARGET ${plugin} PROPERTY ORIVEX_PLUGIN_DEPS ${dep_plugins})
    set_property(GLOBAL PROPERTY ORIVEX_QML_PLUGIN_FOR_${ARG_URI} ${plugin})

    # Installed and exported with its plugin, resource objects and qmldir.
    if(NOT ARG_NO_INSTALL)
        orivex_install_target(${target})
    endif()
endfunction()

# orivex_add_headless_qml_module(<target> URI <uri> DIR <header folder>
#                                [FOREIGN_TYPES_FROM <libs...>])
# Makes the existing library <target> the backing library of the static QML
# module <uri> (no QML files) whose C++ types are declared in its headers in
# DIR,
# with QML_FOREIGN for classes of the libraries FOREIGN_TYPES_FROM (their moc
# output is read to describe those classes). The module's qmldir and type
# description land in <build>/qml/<URI path>; view modules declare it as a
# dependency, so the QML tooling resolves the C++ types of their properties.
function(orivex_add_headless_qml_module target)
    cmake_parse_arguments(ARG "" "URI;DIR" "FOREIGN_TYPES_FROM" ${ARGN})
    foreach(lib ${ARG_FOREIGN_TYPES_FROM})
        qt_extract_metatypes(${lib} __QT_INTERNAL_NO_INSTALL)
    endforeach()
    string(REPLACE "." "/" uri_path "${ARG_URI}")
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/${uri_path}
        VERSION 1.0
        RESOURCE_PREFIX /
        DEPENDENCIES QtQuick
        NO_PLUGIN_OPTIONAL)
    # Foreign types are read from the metatypes of linked libraries only;
    # the libraries above are linked already, this only makes it explicit.
    target_link_libraries(${target} PUBLIC ${ARG_FOREIGN_TYPES_FROM})
    # The generated type registrations include the headers by file name.
    target_include_directories(${target} PRIVATE ${ARG_DIR})

    _orivex_plugin_class_of(${ARG_URI} cls)
    set(plugin ${target}plugin)
    set_property(TARGET ${plugin} PROPERTY ORIVEX_PLUGIN_CLASS ${cls})
    set_property(GLOBAL PROPERTY ORIVEX_QML_PLUGIN_FOR_${ARG_URI} ${plugin})
    orivex_install_qml_module(${target})
endfunction()

# Collects the plugins and everything they depend on, in dependency order.
function(_orivex_collect_plugins out)
    set(result)
    set(queue ${ARGN})
    while(queue)
        list(POP_FRONT queue p)
        if(NOT TARGET ${p} OR p IN_LIST result)
            continue()
        endif()
        list(APPEND result ${p})
        get_property(deps TARGET ${p} PROPERTY ORIVEX_PLUGIN_DEPS)
        list(APPEND queue ${deps})
    endwhile()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(orivex_qml_plugin_imports out)
    _orivex_collect_plugins(all ${ARGN})
    set(lines "")
    foreach(p ${all})
        get_property(cls TARGET ${p} PROPERTY ORIVEX_PLUGIN_CLASS)
        if(cls)
            string(APPEND lines "Q_IMPORT_QML_PLUGIN(${cls})\n")
        endif()
    endforeach()
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(orivex_add_quick_test_folder dir)
    cmake_parse_arguments(ARG "" "" "LIBS;PLUGINS;IMPORTS" ${ARGN})
    set(src ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    file(GLOB qml_tests CONFIGURE_DEPENDS ${src}/tst_*.qml)
    if(NOT qml_tests)
        return()
    endif()
    set(target ${dir}_qml)
    _orivex_collect_plugins(plugins ${ARG_PLUGINS})
    orivex_qml_plugin_imports(ORIVEX_QML_IMPORT_LINES ${ARG_PLUGINS})
    foreach(cls ${ARG_IMPORTS})
        string(APPEND ORIVEX_QML_IMPORT_LINES "Q_IMPORT_QML_PLUGIN(${cls})\n")
    endforeach()
    set(ORIVEX_QUICK_TEST_NAME ${target})
    set(main ${CMAKE_CURRENT_BINARY_DIR}/${target}_main.cpp)
    configure_file(${ORIVEX_QML_SOURCE_DIR}/OrivexQuickTestMain.cpp.in ${main} @ONLY)
    # The test folder comes with -input, not as a compiled-in path, so the
    # runner's object is the same in every checkout (and cached across them).
    add_executable(${target} ${main})
    target_link_libraries(${target} PRIVATE orivex_settings Qt6::QuickTest Qt6::Quick Qt6::Qml Qt6::Network
        ${ARG_LIBS} ${plugins})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    add_test(NAME ${target} COMMAND ${target} -input ${src})
    set_tests_properties(${target} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORIVEX_TEST_DATA=${src};QT_QUICK_BACKEND=software"
        TIMEOUT 600)
endfunction()
