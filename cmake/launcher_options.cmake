# Compiler settings shared by both trees, and the helper that marks launcher code.

if(WIN32)
    find_program(PYTHON3_PROGRAM python3 REQUIRED)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Werror)
endif()
# The same source gives the same bytes: no link time in a PE header.
if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
endif()

# For the Windows compiler, each of these made the launcher's code larger than without it:
# conditional moves and flag tricks for branches (if-conversion), a tail jump that must first
# undo the frame, a tail shared by jumps, code hoisted into a common block, hoisting by register
# pressure, variables coalesced, jumps threaded through copies of blocks (dominator opts),
# values forwarded into their uses, invariants and loads moved out of loops, strength reduction
# along straight lines, the analysis of what a call may modify, and conditional constant
# propagation (the last two by a few bytes: bench/size.sh says when they stop paying).
# LAUNCHER_FASTER_CODE turns them on again, for code whose speed counts more than its bytes.
# Neither means anything to the other trees.
set(LAUNCHER_SMALLER_CODE)
if(WIN32)
    set(LAUNCHER_SMALLER_CODE -fno-if-conversion -fno-optimize-sibling-calls -fno-tree-tail-merge
        -fno-code-hoisting -fno-ira-hoist-pressure -fno-tree-coalesce-vars
        -fno-tree-dominator-opts -fno-forward-propagate -fno-tree-loop-im -fno-gcse-lm
        -fno-tree-slsr -fno-ipa-modref -fno-tree-ccp)
endif()
list(TRANSFORM LAUNCHER_SMALLER_CODE REPLACE "^-fno-" "-f" OUTPUT_VARIABLE LAUNCHER_FASTER_CODE)

# Launcher code: smallest (-Oz), no exceptions or RTTI, functions that the linker can drop. Not
# -fdata-sections: with it this compiler puts zero-initialised variables into .data, and a
# whole .data section in the file for a few pointers.
function(launcher_code target)
    target_compile_options(${target} PRIVATE -Oz -fno-exceptions -fno-rtti
        -ffunction-sections -fno-asynchronous-unwind-tables)
    if(WIN32)
        # Arguments pushed, not stored, take a ninth less code. The stack probes that they
        # rule out would start at frames of 4000 bytes; frames over 3968 are refused.
        # No frame pointer, and the 4-byte stack alignment that Win32 itself promises (the
        # code uses no SSE), instead of realigning every frame to 16.
        target_compile_options(${target} PRIVATE -mno-accumulate-outgoing-args
            -mno-stack-arg-probe -Wframe-larger-than=3968 -fomit-frame-pointer
            -mpreferred-stack-boundary=2)
        # Arrays at their own alignment, not padded to 32 bytes; switches as compares, since
        # each slot of a jump table is an absolute address, relocated.
        target_compile_options(${target} PRIVATE -malign-data=abi -fno-jump-tables)
        # Optimisations that made this code larger (bench/notes.md), off; the decoder's loops
        # keep them (LAUNCHER_FASTER_CODE, src/lzma).
        target_compile_options(${target} PRIVATE ${LAUNCHER_SMALLER_CODE})
        # Code aligned to the byte, without the assembler's padding after each function; a
        # compiler launcher already set (ccache, say) runs each of its steps.
        get_target_property(chained ${target} CXX_COMPILER_LAUNCHER)
        set(then)
        if(chained)
            foreach(launcher IN LISTS chained)
                list(APPEND then --then ${launcher})
            endforeach()
        endif()
        set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${PYTHON3_PROGRAM}
            ${PROJECT_SOURCE_DIR}/cmake/byte_aligned_code.py ${CMAKE_OBJDUMP} ${then})
    endif()
endfunction()

# A GoogleTest program; under Wine it runs through the cross-compiling emulator.
function(launcher_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE gtest gtest_main)
    if(WIN32)
        target_link_options(${name} PRIVATE -static)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    # A hung Windows program fails its test instead of holding the run.
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

# Fails the link of `target` when its image needs what the skipped start-up would have done
# (cmake/check_own_start.py), judged from the image and the link map, its own if it has none.
function(launcher_check_own_start target)
    get_target_property(options ${target} LINK_OPTIONS)
    list(FILTER options INCLUDE REGEX "^-Wl,-Map,")
    if(options)
        string(REGEX REPLACE "^-Wl,-Map," "" map "${options}")
    else()
        set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
        target_link_options(${target} PRIVATE -Wl,-Map,${map})
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${PYTHON3_PROGRAM} ${PROJECT_SOURCE_DIR}/cmake/check_own_start.py
            ${CMAKE_OBJDUMP} $<TARGET_FILE:${target}> ${map}
        VERBATIM)
    # And that its SSE code is the CRC-32's folding alone, which reaches memory only unaligned.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${PYTHON3_PROGRAM} ${PROJECT_SOURCE_DIR}/cmake/check_sse_confined.py
            ${CMAKE_OBJDUMP} $<TARGET_FILE:${target}> ${map} FoldLanes
        VERBATIM)
    # And that its sections and import tables are where launcher_sections.ld puts them.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${PYTHON3_PROGRAM} ${PROJECT_SOURCE_DIR}/cmake/check_imports.py
            $<TARGET_FILE:${target}> ${map}
        VERBATIM)
endfunction()

# A launcher executable's layout: compact 512-byte file alignment for a small stub, and the
# resource section moved to a page boundary of the file after the link, so that Wine maps the
# payload from the file instead of copying it into private memory at start. UNALIGNED_RESOURCES
# leaves the resources where the linker put them, for the stub: it carries no payload to map,
# and launcher-pack wrap places the resources of what it writes at a page boundary itself. The
# C runtime's start-up (a third of the stub, for pseudo-relocations, TLS and arguments the
# launcher has none of) gives way to a small entry point of our own. Our own section layout
# (launcher_sections.ld) puts the read-only data and the import tables into the code's section,
# two sections less, and the DOS program goes, so that the headers of its four sections fit in
# one 512-byte block. The images ask for Windows 2000 or later, so that an older system refuses
# to load them rather than the CRC-32's SSE folding faulting where the system saves no SSE state.
function(launcher_executable_layout target)
    find_program(PYTHON3_PROGRAM python3 REQUIRED)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:launcher_start>)
    target_link_options(${target} PRIVATE -nostartfiles -Wl,-e,_LauncherProcessStart@0
        -Wl,--file-alignment,512 -Wl,--gc-sections -Wl,--dynamicbase -Wl,--nxcompat
        -Wl,--major-os-version,5 -Wl,--minor-os-version,0
        -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,0
        -Wl,-T,${PROJECT_SOURCE_DIR}/cmake/launcher_sections.ld)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
        ${PROJECT_SOURCE_DIR}/cmake/launcher_sections.ld)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${PYTHON3_PROGRAM} ${PROJECT_SOURCE_DIR}/cmake/drop_dos_program.py
            $<TARGET_FILE:${target}>
        VERBATIM)
    launcher_check_own_start(${target})
    if("UNALIGNED_RESOURCES" IN_LIST ARGN)
        return()
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${PYTHON3_PROGRAM} ${PROJECT_SOURCE_DIR}/cmake/page_align_resources.py
            $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()

# The libraries whose code reaches the system through the platform seam are built twice from
# the same sources: NAME for the launcher, whose system calls are made where they are written,
# and NAME_seam for the tests, whose calls a test can replace (LAUNCHER_OS_SEAM).
set(LAUNCHER_SEAMED_LIBRARIES platform framework launcher_core)

# Calls `command` for both builds of `target`, naming the build's own of each seamed library
# among the arguments.
function(launcher_seamed command target)
    foreach(build IN ITEMS "" _seam)
        set(arguments)
        foreach(argument IN LISTS ARGN)
            if(argument IN_LIST LAUNCHER_SEAMED_LIBRARIES)
                string(APPEND argument ${build})
            endif()
            list(APPEND arguments ${argument})
        endforeach()
        cmake_language(CALL ${command} ${target}${build} ${arguments})
    endforeach()
endfunction()

# Both builds of a seamed library, as launcher code.
function(launcher_seamed_library target)
    launcher_seamed(add_library ${target} STATIC ${ARGN})
    launcher_seamed(target_include_directories ${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    launcher_seamed(launcher_code ${target})
endfunction()
