// Resource identifiers, shared by the program's code and its resource script.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_LAUNCHER_DIALOG 102
#define IDD_FAILURE_DIALOG 132
#define IDS_WORKING 30000
#define IDS_USAGE 30001
#define IDS_USAGE_CAPTION 30002
// What setup.exe is handed under /S when the command line hands it nothing; stored by wrap.
#define IDS_SILENT_ARGUMENTS 30003
#define MAX_SILENT_ARGUMENTS_LENGTH 255
// The /? box's line that names the stored silent arguments, shown only when there are some.
#define IDS_USAGE_SILENT 30004
// The window classes waited for after the installer's end, when any are stored: 30008 on.
#define IDS_WAIT_CLASS_FIRST 30008
#define MAX_WAIT_CLASSES 8
#define MAX_WAIT_CLASS_LENGTH 255
#define IDC_MESSAGE 1001
// The progress bar below the message, drawn by the dialog (owner-drawn static), shown after Yes.
#define IDC_PROGRESS 1002

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The payload: resource type "FILE", integer identifier 1; a compressed one is identifier 2.
#define IDR_PAYLOAD 1
#define IDR_COMPRESSED_PAYLOAD 2
#define IDR_CHECKSUMS 3  // the classic layout's checksums, one per entry (FILE 3)
