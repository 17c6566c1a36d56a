# check_layers.cmake on small trees, each of one file: what a layer may include passes, every
# other kind of include and a folder without a row fails, naming the file: run as
# cmake -DCHECK=check_layers.cmake -DWORK=DIR -P check_layers_catches.cmake.
cmake_minimum_required(VERSION 3.20)
# Each row: the file under src, the line it holds, and what the check says ("" for nothing).
set(rows
    "pe/a.cpp|#include \"pe/pe_reader.h\"|"
    "pack/a.cpp|#include \"payload/payload_walk.h\"|"
    "payload/a.cpp|#include \"ui/run_log.h\"|"
    "image/a.h|#include \"res/resource.h\"|"
    "pe/a.cpp|#include \"image/loadable.h\"|pe may not include from image"
    "cli/a.cpp|#include \"platform/os.h\"|cli may not include from platform"
    "pack/a.cpp|#include \"ui/launcher_dlg.h\"|pack may not include from ui"
    "payload/a.cpp|#include \"ui/launcher_app.h\"|payload may not include from ui"
    "lzma/a.h|#include \"compress/payload_compressor.h\"|lzma may not include from compress"
    "ui/a.cpp|#include \"resource.h\"|a header without its folder"
    "sign/a.cpp|#include \"pe/pe_reader.h\"|src/sign: a folder that no row")
set(failures "")
set(n 0)
foreach(row ${rows})
    string(REPLACE "|" ";" parts "${row}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    list(LENGTH parts count)
    set(expected "")
    if(count GREATER 2)
        list(GET parts 2 expected)
    endif()
    math(EXPR n "${n} + 1")
    set(tree ${WORK}/tree${n})
    file(REMOVE_RECURSE ${tree})
    file(WRITE ${tree}/src/${file} "${line}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${tree} -P ${CHECK}
        RESULT_VARIABLE status ERROR_VARIABLE said)
    if(expected STREQUAL "" AND NOT status EQUAL 0)
        string(APPEND failures "\n  src/${file} with ${line} was refused: ${said}")
    elseif(NOT expected STREQUAL "")
        string(FIND "${said}" "${expected}" at)
        string(FIND "${said}" "src/${file}" named)
        if(status EQUAL 0 OR at LESS 0 OR (named LESS 0 AND NOT file MATCHES "^sign/"))
            string(APPEND failures "\n  src/${file} with ${line}: not '${expected}': ${said}")
        endif()
    endif()
    file(REMOVE_RECURSE ${tree})
endforeach()
if(failures)
    message(FATAL_ERROR "check_layers.cmake:${failures}")
endif()
