; sample.nsi: an NSIS script for the golden test.
# Another comment style.
!include "MUI2.nsh"
!define APP "Sample"
!define VERSION 1.2

Name "${APP} ${VERSION}"
OutFile "sample-setup.exe"
InstallDir "$PROGRAMFILES\${APP}"
RequestExecutionLevel admin
Unicode true

/* A block
   comment */
Var Counter

Section "Main" SecMain
  SetOutPath $INSTDIR
  File /r "dist\*.*"
  WriteRegStr HKLM "Software\${APP}" "Path" "$INSTDIR"
  WriteRegDWORD HKCU "Software\${APP}" "Runs" 0x10
  StrCpy $Counter 0
loop:
  IntOp $Counter $Counter + 1
  IntCmp $Counter 5 done loop
done:
  MessageBox MB_OK|MB_ICONINFORMATION "Installed $(LangName).$\r$\nDone, isn't it?"
SectionEnd

Function .onInit
  ${If} ${Silent}
    Abort
  ${EndIf}
FunctionEnd
; Plug-in commands and window instructions.
Function .onGUIInit
  UserInfo::GetAccountType
  Pop $0
  GetDlgItem $1 $HWNDPARENT 1
  SendMessage $1 ${WM_SETTEXT} 0 "STR:Next"
  SetErrorLevel 740
FunctionEnd
