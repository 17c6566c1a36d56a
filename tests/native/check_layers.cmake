# Fails when a source file includes a header of a folder its layer may not use, a header without
# its folder ("resource.h" for "res/resource.h"), or when a folder of src has no row here: run as
# cmake -DSOURCE=DIR -P check_layers.cmake.
# Each row: a folder under src, then what its files may include besides its own headers: folders,
# or single headers. The launcher's dialog has its run steps in the folders of what they drive
# (payload, supervision), so those reach the dialog's and the log's headers and nothing else of ui.
# The compressor answers in the builder's one error type, which is all it takes from pe.
cmake_minimum_required(VERSION 3.20)
set(rows
    "pe:"
    "lzma:"
    "platform:"
    "options:"
    "compress:lzma,pe/pe_result.h"
    "signature:pe"
    "image:pe,lzma,res"
    "pack:image,compress,signature,pe,lzma,payload,supervision,res"
    "cli:pack,image,compress,pe"
    "framework:platform"
    "payload:platform,framework,lzma,res,ui/launcher_dlg.h,ui/run_log.h"
    "supervision:platform,framework,payload,res,ui/launcher_dlg.h,ui/run_log.h"
    "ui:platform,framework,options,payload,supervision,lzma,res")
set(found "")
set(layers "")
foreach(row ${rows})
    string(REGEX REPLACE ":.*" "" layer "${row}")
    string(REGEX REPLACE "^[^:]*:" "" allowed "${row}")
    list(APPEND layers ${layer})
    string(REPLACE "," ";" allowed "${layer},${allowed}")
    file(GLOB_RECURSE files ${SOURCE}/src/${layer}/*.h ${SOURCE}/src/${layer}/*.cpp)
    foreach(file ${files})
        file(RELATIVE_PATH name ${SOURCE} ${file})
        file(STRINGS ${file} includes REGEX "^#include \"")
        foreach(line ${includes})
            string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
            string(REGEX MATCH "^[^/]*" folder "${header}")
            if(NOT header MATCHES "/")
                string(APPEND found "\n  ${name}: ${line}: a header without its folder")
            elseif(NOT folder IN_LIST allowed AND NOT header IN_LIST allowed)
                string(APPEND found "\n  ${name}: ${line}: ${layer} may not include from ${folder}")
            endif()
        endforeach()
    endforeach()
endforeach()
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE}/src ${SOURCE}/src/*)
foreach(folder ${folders})
    if(IS_DIRECTORY ${SOURCE}/src/${folder} AND NOT folder IN_LIST layers)
        string(APPEND found "\n  src/${folder}: a folder that no row of check_layers.cmake names")
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "layers include what they may not:${found}")
endif()
