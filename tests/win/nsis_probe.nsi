; An NSIS installer of the tests: it reports how it was started (its command line, whether it
; runs silent, its folder) to the file named by NSIS_PROBE_REPORT, then installs one file.
Unicode true
Name "Deploy Probe"
OutFile "${OUT}"
RequestExecutionLevel user
InstallDir "$TEMP\nsis-probe-default"
Page directory
Page instfiles

Function .onInit
    ReadEnvStr $0 NSIS_PROBE_REPORT
    FileOpen $1 $0 w
    FileWrite $1 "command_line=$CMDLINE$\r$\n"
    FileWrite $1 "install_dir=$INSTDIR$\r$\n"
    IfSilent silent
    FileWrite $1 "silent=0$\r$\n"
    Goto reported
silent:
    FileWrite $1 "silent=1$\r$\n"
reported:
    FileClose $1
FunctionEnd

Section
    SetOutPath $INSTDIR
    FileOpen $1 "$INSTDIR\installed.txt" w
    FileWrite $1 "installed by the NSIS probe$\r$\n"
    FileClose $1
SectionEnd
