# Run by the build (cmake -P) on a payload file before a launcher carries it: launcher-pack
# verify must accept it as a payload; a launcher or anything else stops the build with why.
# Takes TOOL, PAYLOAD and STAMP (touched once the payload is accepted).
execute_process(COMMAND ${TOOL} verify ${PAYLOAD}
    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0)
    set(why "${said}")
elseif(NOT said MATCHES ": ok \\(a payload ")
    set(why "${PAYLOAD}: a launcher, not a payload; give the payload file (launcher-pack create "
        "makes one), or wrap a package with launcher-pack wrap\n")
endif()
if(DEFINED why)
    # NOTICE keeps the reason on its own lines, as the tool wrote it; errors are rewrapped.
    message(NOTICE "${why}")
    message(FATAL_ERROR "LAUNCHER_PAYLOAD is refused, for the reason above")
endif()
file(TOUCH ${STAMP})
