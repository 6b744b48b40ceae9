/* The shared library's own translation unit. Everything it exports lives in
   tintrel_core (library/interface and plugin/), pulled in whole at link time;
   this file only gives the target a source of its own. */
int tintrel_library_entry_unused;
