/* The shared library's own translation unit. Everything the library exports
   lives in the tintrel_interface and tintrel_plugin archives, linked in whole
   (see library/CMakeLists.txt); this file only gives the target a source. */
int tintrel_library_entry_unused;
