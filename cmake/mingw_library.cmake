# The static libraries that scripts/mingw_library.sh built for the Windows compiler from Debian's
# source packages, in LAUNCHER_MINGW_DIR (make passes BUILD/mingw; empty: none).
set(LAUNCHER_MINGW_DIR "" CACHE PATH "the folder of scripts/mingw_library.sh's Windows libraries")

# Defines the imported target `target` (global) for ARCHIVE of PACKAGE's build when it is there,
# with the compile definitions that follow. The tree configures again when the script's result
# for the package changes (built, or not fetched).
function(mingw_library target package archive)
    set(result ${LAUNCHER_MINGW_DIR}/${package}.result)
    if(LAUNCHER_MINGW_DIR AND EXISTS ${result})
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
            ${result})
        file(STRINGS ${result} state LIMIT_COUNT 1)
        set(prefix ${LAUNCHER_MINGW_DIR}/install/${package})
        if(state MATCHES "^built " AND EXISTS ${prefix}/lib/${archive})
            add_library(${target} STATIC IMPORTED GLOBAL)
            set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${prefix}/lib/${archive}
                INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
                INTERFACE_COMPILE_DEFINITIONS "${ARGN}")
            string(REPLACE "built " "" state "${state}")
            message(STATUS "${archive} for Windows: ${package} ${state} from its Debian source")
        endif()
    endif()
    if(NOT TARGET ${target})
        message(STATUS "${archive} for Windows: none in '${LAUNCHER_MINGW_DIR}' (make deps builds it)")
    endif()
endfunction()
