@echo off
rem sample.bat: a batch file for the golden test.
:: another comment
setlocal enabledelayedexpansion

set NAME=%~1
if "%NAME%"=="" set NAME=world
set /a COUNT=3

:loop
if %COUNT% LEQ 0 goto done
echo Hello, !NAME! ^& friends %COUNT%
set /a COUNT-=1
goto loop

:done
for %%f in (*.txt) do (
    echo found %%f > nul
)
call :sub "arg one"
exit /b 0

:sub
echo in sub %1
goto :eof
