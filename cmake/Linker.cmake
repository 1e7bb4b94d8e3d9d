# LLVM's linker when the compiler accepts it: the test executables link
# against static libraries several times faster than with the default one.
# Only when the kit is the top-level project; a host keeps its own linker.
if(PROJECT_IS_TOP_LEVEL AND NOT ORIVEX_NO_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" ORIVEX_HAS_LLD)
    if(ORIVEX_HAS_LLD)
        add_link_options(-fuse-ld=lld)
    else()
        message(STATUS "lld not found (Debian package lld): linking with the default linker")
    endif()
endif()
