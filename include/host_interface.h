/* host_interface.h: the editor host's side of the plug-in boundary, as the
 * plug-in sees it: the start-up record of host services, the editor records
 * that cross EditorControl, menu and dialog items, and the six exports.
 *
 * Our own layout, holding exactly what the plug-in relies on. A public
 * header beside tintrel.h, installed with it: an editor host builds against
 * it, as the substitute host (host/) does, and the plug-in (plugin/) is
 * built to it. Every callback and export uses TINTREL_CALL (__stdcall in the
 * 32-bit Windows build).
 */
#ifndef TINTREL_HOST_INTERFACE_H
#define TINTREL_HOST_INTERFACE_H

#include "tintrel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Editor events and their parameters. */
enum {
  EE_REDRAW = 2, /* parameter 0: full redraw; non-zero: partial redraw */
  EE_CLOSE = 3   /* parameter: address of the closing editor's EditorID */
};

/* OpenPlugin sources. */
enum { OPEN_EDITOR = 5 };

/* EditorControl commands. */
enum {
  ECTL_GETSTRING = 0, /* EditorGetString*, StringNumber set */
  ECTL_GETINFO = 6,   /* EditorInfo* */
  ECTL_REDRAW = 9,    /* null; the host answers with a full EE_REDRAW */
  ECTL_ADDCOLOR = 18  /* EditorColor* */
};

/* PluginInfo flags. */
enum { PF_DISABLEPANELS = 2, PF_EDITOR = 4 };

/* Menu flags. */
enum { FMENU_WRAPMODE = 2, FMENU_AUTOHIGHLIGHT = 4 };

/* Dialog item types. */
enum { DI_TEXT = 0, DI_DOUBLEBOX = 3, DI_BUTTON = 7, DI_CHECKBOX = 8 };

/* What ECTL_GETINFO reports about the current editor. */
typedef struct EditorInfo {
  int EditorID;         /* the host's identifier of the editor window */
  const char* FileName; /* full name of the edited file; the host's storage */
  int WindowSizeX;      /* columns shown */
  int WindowSizeY;      /* lines shown */
  int TotalLines;       /* lines of the text */
  int CurLine;          /* cursor line */
  int CurPos;           /* cursor column in the line */
  int TopScreenLine;    /* first line shown */
  int LeftPos;          /* first column shown */
  int BlockType;        /* 0 when no block is marked */
  int BlockStartLine;   /* first line of the marked block */
} EditorInfo;

/* One line of the editor's text, for ECTL_GETSTRING. */
typedef struct EditorGetString {
  int StringNumber;       /* in: the line */
  const char* StringText; /* out: its characters, valid until the next command */
  int StringLength;       /* out: their number */
} EditorGetString;

/* One coloured stretch of a line, for ECTL_ADDCOLOR. */
typedef struct EditorColor {
  int StringNumber; /* the line */
  int StartPos;     /* first column; -1 with Color 0 removes the line's colours */
  int EndPos;       /* last column, inclusive */
  int Color;        /* console attribute of the stretch */
} EditorColor;

/* One menu item. */
typedef struct FarMenuItem {
  char Text[128]; /* shown text, NUL-terminated */
  int Selected;   /* the item the cursor starts on */
  int Checked;    /* shows a check mark */
  int Separator;  /* a separator line instead of an item */
} FarMenuItem;

/* One dialog item. */
typedef struct FarDialogItem {
  int Type;          /* DI_TEXT, DI_DOUBLEBOX, DI_BUTTON, DI_CHECKBOX */
  int X1, Y1, X2, Y2; /* position in the dialog */
  int Focus;         /* has the input focus at the start */
  int Selected;      /* check box state; the host updates it */
  int Flags;         /* always 0 here */
  int DefaultButton; /* closes the dialog on Enter */
  char Data[512];    /* shown text, NUL-terminated */
} FarDialogItem;

/* Filled by GetPluginInfo. */
typedef struct PluginInfo {
  int StructSize;                        /* sizeof(PluginInfo) */
  int Flags;                             /* PF_* */
  const char* const* PluginMenuStrings;  /* entries in the host's plug-in menu */
  int PluginMenuStringsNumber;           /* their number */
  const char* const* PluginConfigStrings; /* entries in the configuration menu */
  int PluginConfigStringsNumber;         /* their number */
  void* Reserved[4];                     /* zero */
} PluginInfo;

typedef const char*(TINTREL_CALL* HostGetMsg)(int module, int id);
typedef int(TINTREL_CALL* HostMenu)(int module, int x, int y, int maxHeight, int flags,
                                    const char* title, const char* bottom, const char* helpTopic,
                                    const int* breakKeys, int* breakCode,
                                    const FarMenuItem* items, int itemCount);
typedef int(TINTREL_CALL* HostDialog)(int module, int x1, int y1, int x2, int y2,
                                      const char* helpTopic, FarDialogItem* items, int itemCount);
typedef void(TINTREL_CALL* HostText)(int x, int y, int color, const char* text);
typedef int(TINTREL_CALL* HostEditorControl)(int command, void* parameter);

/* The host's services, handed to SetStartupInfo. The plug-in copies at most
   PLUGIN_STARTUP_COPY bytes of it; members past StructSize count as absent. */
typedef struct PluginStartupInfo {
  int StructSize;                  /* byte size of the record the host passes */
  char ModuleName[260];            /* full path of the plug-in's library file */
  int ModuleNumber;                /* handed back to GetMsg, Menu, Dialog */
  const char* RootKey;             /* per-user registry path for plug-in keys */
  HostGetMsg GetMsg;               /* message text 0 to 6 */
  HostMenu Menu;                   /* index of the chosen item or -1 */
  HostDialog Dialog;               /* index of the closing item or -1 */
  HostText Text;                   /* draws text; a null text shows it */
  HostEditorControl EditorControl; /* a command on the current editor */
} PluginStartupInfo;

enum { PLUGIN_STARTUP_COPY = 336 };

/* The plug-in's exports, as the host looks them up by name. */
typedef void(TINTREL_CALL* SetStartupInfoProc)(const PluginStartupInfo* info);
typedef void(TINTREL_CALL* GetPluginInfoProc)(PluginInfo* info);
typedef void*(TINTREL_CALL* OpenPluginProc)(int source, int item);
typedef int(TINTREL_CALL* ConfigureProc)(int item);
typedef int(TINTREL_CALL* ProcessEditorEventProc)(int event, void* parameter);
typedef void(TINTREL_CALL* ExitFARProc)(void);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus)
static_assert(sizeof(PluginStartupInfo) <= PLUGIN_STARTUP_COPY,
              "the start-up record fits the plug-in's copy");
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PluginInfo) == 40, "PluginInfo is 40 bytes");
static_assert(sizeof(FarDialogItem) == 548, "a dialog item is 548 bytes");
#endif
#endif

#endif /* TINTREL_HOST_INTERFACE_H */
