# Fails when a file of a layer includes a header of a layer above it, or of the launcher's own
# code: run as cmake -DSOURCE=DIR -P check_layers.cmake.
# Each row: a folder under src, then the folders it must not include from.
set(rows
    "pe:payload,lzma,compress,signature,image,pack,cli,ui,supervision,framework,platform,options"
    "signature:payload,lzma,compress,image,pack,cli,ui,supervision,framework,platform,options"
    "image:pack,cli,ui,supervision,framework,platform,options"
    "pack:cli,ui,framework,platform")
set(found "")
foreach(row ${rows})
    string(REPLACE ":" ";" parts "${row}")
    list(GET parts 0 layer)
    list(GET parts 1 above)
    string(REPLACE "," "|" above "${above}")
    file(GLOB_RECURSE files ${SOURCE}/src/${layer}/*.h ${SOURCE}/src/${layer}/*.cpp)
    foreach(file ${files})
        file(STRINGS ${file} includes REGEX "^#include \"(${above})/")
        foreach(line ${includes})
            file(RELATIVE_PATH name ${SOURCE} ${file})
            string(APPEND found "\n  ${name}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "a layer includes from a layer above it:${found}")
endif()
