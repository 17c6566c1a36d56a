# launcher-pack for the build machine, with which the Windows tree makes its payloads: the one
# that LAUNCHER_PACK_TOOL names, else one on the PATH, else one built here from this source tree
# by a native configure of its own. Targets that run it depend on launcher_pack_tool.
# LAUNCHER_PACK_TOOL_FINDS_STUB: whether it finds this tree's stub without --stub.

set(LAUNCHER_PACK_TOOL "" CACHE FILEPATH "launcher-pack built for the build machine")
set(tree_stub ${PROJECT_BINARY_DIR}/launcher-stub.exe)

# Whether the build tree `tree` of launcher-pack was told of this tree's stub.
function(launcher_pack_tree_finds_stub tree result)
    set(${result} FALSE PARENT_SCOPE)
    if(EXISTS ${tree}/CMakeCache.txt)
        file(STRINGS ${tree}/CMakeCache.txt told REGEX "^LAUNCHER_BUILD_STUB:FILEPATH=")
        if(told STREQUAL "LAUNCHER_BUILD_STUB:FILEPATH=${tree_stub}")
            set(${result} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

if(NOT LAUNCHER_PACK_TOOL)
    find_program(LAUNCHER_PACK_ON_PATH launcher-pack)
    if(LAUNCHER_PACK_ON_PATH)
        set(LAUNCHER_PACK_TOOL ${LAUNCHER_PACK_ON_PATH})
    endif()
endif()

if(LAUNCHER_PACK_TOOL)
    message(STATUS "launcher-pack: ${LAUNCHER_PACK_TOOL}")
    # Only a tool whose own build tree was told of this stub finds it (the Makefile's does).
    get_filename_component(tool_tree ${LAUNCHER_PACK_TOOL}/../../.. ABSOLUTE)
    launcher_pack_tree_finds_stub(${tool_tree} LAUNCHER_PACK_TOOL_FINDS_STUB)
    add_custom_target(launcher_pack_tool)
    return()
endif()

# Neither given nor found: the native tree of this source, configured without the cross
# toolchain (again only if it does not know this tree's stub), and built (incrementally)
# before anything that runs the tool.
set(host_dir ${PROJECT_BINARY_DIR}/host-launcher-pack)
launcher_pack_tree_finds_stub(${host_dir} LAUNCHER_PACK_TOOL_FINDS_STUB)
if(NOT LAUNCHER_PACK_TOOL_FINDS_STUB)
    message(STATUS "launcher-pack: not on the PATH; configuring it for this machine in ${host_dir}")
    # CMake has put the cross compilers into CC, CXX and RC, which the native tree must not see.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=RC
            ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${host_dir} -G ${CMAKE_GENERATOR}
            -DCMAKE_BUILD_TYPE=Release -DLAUNCHER_BUILD_STUB=${tree_stub}
        RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT configured EQUAL 0)
        file(REMOVE ${host_dir}/CMakeCache.txt)
        message(FATAL_ERROR "launcher-pack is not on the PATH and cannot be built for this "
            "machine (its native configure in ${host_dir} failed; a C++17 compiler for the "
            "build machine is needed). Install launcher-pack, or name one with "
            "-DLAUNCHER_PACK_TOOL=FILE. The configure said:\n${output}")
    endif()
endif()
set(LAUNCHER_PACK_TOOL ${host_dir}/src/cli/launcher-pack)
set(LAUNCHER_PACK_TOOL_FINDS_STUB TRUE)
message(STATUS "launcher-pack: built for this machine as ${LAUNCHER_PACK_TOOL}")
add_custom_target(launcher_pack_tool
    COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target launcher-pack
    BYPRODUCTS ${LAUNCHER_PACK_TOOL}
    COMMENT "Building launcher-pack for this machine"
    VERBATIM)
