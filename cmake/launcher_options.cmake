# Compiler settings shared by both trees, and the helper that marks launcher code.

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Werror)
endif()

# Launcher code: small, no exceptions or RTTI, sections that the linker can drop.
function(launcher_code target)
    target_compile_options(${target} PRIVATE -Os -fno-exceptions -fno-rtti
        -ffunction-sections -fdata-sections)
endfunction()

# A GoogleTest program; under Wine it runs through the cross-compiling emulator.
function(launcher_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE gtest gtest_main)
    if(WIN32)
        target_link_options(${name} PRIVATE -static)
    endif()
    add_test(NAME ${name} COMMAND ${name})
endfunction()
