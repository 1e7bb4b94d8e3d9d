# The compiler cache, when installed and no launcher was chosen by the caller.
# Paths below the source tree are rewritten relative to the build directory
# (CCACHE_BASEDIR) and the working directory is left out of the hash, so a
# fresh clone in another directory hits what an earlier build stored.
# Precompiled headers are cacheable with the sloppiness below; the build's
# output never embeds __DATE__ or __TIME__.
find_program(CCACHE_PROGRAM ccache)
find_program(ORIVEX_ENV_PROGRAM env)
if(CCACHE_PROGRAM AND ORIVEX_ENV_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${ORIVEX_ENV_PROGRAM}
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CCACHE_PROGRAM})
endif()
