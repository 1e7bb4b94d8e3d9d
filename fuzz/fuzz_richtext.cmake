# The rich-text parser, tag scanner and entity table, compiled straight into
# the fuzz target (with the entity table resource).
set(CMAKE_AUTORCC ON)
add_executable(fuzz_richtext
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_richtext.cpp
    ${PROJECT_SOURCE_DIR}/OrivexSDK/typemapping/RichTextParser.cpp
    ${PROJECT_SOURCE_DIR}/OrivexSDK/typemapping/RichTextModel.cpp
    ${PROJECT_SOURCE_DIR}/OrivexSDK/typemapping/RichTextTagScanner.cpp
    ${PROJECT_SOURCE_DIR}/OrivexSDK/typemapping/HTMLEntities.cpp
    ${PROJECT_SOURCE_DIR}/platform/logging/Logger.cpp
    ${PROJECT_SOURCE_DIR}/OrivexSDK/resources/typemapping.qrc)
target_include_directories(fuzz_richtext PRIVATE ${PROJECT_SOURCE_DIR}/OrivexSDK ${PROJECT_SOURCE_DIR}/platform)
target_compile_options(fuzz_richtext PRIVATE -fsanitize=fuzzer,address,undefined -g -O1)
target_link_options(fuzz_richtext PRIVATE -fsanitize=fuzzer,address,undefined)
target_compile_definitions(fuzz_richtext PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS)
target_link_libraries(fuzz_richtext PRIVATE Qt6::Core)
