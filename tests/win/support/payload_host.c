/* The small module that tests copy and give a payload resource. */
__declspec(dllexport) int payload_host_marker(void) { return 1; }
