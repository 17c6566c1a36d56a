/* A small program with every kind of resource a launcher carries; wrap tests rebuild it.
   Its exit status tells whether it found its resources: the payload's size modulo 199 when
   dialogs 102 and 132, string 30000 and icon 128 are all there, 255 otherwise. */
#include <windows.h>

static int Has(LPCSTR name, LPCSTR type) { return FindResourceA(NULL, name, type) != NULL; }

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
    char text[64];
    HRSRC payload = FindResourceA(NULL, "#1", "FILE");
    (void)previous;
    (void)command;
    (void)show;
    if (!payload || !Has(MAKEINTRESOURCEA(102), RT_DIALOG) ||
        !Has(MAKEINTRESOURCEA(132), RT_DIALOG) || !Has(MAKEINTRESOURCEA(128), RT_GROUP_ICON) ||
        LoadStringA(instance, 30000, text, sizeof text) == 0)
        return 255;
    return (int)(SizeofResource(NULL, payload) % 199);
}
